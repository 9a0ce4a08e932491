#pragma once
// The log-in attempts a process counted and has yet to write to the table
// every process on a database shares (INTENTOS_ACCESO,
// foundation/intentosacceso.h): a failed password costs no write of its own.
// The steps of TIntentosAcceso given a lote read the keys' rows, add what
// the lote holds of them, and add what they count to it; the lote's thread
// writes what it holds kPlazo after the first count it holds, one
// transaction per database for up to kPorTransaccion keys, so another
// process sees a count within a second. This process sees its own at once.
//
//   TLoteIntentos lote;                                 // one per bound, as long as it
//   TIntentosAcceso(db).Contar(llaves, lote);           // counted, written within a second
//   lote.Escribir();                                    // or now
//
// A batch that cannot be written (the database does not answer) is kept and
// tried again kPlazo later, its line written once, and once more when it
// is written. At most kMaxClaves keys wait: a step on a key past them writes
// at once, as without a lote.
//
// A lote writes through the process's pool of the database
// (TIBConnectionPool::Shared, with the name and credentials of the
// attachment its first count came on). What it holds is written when it is
// destroyed and when the engine of the process ends (EndFirebirdClient,
// platform/db/ibx.h: before it ends, every lote of the process writes what
// it holds and stops its thread for good; it writes nothing after that).
//
// Ownership and lifetime: owned by its bound and destroyed with it; it keeps
// no attachment, only a database's name and credentials. Threads: any; one
// mutex guards the sums, held only while a step adds its keys (never while
// the database is read or written); its own thread, started at the first
// count, writes.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/intentosacceso.h"

class TIBDatabase;

class TLoteIntentos {
 public:
  using Llave = TIntentosAcceso::Llave;
  using Suma = TIntentosAcceso::Suma;

  static constexpr std::chrono::milliseconds kPlazo{500};
  static constexpr std::size_t kPorTransaccion = 500;
  static constexpr std::size_t kMaxClaves = 100000;

  TLoteIntentos();
  ~TLoteIntentos();  // writes what it holds (a failure logged, never raised)
  TLoteIntentos(const TLoteIntentos&) = delete;
  TLoteIntentos& operator=(const TLoteIntentos&) = delete;

  // The sums of one database, while a step holds the lote's mutex.
  class Sumas {
   public:
    // What the lote holds of the key: being written and waiting, in order.
    Suma De(const Llave& llave) const;
    // Adds each sum after what the key holds; false, adding none, when
    // the new keys do not fit.
    bool Anotar(const std::vector<std::pair<Llave, Suma>>& nuevas);

   private:
    friend class TLoteIntentos;
    Sumas(TLoteIntentos& lote, TIBDatabase& db, std::optional<TDateTime> hora) : lote_(lote), db_(db), hora_(hora) {}
    TLoteIntentos& lote_;
    TIBDatabase& db_;
    std::optional<TDateTime> hora_;
  };

  // A step on database `db`: `leer` reads its rows, at a moment no write of
  // this lote commits (read again when one did meanwhile), then `anotar`
  // runs on the database's sums with the mutex held. Returns what `anotar`
  // returned. `hora`: the moment a test's clock gives the step (nullopt: the
  // database server's), which the write then takes as now.
  bool Paso(TIBDatabase& db, std::optional<TDateTime> hora, const std::function<void()>& leer,
            const std::function<bool(Sumas&)>& anotar);

  // Writes what it holds now, on this thread; raises the database's error
  // (what could not be written is kept for the thread's next try).
  void Escribir();
  // Every lote of the process (tests: what another process sees within a
  // second, now); a database's error is logged, what it kept waiting.
  static void EscribirTodos();
  // A clean slate: what it holds written, what cannot be dropped (its line
  // logged).
  void Vaciar();

 private:
  struct Clave {
    Llave llave;
    Suma enviada;    // in the transaction being written
    Suma pendiente;  // since
  };
  struct Base {
    std::string usuario, password;
    std::optional<TDateTime> hora;        // the latest a test's clock gave
    std::map<std::string, Clave> claves;  // by kind, name and address
  };
  // A database's keys to write, their sums moved to `enviada`.
  struct Envio {
    std::string base, usuario, password;
    std::optional<TDateTime> hora;
    std::vector<std::string> nombres;
    std::vector<std::pair<Llave, Suma>> sumas;
  };

  static std::string Nombre(const Llave& llave);
  void Hilo();
  void Parar();
  // Writes `envio`'s keys from `desde` on, kPorTransaccion at a time; what
  // is not written goes back to waiting.
  void EscribirEnvio(const Envio& envio);
  void Confirmar(TIBTransaction& tr, const Envio& envio, std::size_t desde, std::size_t hasta);
  void Devolver(const Envio& envio, std::size_t desde);
  static void AlTerminarMotor();

  std::mutex mu_;
  std::condition_variable cambio_;  // a count waits, a write begins or ends, the lote stops
  std::map<std::string, Base> bases_;
  std::size_t claves_ = 0;
  std::chrono::steady_clock::time_point primera_{};  // the first count waiting; none: epoch
  uint64_t version_ = 0;                             // odd while a write commits
  bool parar_ = false;                               // the thread ends
  bool parado_ = false;                              // for good: the engine ends
  bool avisado_ = false;                             // a write failed, its line written
  std::mutex escritor_;                              // one write at a time
  std::thread hilo_;
};
