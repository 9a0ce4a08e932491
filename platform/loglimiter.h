#pragma once
// Log lines a client can cause as often as it likes (a new session, a
// refused log-in, connection or call, a failed call), bounded so that
// neither repeating a call nor sending from ever new addresses makes the log
// grow with it. A client is its address's caller key (IpAddress::CallerKey:
// an IPv6 address by its /64, so that sending from more of its addresses
// buys it no more lines).
//
// A client's lines of one reason are written at most once a minute: the
// first line of a client and reason in its minute is written; the lines that
// follow within that minute are only counted, and once the minute has ended
// one line says how many there were ("N <what> en el último minuto"). A
// client that repeats a refused call thousands of times a minute thus writes
// two lines a minute, not one per call.
//
// That holds for the first kFewCallers clients of a reason with a running
// minute. A line of any further client finds the reason crowded: for a
// minute from that line on, the reason's lines of clients without a running
// minute of their own are only counted, per client, and once that minute has
// ended one line says how many clients, how many lines, and which five sent
// most ("<reason>: otros N clientes, M veces en el último minuto; los que
// más: A (n), ..."). Many clients refused for one reason thus write at most
// 2 × kFewCallers + 1 lines a minute for it, however many they are.
//
//   LogLimiter limiter;
//   for (const std::string& l : limiter.Line(address, "Acceso denegado a GetX", text, "accesos denegados más desde " +
//                                            CallerKey(address)))
//     log.Write(l);
//
// `reason` names the kind of line, never the client: it is the line's key
// and the start of its crowded minute's line. An address has at most
// kMaxReasons reasons in a minute, and all clients kMaxKinds reasons; the
// lines of any further reason are counted together as one reason, "Líneas
// de otros motivos", so that varying what it sends buys a client no more
// lines.
//
// Ownership and lifetime: a value owned by whoever writes the lines (the
// transport, the service log), for as long as it writes them. The lines due
// when a minute ends are returned by the next call after it. Memory: fixed
// tables, each entry a client's key and counts: the running minutes of at
// most kFewCallers clients per reason, and the clients of crowded minutes,
// kMaxEntries in all; the lines of clients that find that table full are
// counted per reason and said in its line. Threads: any; one mutex guards
// the tables.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LogLimiter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::minutes kWindow{1};
  static constexpr std::size_t kFewCallers = 10;
  static constexpr std::size_t kMaxEntries = 20000;
  static constexpr std::size_t kMaxReasons = 16;
  static constexpr std::size_t kMaxKinds = 256;
  static constexpr std::size_t kTop = 5;

  // A steady clock unless a test gives another.
  explicit LogLimiter(Clock clock = {});

  // One line of the client at `address` for `reason`: the lines to write now,
  // in order (the counts of the minutes that have ended, then `line` when it
  // is the first of its client and reason in their minute and the reason is
  // not crowded). `what` names the lines that follow the first in the count
  // line of their minute (naming the client by its caller key, since they may
  // come from its other addresses).
  std::vector<std::string> Line(const std::string& address, const std::string& reason, std::string line,
                                std::string what);

 private:
  using Time = std::chrono::steady_clock::time_point;
  struct Minute {  // a client's for one reason
    Time start;
    long more = 0;  // lines after the first
    std::string what;
    std::string address;
    std::string reason;
  };
  struct Reason {
    std::size_t running = 0;                       // clients with a running minute
    std::optional<Time> crowded;                   // the start of its crowded minute
    std::unordered_map<std::string, long> counts;  // the crowded minute's lines by client
    long lines = 0;                                // of the crowded minute, `dropped` included
    long dropped = 0;                              // of clients the table had no room for
  };

  void EndMinutes(Time now, std::vector<std::string>& lines);
  void EndMinute(std::vector<std::string>& lines);
  void EndCrowded(std::vector<std::string>& lines);
  // The reason `reason`'s lines of `address` are counted under.
  const std::string& KindOf(const std::string& address, const std::string& reason) const;
  void Count(Reason& r, const std::string& reasonKey, const std::string& address, Time now);

  Clock clock_;
  std::mutex mu_;
  std::unordered_map<std::string, Minute> minutes_;       // by address '\n' reason
  std::unordered_map<std::string, std::size_t> reasons_;  // running minutes per address
  std::unordered_map<std::string, Reason> kinds_;         // by reason
  std::size_t counted_ = 0;                               // clients in all crowded minutes
  // The keys in the order their minutes started: the ended ones at the front.
  std::deque<std::pair<Time, std::string>> order_;
  std::deque<std::pair<Time, std::string>> crowdedOrder_;  // reasons
};
