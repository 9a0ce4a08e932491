// The "Conexión establecida" lines: one per client address a minute, then
// the count of the sessions that followed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "service/server/registroconexiones.h"

namespace {

using Strings = std::vector<std::string>;

TEST(ConnectionLines, OneLineAMinutePerAddressThenTheCountOfTheRest) {
  auto now = std::chrono::steady_clock::now();
  TRegistroConexiones registro([&now] { return now; });
  // 2,000 sessions from one address in a minute, a few from another.
  Strings lines;
  for (int i = 0; i < 2000; ++i) {
    for (const std::string& l : registro.NuevaSesion("198.51.100.7")) lines.push_back(l);
    if (i % 500 == 100)
      for (const std::string& l : registro.NuevaSesion("127.0.0.1")) lines.push_back(l);
    now += std::chrono::milliseconds(25);  // 50 s in all
  }
  EXPECT_EQ(lines, (Strings{"Conexi\xC3\xB3n establecida: 198.51.100.7", "Conexi\xC3\xB3n establecida: 127.0.0.1"}));

  struct Step {
    std::chrono::seconds after;
    const char* address;
    Strings lines;
  };
  const Step steps[] = {
      // Still the first address's minute.
      {std::chrono::seconds(9), "198.51.100.7", {}},
      // Its minute has ended: its count, then a new minute.
      {std::chrono::seconds(1),
       "198.51.100.7",
       {"2000 conexiones m\xC3\xA1s desde 198.51.100.7 en el \xC3\xBAltimo minuto",
        "Conexi\xC3\xB3n establecida: 198.51.100.7"}},
      // The other address's minute ended too: its count comes with any new session.
      {std::chrono::seconds(5),
       "192.0.2.1",
       {"3 conexiones m\xC3\xA1s desde 127.0.0.1 en el \xC3\xBAltimo minuto",
        "Conexi\xC3\xB3n establecida: 192.0.2.1"}},
      // A minute with one session only has no count.
      {std::chrono::seconds(61), "198.51.100.7", {"Conexi\xC3\xB3n establecida: 198.51.100.7"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.address);
    now += s.after;
    EXPECT_EQ(registro.NuevaSesion(s.address), s.lines);
  }
}

}  // namespace
