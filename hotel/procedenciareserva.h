#pragma once
// Where a hotel reservation came from (table PROCEDENCIA_RESERVA): the
// booking site, the telephone, an online travel agency ... A text code, a
// name and notes, stored and loaded by TMaestroReserva.
//
// Ownership: plain values. Lifetime: a reservation owns one. Threads: one
// thread at a time.
#include <string>

#include "hotel/maestroreserva.h"

class TProcedenciaReserva : public TMaestroReserva {
 public:
  TProcedenciaReserva();

  // Code, name and notes.
  void Copiar(const TProcedenciaReserva& origen) { CopiarMaestro(origen); }

  // The three fields by their column names.
  std::string& PROCEDENCIA_ = codigo_;
  std::string& PROCEDENCIA = nombre_;
  std::string& OBS_PROCEDENCIA = obs_;
};
