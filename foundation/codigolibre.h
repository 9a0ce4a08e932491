#pragma once
// The first free code of the codes in use (PrimerCodigoLibre), and writing
// a row under a code it gives. The walk sees committed rows only, so calls at
// the same time, in this process or in other service instances on the same
// server, can take the same code: the table's primary key refuses every
// insert but the first, and each other writer scans again from the code
// above it, until it wins one. Every conflict is a code another writer
// holds and the codes only go up, so a writer tries at most as many codes as
// there are writers at once; the bound below only stops a runaway.
//
// Ownership: nothing is kept but what the table walk with removals learns
// per database and the writers' turns (below); the functions given are
// called during the call only.
// Threads: the caller's, with its connection.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/db/statement.h"

// The first-gap walk that numbers codes from the codes in use: runs the
// SELECT (one column, ascending) on a forward-only cursor of `on`'s connection
// and transaction and walks it with n = `desde`: a row whose value is above n
// ends the walk, any other row (a duplicate or a value below `desde` too)
// moves n on by one; the end of the rows, or n reaching `limite`, ends it as
// well. Returns n: with distinct codes from `desde` up, the smallest one not
// in use. Rows after the first gap are never fetched. `on` itself is not used.
int32_t PrimerCodigoLibre(TIBCustomSQL& on, SqlLines lineas, SqlParams params, int32_t limite, int32_t desde = 1);

// How many codes a writer tries before it gives up with the key's error: far
// more than the writers of a busy hotel at once (45 new guests at once over
// three instances conflict at most 44 times each).
inline constexpr int kIntentosCodigoLibre = 200;

// A table's codes: its integer key column (no two rows share a code). The
// names come from fixed texts in the code.
struct TCodigosEnUso {
  const char* tabla;
  const char* columna;
  // A table of the schema (one BIGINT column BAJA_, a row under a new value
  // from every transaction that deletes a row of `tabla` or changes its
  // code), or nullptr. With it, a database whose codes 1 .. n are all taken
  // is counted once per process and code freed, not once per call.
  const char* bajas = nullptr;
};

// One writer at a time in this process writes new codes of a table of a
// database, from before its first walk until it commits: the caller commits
// inside the turn's scope (a failed writer's rollback may come after it; the
// others then meet its row at the key, as before). The next writer's
// walk then finds the code committed instead of trying it and meeting the
// first's uncommitted row; each such refusal costs a probe and another walk,
// and with dozens of calls at once over a few instances they grew with the
// square of the calls (the conflicts that remain are between processes, at
// most one writer of each at once). A writer waits for its turn until its
// call's deadline (platform/deadline.h), or kEsperaTurnoCodigoLibre outside a
// call, and then goes on without it: the key still keeps the codes apart.
// For a writer that commits right after its insert (a web save's new
// customer); one that writes on for long would hold up the others.
// Ownership: the turns, one per database name and table, live as long as
// the process. Threads: any; a turn ends on the thread that took it.
inline constexpr std::chrono::milliseconds kEsperaTurnoCodigoLibre{10000};
class TIBDatabase;
class TTurnoCodigoLibre {
 public:
  TTurnoCodigoLibre(const TIBDatabase& bd, const TCodigosEnUso& codigos);
  ~TTurnoCodigoLibre();
  TTurnoCodigoLibre(const TTurnoCodigoLibre&) = delete;
  TTurnoCodigoLibre& operator=(const TTurnoCodigoLibre&) = delete;

 private:
  std::timed_mutex& turno_;
  bool tenido_;  // false: the wait ran out and the writer goes on without it
};

// Deletes the rows of `codigo` in the table that this transaction wrote, and
// returns how many there were. For a writer whose insert was refused for a
// key or lock conflict, before it writes on: the engine does not always take
// the refused row back, and a row so left has no entry in the key's index
// (only a scan of the table finds it, and another insert of the same code
// passes the key), and is committed with the transaction. The caller's
// transaction holds no other row of the code: its insert found it free.
int QuitarRestosDeAlta(TIBCustomSQL& on, const TCodigosEnUso& codigos, int32_t codigo);

// Calls insertar(codigo) with codigo = codigoLibre(1); when the insert is
// refused for a key or lock conflict, removes what it left (above) and tries
// again with codigoLibre(codigo + 1), up to kIntentosCodigoLibre codes. `on`
// gives the connection and transaction insertar writes on. Returns the code
// written; any other error, or the last conflict, leaves the call.
int32_t InsertarConCodigoLibre(TIBCustomSQL& on, const TCodigosEnUso& codigos,
                               const std::function<int32_t(int32_t desde)>& codigoLibre,
                               const std::function<void(int32_t codigo)>& insertar);

// The first code from `desde` up that the rows of `select` (one integer
// column, ordered ascending, bound :DESDE as its lower limit) do not use.
// Codes below `desde` (0 and negative ones included) are not read: they
// neither stop the walk at 1 nor push it past a free code.
class TIBQuery;
int32_t PrimerCodigoLibreDesde(TIBQuery& q, const char* select, int32_t desde);

// What the first-gap walk (above, from 1 up to `limite`) answers
// over every code of the table in ascending order, without fetching the
// codes: one COUNT and MAX answer a table without gaps (the next code is one
// past the last), and otherwise the same walk runs inside the engine. As in
// the walk, each code below 1 (0 and negative ones) moves the answer on by
// one, so with such codes the answer can be past a free code.
//
// With `bajas`, the process keeps per database the highest n such that the
// committed codes 1 .. n are all taken, learned on the attachment's committed
// state while the newest row of `bajas` stays the same, and extended over the
// codes written above n since. A call then reads the codes below 1 and those
// above n only, on the caller's transaction (its own writes included); it
// counts the whole table as before when a code was freed since (by anyone,
// the caller included) or n itself is no longer taken.
// Threads: any; the kept values are guarded.
int32_t PrimerCodigoLibre(TIBQuery& q, const TCodigosEnUso& codigos, int32_t limite);

// The same over the codes above `tomado` only, from tomado + 1: the first
// free code above a code another writer took.
int32_t PrimerCodigoLibreSobre(TIBQuery& q, const TCodigosEnUso& codigos, int32_t tomado, int32_t limite);
