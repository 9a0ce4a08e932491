// Lines a client can cause at will: one per address and reason a minute,
// then the count of the rest; an address that varies its reasons gets no
// more than kMaxReasons lines of its own a minute.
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
};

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

}  // namespace
