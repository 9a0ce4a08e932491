// Strangers' log-ins against the clients they must not shut out, over HTTPS
// on the real server class: while one name's log-in is held up, the log-ins
// of other names from many addresses (directly, and through a trusted proxy
// naming each client) are answered at once, and so are the booking site's,
// the gateway's and the staff app's other calls; a second log-in of that
// name waits for its turn holding no worker; a name's failures
// from rotating addresses never hold up its owner at his known address (also
// when another process counted them), its owner's own parallel log-ins all
// succeed, and a refusal by a bound says so.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/limitelogin.h"
#include "api_test_server.h"
#include "foundation/conexionbd.h"
#include "foundation/stringsutils.h"
#include "mobile_test_support.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "support/a_la_vez.h"
#include "support/child_process.h"
#include "support/fake_svc_context.h"
#include "support/testdb.h"

namespace booking {
int HacerLogin(api::CallContext& llamada, const std::string& email, const std::string& pass);
}

namespace {

using api_test::ApiServer;
using Clock = std::chrono::steady_clock;
using Headers = std::vector<std::pair<std::string, std::string>>;

const std::string kIncorrecta = "Error haciendo login. Contrase\xC3\xB1"
                                "a incorrecta.";
const std::string kSinTurno = "Demasiados accesos a la vez";

// One client with a connection and a REST session of its own, from a
// loopback address of its own, or through the proxy (127.0.0.1) naming
// `cliente` in X-Forwarded-For.
class Cliente {
 public:
  Cliente(ApiServer& api, const std::string& desde, bool porProxy)
      : api_(api), desde_(porProxy ? "127.0.0.1" : desde), nombrado_(porProxy ? desde : "") {}

  // GET of the method path; status 0 when the connection failed.
  rest_test::Reply Get(const std::string& path) {
    Headers headers{mobile_test::kBasicMobile};
    if (!nombrado_.empty()) headers.emplace_back("X-Forwarded-For", nombrado_);
    if (!sesion_.empty()) headers.push_back(rest_test::SessionHeader(sesion_));
    try {
      if (!conexion_) conexion_ = std::make_unique<rest_test::Client>(api_.Server().Port(), std::string(), desde_);
      rest_test::Reply r = conexion_->Send("GET", "/cloud/service/TCorvanaSvc/" + path, "", headers);
      sesion_ = rest_test::SessionOf(r.pragma);
      return r;
    } catch (const std::exception& e) {
      conexion_.reset();
      rest_test::Reply fallo;
      fallo.body = e.what();
      return fallo;
    }
  }

  // The staff log-in: its value (0 in) and error text; a reply that is no
  // answer of the method gives value -2 and the body.
  std::pair<int, std::string> Login(const std::string& login, const std::string& pass) {
    const rest_test::Reply r = Get("LoginBDString/" + SegmentoURL(mobile_test::kEmpresa) + "/X/" + SegmentoURL(login) +
                                   "/" + SegmentoURL(pass));
    if (r.status != 200) return {-2, std::to_string(r.status) + " " + r.body};
    const auto result = nlohmann::json::parse(r.body).at("result");
    return {result.at(1).get<int>(), result.at(0).get<std::string>()};
  }

 private:
  ApiServer& api_;
  std::string desde_;
  std::string nombrado_;
  std::string sesion_;
  std::unique_ptr<rest_test::Client> conexion_;
};

// A transaction of the test's own that holds the row the success of
// `nombre` from `direccion` writes (its address known): that log-in keeps
// its name's turn, retrying, until Soltar (as when another process holds the
// row).
class Atasco {
 public:
  Atasco(TestDb& db, const std::string& nombre, const std::string& direccion) : tr_(db.db) {
    tr_.Params = {"read_committed", "rec_version", "nowait", "write"};
    tr_.StartTransaction();
    TIBSQL sql(db.db, tr_);
    ExecSQL(sql,
            {"INSERT INTO ACCESOS_CORRECTOS (TIPO_, CLAVE_, DIRECCION_, ULTIMO)",
             "VALUES ('P', :CLAVE, :DIRECCION, CURRENT_TIMESTAMP)"},
            {{"CLAVE", nombre}, {"DIRECCION", direccion}});
  }
  ~Atasco() { Soltar(); }
  void Soltar() {
    if (tr_.InTransaction()) tr_.Rollback();
  }

 private:
  TIBTransaction tr_;
};

// Threads that each run one call and keep what came back and how long it took.
class EnVuelo {
 public:
  struct Respuesta {
    std::string quien;
    int valor = 0;
    std::string texto;
    double segundos = 0;
  };
  // Starts the call and waits until it has answered or `espera` has passed:
  // true when it answered.
  bool Lanzar(std::string quien, std::function<std::pair<int, std::string>()> llamada,
              std::chrono::milliseconds espera = std::chrono::milliseconds(0)) {
    auto hecho = std::make_shared<std::atomic<bool>>(false);
    hilos_.emplace_back([this, hecho, quien = std::move(quien), llamada = std::move(llamada)] {
      const auto inicio = Clock::now();
      const auto [valor, texto] = llamada();
      const double s = std::chrono::duration<double>(Clock::now() - inicio).count();
      std::lock_guard lock(mu_);
      respuestas_.push_back({quien, valor, texto, s});
      *hecho = true;
    });
    const auto hasta = Clock::now() + espera;
    while (!*hecho && Clock::now() < hasta) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return *hecho;
  }
  // Waits (10 s at most) until `n` answers whose text begins with `texto` are in.
  void EsperarA(int n, const std::string& texto) {
    const auto hasta = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < hasta) {
      {
        std::lock_guard lock(mu_);
        int hay = 0;
        for (const Respuesta& r : respuestas_) hay += r.texto.rfind(texto, 0) == 0;
        if (hay >= n) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::vector<Respuesta> Esperar() {
    for (std::thread& h : hilos_) h.join();
    hilos_.clear();
    return respuestas_;
  }
  ~EnVuelo() { Esperar(); }

 private:
  std::vector<std::thread> hilos_;
  std::mutex mu_;
  std::vector<Respuesta> respuestas_;
};

class LoginFloodTest : public ::testing::Test {
 protected:
  void SetUp() override { api_test::VaciarLimites(); }
  void TearDown() override {
    api_test::VaciarLimites();
    api_test::RelojLimites({});
  }
};

// Four workers and six waiting places. A staff member's log-in from a new
// address is held up on the row that makes it known (held elsewhere) and a
// stranger's log-in of that name waits for its turn, while 16 strangers' log-ins of other names from 8
// addresses and the staff member's from a new address arrive one after
// another: each is answered at once (the strangers told their password is
// wrong, the staff member in, nobody "Demasiados accesos a la vez"), and the
// site's, the gateway's and the staff app's calls meanwhile within 2 s.
TEST_F(LoginFloodTest, WhileOneNamesLogInIsHeldUpOtherNamesLogInsAreAnsweredAtOnce) {
  struct Caso {
    const char* nombre;
    bool porProxy;
    const char* extranos;  // the strangers' addresses: this prefix and 1..8
    const char* personal;
    const char* otros;
  };
  const Caso casos[] = {
      {"directly", false, "127.0.1.", "127.0.0.50", "127.0.0.60"},
      {"through a trusted proxy", true, "198.51.100.", "203.0.113.50", "203.0.113.60"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    api_test::VaciarLimites();
    ApiServer api(schema::Kind::Hotel, {}, [&](rest::ServerConfig& config) {
      config.Workers = 4;
      config.MaxWaitingCalls = 6;
      if (c.porProxy) config.TrustedProxies = "127.0.0.1";
    });
    api.Context().SetConexiones(mobile_test::ListaConFixture(api.Db()));
    for (const char* seccion : {"Web", "Pasarela"}) api.Ini().WriteString(seccion, "IPsPermitidas", c.otros);
    api.Db().ExecCommitted(
        "INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS) VALUES ('78', 'Bloqueo', 'bloqueo', 'x')");

    Atasco atasco(api.Db(), "bloqueo", c.porProxy ? "198.51.100.99" : "127.0.1.99");
    EnVuelo vuelo;
    const auto unMomento = std::chrono::milliseconds(500);
    EXPECT_FALSE(vuelo.Lanzar(
        "holder", [&] { return Cliente(api, std::string(c.extranos) + "99", c.porProxy).Login("bloqueo", "x"); },
        unMomento));
    EXPECT_FALSE(vuelo.Lanzar(
        "same name", [&] { return Cliente(api, std::string(c.extranos) + "98", c.porProxy).Login("bloqueo", "y"); },
        unMomento));
    const auto aLaVez = std::chrono::seconds(5);
    for (int i = 0; i < 16; ++i)
      EXPECT_TRUE(vuelo.Lanzar(
          "stranger",
          [&, i] {
            return Cliente(api, std::string(c.extranos) + std::to_string(1 + i % 8), c.porProxy)
                .Login("u" + std::to_string(i), "x");
          },
          aLaVez))
          << i;
    EXPECT_TRUE(vuelo.Lanzar(
        "staff", [&] { return Cliente(api, c.personal, c.porProxy).Login("admin", "admin"); }, aLaVez));

    // The other callers, while the name's log-ins wait.
    Cliente otro(api, c.otros, c.porProxy);
    for (int vuelta = 0; vuelta < 3; ++vuelta)
      for (const char* metodo :
           {"GetPaises", "GetFormasPagoJSON", "getVersionServicioJSON", "getVersionBD/Hotel%20Fixture"}) {
        SCOPED_TRACE(metodo);
        const auto inicio = Clock::now();
        const rest_test::Reply r = otro.Get(metodo);
        EXPECT_EQ(r.status, 200) << r.body;
        EXPECT_LE(std::chrono::duration<double>(Clock::now() - inicio).count(), 2.0);
      }
    atasco.Soltar();

    int wrong = 0;
    for (const EnVuelo::Respuesta& r : vuelo.Esperar()) {
      SCOPED_TRACE(r.quien + ": " + r.texto);
      EXPECT_EQ(r.texto.find(kSinTurno), std::string::npos);
      if (r.quien == "staff") EXPECT_EQ(r.valor, 0);
      else if (r.quien == "stranger") wrong += r.texto == kIncorrecta;
    }
    EXPECT_EQ(wrong, 16);
  }
}

// The staff member at his address, while strangers try his name from ever
// new addresses, one every 2 seconds: he is never held up, past 10 failures
// nor past 50; someone at an address of his own with no failures gets in
// until 10, and past them is told to wait; every refusal says how long.
TEST_F(LoginFloodTest, StrangersFromRotatingAddressesNeverHoldUpTheOwnerAtHisAddress) {
  auto now = std::chrono::system_clock::now();
  api_test::RelojLimites([&now] { return now; });
  mobile_test::MobileApi m(schema::Kind::Hotel);
  auto desde = [&](const std::string& direccion) {
    m.Api().SetClientAddress(direccion);
    return &m;
  };
  EXPECT_EQ(desde("192.0.2.10")->Login("admin", "admin").valor, 0);
  int rechazos = 0;
  for (int i = 1; i <= 120; ++i) {
    SCOPED_TRACE(i);
    now += std::chrono::seconds(2);
    const mobile_test::Respuesta extrano = desde("198.51.100." + std::to_string(i))->Login("admin", "mala");
    EXPECT_EQ(extrano.valor, -1);
    if (extrano.error != kIncorrecta) {
      ++rechazos;
      EXPECT_EQ(extrano.error.rfind("Demasiados intentos; espere ", 0), 0u) << extrano.error;
    }
    if (i % 10 == 0) {
      const mobile_test::Respuesta suyo = desde("192.0.2.10")->Login("admin", "admin");
      EXPECT_EQ(suyo.valor, 0) << suyo.error;
    }
  }
  EXPECT_GT(rechazos, 60);  // the name slows them down
  // A new address of his: the name is slowed, and it says so.
  const mobile_test::Respuesta nueva = desde("192.0.2.11")->Login("admin", "admin");
  EXPECT_EQ(nueva.valor, -1);
  EXPECT_EQ(nueva.error.rfind("Demasiados intentos; espere ", 0), 0u) << nueva.error;
}

// Before 10 failures on the name an address with none of its own is let
// through. An address's own failures past five make it wait from the last
// one 1, 2, 4 ... s, saying how long in the staff log-in and the web
// password change, the web log-in keeping its 0; a minute after the last
// failure the right password is in.
TEST_F(LoginFloodTest, ARefusalByABoundSaysHowLongToWaitAndTheWaitEndsAMinuteAfterTheLastFailure) {
  auto now = std::chrono::system_clock::now();
  api_test::RelojLimites([&now] { return now; });
  mobile_test::MobileApi m(schema::Kind::Hotel);
  for (int i = 1; i <= 9; ++i) {
    m.Api().SetClientAddress("198.51.100." + std::to_string(i));
    EXPECT_EQ(m.Login("admin", "mala").error, kIncorrecta) << i;
  }
  m.Api().SetClientAddress("192.0.2.20");
  EXPECT_EQ(m.Login("admin", "admin").valor, 0);  // nine failures elsewhere: let through

  now += std::chrono::hours(1);  // the name's failures are over
  ApiServer web(schema::Kind::Hotel);
  web.Ini().WriteString("Web", "IPsPermitidas", "203.0.113.0/24");
  web.SetClientAddress("203.0.113.5");
  m.Api().SetClientAddress("203.0.113.5");
  struct Paso {
    const char* que;
    int segundos;  // the clock moves on by this much first
    bool mala;     // a wrong password
    const char* personal;
    int web;
    const char* cambio;
  };
  const char* const kMala = kIncorrecta.c_str();
  const Paso pasos[] = {
      {"five failures", 0, true, kMala, 0, ""},
      {"right at once", 0, false, "Demasiados intentos; espere 1 s", 0, "Demasiados intentos; espere 1 s"},
      {"a second later, wrong", 1, true, kMala, 0, ""},
      {"right at once", 0, false, "Demasiados intentos; espere 2 s", 0, "Demasiados intentos; espere 2 s"},
      {"a second later", 1, false, "Demasiados intentos; espere 1 s", 0, "Demasiados intentos; espere 1 s"},
      {"two seconds later, wrong", 1, true, kMala, 0, ""},
      {"three wrong more, as the waits let them", 4, true, kMala, 0, ""},
      {"", 8, true, kMala, 0, ""},
      {"", 16, true, kMala, 0, ""},
      {"right, half a minute later", 30, false, "Demasiados intentos; espere 2 s", 0,
       "Demasiados intentos; espere 2 s"},
      {"a minute after the last failure", 30, false, "", 900, ""},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.que);
    now += std::chrono::seconds(p.segundos);
    for (int i = 0; i < (p.que == std::string("five failures") ? 5 : 1); ++i) {
      const mobile_test::Respuesta personal = m.Login("admin", p.mala ? "mala" : "admin");
      EXPECT_EQ(personal.error, p.personal);
      EXPECT_EQ(api_test::ResultInt(web.Get(p.mala ? "HacerLogin/marta%40example.com/mala"
                                                   : "HacerLogin/marta%40example.com/marta2026")),
                p.web);
      if (!p.mala && *p.cambio) {
        EXPECT_EQ(api_test::ResultText(web.Get("CambioPass/marta%40example.com/marta2026/nueva2027")), p.cambio);
      }
    }
  }
}

// The owner's own log-ins in parallel from his address: 8 threads one after
// another, then 150 at once, each on a connection and session of its own:
// every one is in (none in flight counts as a failure).
TEST_F(LoginFloodTest, TheOwnersParallelLogInsAllSucceed) {
  ApiServer api(schema::Kind::Hotel, {}, [](rest::ServerConfig& config) {
    config.Workers = 16;  // as the service: more log-ins of his at once than his address's bound
    config.MaxWaitingCalls = 300;
    config.MaxSessionsPerUser = 0;
  });
  api.Context().SetConexiones(mobile_test::ListaConFixture(api.Db()));
  ASSERT_EQ(Cliente(api, "127.0.0.7", false).Login("admin", "admin").first, 0);
  struct Caso {
    const char* nombre;
    int hilos;
    int porHilo;
  };
  for (const Caso& c : {Caso{"8 threads", 8, 10}, Caso{"150 at once", 150, 1}}) {
    SCOPED_TRACE(c.nombre);
    std::atomic<int> dentro{0};
    std::mutex mu;
    std::vector<std::string> otras;
    support::ALaVez(c.hilos, [&](int) {
      Cliente cliente(api, "127.0.0.7", false);
      for (int n = 0; n < c.porHilo; ++n) {
        const auto [valor, texto] = cliente.Login("admin", "admin");
        if (valor == 0) ++dentro;
        std::lock_guard lock(mu);
        if (valor != 0) otras.push_back(texto);
      }
    });
    EXPECT_EQ(dentro, c.hilos * c.porHilo);
    EXPECT_EQ(otras, std::vector<std::string>{});
  }
}

// One stranger failing on the staff member's name as fast as his answers
// come, each time from a new address, and the staff member from a new
// address once the name waits: his log-in is checked right after the
// stranger's one in the queue, so he is in within the wait that stranger's
// failures bring (the one running and the next) and a margin; meanwhile
// their parked log-ins hold neither worker, another caller is answered at
// once, and the stranger's checked passwords stay within the name's waits.
TEST_F(LoginFloodTest, AStrangersFailuresFromNewAddressesKeepTheOwnerOutNoLongerThanTheNamesWait) {
  ApiServer api(schema::Kind::Hotel, {}, [](rest::ServerConfig& config) { config.Workers = 2; });
  api.Context().SetConexiones(mobile_test::ListaConFixture(api.Db()));
  const api::Limite& nombre = api::LimiteLogin::kPorNombre;
  std::atomic<bool> fin{false};
  std::atomic<int> fallos{0};
  const auto inicio = Clock::now();
  std::thread extrano([&] {
    for (int i = 1; !fin; ++i) {
      const auto [valor, texto] =
          Cliente(api, "127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250), false)
              .Login("admin", "mala");
      if (texto == kIncorrecta) ++fallos;
      else EXPECT_EQ(texto.rfind("Demasiados intentos; espere ", 0), 0u) << texto;
    }
  });
  const int antes = nombre.Desde() + 1;
  while (fallos < antes && Clock::now() < inicio + std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(fallos, antes);
  const auto llega = Clock::now();
  std::optional<std::pair<int, std::string>> suyo;
  std::thread personal([&] { suyo = Cliente(api, "127.2.0.1", false).Login("admin", "admin"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto pide = Clock::now();
  EXPECT_EQ(Cliente(api, "127.0.0.60", false).Get("GetPaises").status, 200);
  EXPECT_LE(std::chrono::duration<double>(Clock::now() - pide).count(), 1.0);
  personal.join();
  const double tarda = std::chrono::duration<double>(Clock::now() - llega).count();
  fin = true;
  extrano.join();
  const double total = std::chrono::duration<double>(Clock::now() - inicio).count();
  ASSERT_TRUE(suyo);
  EXPECT_EQ(suyo->first, 0) << suyo->second;
  EXPECT_LE(tarda, nombre.Pausa(antes) + nombre.Pausa(antes + 1) + 1.0);
  // The stranger's checks: the free ones, then one per wait at most.
  int cabe = nombre.Desde();
  for (double t = 0; t + nombre.Pausa(cabe) <= total;) t += nombre.Pausa(cabe++);
  EXPECT_LE(fallos, cabe + 1);
}

// The other service process: its own bound on the same hotel database and
// settings file, 12 wrong web passwords for one e-mail from as many
// addresses, 11 seconds apart from the moment it is given (seconds since the
// epoch), and its database's major version. Exit 0 when each was answered as a failure.
int OtroProcesoFallando(const std::vector<std::string>& args) {
  FakeSvcContext contexto;
  contexto.AbrirHotel(args.at(0), 2);
  contexto.AbrirIni(args.at(1));
  contexto.versionBD = std::stoi(args.at(3));
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(std::stoll(args.at(2))));
  api_test::RelojLimites([&now] { return now; });
  int fallos = 0;
  for (int i = 1; i <= 12; ++i) {
    api::CallContext llamada(contexto, nullptr, "198.51.100." + std::to_string(i));
    fallos += booking::HacerLogin(llamada, "marta@example.com", "mala") == 0;
    now += std::chrono::seconds(11);
  }
  return fallos == 12 ? 0 : 1;
}
testsupport::ChildRegistrar kOtroProcesoFallando("intentos-otro-proceso", OtroProcesoFallando);

// A web customer's failures counted by another process on the same
// database: her log-in from where she logged in before is let through right
// after them; a new address of hers is slowed, as the other process left
// the name, and told how long.
TEST_F(LoginFloodTest, AnotherProcesssFailuresSlowTheNameButNotTheOwnerAtHerAddress) {
  for (schema::Kind kind : {schema::Kind::Hotel, schema::Kind::HotelV4}) {
    SCOPED_TRACE(kind == schema::Kind::Hotel ? "business objects" : "older");
    api_test::VaciarLimites();
    const auto inicio = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    auto now = inicio;
    api_test::RelojLimites([&now] { return now; });
    ApiServer web(kind);
    web.Ini().WriteString("Web", "IPsPermitidas", "127.0.0.0/8, 192.0.2.0/24, 198.51.100.0/24");
    web.SetClientAddress("192.0.2.30");
    ASSERT_EQ(api_test::ResultInt(web.Get("HacerLogin/marta%40example.com/marta2026")), 900);
    ASSERT_EQ(testsupport::RunChild("intentos-otro-proceso", {web.Db().path, web.Db().dir.File("CorvanaSvc.ini"),
                                                              std::to_string(inicio.time_since_epoch().count()),
                                                              std::to_string(web.Context().versionBD)}),
              0);
    now = inicio + std::chrono::seconds(122);  // a second after the other process's last failure
    EXPECT_EQ(api_test::ResultInt(web.Get("HacerLogin/marta%40example.com/marta2026")), 900);
    web.SetClientAddress("192.0.2.31");
    EXPECT_EQ(api_test::ResultInt(web.Get("HacerLogin/marta%40example.com/marta2026")), 0);
    EXPECT_EQ(api_test::ResultText(web.Get("CambioPass/marta%40example.com/marta2026/nueva2027")),
              "Demasiados intentos; espere 3 s");
  }
}

}  // namespace
