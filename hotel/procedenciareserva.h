#pragma once
// Where a hotel reservation came from (table PROCEDENCIA_RESERVA): the
// booking site, the telephone, an online travel agency ... A text code, a
// name and notes.
//
// Ownership: plain values. Lifetime: a reservation owns one. Threads: one
// thread at a time. Every operation runs on the caller's query or statement
// and transaction and lets database errors pass.
#include <string>

#include "foundation/objetogestion.h"

class TProcedenciaReserva : public TObjetoGestion {
 public:
  TProcedenciaReserva();
  ~TProcedenciaReserva() override;

  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  // procedencia_ required, procedencia and obs_procedencia when present.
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

  // Code, name and notes.
  void Copiar(const TProcedenciaReserva& origen);
  void SetCodigo(const std::string& codigo) { PROCEDENCIA_ = codigo; }
  void SetDescripcion(const std::string& nombre) { PROCEDENCIA = nombre; }

  std::string PROCEDENCIA_;
  std::string PROCEDENCIA;
  std::string OBS_PROCEDENCIA;
};
