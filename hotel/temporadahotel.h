#pragma once
// Seasons: named sets of calendar days with two display colours, and the list
// of every season with the look-up of the season a day belongs to.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"
#include "platform/datetime.h"
#include "platform/stringlist.h"

class TTemporadaHotel : public TMaestroCodigo<TTemporadaHotel> {
 public:
  TTemporadaHotel();
  ~TTemporadaHotel() override;

  std::string TEMPORADA_;                    // code, the key
  std::string TEMPORADA;                     // name
  int32_t COLOR_FONDO_TEMPORADA = 0;         // background, 0 black
  int32_t COLOR_LETRA_TEMPORADA = 0xFFFFFF;  // text, white
  // The season's days as short date texts ("dd/mm/yyyy"), in the order held.
  TStringList Dias;
  std::string OBS_TEMPORADA;  // notes

  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // Reads the season's columns (not its days). 1, or 0 when reading raised an
  // error (silently; fields read so far stay, flags unchanged).
  int CargarFila(TDataSet& ds);
  // Insert / update the row, then rewrite the season's days.
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  // Eliminar (the base's) deletes the TEMPORADA_HOTEL row; the database
  // takes its days along.
  int Actualizar(TIBSQL& sql) override;

  // Index of the first day equal to `dia` (exact date-time equality, so a
  // value with a time of day matches nothing), or -1.
  virtual int BuscarDia(TDateTime dia) const;

  // Replaces the day list from TEMPORADA_DIA; returns the rows read.
  int CargarDias(TIBQuery& query);
  void EliminarDias(TIBSQL& sql);
  // One TEMPORADA_DIA row per listed day, in list order; returns the count.
  int InsertarDias(TIBSQL& sql);

 protected:
  const TColumnasBase* TablaColumnas() const override;

 private:
  // Insertar (alta) or Actualizar, with the days.
  int Guardar(TIBSQL& sql, bool alta);
};

class TConjuntoTemporadas : public TConjuntoLista<TTemporadaHotel> {
 public:
  // Every season in code order, each with its days; returns the row count.
  int Cargar(TIBQuery& query) override;
  // Index of the first season (list order) holding the day, -1 when none.
  virtual int BuscarTemporadaDia(TDateTime dia) const;
};
