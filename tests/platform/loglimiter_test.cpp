// Lines a client can cause at will: one per address and reason a minute,
// then the count of the rest; an address that varies its reasons gets no
// more than kMaxReasons lines of its own a minute; many clients of one
// reason get one line a minute for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/loglimiter.h"

namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

struct Limited {
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  LogLimiter limiter{[this] { return now; }};

  Strings Line(const std::string& address, const std::string& reason, const std::string& detail = "x") {
    return limiter.Line(address, reason, reason + ": " + detail + " desde " + address, reason + " desde " + address);
  }
  // `times` lines of `address` for `reason`, adding what is written to `written`.
  void Lines(const std::string& address, const std::string& reason, int times, Strings& written) {
    for (int i = 0; i < times; ++i)
      for (const std::string& s : Line(address, reason)) written.push_back(s);
  }
  // The lines written by the next line of another reason, without that line.
  Strings Ended() {
    Strings lines = Line("192.0.2.250", "otra");
    EXPECT_EQ(lines.empty() ? std::string() : lines.back(), "otra: x desde 192.0.2.250");
    if (!lines.empty()) lines.pop_back();
    return lines;
  }
};

// The i-th of the clients of a flood: 10.0.0.0, 10.0.0.1...
std::string Client(std::size_t i) {
  return "10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "." + std::to_string(i & 255);
}

TEST(LogLimiter, OneLineAMinutePerAddressAndReasonThenTheCountOfTheRest) {
  Limited l;
  Strings written;
  for (int i = 0; i < 1000; ++i) {
    for (const char* reason : {"Acceso denegado", "Error del servidor"})
      for (const std::string& s : l.Line("198.51.100.7", reason, std::to_string(i))) written.push_back(s);
    l.now += 50ms;  // 50 s in all
  }
  for (const std::string& s : l.Line("192.0.2.1", "Error del servidor")) written.push_back(s);
  EXPECT_EQ(written, (Strings{"Acceso denegado: 0 desde 198.51.100.7", "Error del servidor: 0 desde 198.51.100.7",
                              "Error del servidor: x desde 192.0.2.1"}));

  struct Step {
    std::chrono::seconds after;
    const char* address;
    const char* reason;
    Strings lines;
  } steps[] = {
      {9s, "198.51.100.7", "Acceso denegado", {}},  // still its minute
      // Its minutes ended: both counts, then this line of a new minute.
      {1s,
       "198.51.100.7",
       "Acceso denegado",
       {"1000 Acceso denegado desde 198.51.100.7 en el \xC3\xBAltimo minuto",
        "999 Error del servidor desde 198.51.100.7 en el \xC3\xBAltimo minuto",
        "Acceso denegado: x desde 198.51.100.7"}},
      // A minute with one line only has no count.
      {61s, "192.0.2.1", "Error del servidor", {"Error del servidor: x desde 192.0.2.1"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.address) + " " + s.reason);
    l.now += s.after;
    EXPECT_EQ(l.Line(s.address, s.reason), s.lines);
  }
}

TEST(LogLimiter, AnAddressThatVariesItsReasonsIsCountedTogetherPastTheirBound) {
  Limited l;
  Strings written;
  for (std::size_t i = 0; i < LogLimiter::kMaxReasons + 500; ++i)
    for (const std::string& s : l.Line("203.0.113.9", "No se ha podido modificar la reserva " + std::to_string(i)))
      written.push_back(s);
  ASSERT_EQ(written.size(), LogLimiter::kMaxReasons + 1);  // its own reasons, then one more line for the rest
  EXPECT_EQ(written.back(), "No se ha podido modificar la reserva " + std::to_string(LogLimiter::kMaxReasons) +
                                ": x desde 203.0.113.9");
  // Another address is not held back.
  EXPECT_EQ(l.Line("192.0.2.1", "No se ha podido modificar la reserva 1").size(), 1u);
  l.now += 60s;
  const Strings counts = l.Line("192.0.2.1", "otra");
  EXPECT_NE(std::find(counts.begin(), counts.end(),
                      "499 l\xC3\xADneas m\xC3\xA1s desde 203.0.113.9 en el \xC3\xBAltimo minuto"),
            counts.end());
  EXPECT_EQ(counts.back(), "otra: x desde 192.0.2.1");
}

// An IPv6 client is its /64, an IPv4 address written into IPv6 that IPv4
// address (IpAddress::CallerKey): a client writes no more lines by sending
// from more of its addresses.
TEST(LogLimiter, AClientIsItsCallerKey) {
  struct Case {
    const char* name;
    Strings addresses;
    size_t written;
  };
  const Case cases[] = {
      {"one /64", {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2:ffff::9"}, 1},
      {"two /64s", {"2001:db8:1:2::1", "2001:db8:1:3::1", "2001:db8:1:2::2"}, 2},
      {"an IPv4 address and its mapped form", {"192.0.2.7", "::ffff:192.0.2.7"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Limited l;
    size_t written = 0;
    for (const std::string& address : c.addresses) written += l.Line(address, "Acceso denegado").size();
    EXPECT_EQ(written, c.written);
  }
}

// While few clients are refused for a reason each has its lines as one client
// alone; past kFewCallers clients the others are only counted, and once the
// minute has ended one line says how many clients, how many lines and which
// five sent most.
TEST(LogLimiter, ManyClientsOfOneReasonWriteOneLineAMinuteForIt) {
  const std::size_t few = LogLimiter::kFewCallers;
  const std::string ended = " en el \xC3\xBAltimo minuto";
  struct Case {
    const char* name;
    std::size_t clients;  // Client(0)... sending 2 lines each
    Strings first;        // written within the minute
    Strings last;         // written once it has ended
  };
  Strings first, counts;
  for (std::size_t i = 0; i < few; ++i) {
    first.push_back("Acceso denegado: x desde " + Client(i));
    counts.push_back("1 Acceso denegado desde " + Client(i) + ended);
  }
  const Case cases[] = {
      {"one client", 1, {first[0]}, {counts[0]}},
      {"few clients", few, first, counts},
      // 290 more clients, and the heavy ones below (the sixth not named).
      {"many clients", 300, first,
       [&] {
         Strings last = counts;
         last.push_back("Acceso denegado: otros 296 clientes, 735 veces" + ended +
                        "; los que m\xC3\xA1s: 192.0.2.1 (50), 192.0.2.2 (40), 192.0.2.3 (30), 192.0.2.4 (20), "
                        "192.0.2.5 (10)");
         return last;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Limited l;
    Strings written;
    for (std::size_t i = 0; i < c.clients; ++i) l.Lines(Client(i), "Acceso denegado", 2, written);
    if (c.clients > few)
      for (const auto& [address, times] : {std::pair{"192.0.2.1", 50},
                                           {"192.0.2.2", 40},
                                           {"192.0.2.3", 30},
                                           {"192.0.2.4", 20},
                                           {"192.0.2.5", 10},
                                           {"192.0.2.6", 5}})
        l.Lines(address, "Acceso denegado", times, written);
    EXPECT_EQ(written, c.first);
    l.now += 60s;
    EXPECT_EQ(l.Ended(), c.last);
  }
}

// A reason crowded with clients holds back no other reason's lines, and
// counts only its own.
TEST(LogLimiter, ReasonsAreCrowdedApart) {
  Limited l;
  Strings written;
  for (std::size_t i = 0; i < 300; ++i) l.Lines(Client(i), "Acceso denegado", 1, written);
  written.clear();
  l.Lines("192.0.2.1", "Credenciales incorrectas", 3, written);
  l.Lines("192.0.2.2", "Credenciales incorrectas", 1, written);
  EXPECT_EQ(written,
            (Strings{"Credenciales incorrectas: x desde 192.0.2.1", "Credenciales incorrectas: x desde 192.0.2.2"}));
  l.now += 60s;
  const Strings ended = l.Ended();
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0], "2 Credenciales incorrectas desde 192.0.2.1 en el \xC3\xBAltimo minuto");
  EXPECT_EQ(ended[1].rfind("Acceso denegado: otros 290 clientes, 290 veces", 0), 0u) << ended[1];
}

// A reason's crowded minute starts with the line that found it crowded and
// ends a minute later, to the tick of the clock; after it the reason's
// clients are written one by one again.
TEST(LogLimiter, ACrowdedMinuteEndsAMinuteAfterItStarted) {
  Limited l;
  Strings written;
  for (std::size_t i = 0; i < LogLimiter::kFewCallers; ++i) l.Lines(Client(i), "Acceso denegado", 1, written);
  l.now += 30s;
  const auto start = l.now;
  l.Lines("192.0.2.1", "Acceso denegado", 4, written);  // the clients above still have their minute
  EXPECT_EQ(written.size(), LogLimiter::kFewCallers);
  struct Step {
    std::chrono::steady_clock::duration at;  // since the crowded minute started
    const char* address;
    Strings lines;
  } steps[] = {
      {59999ms, "192.0.2.2", {}},  // the first clients' minutes ended with nothing to count
      {60s,
       "192.0.2.3",
       {"Acceso denegado: otros 2 clientes, 5 veces en el \xC3\xBAltimo minuto; los que m\xC3\xA1s: 192.0.2.1 (4), "
        "192.0.2.2 (1)",
        "Acceso denegado: x desde 192.0.2.3"}},
      {61s, "192.0.2.1", {"Acceso denegado: x desde 192.0.2.1"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.address);
    l.now = start + s.at;
    EXPECT_EQ(l.Line(s.address, "Acceso denegado"), s.lines);
  }
}

// The clients of crowded minutes are counted in one table of kMaxEntries at
// most: the lines of clients that find it full are counted apart and said.
TEST(LogLimiter, AFullTableCountsTheLinesItHadNoRoomFor) {
  Limited l;
  Strings written;
  const std::size_t clients = LogLimiter::kFewCallers + LogLimiter::kMaxEntries + 7;
  for (std::size_t i = 0; i < clients; ++i) l.Lines(Client(i), "Acceso denegado", 1, written);
  EXPECT_EQ(written.size(), LogLimiter::kFewCallers);
  l.now += 60s;
  const Strings ended = l.Ended();
  ASSERT_FALSE(ended.empty());
  EXPECT_EQ(ended.back().rfind("Acceso denegado: otros " + std::to_string(LogLimiter::kMaxEntries) + " clientes, " +
                                   std::to_string(LogLimiter::kMaxEntries + 7) +
                                   " veces en el \xC3\xBAltimo minuto (7 de clientes que no cupieron en la cuenta); ",
                               0),
            0u)
      << ended.back();
}
}  // namespace
