#pragma once
// The booking write lock. Every save that checks free rooms or takes a next
// number (web, mobile, channel and timed saves) first locks, in its own
// transaction, the TIPOHABITACION rows of the booking's room types in code
// order and then the SERIE row its next number comes from, with
// SELECT ... WITH LOCK. The older schema generation has no series: its saves
// lock the TIPOHAB rows of their room types (BloquearReservaV4), and the codes
// they take from gap scans are guarded by the tables' primary keys. Two saves that share a room type or a series then
// run one after the other: the second sees the first's committed lines when it counts free rooms and its committed
// counter when it numbers. The locks hold across processes (the suite's other programs write the same database) and end
// with the caller's commit or rollback.
//
// Per-call transactions do not wait on a lock (nowait): a conflict is retried
// with a short growing pause until `espera` has passed, then EBloqueoReservas
// is raised, with the transaction unchanged otherwise (the caller rolls back).
// Without `espera` a save waits as long as its call may (CallDeadline,
// platform/deadline.h: a REST call's limit), or kEsperaBloqueoReservas
// outside a call (timed jobs): many saves at once on a busy hotel, from
// several instances, queue on one series, and each waits its turn rather
// than a fixed time.
// Locks taken in one fixed order cannot deadlock each other.
// Ownership: nothing is kept. Threads: the caller's, with its statement.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

class TIBSQL;

class EBloqueoReservas : public Exception {
 public:
  using Exception::Exception;
};

// How long a save outside a call with a deadline waits for the booking write lock.
inline constexpr std::chrono::milliseconds kEsperaBloqueoReservas{10000};

using EsperaBloqueo = std::optional<std::chrono::milliseconds>;

// Locks the room types (duplicates and empty codes ignored) in code order,
// then the series when it is above 0, on the statement's transaction.
void BloquearReserva(TIBSQL& sql, std::vector<std::string> tiposHabitacion, int32_t serie,
                     EsperaBloqueo espera = std::nullopt);

// The lock on every room type, in code order (no series): for the writes that
// take a next key the booking saves take as well (room notes) or that check a
// room against the bookings and blocks of every save (room blocks), so that
// they run after any booking save under way and before the next one.
void BloquearTodosLosTipos(TIBSQL& sql, EsperaBloqueo espera = std::nullopt);

// The same lock on an older-generation hotel database: the TIPOHAB rows of
// the room types (duplicates and empty codes ignored), in code order.
void BloquearReservaV4(TIBSQL& sql, std::vector<std::string> tiposHabitacion, EsperaBloqueo espera = std::nullopt);
