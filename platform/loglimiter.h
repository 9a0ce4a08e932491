#pragma once
// Log lines a client can cause as often as it likes (a new session, a
// refused connection, a refused or failed call), written at most once a
// minute per client and reason, a client being its address's caller key
// (IpAddress::CallerKey: an IPv6 address by its /64, so that sending from
// more of its addresses buys it no more lines): the first line of a client and
// reason in its minute is written; the lines that follow within that minute
// are only counted, and once the minute has ended one line says how many
// there were ("N <what> en el último minuto"). A client that repeats a
// refused call thousands of times a minute thus writes two lines a minute,
// not one per call.
//
//   LogLimiter limiter;
//   for (const std::string& l : limiter.Line(address, "Error del servidor", text, "errores más desde " + address))
//     log.Write(l);
//
// An address has at most kMaxReasons reasons in a minute; the lines of any
// further reason are counted together under the address alone, so that
// varying what it sends buys a client no more lines.
//
// Ownership and lifetime: a value owned by whoever writes the lines (the
// transport, the service log), for as long as it writes them. Memory: one
// entry per address and reason whose minute is still running, at most
// kMaxEntries (past them every line is written, and nothing is kept).
// Threads: any; one mutex guards the entries.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LogLimiter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::minutes kWindow{1};
  static constexpr std::size_t kMaxEntries = 100000;
  static constexpr std::size_t kMaxReasons = 16;

  // A steady clock unless a test gives another.
  explicit LogLimiter(Clock clock = {});

  // One line of the client at `address` for `reason`: the lines to write now,
  // in order (the counts of the minutes that have ended, then `line` when it
  // is the first of its client and reason in their minute). `what` names the
  // lines that follow the first in the count line of their minute (naming
  // the client by its caller key, since they may come from its other
  // addresses).
  std::vector<std::string> Line(const std::string& address, const std::string& reason, std::string line,
                                std::string what);

 private:
  struct Minute {
    std::chrono::steady_clock::time_point start;
    long more = 0;  // lines after the first
    std::string what;
    std::string address;
    bool counted = true;  // one of its address's kMaxReasons
  };

  void EndMinutes(std::chrono::steady_clock::time_point now, std::vector<std::string>& lines);

  Clock clock_;
  std::mutex mu_;
  std::unordered_map<std::string, Minute> minutes_;       // by address '\n' reason
  std::unordered_map<std::string, std::size_t> reasons_;  // running minutes per address
  // The keys in the order their minutes started: the ended ones at the front.
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> order_;
};
