// The bound on password recoveries: 3 per e-mail (in any letter case) and
// address in a window of 15 minutes, and 5 per e-mail in an hour from the
// addresses not known to it, counted before the recovery runs, each
// refusal's line once per window; shared by two processes on one database
// (each one's counts written within a second), and counted in memory for a
// database without the table.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "api/limitelogin.h"
#include "api/limiterecuperaciones.h"
#include "foundation/loteintentos.h"
#include "platform/db/ibx.h"
#include "support/testdb.h"

namespace {

using Clock = std::chrono::system_clock;

// Two service processes on one fixture database (with the counts' table, or
// without it), each with its bound and its attachment, on the test's clock.
struct DosProcesos {
  explicit DosProcesos(bool conTabla) {
    if (!conTabla) t.ExecCommitted("DROP TABLE INTENTOS_ACCESO");
    otra.DatabaseName = t.path;
    otra.Open();
    uno.SetReloj([this] { return now; });
    dos.SetReloj([this] { return now; });
  }
  TestDb t;
  TIBDatabase otra;  // the other process's attachment
  Clock::time_point now = Clock::now();
  api::LimiteRecuperaciones uno, dos;
};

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
    DosProcesos procesos(c.conTabla);
    TestDb& t = procesos.t;
    TIBDatabase& otra = procesos.otra;
    auto& now = procesos.now;
    api::LimiteRecuperaciones &uno = procesos.uno, &dos = procesos.dos;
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

// Callers from ever new addresses: the e-mail's fifth recovery in an hour
// from addresses not known to it is the last, whichever process counts it;
// an address where the account logged in counts apart (its own 3 in 15
// minutes), and so does another e-mail. In memory (no table) each process
// counts the e-mail on its own, and no address is known.
TEST(RecoveryLimit, FivePerEmailAnHourFromUnknownAddressesTheKnownOnesApart) {
  const std::string kLinea = "Recuperaci\xC3\xB3n de contrase\xC3\xB1"
                             "a web rechazada durante 60 minutos: 5 peticiones con el email ana@x.com desde "
                             "direcciones no conocidas";
  const std::string kLineaConocida = "Recuperaci\xC3\xB3n de contrase\xC3\xB1"
                                     "a web rechazada durante 15 minutos: 3 peticiones con el email ana@x.com desde "
                                     "la direcci\xC3\xB3n 192.0.2.99";
  struct Paso {
    const char* que;
    bool otroProceso;
    const char* email;
    const char* direccion;  // "": a new one
    int minutos;            // the clock moves on by this much before the step
    bool permitida;         // in the table
    bool enMemoria;
    std::string linea;  // in the table
  };
  const Paso pasos[] = {
      {"the first", false, "ana@x.com", "", 0, true, true, ""},
      {"the second", true, "ana@x.com", "", 0, true, true, ""},
      {"the third", false, "ANA@x.com", "", 0, true, true, ""},
      {"the fourth", true, "ana@x.com", "", 0, true, true, ""},
      {"the fifth", false, "ana@x.com", "", 0, true, true, ""},
      {"the sixth", true, "ana@x.com", "", 0, false, true, kLinea},
      {"the seventh", false, "ana@x.com", "", 0, false, true, ""},
      {"from the account's known address", false, "ana@x.com", "192.0.2.99", 0, true, true, ""},
      {"again from there", true, "ana@x.com", "192.0.2.99", 0, true, true, ""},
      {"a third time from there", false, "ana@x.com", "192.0.2.99", 0, true, false, ""},
      {"a fourth time from there", true, "ana@x.com", "192.0.2.99", 0, false, true, kLineaConocida},
      {"another e-mail", false, "eva@x.com", "", 0, true, true, ""},
      {"59 minutes later", false, "ana@x.com", "", 59, false, false, ""},
      {"an hour later", true, "ana@x.com", "", 1, true, true, ""},
  };
  for (const bool conTabla : {true, false}) {
    SCOPED_TRACE(conTabla ? "counted in the table" : "a database without it, in memory");
    DosProcesos procesos(conTabla);
    TestDb& t = procesos.t;
    TIBDatabase& otra = procesos.otra;
    auto& now = procesos.now;
    api::LimiteRecuperaciones &uno = procesos.uno, &dos = procesos.dos;
    if (conTabla) {
      TIntentosAcceso tabla(t.db);
      ASSERT_TRUE(tabla.Disponible());
      tabla.Exito({api::Cuenta::Web, "ana@x.com", "192.0.2.99", api::LimiteLogin::kPorDireccion});
    }
    int nueva = 0;
    for (const Paso& p : pasos) {
      SCOPED_TRACE(p.que);
      now += std::chrono::minutes(p.minutos);
      const std::string direccion =
          *p.direccion ? p.direccion : std::string("198.51.100.").append(std::to_string(++nueva));
      // The steps a second apart at least: each process's batch written.
      TLoteIntentos::EscribirTodos();
      api::Aviso aviso;
      const bool permitida =
          (p.otroProceso ? dos : uno).Recuperar(p.otroProceso ? otra : t.db, p.email, direccion, aviso);
      if (conTabla) {
        EXPECT_EQ(permitida, p.permitida);
        EXPECT_EQ(aviso.texto, p.linea);
      } else {
        EXPECT_EQ(permitida, p.enMemoria);
      }
    }
  }
}

}  // namespace
