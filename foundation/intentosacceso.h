#pragma once
// The log-in attempt counts of one database, kept in its table
// INTENTOS_ACCESO so that every service process working on that database
// (several instances behind one proxy, on one Firebird server) shares them.
// A key is a kind, a name and a caller's address ("" for the name from every
// address). Its state is the attempts counted in the window that began at its
// first one, the last attempt, and whether the key's refusal was already
// reported in the window.
//
// A key's state is never updated in place: every change (an attempt counted,
// a success, a refusal reported) inserts the key's next row, numbered one
// above the row it was computed from and holding the whole new state, and
// deletes the rows below it, in one transaction. Two writers that read the
// same row write the same number: the key refuses the second (and a writer
// that finds a row above its own was overtaken), whose whole operation starts
// again from the row that won. So of attempts at the same
// moment from any number of attachments no more than the bound are let
// through, and none waits for another attempt's row or fails for it: a
// conflict is retried after a short pause (a few milliseconds, longer the
// more it meets) until the call's deadline (platform/deadline.h; 10 seconds
// outside a call), and only then reaches the caller. A key may also slow down
// before its bound: from a count on, one attempt per pause. A success closes
// its key's window: the row it writes holds a window that ended when it was
// written (INICIO a window before ULTIMO).
//
// Rows whose window has ended, and that nothing wrote for a window, are
// deleted whenever a new key's first row is written, so keys made up by a
// caller never outlive two windows.
//
// Time is the database server's (CURRENT_TIMESTAMP), so instances on several
// machines agree; a test may give a fixed moment instead.
//
// Each operation runs in a short read-committed, no-wait transaction of its
// own on the given attachment and is committed at once: it counts whatever
// becomes of the caller's transaction, and every other attachment sees it at
// once. Any error other than a key or lock conflict reaches the caller at once.
// A key read without rows is read again in a snapshot: a read-committed
// statement may pass over a row being replaced and find none.
//
// A database without the table, or with the table of an earlier shape (before
// addresses were counted, or one row per key updated in place: no NUMERO_),
// has no shared count: Disponible() says so, and the caller keeps its own
// (schema/hotel/121_login_attempts_by_address.sql and
// 122_login_attempts_by_step.sql upgrade it).
//
// Ownership and lifetime: refers to the attachment it is given, which must
// outlive it; meant to live for one call. Threads: one at a time, that of the
// attachment's user.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBDatabase;
class TIBQuery;
class TIBSQL;

class TIntentosAcceso {
 public:
  static constexpr int kMinutos = 15;

  // Whose key: a web customer's log-in (by e-mail), a staff member's (by
  // log-in), a web password recovery (by e-mail), or the service's own
  // credentials of an access section (by section); the letter stored in TIPO_.
  enum class Cuenta : char { Web = 'W', Personal = 'P', Recuperacion = 'R', Credenciales = 'A' };

  // How many attempts a key takes in a window: `maximo`, and from `freno`
  // on (0: never) one per `pausaSegundos` at most.
  struct Limite {
    int maximo = 0;
    int freno = 0;
    int pausaSegundos = 0;
    // The count from which the key slows down: its bound when it never does.
    constexpr int Desde() const { return freno > 0 && freno < maximo ? freno : maximo; }
  };
  struct Llave {
    Cuenta cuenta;
    std::string clave;      // as the caller normalises it (at most 100 characters)
    std::string direccion;  // the caller's address (at most 64 characters); "" for the name from every address
    Limite limite;
  };

  enum class Turno : unsigned char { Concedido, Frenado, Bloqueado };
  struct Resultado {
    Turno turno = Turno::Concedido;
    std::size_t llave = 0;  // the key that refused it (or, granted, that reached its slowing count)
    // Refused: the one caller, of any process, that first finds that key at
    // its bound in its window. Granted: the attempt brought that key to its
    // slowing count. Otherwise false.
    bool avisar = false;
  };

  // `hora`: the moment every operation takes as now, or nullopt for the
  // database server's clock.
  explicit TIntentosAcceso(TIBDatabase& db, std::optional<TDateTime> hora = std::nullopt);

  // Whether the database has the table with its address column (read once
  // per object, together with the server's time).
  bool Disponible();

  // Each of these needs Disponible().
  // One attempt on every key, in their order, unless one of them is at its
  // bound or slowed: then none counts and the result names it (a key at its
  // bound gets its refusal marked, once per window).
  Resultado Tomar(const std::vector<Llave>& llaves);
  // A success: the first key's window ends (its count starts again with the
  // next attempt), and the second gives back the attempt the success took.
  void Exito(const Llave& borrar, const Llave& devolver);

 private:
  // A key's state as its latest row holds it.
  struct Estado {
    int32_t numero = 0;    // the latest row's; 0 for none
    bool vigente = false;  // its window runs: the rest holds only then
    int32_t fallos = 0;
    TDateTime inicio;
    TDateTime ultimo;
    bool avisado = false;
  };

  template <class F>
  auto Escribir(F&& trabajo);
  void Leer();
  Estado LeerEstado(TIBQuery& q, const Llave& llave);
  Estado EstadoDeFila(TIBQuery& q);
  // Writes `nuevo` as the key's row after `antes` and deletes the ones below.
  void Anotar(TIBQuery& q, TIBSQL& sql, const Llave& llave, const Estado& antes, const Estado& nuevo);

  TIBDatabase& db_;
  std::optional<TDateTime> hora_;
  bool leido_ = false;
  bool tabla_ = false;
  TDateTime ahora_;
  TDateTime limite_;  // windows that began at or before it have ended
};
