#pragma once
// Boards (meal plans sold with a room): room only, bed and breakfast, half
// board ... and the list of every board in code order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"

class TOfertaHotel;

class TRegimen : public TMaestroCodigo<TRegimen> {
 public:
  TRegimen();
  ~TRegimen() override;

  std::string REGIMEN_;   // code, the key
  std::string REGIMEN;    // name
  bool DESAYUNO = false;  // breakfast included
  bool COMIDA = false;    // lunch included
  bool CENA = false;      // dinner included
  // The offer whose board list holds this board; not owned.
  TOfertaHotel* Oferta = nullptr;

  // Limpiar (the base's, from the column table): texts empty, no meal, new.
  // Reads regimen_, regimen, desayuno, comida and cena, each only when the
  // row has it. A reading error is swallowed (see CargarFila).
  void CargarDeDataSet(TDataSet& ds) override;
  // As CargarDeDataSet, with its result: 1, or 0 when reading raised an error
  // (reported in an error box; the fields read so far stay, flags unchanged).
  int CargarFila(TDataSet& ds);
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;

  // Code, name and the three meal flags; not the owning offer nor the flags.
  void Copiar(const TRegimen& origen);

 protected:
  const TColumnasBase* TablaColumnas() const override;
};

class TConjuntoRegimenes : public TConjuntoLista<TRegimen> {
 public:
  // Every board, in code order; returns the number of rows.
  int Cargar(TIBQuery& query) override;
};
