#pragma once
// The reservation's small master tables of three text columns (origin,
// type): a code that is the key, a name and notes. TMaestroReserva stores
// and loads them; TProcedenciaReserva and TTipoReserva name the table and its
// columns and give the three fields their column names.
//
// Ownership: plain values. Lifetime: a reservation owns one of each. Threads:
// one thread at a time. Every operation runs on the caller's query or
// statement and transaction and lets database errors pass.
#include <string>

#include "foundation/columnas.h"
#include "foundation/maestrocodigo.h"

class TMaestroReserva : public TMaestroCodigo<TMaestroReserva> {
 public:
  // Table and column names as the statements spell them (the row reader
  // matches them without regard to case).
  struct Columnas {
    const char* tabla;
    const char* clave;
    const char* nombre;
    const char* obs;
  };

  ~TMaestroReserva() override;

  // The three texts emptied; new (whether it was ever loaded stays).
  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // The code column required, name and notes when present. 1, or 0 when
  // reading failed (flags then unchanged).
  int CargarFila(TDataSet& ds);
  // Insertar and Actualizar: the base's, from the column table (stored
  // after).
  int Consultar(TIBQuery& query) override;
  // Deletes the row, then clears the object.
  int Eliminar(TIBSQL& sql) override;

  void SetDescripcion(const std::string& nombre) { nombre_ = nombre; }

 protected:
  TMaestroReserva(const Columnas& columnas, const char* nombreEntidad, const char* tag);
  const TColumnasBase* TablaColumnas() const override { return &campos_; }
  // Code, name and notes.
  void CopiarMaestro(const TMaestroReserva& origen) { CopiarColumnas(origen); }

  std::string codigo_;
  std::string nombre_;
  std::string obs_;

 private:
  const Columnas& columnas_;
  // The three fields under the subclass's column names.
  const TColumnas<TMaestroReserva> campos_;
};
