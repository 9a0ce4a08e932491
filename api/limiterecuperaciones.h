#pragma once
// The bound on the booking site's password recoveries (RecuperarPass),
// counted before the recovery runs: 3 per e-mail and caller's address (its
// caller key, api/cuentaintentos.h) in a window of 15 minutes, and 5 per
// e-mail in an hour from every address not known to it (where its account
// did not log in within 30 days, ACCESOS_CORRECTOS), so that callers from
// ever new addresses have no more new passwords made and mailed to one guest
// than a few an hour, while the guest's own known addresses count apart. A
// recovery is no failed password: it slows and locks no log-in.
//
//   if (!RecuperacionPermitida(llamada, t.BD(), email)) return "";
//
// Counted in the call's hotel database, table INTENTOS_ACCESO
// (foundation/intentosacceso.h), shared by every service process on it; a
// database without the table is counted in this process's memory under its
// name (where no address is known: a log-in's success is kept in the
// log-ins' bound). A recovery's count is one step on its keys' rows, taken without a
// turn of the database: recoveries at once never wait for each other, and
// none is refused because others are in flight. Nothing before it writes.
//
// Ownership and lifetime: LimiteRecuperacionesProceso() is the process's one
// instance, made on first use and kept until exit; others (tests) live as
// long as their owner. The database given to a call is used during the call
// only. Memory: the counts of CuentasEnMemoria. Threads: any (the counts
// have their own mutex).
#include <string>
#include <string_view>

#include "api/cuentaintentos.h"

class TIBDatabase;

namespace api {

class CallContext;

class LimiteRecuperaciones {
 public:
  static constexpr Limite kRecuperaciones{3, 0, 0};
  // Per e-mail from every address not known to it, in an hour.
  static constexpr Limite kPorCorreo{5, 0, 0, 0, 60};

  // One recovery of the e-mail from `direccion` (the caller's address; ""
  // for a call made by hand), counted on `db`: false when its bound refuses
  // it (`aviso`: the refusal's line, once per window of the key).
  bool Recuperar(TIBDatabase& db, std::string_view email, std::string_view direccion, Aviso& aviso);

  // The time source, for tests (the memory counts and the table take it; an
  // empty one restores theirs), and a clean slate of the memory counts.
  void SetReloj(RelojLimite::Fuente reloj);
  void Vaciar();

 private:
  CuentasEnMemoria memoria_;
};

LimiteRecuperaciones& LimiteRecuperacionesProceso();

// A recovery on the process's bound, from the call's address (its refusal's
// line logged).
bool RecuperacionPermitida(CallContext& llamada, TIBDatabase& db, std::string_view email);

}  // namespace api
