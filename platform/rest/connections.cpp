/*
 * Keeps intrusive wait queues for the open connections and picks from them which one makes room
 * when Shares reports a full table or share. Admit counts a newcomer and files it, Enter refiles
 * it at each change of phase, and Closed takes it out. A filed connection sits in two queues of
 * the same kind, its caller's and the whole table's, so a victim is found at a head or tail
 * without a search. One mutex covers queues, counts and registrations, while log lines and the
 * give-back callback run after it is released.
 */
#include "platform/rest/connections.h"

#include <algorithm>

namespace rest::detail {

namespace {

using Clock = std::chrono::steady_clock;
// The line that names who holds a full table is written at most this often.
constexpr auto kFullLineEvery = std::chrono::minutes(1);

// The result indexes the queue arrays. -1 means filed nowhere, which is what keeps a connection
// with a running call from being chosen to give way.
int KindOf(Phase phase) {
  switch (phase) {
    case Phase::Handshake:
    case Phase::Idle:
    case Phase::Closing: return kStarting;
    case Phase::Reading:
    case Phase::Writing: return kMidRequest;
    case Phase::Queued: return kCallWaiting;
    case Phase::Running: return -1;
  }
  return -1;
}

// `link` selects which of the connection's two link pairs to use, Seat::own or Seat::all. It must
// match the queue passed, or the two lists get tangled.
void PushBack(SeatQueue& q, Seated& c, Seat::Link Seat::*link) {
  Seat::Link& l = c.seat.*link;
  l.prev = q.tail;
  l.next = nullptr;
  (q.tail ? (q.tail->seat.*link).next : q.head) = &c;
  q.tail = &c;
  ++q.size;
}

// `c` must be in `q`: with both links null it would be taken for the sole element, and head and
// tail would be cleared.
void Remove(SeatQueue& q, Seated& c, Seat::Link Seat::*link) {
  Seat::Link& l = c.seat.*link;
  (l.prev ? (l.prev->seat.*link).next : q.head) = l.next;
  (l.next ? (l.next->seat.*link).prev : q.tail) = l.prev;
  l = {};
  --q.size;
}

}  // namespace

ConnectionTable::ConnectionTable(Limits limits, Log log, std::function<void()> give_back)
    : limits_(limits),
      log_(std::move(log)),
      give_back_(std::move(give_back)),
      shares_({limits.connections, limits.per_caller}) {}

ConnectionTable::Admission ConnectionTable::Admit(Seated& c, bool proxy) {
  Admission a;
  bool full = false;
  bool past_share = false;
  std::string full_line;
  {
    std::lock_guard lock(mu_);
    const Shares::Verdict v = shares_.Admit(c.Caller(), !proxy);
    full = v.action != Shares::Take;
    // True only when the newcomer's own share is the bound that was hit. It is read before a
    // victim is uncounted, since that changes what Full() sees.
    past_share = v.action == Shares::GiveWay && v.caller == c.Caller() && !shares_.Full();
    Seated* victim = nullptr;
    if (v.action == Shares::GiveWay) {
      if (const auto h = holders_.find(v.caller); h != holders_.end())
        victim = v.caller == c.Caller() ? OwnGivesWay(h->second, proxy) : LeastWorth(h->second.queues);
    } else if (v.action == Shares::GiveWayAny) {
      victim = LeastWorth(waiting_);
    }
    if (victim) {
      // The reference keeps the victim alive until the caller of Admit has closed it outside the
      // lock. It is null if the victim is already being destroyed, yet its place is still freed.
      if (const auto it = registered_.find(victim); it != registered_.end()) a.displaced = it->second.lock();
      // Comes before the newcomer is counted, so a table at 2000 goes to 1999 and back, not to
      // 2001. It may also erase the Holder the newcomer needs, hence the try_emplace afterwards.
      Uncount(*victim);
    }
    // A caller at its share of 200 whose calls are all running offers no victim, so its next
    // connection is refused.
    a.admitted = !full || victim;
    if (a.admitted) {
      const auto [h, made] = holders_.try_emplace(c.Caller());
      // Pointers to a key or value of an unordered_map survive rehashing, so this one and
      // seat.holder hold until the entry is erased.
      if (made) h->second.caller = &h->first;
      shares_.Add(c.Caller());
      peak_ = std::max(peak_, ++open_);
      c.seat.holder = &h->second;
      File(c, Phase::Handshake);
      registered_.emplace(&c, c.Hold());
      a.crowded = Crowded();
    }
    const auto now = Clock::now();
    if (full && shares_.Full() && now - full_logged_ >= kFullLineEvery) {
      full_logged_ = now;
      full_line = FullLine();
    }
  }
  if (!full_line.empty()) log_(1, full_line);
  if (full) LogShed(c.Caller(), past_share, a.admitted);
  return a;
}

Seated* ConnectionTable::OwnGivesWay(const Holder& h, bool proxy) {
  if (proxy) {
    // The one waiting longest, whatever it waits for: a proxy's newest are
    // its clients' calls just begun.
    Seated* oldest = nullptr;
    // Each head is the oldest of its kind, so comparing three heads is enough.
    for (const SeatQueue& q : h.queues)
      if (q.head && (!oldest || q.head->seat.since < oldest->seat.since)) oldest = q.head;
    return oldest;
  }
  // Kinds are tried in SeatKind order, and the tail is the newest of its kind.
  for (const SeatQueue& q : h.queues)
    if (q.size > 0) return q.tail;
  return nullptr;
}

Seated* ConnectionTable::LeastWorth(const std::array<SeatQueue, kSeatKinds>& queues) {
  // Each queue is in the order its connections began to wait: its head has
  // waited longest.
  Seated* starting = queues[kStarting].head;
  Seated* mid = queues[kMidRequest].head;
  // Starting and mid-request connections compete on age alone: one idle for 8 s goes before one
  // reading for 5 s. A tie takes the starting one.
  if (starting && mid) return starting->seat.since <= mid->seat.since ? starting : mid;
  if (starting || mid) return starting ? starting : mid;
  return queues[kCallWaiting].head;
}

void ConnectionTable::File(Seated& c, Phase phase) {
  c.seat.phase = phase;
  const int kind = KindOf(phase);
  c.seat.queue = kind;
  if (kind < 0) return;
  // Stamping and appending under the same lock keeps each queue sorted by `since`. A move within
  // one kind, such as Reading to Writing, also restarts the wait and goes to the tail.
  c.seat.since = Clock::now();
  PushBack(c.seat.holder->queues[size_t(kind)], c, &Seat::own);
  PushBack(waiting_[size_t(kind)], c, &Seat::all);
}

void ConnectionTable::Unfile(Seated& c) {
  if (c.seat.queue < 0) return;
  Remove(c.seat.holder->queues[size_t(c.seat.queue)], c, &Seat::own);
  Remove(waiting_[size_t(c.seat.queue)], c, &Seat::all);
  c.seat.queue = -1;
}

void ConnectionTable::Uncount(Seated& c) {
  // Must come first: it reaches the caller's queues through seat.holder, which may be erased
  // below.
  Unfile(c);
  shares_.Remove(c.Caller());
  if (shares_.Held(c.Caller()) == 0) holders_.erase(c.Caller());
  c.seat.holder = nullptr;
  --open_;
}

bool ConnectionTable::Enter(Seated& c, Phase phase, bool* crowded) {
  std::lock_guard lock(mu_);
  // A null holder marks a displaced connection. `*crowded` is then left unwritten.
  if (!c.seat.holder) return false;
  Unfile(c);
  File(c, phase);
  if (crowded) *crowded = Crowded();
  return true;
}

void ConnectionTable::Closed(Seated& c) {
  bool give_back = false;
  {
    std::lock_guard lock(mu_);
    registered_.erase(&c);
    // A displaced connection was uncounted in Admit, so counting it out again here would take a
    // place from another.
    if (c.seat.holder) Uncount(c);
    // After a burst the freed memory of its connections stays in malloc's
    // arenas: once they are half gone it goes back.
    if (peak_ >= 64 && open_ <= peak_ / 2) {
      // Lowering the peak arms the next call: after 100 falls to 50, the peak must climb back to
      // 64 before another can follow.
      peak_ = open_;
      give_back = true;
    }
  }
  if (give_back && give_back_) give_back_();
}

std::vector<std::shared_ptr<Seated>> ConnectionTable::All() {
  std::vector<std::shared_ptr<Seated>> all;
  std::lock_guard lock(mu_);
  for (auto& [ptr, weak] : registered_)
    if (auto c = weak.lock()) all.push_back(std::move(c));
  return all;
}

// `caller` is the newcomer's key, even when the connection that was closed belongs to someone
// else.
void ConnectionTable::LogShed(const std::string& caller, bool per_caller, bool displaced) {
  const std::string bound = per_caller
                                ? std::to_string(limits_.per_caller) + " conexiones abiertas desde una direcci\xC3\xB3n"
                                : std::to_string(limits_.connections) + " conexiones abiertas";
  const std::string line =
      (displaced ? "Conexi\xC3\xB3n cerrada para dar paso a otra desde " : "Conexi\xC3\xB3n rechazada desde ") +
      caller + ": l\xC3\xADmite de " + bound;
  const std::string more = displaced ? "conexiones m\xC3\xA1s cerradas para dar paso a otras desde " + caller
                                     : "conexiones m\xC3\xA1s rechazadas desde " + caller;
  // The kind names the bound, never the caller: past a few callers of a kind
  // in a minute, one line counts the others.
  const std::string key = (displaced ? "Conexi\xC3\xB3n cerrada para dar paso a otra: l\xC3\xADmite de "
                                     : "Conexi\xC3\xB3n rechazada: l\xC3\xADmite de ") +
                          bound;
  for (const std::string& l : refusals_.Line(caller, key, line, more)) log_(displaced ? 1 : 2, l);
}

std::string ConnectionTable::FullLine() const {
  std::string line = std::string("Tabla de conexiones llena (").append(std::to_string(limits_.connections)) +
                     " abiertas, " + std::to_string(shares_.Callers()) + " direcciones); las que m\xC3\xA1s tienen:";
  for (const auto& [caller, held] : shares_.Most(5)) {
    const auto h = holders_.find(caller);
    if (h == holders_.end()) continue;
    const auto& q = h->second.queues;
    // Running calls are in no queue, so they are what remains: 10 held with 4, 3 and 2 queued
    // leaves 1.
    const std::size_t running = held - q[kStarting].size - q[kMidRequest].size - q[kCallWaiting].size;
    line += " " + caller + " " + std::to_string(held) + " (" + std::to_string(q[kStarting].size) +
            " esperando al cliente, " + std::to_string(q[kMidRequest].size) + " a medias, " +
            std::to_string(q[kCallWaiting].size) + " con la llamada en espera, " + std::to_string(running) +
            " en curso);";
  }
  // Drops the semicolon after the last caller.
  line.pop_back();
  return line;
}

}  // namespace rest::detail
