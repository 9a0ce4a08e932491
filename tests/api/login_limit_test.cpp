// The one bound on failed log-ins: keys by the account name as the database
// matches it (blanks trimmed, letters in any case), web and staff accounts
// apart, no refusal by address; counts shared through the database by
// several processes, in memory for a database without the table; over
// HTTPS the staff log-in of the mobile app and the web log-in, with
// passwords compared exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "api/intentos.h"
#include "api_test_server.h"
#include "mobile_test_support.h"
#include "support/testdb.h"

namespace {

using api::LimiteIntentos;
using api_test::ApiServer;
using api_test::ResultInt;
using api_test::Segment;
using Cuenta = LimiteIntentos::Cuenta;
using Clock = std::chrono::system_clock;

TEST(LoginLimit, AnAccountIsOneKeyWhateverItsBlanksAndLetterCase) {
  struct Case {
    const char* name;
    const char* key;
  };
  const Case cases[] = {
      {"ana@x.com", "ana@x.com"},   {"Ana@X.COM", "ana@x.com"},     {"ana@x.com   ", "ana@x.com"},
      {"\tana@x.com \t", "ana@x.com"}, {"  ADMIN", "admin"},        {"a n a", "a n a"},
      {"\xC3\x91" "ando", "\xC3\x91" "ando"},  // bytes beyond ASCII as they are
      {"   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LimiteIntentos::Clave(c.name), c.key);
  }

  // Five failures under as many spellings lock the account, not its neighbours.
  LimiteIntentos limite;
  auto now = Clock::now();
  limite.SetReloj([&now] { return now; });
  std::string aviso;
  for (const char* name : {"ana@x.com", "Ana@x.com ", " ANA@X.COM", "ana@x.com\t", "ana@X.com  "}) {
    EXPECT_FALSE(limite.Bloqueado(Cuenta::Web, "ana@x.com", aviso)) << name;
    limite.Fallo(Cuenta::Web, name, "192.0.2.1", aviso);
  }
  EXPECT_TRUE(limite.Bloqueado(Cuenta::Web, "ANA@x.com  ", aviso));
  EXPECT_EQ(aviso, "Acceso web rechazado durante 15 minutos: 5 intentos fallidos con el email ana@x.com");
  EXPECT_TRUE(limite.Bloqueado(Cuenta::Web, "ana@x.com", aviso));
  EXPECT_EQ(aviso, "");  // once per window
  EXPECT_FALSE(limite.Bloqueado(Cuenta::Personal, "ana@x.com", aviso));  // a staff log-in of that name is another account
  EXPECT_FALSE(limite.Bloqueado(Cuenta::Web, "eva@x.com", aviso));
  now += LimiteIntentos::kVentana;
  EXPECT_FALSE(limite.Bloqueado(Cuenta::Web, "ana@x.com", aviso));
}

TEST(LoginLimit, AnAddressPastFiftyFailuresIsLoggedOnceAndRefusesNobody) {
  LimiteIntentos limite;
  auto now = Clock::now();
  limite.SetReloj([&now] { return now; });
  std::vector<int> warnedAt;
  std::string aviso;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    warnedAt.clear();
    for (int i = 1; i <= 200; ++i) {
      limite.Fallo(i % 2 ? Cuenta::Web : Cuenta::Personal, "u" + std::to_string(i), "198.51.100.7", aviso);
      if (!aviso.empty()) {
        warnedAt.push_back(i);
        EXPECT_EQ(aviso, "M\xC3\xA1s de 50 intentos fallidos de acceso desde la direcci\xC3\xB3n 198.51.100.7 en 15 minutos");
      }
    }
    EXPECT_EQ(warnedAt, std::vector<int>{51});
    // Every other account from that address still gets through.
    EXPECT_FALSE(limite.Bloqueado(Cuenta::Web, "marta@example.com", aviso));
    EXPECT_FALSE(limite.Bloqueado(Cuenta::Personal, "admin", aviso));
    now += LimiteIntentos::kVentana;  // a new window warns again
  }
}

// Two service processes on one database, each with its own bound and its
// own attachment: the failures of one refuse the account in the other, the
// refusal is logged once between them, and a success in either clears it.
TEST(LoginLimit, TwoProcessesOnOneDatabaseShareTheAccountCounts) {
  TestDb t;
  TIBDatabase otra;
  otra.DatabaseName = t.path;
  otra.Open();
  struct Caso {
    const char* name;
    bool clearedByTheOther;
  };
  for (const Caso& c : {Caso{"cleared where it failed", false}, Caso{"cleared by the other", true}}) {
    SCOPED_TRACE(c.name);
    LimiteIntentos uno, dos;
    std::string aviso;
    for (const char* name : {"ana@x.com", "Ana@x.com ", " ANA@X.COM", "ana@x.com\t"})
      uno.Fallo(t.db, Cuenta::Web, name, "192.0.2.1", aviso);
    EXPECT_FALSE(dos.Bloqueado(otra, Cuenta::Web, "ana@x.com", aviso));
    dos.Intento(otra, Cuenta::Web, "ANA@x.com");  // a recovery through the other counts too
    EXPECT_TRUE(dos.Bloqueado(otra, Cuenta::Web, "ana@x.com", aviso));
    EXPECT_EQ(aviso, "Acceso web rechazado durante 15 minutos: 5 intentos fallidos con el email ana@x.com");
    EXPECT_TRUE(uno.Bloqueado(t.db, Cuenta::Web, " ana@x.com", aviso));
    EXPECT_EQ(aviso, "");  // once per window, whichever process logged it
    EXPECT_FALSE(uno.Bloqueado(t.db, Cuenta::Personal, "ana@x.com", aviso));
    (c.clearedByTheOther ? dos : uno).Exito(c.clearedByTheOther ? otra : t.db, Cuenta::Web, "Ana@X.com");
    EXPECT_FALSE(uno.Bloqueado(t.db, Cuenta::Web, "ana@x.com", aviso));
    EXPECT_FALSE(dos.Bloqueado(otra, Cuenta::Web, "ana@x.com", aviso));
  }
}

// A database without the table (not upgraded) is counted in the process's
// memory, for that database alone; one with the table is not touched.
TEST(LoginLimit, ADatabaseWithoutTheTableIsCountedInMemoryForItselfAlone) {
  TestDb sin, con;
  sin.ExecCommitted("DROP TABLE INTENTOS_ACCESO");
  LimiteIntentos limite;
  auto now = Clock::now();
  limite.SetReloj([&now] { return now; });
  std::string aviso;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(limite.Bloqueado(sin.db, Cuenta::Personal, "admin", aviso)) << i;
    limite.Fallo(sin.db, Cuenta::Personal, "Admin", "", aviso);
  }
  EXPECT_TRUE(limite.Bloqueado(sin.db, Cuenta::Personal, "admin", aviso));
  EXPECT_EQ(aviso, "Acceso rechazado durante 15 minutos: 5 intentos fallidos del usuario admin");
  EXPECT_FALSE(limite.Bloqueado(con.db, Cuenta::Personal, "admin", aviso));
  EXPECT_FALSE(limite.Bloqueado(Cuenta::Personal, "admin", aviso));  // nor under no database
  EXPECT_EQ(con.Valor("SELECT COUNT(*) FROM INTENTOS_ACCESO"), "0");
  now += LimiteIntentos::kVentana;
  EXPECT_FALSE(limite.Bloqueado(sin.db, Cuenta::Personal, "admin", aviso));
  limite.Fallo(sin.db, Cuenta::Personal, "admin", "", aviso);
  limite.Exito(sin.db, Cuenta::Personal, "admin");
  for (int i = 0; i < 4; ++i) limite.Fallo(sin.db, Cuenta::Personal, "admin", "", aviso);
  EXPECT_FALSE(limite.Bloqueado(sin.db, Cuenta::Personal, "admin", aviso));  // the success cleared the fifth
}

class LoginLimitApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    api::LimiteIntentosLogin().Vaciar();
    api::LimiteIntentosLogin().SetReloj([this] { return now_; });
  }
  void TearDown() override {
    api::LimiteIntentosLogin().Vaciar();
    api::LimiteIntentosLogin().SetReloj({});
  }
  Clock::time_point now_ = Clock::now();
};

int Count(const ApiServer& api, int level, const std::string& text) {
  int n = 0;
  for (const auto& [l, t] : api.Log().Lines()) n += l == level && t == text;
  return n;
}

// 300 wrong staff passwords: from the sixth on every attempt is refused, the
// right password too, until the window of the first failure ends.
TEST_F(LoginLimitApiTest, ThreeHundredWrongStaffPasswordsAreRefusedFromTheSixthTheRightOneUntilTheWindowEnds) {
  mobile_test::MobileApi m(schema::Kind::Hotel);
  const char* spellings[] = {"admin", "Admin", "admin ", " ADMIN", "admin\t"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(spellings[i]);
    const mobile_test::Respuesta r = m.Login(spellings[i], "wrong");
    EXPECT_EQ(r.valor, -1);
    EXPECT_EQ(r.error, "Error haciendo login. Contrase\xC3\xB1" "a incorrecta.");
  }
  // The count is the company database's: a process that has never seen it
  // (another instance, or this one restarted) refuses too.
  api::LimiteIntentosLogin().Vaciar();
  EXPECT_EQ(m.Login("admin", "admin").valor, -1);  // the sixth, with the right password
  for (int i = 6; i < 300; ++i) ASSERT_EQ(m.Login("admin", "wrong-" + std::to_string(i)).valor, -1) << i;
  EXPECT_EQ(m.Login("admin", "admin").valor, -1);
  now_ += std::chrono::minutes(14);
  EXPECT_EQ(m.Login("admin", "admin").valor, -1);
  now_ += std::chrono::minutes(1);
  const mobile_test::Respuesta ok = m.Login("admin", "admin");
  EXPECT_EQ(ok.valor, 0) << ok.error;
  // The database checked five passwords, no more; the refusal was logged once.
  EXPECT_EQ(Count(m.Api(), 2, "Corvana Mobile. Error haciendo login. Usuario o contrase\xC3\xB1" "a incorrectas."), 5);
  EXPECT_EQ(Count(m.Api(), 2, "Acceso rechazado durante 15 minutos: 5 intentos fallidos del usuario admin"), 1);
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
    api::LimiteIntentosLogin().Vaciar();
    ApiServer api(kind);
    auto login = [&api](const std::string& email, const std::string& pass) {
      return ResultInt(api.Get("HacerLogin/" + Segment(email) + "/" + Segment(pass)));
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
    now_ += LimiteIntentos::kVentana;
    EXPECT_EQ(login("marta@example.com", "marta2026"), 900);
  }
}

}  // namespace
