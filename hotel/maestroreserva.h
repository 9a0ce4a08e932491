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
#include "foundation/objetogestion.h"

class TMaestroReserva : public TObjetoGestion {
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

  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // The code column required, name and notes when present. 1, or 0 when
  // reading failed (flags then unchanged).
  int CargarFila(TDataSet& ds);
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  // Deletes the row, then clears the object.
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;
  std::string GetDescripcionCorta() const override;

  const std::string& GetCodigo() const { return codigo_; }
  void SetCodigo(const std::string& codigo) { codigo_ = codigo; }
  void SetDescripcion(const std::string& nombre) { nombre_ = nombre; }

 protected:
  TMaestroReserva(const Columnas& columnas, const char* nombreEntidad, const char* tag);
  // Code, name and notes.
  void CopiarMaestro(const TMaestroReserva& origen);

  std::string codigo_;
  std::string nombre_;
  std::string obs_;

 private:
  const Columnas& columnas_;
  // The three fields under the subclass's column names.
  const TColumnas<TMaestroReserva> campos_;
};
