#pragma once
// The "Conexión establecida" lines of new REST sessions, at most one per
// client address a minute: the first session from an address in its minute
// is logged; the sessions that follow it within that minute are only
// counted, and once the minute has ended one line "N conexiones más desde A
// en el último minuto" says how many there were. A client that starts a
// session per request thus writes two lines a minute, not one per request;
// past the first few clients of a minute the others are only counted, in one
// line "Conexión establecida: otros N clientes, ..." (platform/loglimiter.h).
//
// Ownership and lifetime: the service container owns one for its REST
// server's life. Memory and threads: those of LogLimiter (platform/loglimiter.h),
// whose minutes these are.
#include <string>
#include <vector>

#include "platform/addresslist.h"
#include "platform/loglimiter.h"

class TRegistroConexiones {
 public:
  using Reloj = LogLimiter::Clock;

  // A steady clock unless a test gives another.
  explicit TRegistroConexiones(Reloj reloj = {}) : minutos_(std::move(reloj)) {}

  // A new session from `direccion`: the information lines to write now, in
  // order (the counts of minutes that have ended, then this session's
  // "Conexión establecida: A" when it is the first of its address's minute).
  std::vector<std::string> NuevaSesion(const std::string& direccion) {
    return minutos_.Line(direccion, "Conexi\xC3\xB3n establecida", "Conexi\xC3\xB3n establecida: " + direccion,
                         "conexiones m\xC3\xA1s desde " + CallerKey(direccion));
  }

 private:
  LogLimiter minutos_;
};
