// The bound on log-in attempts: keys by the account name as the database
// matches it (blanks trimmed, letters in any case), web and staff accounts
// apart; per name and address 5 failures free, then waits that grow with
// them; per name from everywhere but its known addresses waits that keep it
// under 100 failures an hour; never a lock; attempts in flight no failures
// but no more checked at once from an address than its bound;
// counts shared through the database by several processes, in memory for a
// database without the tables; over HTTPS the staff log-in of the mobile app
// and the web log-in, with passwords compared exactly.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "api/callcontext.h"
#include "api/limitelogin.h"
#include "api_test_server.h"
#include "foundation/loteintentos.h"
#include "foundation/stringsutils.h"
#include "mobile_test_support.h"
#include "platform/deadline.h"
#include "platform/turn.h"
#include "support/a_la_vez.h"
#include "support/child_process.h"
#include "support/testdb.h"

namespace {

using api::Cuenta;
using api::LimiteLogin;
using api_test::ApiServer;
using api_test::ResultInt;
using Clock = std::chrono::system_clock;

TEST(LoginLimit, AnAccountIsOneKeyWhateverItsBlanksAndLetterCase) {
  struct Case {
    const char* name;
    const char* key;
  };
  const Case cases[] = {
      {"ana@x.com", "ana@x.com"},
      {"Ana@X.COM", "ana@x.com"},
      {"ana@x.com   ", "ana@x.com"},
      {"\tana@x.com \t", "ana@x.com"},
      {"  ADMIN", "admin"},
      {"a n a", "a n a"},
      {"\xC3\x91"
       "ando",
       "\xC3\x91"
       "ando"},  // bytes beyond ASCII as they are
      {"   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(api::ClaveNombre(c.name), c.key);
  }

  // Five failures under as many spellings make the account wait from that
  // address, saying so, not from another, nor its neighbours; the wait ends
  // a second after the last failure.
  LimiteLogin limite;
  auto now = Clock::now();
  limite.SetReloj([&now] { return now; });
  api::Aviso aviso;
  for (const char* name : {"ana@x.com", "Ana@x.com ", " ANA@X.COM", "ana@x.com\t", "ana@X.com  "}) {
    EXPECT_TRUE(limite.Intentar(Cuenta::Web, name, "192.0.2.1", aviso).permitido) << name;
    limite.Fallido(Cuenta::Web, name, "192.0.2.1", aviso);
  }
  LimiteLogin::Veredicto v = limite.Intentar(Cuenta::Web, "ANA@x.com  ", "192.0.2.1", aviso);
  EXPECT_FALSE(v.permitido);
  EXPECT_EQ(v.espera, 1);
  EXPECT_EQ(aviso.nivel, 1);
  EXPECT_EQ(aviso.texto, "Acceso web frenado: espere 1 s; 5 intentos fallidos con el email ana@x.com desde "
                         "la direcci\xC3\xB3n 192.0.2.1 en 15 minutos; mientras espera, HacerLogin responde 0 como "
                         "a una contrase\xC3\xB1"
                         "a incorrecta sin comprobarla (una l\xC3\xADnea por ventana)");
  // The line is the window's one: the next refusal writes none.
  EXPECT_FALSE(limite.Intentar(Cuenta::Web, "ana@x.com", "192.0.2.1", aviso).permitido);
  EXPECT_EQ(aviso.texto, "");
  for (const auto& [cuenta, name, direccion] :
       {std::tuple{Cuenta::Web, "ana@x.com", "192.0.2.2"}, std::tuple{Cuenta::Personal, "ana@x.com", "192.0.2.1"},
        std::tuple{Cuenta::Web, "eva@x.com", "192.0.2.1"}}) {
    EXPECT_TRUE(limite.Intentar(cuenta, name, direccion, aviso).permitido) << name << direccion;
    limite.Exito(cuenta, name, direccion);
  }
  now += std::chrono::seconds(1);
  EXPECT_TRUE(limite.Intentar(Cuenta::Web, "ana@x.com", "192.0.2.1", aviso).permitido);
}

// The callers the transport knows: those a name logged in from, by caller
// key (an IPv6 address by its /64); a failure makes none known.
TEST(LoginLimit, ACallerIsKnownOnceANameLoggedInFromIt) {
  LimiteLogin limite;
  api::Aviso aviso;
  ASSERT_TRUE(limite.Intentar(Cuenta::Personal, "recepcion", "2001:db8:1:2::5", aviso).permitido);
  limite.Exito(Cuenta::Personal, "recepcion", "2001:db8:1:2::5");
  ASSERT_TRUE(limite.Intentar(Cuenta::Personal, "recepcion", "192.0.2.9", aviso).permitido);
  limite.Fallido(Cuenta::Personal, "recepcion", "192.0.2.9", aviso);
  const std::pair<const char*, bool> casos[] = {
      {"2001:db8:1:2::5", true}, {"2001:db8:1:2::77", true}, {"2001:db8:1:3::5", false}, {"192.0.2.9", false}};
  for (const auto& [direccion, conocida] : casos) {
    SCOPED_TRACE(direccion);
    EXPECT_EQ(limite.Conocido(api::ClaveLlamante(direccion)), conocida);
  }
}

class LoginLimitDbTest : public ::testing::Test {
 protected:
  // Another attachment to the fixture's database: what another service
  // process on that database works on.
  std::unique_ptr<TIBDatabase> Otra() {
    auto db = std::make_unique<TIBDatabase>();
    db->DatabaseName = t.path;
    db->Open();
    return db;
  }
  TestDb t;
  Clock::time_point now_ = Clock::now();
};

// One failed attempt: let through, then found wrong.
bool Fallar(LimiteLogin& limite, TIBDatabase& db, Cuenta cuenta, const std::string& nombre,
            const std::string& direccion) {
  api::Aviso aviso;
  if (!limite.Intentar(db, cuenta, nombre, direccion, aviso).permitido) return false;
  limite.Fallido(db, cuenta, nombre, direccion, aviso);
  return true;
}

// Strangers' made-up names, one wrong password each: none of them waits, and
// none keeps a turn once its attempt ended (a name's turn held some
// kilobytes, each kept until the names' map was full).
TEST_F(LoginLimitDbTest, ANameThatDoesNotWaitKeepsNoTurnOnceItsAttemptEnded) {
  LimiteLogin limite;
  constexpr int kNombres = 400;
  auto fallar = [&](int desde) {
    for (int i = desde; i < desde + kNombres; ++i)
      ASSERT_TRUE(Fallar(limite, t.db, Cuenta::Personal, std::string("x").append(std::to_string(i)), "198.51.100.7"));
  };
  fallar(0);  // the statements and the lote's first batch, before the count
  TLoteIntentos::EscribirTodos();
  const std::size_t antes = mallinfo2().uordblks;
  fallar(kNombres);
  TLoteIntentos::EscribirTodos();  // its counts written, as within a second
  const std::size_t despues = mallinfo2().uordblks;
  EXPECT_LT(despues, antes + kNombres * 512) << "bytes per name: " << (double(despues) - double(antes)) / kNombres;
}

// Two service processes on one database, each with its own bound and its
// own attachment: the failures of one make that address wait in the other,
// each refusal saying so, and a success in either clears it.
TEST_F(LoginLimitDbTest, TwoProcessesOnOneDatabaseShareTheAccountCounts) {
  const std::unique_ptr<TIBDatabase> otra = Otra();
  struct Caso {
    const char* name;
    bool clearedByTheOther;
  };
  for (const Caso& c : {Caso{"cleared where it failed", false}, Caso{"cleared by the other", true}}) {
    SCOPED_TRACE(c.name);
    LimiteLogin uno, dos;
    uno.SetReloj([this] { return now_; });
    dos.SetReloj([this] { return now_; });
    api::Aviso aviso;
    // Each process's steps a second after the other's: its counts written.
    for (const char* name : {"ana@x.com", "Ana@x.com ", " ANA@X.COM", "ana@x.com\t"})
      EXPECT_TRUE(Fallar(uno, t.db, Cuenta::Web, name, "192.0.2.1"));
    TLoteIntentos::EscribirTodos();
    EXPECT_TRUE(Fallar(dos, *otra, Cuenta::Web, "ANA@x.com", "192.0.2.1"));
    EXPECT_FALSE(dos.Intentar(*otra, Cuenta::Web, "ana@x.com", "192.0.2.1", aviso).permitido);
    TLoteIntentos::EscribirTodos();
    const std::string espera = "Acceso web frenado: espere 1 s; 5 intentos fallidos con el email ana@x.com desde la "
                               "direcci\xC3\xB3n 192.0.2.1 en 15 minutos; mientras espera, HacerLogin responde 0 "
                               "como a una contrase\xC3\xB1"
                               "a incorrecta sin comprobarla (una l\xC3\xADnea por ventana)";
    EXPECT_EQ(aviso.texto, espera);
    // One line in the window, whichever process refuses next.
    EXPECT_FALSE(uno.Intentar(t.db, Cuenta::Web, " ana@x.com", "192.0.2.1", aviso).permitido);
    EXPECT_EQ(aviso.texto, "");
    EXPECT_TRUE(uno.Intentar(t.db, Cuenta::Personal, "ana@x.com", "192.0.2.1", aviso).permitido);
    uno.Abandonado(t.db, Cuenta::Personal, "ana@x.com", "192.0.2.1");
    (c.clearedByTheOther ? dos : uno).Exito(c.clearedByTheOther ? *otra : t.db, Cuenta::Web, "Ana@X.com", "192.0.2.1");
    TLoteIntentos::EscribirTodos();
    EXPECT_TRUE(uno.Intentar(t.db, Cuenta::Web, "ana@x.com", "192.0.2.1", aviso).permitido);
    uno.Abandonado(t.db, Cuenta::Web, "ana@x.com", "192.0.2.1");
    EXPECT_TRUE(dos.Intentar(*otra, Cuenta::Web, "ana@x.com", "192.0.2.1", aviso).permitido);
    dos.Abandonado(*otra, Cuenta::Web, "ana@x.com", "192.0.2.1");
    t.ExecCommitted("DELETE FROM INTENTOS_ACCESO");
    t.ExecCommitted("DELETE FROM ACCESOS_CORRECTOS");
  }
}

// Attempts at once on one account from one address, each on an attachment
// of its own and each ended as its password was found: wrong ones get five
// passwords checked, no more, from an address the name knows as from one it
// does not; right ones from a new address are all let in (none waits behind
// another name, and none in flight counts as a failure).
TEST_F(LoginLimitDbTest, AttemptsAtOnceFromOneAddressCheckNoMoreWrongPasswordsThanItsBoundAndLetEveryRightOneIn) {
  constexpr int kHilos = 20;
  std::vector<std::unique_ptr<TIBDatabase>> bases;
  for (int i = 0; i < kHilos; ++i) bases.push_back(Otra());
  struct Caso {
    const char* name;
    bool conocida;
    bool correcta;
    int comprobadas;
  };
  const Caso casos[] = {
      {"wrong, from a stranger's address", false, false, 5},
      {"wrong, from the owner's address", true, false, 5},
      {"right, from a new address", false, true, kHilos},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.name);
    t.ExecCommitted("DELETE FROM INTENTOS_ACCESO");
    t.ExecCommitted("DELETE FROM ACCESOS_CORRECTOS");
    LimiteLogin limite;
    limite.SetReloj([this] { return now_; });
    if (c.conocida) limite.Exito(t.db, Cuenta::Personal, "admin", "203.0.113.5");
    std::atomic<int> comprobadas{0};
    support::ALaVez(kHilos, [&](int i) {
      api::Aviso aviso;
      if (!limite.Intentar(*bases[i], Cuenta::Personal, "admin", "203.0.113.5", aviso).permitido) return;
      ++comprobadas;
      if (c.correcta) limite.Exito(*bases[i], Cuenta::Personal, "admin", "203.0.113.5");
      else limite.Fallido(*bases[i], Cuenta::Personal, "admin", "203.0.113.5", aviso);
    });
    EXPECT_FALSE(HasFailure());
    EXPECT_EQ(comprobadas, c.comprobadas);
  }
}

// One staff user logging in from one address over and over, as a service
// process's calls do on their own attachments: the attempt, and for each one
// let through the success of the right password. Returns the attempts let
// through; an error reaches the caller.
int EntrarVariasVeces(LimiteLogin& limite, TIBDatabase& db, int veces) {
  int concedidos = 0;
  api::Aviso aviso;
  for (int i = 0; i < veces; ++i) {
    const CallDeadline llamada(api::kLimiteLlamada);  // each within a call's deadline, as the service runs them
    if (!limite.Intentar(db, Cuenta::Personal, "admin", "127.0.0.1", aviso).permitido) continue;
    ++concedidos;
    limite.Exito(db, Cuenta::Personal, "admin", "127.0.0.1");
  }
  return concedidos;
}

constexpr int kHilosPorProceso = 8, kEntradasPorHilo = 60;

std::vector<std::unique_ptr<TIBDatabase>> Conexiones(const std::string& path, int n) {
  std::vector<std::unique_ptr<TIBDatabase>> bases;
  for (int i = 0; i < n; ++i) {
    bases.push_back(std::make_unique<TIBDatabase>());
    bases.back()->DatabaseName = path;
    bases.back()->Open();
  }
  return bases;
}

// The other service process: its own bound, eight attachments logging in at
// once. Exit 0 when none met an error and every attempt was let through.
int OtroProcesoEntrando(const std::vector<std::string>& args) {
  const auto bases = Conexiones(args.at(0), kHilosPorProceso);
  LimiteLogin limite;
  std::atomic<int> fallos{0}, concedidos{0};
  std::vector<std::thread> hilos;
  for (int i = 0; i < kHilosPorProceso; ++i)
    hilos.emplace_back([&, i] {
      try {
        concedidos += EntrarVariasVeces(limite, *bases[i], kEntradasPorHilo);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        ++fallos;
      }
    });
  for (std::thread& h : hilos) h.join();
  return fallos == 0 && concedidos == kHilosPorProceso * kEntradasPorHilo ? 0 : 1;
}
testsupport::ChildRegistrar kOtroProcesoEntrando("limite-otro-proceso", OtroProcesoEntrando);

// One user's log-ins from his address at the same time, through two service
// processes on one database (eight attachments each), then fifty at once in
// one: none meets an error or is refused (the success that records the
// address never fails for another's row), and afterwards neither the name
// nor the address counts a failure, and the address is known to the name.
TEST_F(LoginLimitDbTest, OneUsersLogInsAtOnceThroughTwoProcessesNeverFailNorCount) {
  const auto bases = Conexiones(t.path, 50);
  LimiteLogin limite;
  limite.Exito(t.db, Cuenta::Personal, "admin", "127.0.0.1");  // where he logs in from
  int otro = -1;
  std::thread proceso([&] { otro = testsupport::RunChild("limite-otro-proceso", {t.path}); });
  std::atomic<int> concedidos{0};
  support::ALaVez(kHilosPorProceso,
                  [&](int i) { concedidos += EntrarVariasVeces(limite, *bases[i], kEntradasPorHilo); });
  proceso.join();
  EXPECT_EQ(otro, 0);
  EXPECT_EQ(concedidos, kHilosPorProceso * kEntradasPorHilo);
  concedidos = 0;
  support::ALaVez(50, [&](int i) { concedidos += EntrarVariasVeces(limite, *bases[i], 1); });
  EXPECT_EQ(concedidos, 50);
  auto cuenta = [&](const char* direccion) {
    return t.Valor(std::string("SELECT FIRST 1 IIF(DATEADD(15 MINUTE TO INICIO)<=ULTIMO, 'cerrada', FALLOS) FROM "
                               "INTENTOS_ACCESO WHERE TIPO_='P' AND CLAVE_='admin' AND DIRECCION_='") +
                   direccion + "' ORDER BY NUMERO_ DESC");
  };
  EXPECT_EQ(cuenta(""), "");
  EXPECT_EQ(cuenta("127.0.0.1"), "");
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM ACCESOS_CORRECTOS WHERE TIPO_='P' AND CLAVE_='admin' AND "
                    "DIRECCION_='127.0.0.1'"),
            "1");
}

// A stranger's failures from one address, one every half second for 500
// s: five passwords checked, then one after waits from his last failure of
// 1, 2, 4 ... s up to 60 s (18 in all); a minute after he stops, the owner
// from another address logs in.
TEST_F(LoginLimitDbTest, AStrangersFailuresFromOneAddressWaitLongerEachTimeAndEndAMinuteAfterHeStops) {
  LimiteLogin limite;
  limite.SetReloj([this] { return now_; });
  api::Aviso aviso;
  int comprobadas = 0;
  for (int i = 0; i < 1000; ++i) {
    comprobadas += Fallar(limite, t.db, Cuenta::Personal, "admin", "203.0.113.66");
    now_ += std::chrono::milliseconds(500);
  }
  EXPECT_EQ(comprobadas, 18);
  now_ += std::chrono::seconds(60);
  EXPECT_TRUE(limite.Intentar(t.db, Cuenta::Personal, "admin", "198.51.100.1", aviso).permitido);
  limite.Exito(t.db, Cuenta::Personal, "admin", "198.51.100.1");
  EXPECT_TRUE(limite.Intentar(t.db, Cuenta::Personal, "admin", "203.0.113.66", aviso).permitido);
  limite.Exito(t.db, Cuenta::Personal, "admin", "203.0.113.66");
}

// Strangers trying a name from a new address every 10 seconds for three hours:
// in no hour does the name get more than 100 passwords checked from them,
// yet it never locks: its owner's known address gets in every time, and a
// new address of his gets in once the name's wait since the last failure
// (at most 60 s) has passed.
TEST_F(LoginLimitDbTest, ANamesFailuresFromEverNewAddressesAreAtMostAHundredAnHourAndNeverLockItsOwner) {
  LimiteLogin limite;
  limite.SetReloj([this] { return now_; });
  limite.Exito(t.db, Cuenta::Web, "ana@x.com", "192.0.2.200");
  api::Aviso aviso;
  std::vector<int> comprobadas;  // the second of each
  std::vector<std::string> avisos;
  for (int s = 0; s < 3 * 3600; s += 10) {
    const std::string direccion =
        "10." + std::to_string(s / 65536) + "." + std::to_string(s / 256 % 256) + "." + std::to_string(s % 256);
    if (Fallar(limite, t.db, Cuenta::Web, "ana@x.com", direccion)) comprobadas.push_back(s);
    if (s % 600 == 0) {
      ASSERT_TRUE(limite.Intentar(t.db, Cuenta::Web, "ana@x.com", "192.0.2.200", aviso).permitido) << s;
      limite.Exito(t.db, Cuenta::Web, "ana@x.com", "192.0.2.200");
    }
    now_ += std::chrono::seconds(10);
  }
  for (std::size_t i = 0; i < comprobadas.size(); ++i) {
    std::size_t j = i;
    while (j < comprobadas.size() && comprobadas[j] < comprobadas[i] + 3600) ++j;
    ASSERT_LE(j - i, 100u) << "from second " << comprobadas[i];
  }
  EXPECT_GT(comprobadas.size(), 3u * 50);
  // Another name's 16 failures a minute apart: a new address waits the
  // name's 60 s from the last.
  for (int i = 0; i < 16; ++i) {
    now_ += std::chrono::seconds(61);
    ASSERT_TRUE(Fallar(limite, t.db, Cuenta::Web, "eva@x.com", "10.255.0." + std::to_string(i))) << i;
  }
  now_ += std::chrono::seconds(20);
  const LimiteLogin::Veredicto espera = limite.Intentar(t.db, Cuenta::Web, "eva@x.com", "198.51.100.1", aviso);
  EXPECT_FALSE(espera.permitido);
  EXPECT_EQ(espera.espera, 40);
  EXPECT_EQ(aviso.texto, "Acceso web frenado: espere 40 s; 16 intentos fallidos con el email eva@x.com desde "
                         "direcciones no conocidas en 60 minutos");
  now_ += std::chrono::seconds(40);
  EXPECT_TRUE(limite.Intentar(t.db, Cuenta::Web, "eva@x.com", "198.51.100.1", aviso).permitido);
  limite.Exito(t.db, Cuenta::Web, "eva@x.com", "198.51.100.1");
}

// On the bound's own clock, a name that waits after 11 failures from new
// addresses: an attempt from another new address waits for the name's turn
// until the wait ends when its call may wait that long and still check the
// password after it, and is refused at once, saying how long, when it may
// not (a call ending a moment after the wait, too: held to its end, it
// would be told to wait a second); the known address is let through at
// once.
TEST_F(LoginLimitDbTest, WithinTheNamesWaitAnAttemptWaitsForItsEndWhenItsCallMayAndIsToldHowLongWhenNot) {
  LimiteLogin limite;
  limite.Exito(t.db, Cuenta::Web, "ana@x.com", "192.0.2.200");
  const int fallos = LimiteLogin::kPorNombre.Desde() + 1;
  for (int i = 0; i < fallos; ++i)
    ASSERT_TRUE(Fallar(limite, t.db, Cuenta::Web, "ana@x.com", "10.0.0." + std::to_string(i)));
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(LimiteLogin::kPorNombre.Pausa(fallos));
  struct Caso {
    const char* nombre;
    const char* direccion;
    std::chrono::milliseconds plazo;  // of the call
    bool trasFin;                     // `plazo` counts from the wait's end, not from now
    bool permitido;
    bool alFin;  // answered at the wait's end, not at once
  };
  using std::chrono::milliseconds;
  const Caso casos[] = {
      {"a new address, its call may wait half a second", "198.51.100.1", milliseconds(500), false, false, false},
      {"the known address", "192.0.2.200", milliseconds(500), false, true, false},
      {"a new address, its call ending just after the wait", "198.51.100.3", milliseconds(300), true, false, false},
      {"a new address, its call may wait 10 s", "198.51.100.2", milliseconds(10000), false, true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CallDeadline plazo(c.trasFin
                           ? std::chrono::duration_cast<milliseconds>(fin - std::chrono::steady_clock::now()) + c.plazo
                           : c.plazo);
    api::Aviso aviso;
    const LimiteLogin::Veredicto v = limite.Intentar(t.db, Cuenta::Web, "ana@x.com", c.direccion, aviso);
    const auto ahora = std::chrono::steady_clock::now();
    EXPECT_EQ(v.permitido, c.permitido) << aviso.texto;
    EXPECT_EQ(ahora >= fin - std::chrono::milliseconds(50), c.alFin);
    if (v.permitido) limite.Exito(t.db, Cuenta::Web, "ana@x.com", c.direccion);
    else {
      EXPECT_GE(v.espera, 1);
      EXPECT_LE(v.espera, LimiteLogin::kPorNombre.Pausa(fallos));
      EXPECT_NE(aviso.texto.find("espere " + std::to_string(v.espera) + " s"), std::string::npos) << aviso.texto;
    }
  }
}

// A name that waits after failures from one network: of two REST calls
// parked for its turn, a newcomer from elsewhere (the owner's new phone)
// has it before a new address among those that failed (a guesser's next
// one); two newcomers have it in the order they came.
TEST_F(LoginLimitDbTest, ANewcomerGoesBeforeANeighbourOfThoseThatFailedOnTheName) {
  struct Caso {
    const char* nombre;
    const char* fallaron;  // the failures' addresses, this and a number after it
    const char* vecino;    // parked first
    const char* nuevo;     // parked next
    const char* primero;
  };
  const Caso casos[] = {
      {"an IPv4 neighbour", "10.0.0.", "10.0.0.50", "198.51.100.7", "198.51.100.7"},
      {"an IPv6 neighbour", "2001:db8:1:", "2001:db8:1:ff::1", "2001:db8:2::1", "2001:db8:2::1"},
      {"no neighbour: in the order they came", "10.0.0.", "10.0.1.50", "198.51.100.7", "10.0.1.50"},
  };
  LimiteLogin limite;
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string nombre = "ana" + std::to_string(++n) + "@x.com";
    const bool v6 = std::string_view(c.fallaron).find(':') != std::string_view::npos;
    for (int i = 0; i < LimiteLogin::kPorNombre.Desde() + 1; ++i)
      ASSERT_TRUE(Fallar(limite, t.db, Cuenta::Web, nombre, c.fallaron + std::to_string(i) + (v6 ? "::1" : "")));
    std::mutex mu;
    std::vector<std::string> orden;
    std::vector<std::shared_ptr<TurnTicket>> tickets;
    for (const char* direccion : {c.vecino, c.nuevo}) {
      MayPark scope;
      api::Aviso aviso;
      try {
        limite.Intentar(t.db, Cuenta::Web, nombre, direccion, aviso);
        FAIL() << direccion << " not parked: " << aviso.texto;
      } catch (const TurnParked& p) {
        p.ticket->OnReady([&mu, &orden, d = std::string(direccion)] {
          std::lock_guard<std::mutex> lock(mu);
          orden.push_back(d);
        });
        tickets.push_back(p.ticket);
      }
    }
    for (int i = 0; i < 400; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::lock_guard<std::mutex> lock(mu);
      if (!orden.empty()) break;
    }
    {
      std::lock_guard<std::mutex> lock(mu);
      ASSERT_FALSE(orden.empty());
      EXPECT_EQ(orden.front(), c.primero);
    }
    for (auto& ticket : tickets) ticket->Cancel();
  }
}

// A database without the tables (not upgraded) is counted in the process's
// memory, for that database alone; one with them counts in them.
TEST(LoginLimit, ADatabaseWithoutTheTablesIsCountedInMemoryForItselfAlone) {
  for (const char* tabla : {"INTENTOS_ACCESO", "ACCESOS_CORRECTOS"}) {
    SCOPED_TRACE(tabla);
    TestDb sin, con;
    sin.ExecCommitted(std::string("DROP TABLE ") + tabla);
    LimiteLogin limite;
    auto now = Clock::now();
    limite.SetReloj([&now] { return now; });
    api::Aviso aviso;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Fallar(limite, sin.db, Cuenta::Personal, "Admin", "")) << i;
    EXPECT_FALSE(limite.Intentar(sin.db, Cuenta::Personal, "admin", "", aviso).permitido);
    EXPECT_EQ(aviso.texto, "Acceso frenado: espere 1 s; 5 intentos fallidos del usuario admin desde la "
                           "direcci\xC3\xB3n - en 15 minutos");
    EXPECT_TRUE(Fallar(limite, con.db, Cuenta::Personal, "admin", ""));
    EXPECT_TRUE(limite.Intentar(Cuenta::Personal, "admin", "", aviso).permitido);  // nor under no database
    TLoteIntentos::EscribirTodos();  // what a second later would have written
    EXPECT_EQ(con.Valor("SELECT COUNT(*) FROM INTENTOS_ACCESO WHERE DIRECCION_='-'"), "1");
    now += api::kVentana;
    EXPECT_TRUE(limite.Intentar(sin.db, Cuenta::Personal, "admin", "", aviso).permitido);
    limite.Exito(sin.db, Cuenta::Personal, "admin", "");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Fallar(limite, sin.db, Cuenta::Personal, "admin", ""));
    EXPECT_FALSE(limite.Intentar(sin.db, Cuenta::Personal, "admin", "", aviso).permitido);  // the success cleared it
  }
}

class LoginLimitApiTest : public ::testing::Test {
 protected:
  Clock::time_point now_ = Clock::now();
  api_test::LimiteConReloj limite_{now_};
};

int Count(const ApiServer& api, int level, const std::string& text) {
  int n = 0;
  for (const auto& [l, t] : api.Log().Lines()) n += l == level && t == text;
  return n;
}

// 300 wrong staff passwords from one address at once: five are checked,
// every other attempt from there is told to wait a second, the right
// password too, while the owner from another address logs in; a minute
// later the right password from there is in.
TEST_F(LoginLimitApiTest, ThreeHundredWrongStaffPasswordsFromOneAddressWaitAndNeverLockTheOwner) {
  mobile_test::MobileApi m(schema::Kind::Hotel);
  m.Api().SetClientAddress("203.0.113.66");
  const char* spellings[] = {"admin", "Admin", "admin ", " ADMIN", "admin\t"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(spellings[i]);
    const mobile_test::Respuesta r = m.Login(spellings[i], "wrong");
    EXPECT_EQ(r.valor, -1);
    EXPECT_EQ(r.error, "Error haciendo login. Contrase\xC3\xB1"
                       "a incorrecta.");
  }
  // The count is the company database's: a process that has never seen it
  // (another instance, or this one restarted) makes it wait too.
  api_test::VaciarLimites();
  const mobile_test::Respuesta sexta = m.Login("admin", "admin");  // the sixth, with the right password
  EXPECT_EQ(sexta.valor, -1);
  EXPECT_EQ(sexta.error, "Demasiados intentos; espere 1 s");
  for (int i = 6; i < 300; ++i) ASSERT_EQ(m.Login("admin", "wrong-" + std::to_string(i)).valor, -1) << i;
  m.Api().SetClientAddress("198.51.100.1");
  EXPECT_EQ(m.Login("admin", "admin").valor, 0);
  m.Api().SetClientAddress("203.0.113.66");
  now_ += std::chrono::minutes(1);
  const mobile_test::Respuesta ok = m.Login("admin", "admin");
  EXPECT_EQ(ok.valor, 0) << ok.error;
  // The database checked five wrong passwords, no more; each refusal said it was a wait.
  EXPECT_EQ(Count(m.Api(), 2,
                  "Corvana Mobile. Error haciendo login. Usuario o contrase\xC3\xB1"
                  "a incorrectas."),
            5);
  EXPECT_EQ(Count(m.Api(), 1,
                  "Acceso frenado: espere 1 s; 5 intentos fallidos del usuario admin desde la "
                  "direcci\xC3\xB3n 203.0.113.66 en 15 minutos"),
            295);
  // A log-in starts the count again.
  EXPECT_EQ(m.Login("admin", "wrong").valor, -1);
  EXPECT_EQ(m.Login("admin", "admin").valor, 0);
}

TEST_F(LoginLimitApiTest, AStaffPasswordMatchesExactlyTrailingBlanksIncluded) {
  mobile_test::MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS) VALUES ('77', 'Rosa', 'rosa', 'clave ')");
  });
  struct Case {
    const char* login;
    const char* pass;
    int result;
  };
  const Case cases[] = {
      {"admin", "admin ", -1}, {"admin", "admin  ", -1}, {"admin", "admin", 0},
      {"rosa", "clave", -1},   {"rosa", "clave  ", -1},  {"rosa", "clave ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.pass + "|");
    EXPECT_EQ(m.Login(c.login, c.pass).valor, c.result);
  }
}

// The web log-in: e-mails that the database takes for one (trailing blanks)
// share one count, and a password matches only exactly.
TEST_F(LoginLimitApiTest, WebLogInsShareTheCountOfTheEmailTheDatabaseMatchesAndComparePasswordsExactly) {
  for (schema::Kind kind : {schema::Kind::HotelV4, schema::Kind::Hotel}) {
    SCOPED_TRACE(kind == schema::Kind::Hotel ? "business objects" : "older");
    api_test::VaciarLimites();
    ApiServer api(kind);
    auto login = [&api](const std::string& email, const std::string& pass) {
      return ResultInt(api.Get("HacerLogin/" + SegmentoURL(email) + "/" + SegmentoURL(pass)));
    };
    struct Case {
      const char* pass;
      int result;
    };
    for (const Case& c : {Case{"marta2026 ", 0}, Case{"marta2026   ", 0}, Case{"marta2026", 900}}) {
      SCOPED_TRACE(std::string(c.pass) + "|");
      EXPECT_EQ(login("marta@example.com", c.pass), c.result);
    }
    for (const char* email : {"marta@example.com ", "marta@example.com   ", "MARTA@example.com", "marta@example.com ",
                              " marta@example.com"})
      EXPECT_EQ(login(email, "mala"), 0) << email << "|";
    EXPECT_EQ(login("marta@example.com", "marta2026"), 0);
    EXPECT_EQ(login("marta@example.com  ", "marta2026"), 0);
    now_ += std::chrono::seconds(1);  // the address's wait after five failures
    EXPECT_EQ(login("marta@example.com", "marta2026"), 900);
  }
}

}  // namespace
