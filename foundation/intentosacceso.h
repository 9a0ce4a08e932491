#pragma once
// The failed log-in counts of one database, kept in its table INTENTOS_ACCESO
// so that every service process working on that database (several instances
// behind one proxy, on one Firebird server) shares them. One row per account
// (its kind and key): the failures in the window, when the window began (the
// first failure) and whether the refusal was already reported in it. An
// account with kFallos failures in a window of kMinutos from its first one is
// refused until the window ends; a success clears its row. Rows whose window
// has ended are deleted whenever a new account's row is written, so keys made
// up by a caller never outlive one window.
//
// Time is the database server's (CURRENT_TIMESTAMP), so instances on several
// machines agree; a test may give a fixed moment instead.
//
// Each write runs in a short read-committed transaction of its own on the
// given attachment and is committed at once: it counts whatever becomes of
// the caller's transaction, and every other attachment sees it at once.
// Attempts that meet another writer's row (update conflict, key violation,
// deadlock) start again, up to kReintentos times; any other error, or the
// last conflict, reaches the caller.
//
// A database without the table (one not upgraded) has no shared count:
// Disponible() says so, and the caller keeps its own.
//
// Ownership and lifetime: refers to the attachment it is given, which must
// outlive it; meant to live for one call. Threads: one at a time, that of the
// attachment's user.
#include <optional>
#include <string>

#include "platform/datetime.h"

class TIBDatabase;

class TIntentosAcceso {
 public:
  static constexpr int kFallos = 5;
  static constexpr int kMinutos = 15;
  static constexpr int kReintentos = 40;

  // Whose account: a web customer's (by e-mail) or a staff member's (by
  // log-in); the letter stored in TIPO_.
  enum class Cuenta : char { Web = 'W', Personal = 'P' };

  // `hora`: the moment every operation takes as now, or nullopt for the
  // database server's clock.
  explicit TIntentosAcceso(TIBDatabase& db, std::optional<TDateTime> hora = std::nullopt);

  // Whether the database has the table (read once per object, together with
  // the server's time).
  bool Disponible();

  // Each of these needs Disponible(). `clave` is the account's key as the
  // caller normalises it (at most 100 characters).
  // Whether an attempt on the account must be refused. `avisar` is true for
  // the one caller, of any process, that first finds it refused in its window.
  bool Bloqueado(Cuenta cuenta, const std::string& clave, bool& avisar);
  // One failure on the account: a new window when it has none running.
  void Fallo(Cuenta cuenta, const std::string& clave);
  // A success: the account's count starts again.
  void Exito(Cuenta cuenta, const std::string& clave);

 private:
  template <class F>
  auto Escribir(F&& trabajo);
  void Leer();

  TIBDatabase& db_;
  std::optional<TDateTime> hora_;
  bool leido_ = false;
  bool tabla_ = false;
  TDateTime ahora_;
  TDateTime limite_;  // windows that began at or before it have ended
};
