#pragma once
// What the point of sale sends parts of a sale to: ticket printers, kitchen
// monitors (and, of the same shape, allergens). A device is a row with a
// short code (up to 8 characters) and a description; articles are linked to
// a device kind through its link table, which the article writes. This base
// reads a device by code and deletes it; each kind names its table.
//
// Ownership: a device owns the articles of its linked-article list (each
// with its own satellites); nothing in the system fills that list.
// Lifetime: that of its owner. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objetogestion.h"

class TArticulo;

class TDispositivoSalida : public TObjetoGestion {
 public:
  TDispositivoSalida();
  ~TDispositivoSalida() override;

  // Code and description empty, no linked articles, new.
  void Limpiar() override;
  // The row of the code (the linked articles emptied first); returns the
  // rows found (0 leaves the other fields as they were).
  int Consultar(TIBQuery& query) override;
  // The row of the code; link rows stay. Returns the rows affected.
  int Eliminar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(Codigo); }
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override { return Descripcion; }
  // Finds the device by code or, by name, by the kind's name column; on a hit
  // takes the stored code.
  virtual bool BuscarCodigo(TIBQuery& query, bool porNombre) = 0;

  // Frees the linked articles; returns how many there were.
  int LimpiarArticulos();
  TArticulo* GetArticulo(int32_t index) const;
  const std::string& GetTablaEnlace() const { return tablaEnlace_; }

  std::string Codigo;
  std::string Descripcion;
  std::vector<std::unique_ptr<TArticulo>> Articulos;

 protected:
  // A kind of device: its table, key column, entity name, tag and link
  // table.
  TDispositivoSalida(const char* tabla, const char* clave, const char* nombre, const char* tag, const char* enlace);
  // The code of the first row whose `columna` (a column the kind names)
  // holds `valor`; whether there was one.
  bool TomarCodigoPor(TIBQuery& query, const std::string& columna, const std::string& valor);

  std::string tablaEnlace_;
};
