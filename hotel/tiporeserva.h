#pragma once
// The type of a hotel reservation (table TIPO_RESERVA): individual, group ...
// A text code, a name and notes, stored and loaded by TMaestroReserva.
//
// Ownership: plain values. Lifetime: a reservation owns one. Threads: one
// thread at a time.
#include <string>

#include "hotel/maestroreserva.h"

class TTipoReserva : public TMaestroReserva {
 public:
  TTipoReserva();

  // The three fields by their column names.
  std::string& TIPORESERVA_ = codigo_;
  std::string& TIPORESERVA = nombre_;
  std::string& OBS_TIPORESERVA = obs_;
};
