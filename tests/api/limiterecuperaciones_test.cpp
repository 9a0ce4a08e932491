// The bound on password recoveries: 3 per e-mail (in any letter case) and
// address in a window of 15 minutes, counted before the recovery runs, the
// refusal's line once per window; shared by two processes on one database
// (each one's counts written within a second), and counted in memory for a
// database without the table.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "api/limiterecuperaciones.h"
#include "foundation/loteintentos.h"
#include "platform/db/ibx.h"
#include "support/testdb.h"

namespace {

using Clock = std::chrono::system_clock;

TEST(RecoveryLimit, ThreePerEmailAndAddressInAWindowSharedByTheProcessesOnTheDatabase) {
  const char* const kLinea = "Recuperaci\xC3\xB3n de contrase\xC3\xB1"
                             "a web rechazada durante 15 minutos: 3 peticiones con el email ana@x.com desde la "
                             "direcci\xC3\xB3n 192.0.2.1";
  struct Caso {
    const char* que;
    bool conTabla;
  };
  for (const Caso& c : {Caso{"counted in the table", true}, Caso{"a database without it, in memory", false}}) {
    SCOPED_TRACE(c.que);
    TestDb t;
    if (!c.conTabla) t.ExecCommitted("DROP TABLE INTENTOS_ACCESO");
    TIBDatabase otra;  // another process's attachment
    otra.DatabaseName = t.path;
    otra.Open();
    auto now = Clock::now();
    api::LimiteRecuperaciones uno, dos;
    uno.SetReloj([&now] { return now; });
    dos.SetReloj([&now] { return now; });
    // What a step gets: counted in the table that both processes share, or
    // in memory, where the other process counts on its own.
    struct Esperado {
      bool permitida;
      const char* linea;
    };
    struct Paso {
      const char* que;
      bool otroProceso;
      const char* email;
      const char* direccion;
      int minutos;  // the clock moves on by this much before the step
      Esperado enTabla, enMemoria;
    };
    const Paso pasos[] = {
        {"the first", false, "ana@x.com", "192.0.2.1", 0, {true, ""}, {true, ""}},
        {"the second, in capitals", false, "ANA@X.COM", "192.0.2.1", 0, {true, ""}, {true, ""}},
        {"the third, from the other process", true, "ana@x.com", "192.0.2.1", 0, {true, ""}, {true, ""}},
        {"the next", false, "ana@x.com ", "192.0.2.1", 0, {false, kLinea}, {true, ""}},
        {"the next again", false, "ana@x.com", "192.0.2.1", 0, {false, ""}, {false, kLinea}},
        {"and again", false, "ana@x.com", "192.0.2.1", 0, {false, ""}, {false, ""}},
        {"another address", false, "ana@x.com", "192.0.2.2", 0, {true, ""}, {true, ""}},
        {"another e-mail", false, "eva@x.com", "192.0.2.1", 0, {true, ""}, {true, ""}},
        {"once the window has ended", false, "ana@x.com", "192.0.2.1", 15, {true, ""}, {true, ""}},
    };
    bool anterior = false;
    for (const Paso& p : pasos) {
      SCOPED_TRACE(p.que);
      now += std::chrono::minutes(p.minutos);
      // The other process's step a second after this one's, and back: each one's batch written.
      if (std::exchange(anterior, p.otroProceso) != p.otroProceso) TLoteIntentos::EscribirTodos();
      const Esperado& e = c.conTabla ? p.enTabla : p.enMemoria;
      api::Aviso aviso;
      EXPECT_EQ((p.otroProceso ? dos : uno).Recuperar(p.otroProceso ? otra : t.db, p.email, p.direccion, aviso),
                e.permitida);
      EXPECT_EQ(aviso.texto, e.linea);
    }
  }
}

}  // namespace
