#pragma once
// The type of a hotel reservation (table TIPO_RESERVA): individual, group ...
// A text code, a name and notes.
//
// Ownership: plain values. Lifetime: a reservation owns one. Threads: one
// thread at a time. Every operation runs on the caller's query or statement
// and transaction and lets database errors pass.
#include <string>

#include "foundation/objetogestion.h"

class TTipoReserva : public TObjetoGestion {
 public:
  TTipoReserva();
  ~TTipoReserva() override;

  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // TIPORESERVA_ required, TIPORESERVA and OBS_TIPORESERVA when present.
  // 1, or 0 when reading failed (flags then unchanged).
  int LoadRow(TDataSet& ds);
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  // Deletes the row, then clears the object.
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;
  std::string GetDescripcionCorta() const override;

  const std::string& GetCodigo() const { return TIPORESERVA_; }
  void SetCodigo(const std::string& codigo) { TIPORESERVA_ = codigo; }

  std::string TIPORESERVA_;
  std::string TIPORESERVA;
  std::string OBS_TIPORESERVA;
};
