#pragma once
// Internal to the REST transport: the table of open connections, shared out
// by the service's one rule for its tables (platform/shares.h). Here, and
// only here, is decided which connection gives way to a new one, and how
// long a connection may wait for its client while the table is crowded.
//
//   ConnectionTable table({.connections = 2000, .per_caller = 200}, log, give_back);
//   const ConnectionTable::Admission a = table.Admit(conn, is_trusted_proxy);
//   if (a.displaced) a.displaced->GiveWay();
//   if (!a.admitted) ... close it, unread ...
//   table.Enter(conn, Phase::Idle);   // each time it waits for something else: false once displaced
//   table.Closed(conn);               // once, when it goes
//
// A connection waits for its client to start (a handshake, a keep-alive
// connection's next request, the end of one that is closing), for it
// mid-request (the rest of a request, or taking its reply), or for its call
// (queued for a worker, or parked for a turn); or its call runs on a worker.
// Every state but the last may give way. Which one, when the table or the
// caller's share is full (Shares says whose):
// - of a caller's own connections (past its share, or holding the most),
//   its newest waiting for its client to start, else its newest mid-request,
//   else its newest call waiting (of a trusted proxy, which speaks for many
//   clients, the one waiting longest, whatever it waits for: its newest are
//   its clients' calls just begun);
// - of another caller's, the one that has waited longest for its client,
//   to start or mid-request (at whatever pace it sends: a client's request
//   of kilobytes takes moments, so the one waiting longest is the likeliest
//   to be a stranger's), else the call waiting longest;
// - of anyone's (every caller holding one), the same over the whole table.
// When none can give way the new connection is closed as soon as it is
// accepted, before TLS.
//
// While more than half of the table is open (crowded), a handshake has
// kHandshakeTimeoutCrowded, a keep-alive connection waits
// kIdleTimeoutCrowded for its next request, a request begun must arrive
// whole within kCrowdedRequestTime of its first byte, and a waiting
// connection holds no spare buffer (Connection); a call that would park for
// a turn is answered at once instead (platform/turn.h). Otherwise a
// handshake has kHandshakeTimeout, a keep-alive connection waits
// kIdleTimeout, and a whole request has kReadTimeout.
//
// While the table is full, one line a minute names the callers holding the
// most and what their connections wait for.
//
// Ownership and lifetime: owned by the transport; a connection unregisters
// itself (Closed) before it goes. Threads: any; one mutex guards the table.
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/loglimiter.h"
#include "platform/shares.h"

namespace rest::detail {

using namespace std::chrono_literals;
constexpr auto kHandshakeTimeout = 10s;
constexpr auto kHandshakeTimeoutCrowded = 3s;
constexpr auto kIdleTimeout = 120s;  // a keep-alive connection waiting for its next request
constexpr auto kIdleTimeoutCrowded = 5s;
constexpr auto kReadTimeout = 120s;  // a whole request, from its first byte
constexpr auto kCrowdedRequestTime = 10s;

// What a connection waits for, as the table files it.
enum class Phase : unsigned char { Handshake, Idle, Reading, Queued, Running, Writing, Closing };

class Seated;

// Connections in the order they were filed, of one kind of wait.
struct SeatQueue {
  Seated* head = nullptr;
  Seated* tail = nullptr;
  std::size_t size = 0;
};
// The kinds of wait a connection may give way in, as filed.
enum SeatKind : int { kStarting = 0, kMidRequest = 1, kCallWaiting = 2, kSeatKinds = 3 };
// The connections of one caller (guarded by the table's mutex).
struct Holder {
  const std::string* caller = nullptr;  // its own key, in the table
  std::array<SeatQueue, kSeatKinds> queues;
};

// A connection's place in the table; guarded by the table's mutex.
struct Seat {
  struct Link {
    Seated* prev = nullptr;
    Seated* next = nullptr;
  };
  Holder* holder = nullptr;  // while it is counted: admitted, not yet displaced or gone
  int queue = -1;            // the kind of wait it is filed under; -1 none (its call runs)
  Phase phase = Phase::Handshake;
  Link own;                                     // in its caller's queue of that kind
  Link all;                                     // in the table's queue of that kind
  std::chrono::steady_clock::time_point since;  // when it was filed there
};

// What the table knows of a connection.
class Seated {
 public:
  explicit Seated(std::string caller) : caller_(std::move(caller)) {}
  virtual ~Seated() = default;
  // The caller key it is counted under.
  const std::string& Caller() const { return caller_; }
  // A reference to it while it lives (null once it is going).
  virtual std::shared_ptr<Seated> Hold() = 0;
  // Closes it for a new connection (any thread).
  virtual void GiveWay() = 0;
  Seat seat;

 private:
  const std::string caller_;
};

class ConnectionTable {
 public:
  struct Limits {
    std::size_t connections = 2000;
    std::size_t per_caller = 200;
  };
  using Log = std::function<void(int level, const std::string& text)>;
  // `give_back`: called once the connections open have fallen to half of
  // the most open since it was last called (the memory they held can go back).
  ConnectionTable(Limits limits, Log log, std::function<void()> give_back);

  struct Admission {
    bool admitted = false;
    bool crowded = false;               // as Crowded() when admitted
    std::shared_ptr<Seated> displaced;  // to give way
  };
  // Counts `c`, new, in phase Handshake, making room as above. `proxy`: a
  // trusted proxy's, which has no share of its own beyond the table.
  Admission Admit(Seated& c, bool proxy);
  // Files `c` under its new phase: false once it has been displaced (it is
  // to close). `crowded`, when given: Crowded() now.
  bool Enter(Seated& c, Phase phase, bool* crowded = nullptr);
  void Closed(Seated& c);
  // Whether more than half of the table is open; any thread.
  bool Crowded() const { return open_.load(std::memory_order_relaxed) * 2 > limits_.connections; }
  // Every connection registered, to close them.
  std::vector<std::shared_ptr<Seated>> All();

 private:
  // With mu_ held.
  void File(Seated& c, Phase phase);
  void Unfile(Seated& c);
  void Uncount(Seated& c);
  // The connection that gives way for a new one of `caller`, as above (null: none).
  Seated* Victim(const std::string& caller, bool proxy) const;
  static Seated* OwnGivesWay(const Holder& h, bool proxy);
  // Of `queues`, the one another's new connection takes the place of.
  static Seated* LeastWorth(const std::array<SeatQueue, kSeatKinds>& queues);
  void LogShed(const std::string& caller, bool per_caller, bool displaced);
  // Who holds the full table, and what their connections wait for.
  std::string FullLine() const;

  const Limits limits_;
  const Log log_;
  const std::function<void()> give_back_;
  std::mutex mu_;
  std::unordered_map<Seated*, std::weak_ptr<Seated>> registered_;
  std::unordered_map<std::string, Holder> holders_;
  Shares shares_;
  std::array<SeatQueue, kSeatKinds> waiting_;
  std::atomic<std::size_t> open_{0};
  std::size_t peak_ = 0;
  std::chrono::steady_clock::time_point full_logged_{};
  LogLimiter refusals_;  // the lines of connections shed or displaced, per caller and bound
};

}  // namespace rest::detail
