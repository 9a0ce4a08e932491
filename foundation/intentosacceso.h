#pragma once
// The log-in attempt counts of one database, kept in its table
// INTENTOS_ACCESO so that every service process working on that database
// (several instances behind one proxy, on one Firebird server) shares them.
// A key is a kind, a name and a caller's address ("" for the name from every
// address). Its state is the attempts counted in the window that began at its
// first one, the last attempt, and whether the key's refusal (at its bound,
// or for a key of one address within a wait) was already reported in the
// window.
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
// before its bound: from a count on, an attempt waits from the key's last
// failure, longer the more failures it holds. Each key's window has its own
// length (Limite::minutos). A success closes its key's window: the row it
// writes holds a window that ended when it was written (INICIO a window
// before ULTIMO).
//
// Rows that nothing wrote for the longest window (kMinutosMaximo) are
// deleted whenever a new key's first row is written, so keys made up by a
// caller never outlive two of them.
//
// A success is also kept, one row per kind, name and address in
// ACCESOS_CORRECTOS with the moment of the latest: the addresses where a name
// logged in within kDiasConocida days are known to it. A success of an
// address that was not known deletes the rows older than that.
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
// A database without the tables, or with INTENTOS_ACCESO of an earlier shape
// (before addresses were counted, or one row per key updated in place: no
// NUMERO_), or without ACCESOS_CORRECTOS, has no shared count: Disponible()
// says so, and the caller keeps its own
// (schema/hotel/121_login_attempts_by_address.sql,
// 122_login_attempts_by_step.sql and 123_login_successes.sql upgrade it).
//
// The steps given a TLoteIntentos (foundation/loteintentos.h) write nothing:
// they read the keys' rows as above, add what the lote holds of them (what
// this process counted and has not written yet), and add what they count to
// the lote, whose thread writes it within a second (EscribirSumas: each key's
// next row holds its latest row and the sums, one transaction for many keys).
// A success still writes its address as known at once.
//
// Ownership and lifetime: refers to the attachment it is given, which must
// outlive it; meant to live for one call. Threads: one at a time, that of the
// attachment's user.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"

class TIBDatabase;
class TIBQuery;
class TIBSQL;
class TIBTransaction;
class TLoteIntentos;

class TIntentosAcceso {
 public:
  static constexpr int kMinutos = 15;
  // The longest window of any key: rows past it are dropped.
  static constexpr int kMinutosMaximo = 60;
  static constexpr int kDiasConocida = 30;

  // Whose key: a web customer's log-in (by e-mail), a staff member's (by
  // log-in), a web password recovery (by e-mail), or the service's own
  // credentials of an access section (by section); the letter stored in TIPO_.
  enum class Cuenta : char { Web = 'W', Personal = 'P', Recuperacion = 'R', Credenciales = 'A' };

  // How many attempts a key takes in a window of `minutos` from its first:
  // `maximo`, and from `freno` failures on (0: never) each attempt waits
  // from the key's last one `pausaSegundos`, doubled per failure past
  // `freno`, up to `tope` (0: never doubled).
  struct Limite {
    int maximo = 0;
    int freno = 0;
    int pausaSegundos = 0;
    int tope = 0;
    int minutos = kMinutos;
    // The count from which the key slows down: its bound when it never does.
    constexpr int Desde() const { return freno > 0 && freno < maximo ? freno : maximo; }
    // The wait at `fallos` (below the bound): 0 while it does not slow down.
    constexpr int Pausa(int fallos) const {
      if (fallos < Desde() || fallos >= maximo) return 0;
      const int doble = std::min(fallos - Desde(), 20);
      return std::min(std::max(tope, pausaSegundos),
                      int(std::min<long long>(1LL << 30, pausaSegundos * (1LL << doble))));
    }
    // Whether a count of `fallos` begins a slowing (its line says so).
    constexpr bool EmpiezaFreno(int fallos) const { return fallos < maximo && freno > 0 && fallos == freno; }
  };
  struct Llave {
    Cuenta cuenta;
    std::string clave;      // as the caller normalises it (at most 100 characters)
    std::string direccion;  // the caller's address (at most 64 characters); "" for the name from every address
    Limite limite;
    // Attempts of the key still in flight, not counted: checked with the
    // count against its bound (Comprobar), never counted as failures.
    int enCurso = 0;
  };

  enum class Turno : unsigned char { Concedido, Frenado, Bloqueado };
  // What a step does with an attempt: checks it against the keys
  // (Comprobar), counts it as a failure on them (Contar), or both in one
  // step when no key refuses it (Tomar).
  enum class Paso : unsigned char { Comprobar, Contar, Tomar };
  struct Resultado {
    Turno turno = Turno::Concedido;
    std::size_t llave = 0;  // the key that refused it (or, granted, that reached a slowing count)
    // Refused: the one caller, of any process, that first finds that key at
    // its bound, or (a key of one address) first within one of its waits,
    // in its window. Counted:
    // the attempt brought that key to a slowing count (`fallos`). Otherwise
    // false.
    bool avisar = false;
    int fallos = 0;  // that key's failures in its window (refused, or brought to a slowing count)
    int espera = 0;  // refused: seconds until the key lets an attempt through (at least 1)
    // Counted: the wait the last key (callers put the name's from every
    // caller last) holds once the attempt is counted, as a check of it at
    // that moment would say; 0 for none.
    int esperaTras = 0;
  };

  // What a key makes of one more attempt: `fallos` counted in its running
  // window (0 when none runs) and `enCurso` in flight (failures in a moment:
  // a wait they bring counts from now), `desdeUltimo` seconds since its last
  // failure, `hastaFin` until its window ends.
  struct Juicio {
    Turno turno = Turno::Concedido;
    int espera = 0;
  };
  static Juicio Juzgar(const Limite& l, int fallos, int enCurso, double desdeUltimo, double hastaFin);

  // `hora`: the moment every operation takes as now, or nullopt for the
  // database server's clock.
  explicit TIntentosAcceso(TIBDatabase& db, std::optional<TDateTime> hora = std::nullopt);

  // Whether the database has both tables in the shape counted here (read
  // once per object, together with the server's time).
  bool Disponible();

  // Each of these needs Disponible().
  // Whether the key's name logged in from its address within kDiasConocida days.
  bool Conocida(const Llave& llave);
  // One attempt checked against every key, in their order (Juzgar): the
  // first at its bound (its refusal marked, once per window) or slowed within
  // its wait refuses it, and the result names it. Nothing is counted.
  Resultado Comprobar(const std::vector<Llave>& llaves);
  // One failure on every key (a key whose window has ended starts a new one).
  Resultado Contar(const std::vector<Llave>& llaves);
  // Comprobar, and when no key refuses the attempt, Contar, in one step: an
  // attempt counted before it is known (a password recovery).
  Resultado Tomar(const std::vector<Llave>& llaves);
  // A success from the key's address: its window ends (its count starts
  // again with the next failure), and the address is known to its name.
  void Exito(const Llave& llave);

  // What a process counted on a key and has not written yet: a success that
  // closed its window at `cierre`; `fallos` failures up to `ultimo`, in the
  // window the key's row holds, or (`nueva`) in one they began at `primero`,
  // when the key had none running as the process saw it; and whether its
  // refusal was reported.
  struct Suma {
    bool cerrada = false;
    TDateTime cierre = {};
    bool nueva = false;
    int32_t fallos = 0;
    TDateTime primero = {};
    TDateTime ultimo = {};
    bool avisado = false;
    // `antes`, then `despues`: a success in `despues` ends what came before
    // it, and a new window what came before but a success.
    static Suma Seguir(const Suma& antes, const Suma& despues);
  };
  // The same steps on the rows with the sums of `lote` added, counted into
  // it (nothing written here but a success's known address). A key the lote
  // has no room for is written at once, as without it.
  Resultado Comprobar(const std::vector<Llave>& llaves, TLoteIntentos& lote);
  Resultado Contar(const std::vector<Llave>& llaves, TLoteIntentos& lote);
  Resultado Tomar(const std::vector<Llave>& llaves, TLoteIntentos& lote);
  void Exito(const Llave& llave, TLoteIntentos& lote);
  // Writes each key's next row: its latest row with its sum added, in one
  // transaction (retried after a conflict, as every step) committed by
  // `confirmar`.
  void EscribirSumas(const std::vector<std::pair<Llave, Suma>>& sumas,
                     const std::function<void(TIBTransaction&)>& confirmar);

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
  // What a step makes of a key: one failure more, its refusal reported.
  struct Cambio {
    bool fallo = false;
    bool avisado = false;
  };

  template <class F>
  auto Escribir(F&& trabajo, const std::function<void(TIBTransaction&)>& confirmar = {});
  void Leer();
  // Now, when a test's clock gives it (nullopt: the server's clock).
  std::optional<TDateTime> Fija() const;
  // The keys checked and, when they let it through, counted, as `paso` asks.
  Resultado DarPaso(const std::vector<Llave>& llaves, Paso paso);
  Resultado DarPaso(const std::vector<Llave>& llaves, Paso paso, TLoteIntentos& lote);
  // What `paso` makes of the keys in the states given: the result, and each key's change.
  Resultado Decidir(const std::vector<Llave>& llaves, const std::vector<Estado>& estados, Paso paso,
                    std::vector<Cambio>& cambios) const;
  Estado Aplicar(const Estado& e, const Cambio& c) const;
  // The state `e` stands for once `s` is added.
  Estado Sumar(Estado e, const Suma& s, const Llave& llave) const;
  // How a key found without rows is read again (see LeerEstado): in a
  // snapshot, as it was read, or not at all (a writer that missed a row is
  // caught by the number it writes).
  enum class OtraVez : unsigned char { Instantanea, Igual, No };
  Estado LeerEstado(TIBQuery& q, const Llave& llave, OtraVez otraVez = OtraVez::Instantanea);
  // Deletes the rows nothing wrote for kMinutosMaximo.
  void QuitarViejas(TIBSQL& sql);
  // The key's address known to its name from now (ACCESOS_CORRECTOS).
  void Conocer(TIBQuery& q, TIBSQL& sql, const Llave& llave);
  Estado EstadoDeFila(TIBQuery& q, const Llave& llave);
  // Windows of the key that began at or before it have ended.
  TDateTime FinDeVentana(const Llave& llave) const;
  // Writes `nuevo` as the key's row after `antes` and deletes the ones below.
  void Anotar(TIBQuery& q, TIBSQL& sql, const Llave& llave, const Estado& antes, const Estado& nuevo);

  TIBDatabase& db_;
  std::optional<TDateTime> hora_;
  bool leido_ = false;
  bool tabla_ = false;
  TDateTime ahora_;
  TDateTime conocida_;  // successes at or before it are forgotten
};
