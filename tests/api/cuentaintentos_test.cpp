// Who a caller is for the bounds on log-in attempts: every bound counts an
// address by its caller key, so the addresses of one IPv6 /64 are one caller
// and those of two /64s two, and an IPv4 address mapped into IPv6 is that
// IPv4 address.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "api/cuentaintentos.h"
#include "api/fallosdireccion.h"
#include "api/limitecredenciales.h"
#include "api/limitelogin.h"
#include "api/limiterecuperaciones.h"
#include "platform/datetime.h"
#include "support/testdb.h"

namespace {

using api::Cuenta;
using Clock = std::chrono::system_clock;

// Each case's bounds, fresh, on one fixed clock; the counts in the database
// go under a name of the case's own.
struct Cotas {
  explicit Cotas(Clock::time_point now) : now_(now) {
    login.SetReloj([this] { return now_; });
    recuperaciones.SetReloj([this] { return now_; });
    credenciales.SetReloj([this] { return now_; });
    fallos.SetReloj([this] { return now_; });
  }
  Clock::time_point now_;
  api::LimiteLogin login;
  api::LimiteRecuperaciones recuperaciones;
  api::LimiteCredenciales credenciales;
  api::FallosDireccion fallos;
};

TEST(CallerKey, EveryBoundCountsTheAddressesOfOneSlash64AsOneCallerAndAMappedIpv4AsItself) {
  TestDb t;
  api::Aviso aviso;
  // A bound: what the stranger does `veces` times from the addresses of a
  // group, and whether a probe from another address finds it held for him
  // (waits, is refused, is known, is warned of).
  struct Cota {
    const char* que;
    int veces;
    std::function<void(Cotas&, const std::string& nombre, const std::string& direccion)> hacer;
    std::function<bool(Cotas&, const std::string& nombre, const std::string& direccion)> retenida;
  };
  const Cota cotas[] = {
      {"log-in failures per address", 5,
       [&](Cotas& c, const std::string& n, const std::string& d) {
         ASSERT_TRUE(c.login.Intentar(t.db, Cuenta::Web, n, d, aviso).permitido);
         c.login.Fallido(t.db, Cuenta::Web, n, d, aviso);
       },
       [&](Cotas& c, const std::string& n, const std::string& d) {
         const bool permitido = c.login.Intentar(t.db, Cuenta::Web, n, d, aviso).permitido;
         if (permitido) c.login.Abandonado(t.db, Cuenta::Web, n, d);
         return !permitido;
       }},
      {"a success makes the address known", 1,
       [&](Cotas& c, const std::string& n, const std::string& d) {
         ASSERT_TRUE(c.login.Intentar(t.db, Cuenta::Personal, n, d, aviso).permitido);
         c.login.Exito(t.db, Cuenta::Personal, n, d);
       },
       [&](Cotas& c, const std::string& n, const std::string& d) {
         const api::LimiteLogin::Veredicto v = c.login.Intentar(t.db, Cuenta::Personal, n, d, aviso);
         if (v.permitido) c.login.Abandonado(t.db, Cuenta::Personal, n, d);
         return v.conocida;
       }},
      {"recoveries per address", 3,
       [&](Cotas& c, const std::string& n, const std::string& d) {
         ASSERT_TRUE(c.recuperaciones.Recuperar(t.db, n, d, aviso));
       },
       [&](Cotas& c, const std::string& n, const std::string& d) {
         return !c.recuperaciones.Recuperar(t.db, n, d, aviso);
       }},
      {"a section's wrong pairs per address", 5,
       [&](Cotas& c, const std::string& n, const std::string& d) {
         ASSERT_EQ(c.credenciales.Comprobar(
                       n, d, api::LimiteCredenciales::Origen::Llamante, [] { return false; }, aviso),
                   api::LimiteCredenciales::Veredicto::Incorrectas);
       },
       [&](Cotas& c, const std::string& n, const std::string& d) {
         return c.credenciales.Comprobar(
                    n, d, api::LimiteCredenciales::Origen::Llamante, [] { return true; }, aviso) ==
                api::LimiteCredenciales::Veredicto::Bloqueadas;
       }},
      {"the warning of many failures", api::FallosDireccion::kFallos,
       [&](Cotas& c, const std::string&, const std::string& d) { c.fallos.Fallo(d, aviso); },
       [&](Cotas& c, const std::string&, const std::string& d) {
         c.fallos.Fallo(d, aviso);
         return !aviso.texto.empty();
       }},
  };
  // Where the stranger comes from: the addresses his steps take turns over,
  // and the probe's address.
  struct Grupo {
    const char* que;
    const char* desde[3];
    const char* sonda;
    bool unLlamante;
  };
  const Grupo grupos[] = {
      {"one /64", {"2001:db8:1:2::1", "2001:DB8:1:2:0:0:aa:2", "2001:db8:1:2:ffff::3"}, "2001:db8:1:2:abcd::99", true},
      {"two /64s", {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2::3"}, "2001:db8:1:3::1", false},
      {"IPv4 mapped into IPv6", {"::ffff:192.0.2.7", "::FFFF:192.0.2.7", "::ffff:c000:207"}, "192.0.2.7", true},
      {"two IPv4 addresses", {"192.0.2.7", "192.0.2.7", "192.0.2.7"}, "192.0.2.8", false},
  };
  int caso = 0;
  for (const Cota& cota : cotas)
    for (const Grupo& g : grupos) {
      SCOPED_TRACE(std::string(cota.que) + ", " + g.que);
      Cotas c(Clock::now());
      const std::string nombre = "caso" + std::to_string(++caso) + "@example.com";
      for (int i = 0; i < cota.veces; ++i) cota.hacer(c, nombre, g.desde[i % 3]);
      EXPECT_EQ(cota.retenida(c, nombre, g.sonda), g.unLlamante);
    }
}

}  // namespace

namespace {

// A failure counted says the wait its last key (the name's from every
// caller) then holds, as a check of that key at the same moment says: in
// memory, in the table through the bound's lote, and in the table at once.
TEST(CountedWait, ACountSaysTheWaitACheckOfItsLastKeySays) {
  const Clock::time_point now = Clock::now();
  // Slows from 3 failures: 1 s, doubled per failure up to 8 s.
  const api::Limite slowing{1000, 3, 1, 8, 60};
  const int waits[] = {0, 0, 1, 2, 4, 8, 8};  // after the 1st, 2nd ... failure
  TestDb t;
  api::CuentasEnMemoria memoria;
  memoria.SetReloj([now] { return now; });
  using Step = std::function<TIntentosAcceso::Resultado(api::AlmacenIntentos&)>;
  struct Store {
    const char* name;
    std::function<TIntentosAcceso::Resultado(const Step&)> run;
  };
  const Store stores[] = {
      {"memory",
       [&](const Step& step) {
         TIntentosAcceso::Resultado r;
         memoria.En("base", [&](api::AlmacenIntentos& a) { r = step(a); });
         return r;
       }},
      {"table through the lote",
       [&](const Step& step) {
         TIntentosAcceso tabla(t.db, memoria.Reloj().Hora());
         TIntentosAcceso::Resultado r;
         api::EnCuenta(t.db, tabla, memoria, [&](api::AlmacenIntentos& a) { r = step(a); });
         return r;
       }},
  };
  for (const Store& store : stores) {
    SCOPED_TRACE(store.name);
    const std::vector<api::Llave> llaves = {{Cuenta::Web, std::string(store.name), "192.0.2.9", slowing},
                                            {Cuenta::Web, std::string(store.name), "", slowing}};
    for (int wait : waits) {
      const TIntentosAcceso::Resultado counted = store.run([&](api::AlmacenIntentos& a) { return a.Contar(llaves); });
      const TIntentosAcceso::Resultado checked =
          store.run([&](api::AlmacenIntentos& a) { return a.Comprobar({llaves[1]}); });
      EXPECT_EQ(counted.esperaTras, wait);
      EXPECT_EQ(checked.espera, wait);
    }
  }
  // The table's step at once, with no lote, the same.
  const api::Llave nombre{Cuenta::Web, "at once", "", slowing};
  for (int wait : waits) {
    const TDateTime hora = EncodeDateTime(2026, 3, 10, 9, 30, 0);
    EXPECT_EQ(TIntentosAcceso(t.db, hora).Contar({nombre}).esperaTras, wait);
    EXPECT_EQ(TIntentosAcceso(t.db, hora).Comprobar({nombre}).espera, wait);
  }
}

}  // namespace
