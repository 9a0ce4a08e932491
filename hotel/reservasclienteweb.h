#pragma once
// A customer's bookings as the booking site lists them: per booking its
// header and its room lines, read from the hotel database of the newer
// schema generation (the reservation objects) by ReservasClienteWebV5, and of
// the older one by ReservasClienteWebV4 (hotel/v4/reservasclientev4.h).
//
// Plain values and a loader that keeps nothing: it runs on queries of its own
// over the caller's database and transaction (which must outlive the call),
// writes nothing and lets database errors reach the caller. Threads: the
// caller's.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBDatabase;
class TIBTransaction;

struct LineaReservaClienteWeb {
  std::string tipoHabitacion;  // empty on an older booking with rooms
  std::string habitacion;      // empty on an older provisional booking
  std::string regimen;
  TDateTime entrada = 0, salida = 0;
  // The supplement flags in the site's order: extra bed, single use, cot,
  // pet, third guest, fourth guest, child.
  std::array<std::string, 7> marcas;
  int32_t unidadesNino = 0;
  int32_t comensales = 0;
  int32_t ninos = 0;
  int32_t adultos = 0;
  double precio = 0;
  std::string estado;  // "A" cancelled, "R" or the older booking's kind
};

struct ReservaClienteWeb {
  std::string tipo;    // "SINH" provisional, "CONH" with rooms (older); "RHV5" (newer)
  std::string numero;  // the code; "ssss/nnnnnnn" (series and number) on the newer generation
  std::string localizador, titular, telefono;
  TDateTime fechaReserva = 0, entrada = 0, salida = 0;
  double deposito = 0;
  std::string plazoAnulacion;
  double importeAnulacion = 0;
  std::vector<LineaReservaClienteWeb> lineas;
};

// Newer generation: the customer's reservations, in the order the
// reservation set loads them.
std::vector<ReservaClienteWeb> ReservasClienteWebV5(TIBDatabase& bd, TIBTransaction& tr, int32_t cliente);
