// The booking site's customer accounts over HTTPS on the real server class,
// on both schema generations: log-in and existence checks, password change
// and recovery, the bound on failed attempts, sign-up and change, and the
// customer data read back for the site's forms. The fixtures use the seeded
// web customers 900 (password "marta2026", a card) and 901 (no password).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "foundation/stringsutils.h"

namespace {

using api_test::ApiServer;
using api_test::ResultInt;
using api_test::ResultText;

struct Generation {
  const char* name;
  schema::Kind kind;
  bool businessObjects;
};
void PrintTo(const Generation& g, std::ostream* os) { *os << g.name; }

const char* const kSinCliente = "No existe ning\xC3\xBAn cliente con ese usuario y contrase\xC3\xB1"
                                "a";

// The first column of a one-row SELECT, read on a transaction of the test's
// own: what another connection sees once the service has committed.
std::string Committed(TestDb& db, const std::string& select, bool* isNull = nullptr) {
  TIBTransaction tr(db.db);
  tr.StartTransaction();
  TIBQuery q(db.db, tr);
  q.SQL.Add(select);
  q.Open();
  if (isNull) *isNull = q.Fields(0).IsNull();
  std::string value = q.Fields(0).AsString();
  q.Close();
  tr.Commit();
  return value;
}

std::string StoredPassword(TestDb& db, int code, bool* isNull = nullptr) {
  return Committed(db, "SELECT PASSWEB FROM CLIENTE WHERE CLIENTE_=" + std::to_string(code), isNull);
}

bool Logged(const ApiServer& api, const std::string& text) {
  for (const auto& [level, line] : api.Log().Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// How many lines hold `text`; each of them must be at `level`.
int LoggedAt(const ApiServer& api, const std::string& text, int level) {
  int n = 0;
  for (const auto& [l, line] : api.Log().Lines())
    if (line.find(text) != std::string::npos) {
      ++n;
      EXPECT_EQ(l, level) << line;
    }
  return n;
}

class BookingAccountsTest : public ::testing::TestWithParam<Generation> {
 protected:
  void SetUp() override {
    api_test::VaciarLimites();
    api_test::RelojLimites({});
    api_ = std::make_unique<ApiServer>(GetParam().kind, [](TestDb& db) {
      // A customer with an empty e-mail and one with an empty password, and
      // one whose code has seven digits.
      db.Exec("INSERT INTO CLIENTE (CLIENTE_, EMAIL, PASSWEB) VALUES (910, '', 'x')");
      db.Exec("INSERT INTO CLIENTE (CLIENTE_, EMAIL, PASSWEB) VALUES (911, 'vacia@example.com', '')");
      db.Exec("INSERT INTO CLIENTE (CLIENTE_, EMAIL, PASSWEB) VALUES (1234567, 'siete@example.com', 'abc')");
      db.tr.Commit();
    });
  }
  void TearDown() override {
    api_.reset();
    api_test::VaciarLimites();
    api_test::RelojLimites({});
  }
  bool BusinessObjects() const { return GetParam().businessObjects; }
  int Login(const std::string& email, const std::string& pass) {
    return ResultInt(api_->Get("HacerLogin/" + SegmentoURL(email) + "/" + SegmentoURL(pass)));
  }
  std::string Change(const std::string& email, const std::string& oldPass, const std::string& newPass) {
    return ResultText(
        api_->Get("CambioPass/" + SegmentoURL(email) + "/" + SegmentoURL(oldPass) + "/" + SegmentoURL(newPass)));
  }

  std::unique_ptr<ApiServer> api_;
};

TEST_P(BookingAccountsTest, LogInAndExistenceChecksTakeTheArgumentsAsTheyCome) {
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 900);
  EXPECT_EQ(Login("marta@example.com", "MARTA2026"), 0);
  // Empty arguments are refused before the query, even for a stored empty password.
  EXPECT_EQ(Login("vacia@example.com", ""), 0);
  EXPECT_EQ(Login("", "x"), 0);
  EXPECT_EQ(ResultInt(api_->Get("ExisteCliente/jon%40example.com")), 901);
  EXPECT_EQ(ResultInt(api_->Get("ExisteCliente/nadie%40example.com")), 0);
  EXPECT_EQ(ResultInt(api_->Get("ExisteCliente/")), 910);  // the customer whose e-mail is ''
  // The document number is looked up in DNI (older) or NIF (newer), unchanged.
  EXPECT_EQ(ResultInt(api_->Get("ExisteClienteDNI/50000001A")), 900);
  EXPECT_EQ(ResultInt(api_->Get("ExisteClienteDNI/50000001a")), 0);
  EXPECT_EQ(ResultInt(api_->Get("ExisteClienteDNI/%2050000001A")), 0);
}

TEST_P(BookingAccountsTest, PasswordChangeTextsAndACommitThatOtherConnectionsSeeAtOnce) {
  const std::string incomplete = "Error. Para poder hacer un cambio de contrase\xC3\xB1"
                                 "a se deben indicar email, contrase\xC3\xB1"
                                 "a antigua y contrase\xC3\xB1"
                                 "a nueva";
  EXPECT_EQ(Change("marta@example.com", "", "nueva"), incomplete);
  EXPECT_EQ(Change("", "marta2026", "nueva"), incomplete);
  EXPECT_EQ(Change("marta@example.com", "mala", "nueva"), kSinCliente);
  EXPECT_EQ(StoredPassword(api_->Db(), 900), "marta2026");

  const std::string done = "Modificada contrase\xC3\xB1"
                           "a del cliente 000900";
  EXPECT_EQ(Change("marta@example.com", "marta2026", "nueva-1"), done);
  EXPECT_EQ(StoredPassword(api_->Db(), 900), "nueva-1");
  EXPECT_TRUE(Logged(*api_, done));
  EXPECT_EQ(Login("marta@example.com", "nueva-1"), 900);
  // The same password again still counts as a change.
  EXPECT_EQ(Change("marta@example.com", "nueva-1", "nueva-1"), done);
  EXPECT_EQ(Change("siete@example.com", "abc", "def"), "Modificada contrase\xC3\xB1"
                                                       "a del cliente 1234567");
  for (const auto& [level, line] : api_->Log().Lines()) {
    EXPECT_EQ(line.find("nueva-1"), std::string::npos) << line;
    EXPECT_EQ(line.find("marta2026"), std::string::npos) << line;
  }
}

// The new password is the account's once it is first used; until then the
// account keeps its own (the rules of a recovery: tests/customers).
TEST_P(BookingAccountsTest, RecoveryAnswersANewRandomPasswordAndNeverSendsOrLogsTheOldOne) {
  const std::string nueva = ResultText(api_->Get("RecuperarPass/marta%40example.com"));
  ASSERT_EQ(nueva.size(), 12u);
  for (char c : nueva) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << nueva;
  EXPECT_NE(nueva, "marta2026");
  EXPECT_EQ(StoredPassword(api_->Db(), 900), "marta2026");
  EXPECT_EQ(Login("marta@example.com", nueva), 900);
  EXPECT_EQ(StoredPassword(api_->Db(), 900), nueva);
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 0);
  EXPECT_NE(ResultText(api_->Get("RecuperarPass/marta%40example.com")), nueva);

  // No password: nothing to replace, nothing stored.
  EXPECT_EQ(ResultText(api_->Get("RecuperarPass/jon%40example.com")), "");
  bool isNull = false;
  StoredPassword(api_->Db(), 901, &isNull);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(ResultText(api_->Get("RecuperarPass/nadie%40example.com")), "No existe el usuario indicado");
  EXPECT_EQ(ResultText(api_->Get("RecuperarPass/")), "No existe el usuario indicado");

  EXPECT_TRUE(Logged(*api_, "del cliente 000900 pedida desde 127.0.0.1"));
  for (const auto& [level, line] : api_->Log().Lines()) {
    EXPECT_EQ(line.find(nueva), std::string::npos) << line;
    EXPECT_EQ(line.find("marta2026"), std::string::npos) << line;
  }
}

// Five failures for an e-mail from one address make even the right password
// from there wait a second, saying so; the owner from another address is not
// held up.
TEST_P(BookingAccountsTest, FiveFailuresForAnEmailFromOneAddressMakeThatAddressWait) {
  auto now = std::chrono::system_clock::now();
  api_test::RelojLimites([&now] { return now; });
  // Four failures and a success: the count starts again.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Login("marta@example.com", "mala"), 0);
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 900);
  // Five failures, in any letter case of the e-mail and by any method.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Login("Marta@Example.com", "mala"), 0);
  EXPECT_EQ(Change("MARTA@example.com", "mala", "otra"), kSinCliente);
  EXPECT_EQ(Login("marta@example.com", "mala"), 0);
  // The count is the hotel database's: a process that has never seen it
  // (another instance, or this one restarted) makes it wait too.
  api_test::VaciarLimites();
  // The sixth try, right password: refused (the change says for how long),
  // the first refusal of the window logged as a wait, saying what the log-in
  // answers meanwhile.
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 0);
  EXPECT_EQ(Change("marta@example.com", "marta2026", "otra"), "Demasiados intentos; espere 1 s");
  EXPECT_EQ(StoredPassword(api_->Db(), 900), "marta2026");
  EXPECT_EQ(LoggedAt(*api_,
                     "Acceso web frenado: espere 1 s; 5 intentos fallidos con el email marta@example.com desde la "
                     "direcci\xC3\xB3n 127.0.0.1 en 15 minutos; mientras espera, HacerLogin responde 0",
                     1),
            1);
  // Another e-mail from the same address, and the owner from another, log in.
  EXPECT_EQ(Login("siete@example.com", "abc"), 1234567);
  api_->SetClientAddress("127.0.0.2");
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 900);
  api_->SetClientAddress("");

  now += std::chrono::seconds(1);
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 900);
}

// A recovery is no failed password: it locks no log-in, whatever the e-mail's
// letter case, and has its own bound per e-mail and address (3 in the
// window), which answers "" and changes nothing.
TEST_P(BookingAccountsTest, RecoveriesHaveTheirOwnBoundAndFiftyFailuresFromAnAddressAreLoggedNotRefused) {
  auto now = std::chrono::system_clock::now();
  api_test::RelojLimites([&now] { return now; });
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(ResultText(api_->Get("RecuperarPass/MARTA%40EXAMPLE.COM")), i < 3 ? "No existe el usuario indicado" : "");
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 900);
  EXPECT_EQ(LoggedAt(*api_, "3 peticiones con el email marta@example.com desde la direcci\xC3\xB3n 127.0.0.1", 2), 1);

  std::vector<std::string> nuevas;
  for (int i = 0; i < 3; ++i) nuevas.push_back(ResultText(api_->Get("RecuperarPass/siete%40example.com")));
  EXPECT_EQ(nuevas.back().size(), 12u);
  EXPECT_EQ(ResultText(api_->Get("RecuperarPass/siete%40example.com")), "");
  EXPECT_EQ(StoredPassword(api_->Db(), 1234567), "abc");
  EXPECT_EQ(Login("siete@example.com", nuevas.back()), 1234567);
  api_->SetClientAddress("127.0.0.2");
  EXPECT_EQ(ResultText(api_->Get("RecuperarPass/siete%40example.com")).size(), 12u);
  api_->SetClientAddress("");

  // 60 failures spread over many e-mails from this one address (every
  // customer of a booking site comes from its address): one warning line,
  // and the other accounts still log in.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(Login('u' + std::to_string(i) + "@example.com", "x"), 0);
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 900);
  EXPECT_EQ(LoggedAt(*api_, "intentos fallidos de acceso desde la direcci\xC3\xB3n 127.0.0.1", 1), 1);
  now += std::chrono::minutes(15);
  EXPECT_EQ(ResultText(api_->Get("RecuperarPass/siete%40example.com")).size(), 12u);
}

// Two recoveries by a stranger through the site (the site's address, as the
// guest's own calls) take nothing from the guest: the own password still
// logs in and changes the password, and so does either recovery's (the later
// one voids none mailed before). Each case from an address of its own, an
// hour after the one before (the bounds count per address, and per e-mail in
// an hour); a password that a case uses or sets is the own one after it.
TEST_P(BookingAccountsTest, AStrangersRecoveriesLeaveTheGuestsOwnPasswordWorking) {
  enum Clave { Propia, Primera, Segunda };
  struct Caso {
    const char* nombre;
    bool cambio;  // CambioPass with it as the old password, else HacerLogin
    Clave clave;
    bool vale;
  } casos[] = {
      {"log-in, own", false, Propia, true},
      {"log-in, first recovery's", false, Primera, true},
      {"log-in, second recovery's", false, Segunda, true},
      {"change, own", true, Propia, true},
      {"change, first recovery's", true, Primera, true},
      {"change, second recovery's", true, Segunda, true},
  };
  std::string propia = "marta2026";
  auto now = std::chrono::system_clock::now();
  api_test::RelojLimites([&now] { return now; });
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    now += std::chrono::hours(1);
    api_->SetClientAddress("127.0.0." + std::to_string(10 + n++));
    const std::string claves[] = {propia, ResultText(api_->Get("RecuperarPass/marta%40example.com")),
                                  ResultText(api_->Get("RecuperarPass/marta%40example.com"))};
    ASSERT_EQ(claves[Segunda].size(), 12u);
    const std::string& dada = claves[c.clave];
    if (c.cambio) {
      const std::string puesta = "puesta-" + std::to_string(n);
      EXPECT_EQ(Change("marta@example.com", dada, puesta), c.vale ? "Modificada contrase\xC3\xB1"
                                                                    "a del cliente 000900"
                                                                  : kSinCliente);
      if (c.vale) propia = puesta;
    } else {
      EXPECT_EQ(Login("marta@example.com", dada), c.vale ? 900 : 0);
      if (c.vale) propia = dada;
    }
    EXPECT_EQ(StoredPassword(api_->Db(), 900), propia);
  }
}

// A recovery that its bound refuses answers the same for every e-mail, of an
// account or made up: "", as for an account without a web password (the site
// mails nothing), never "No existe el usuario indicado" for an account. The
// bound's line says why.
TEST_P(BookingAccountsTest, ARefusedRecoveryAnswersTheSameForAnAccountAndAMadeUpEmail) {
  std::vector<rest_test::Reply> rechazadas;
  for (const std::string email : {"marta@example.com", "inventada@example.com"}) {
    SCOPED_TRACE(email);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(api_->Get("RecuperarPass/" + SegmentoURL(email)).status, 200);
    rechazadas.push_back(api_->Get("RecuperarPass/" + SegmentoURL(email)));
    EXPECT_EQ(rechazadas.back().status, 200);
    EXPECT_EQ(ResultText(rechazadas.back()), "");
    EXPECT_EQ(LoggedAt(*api_, "3 peticiones con el email " + email + " desde la direcci\xC3\xB3n 127.0.0.1", 2), 1);
  }
  EXPECT_EQ(rechazadas[0].body, rechazadas[1].body);
  EXPECT_EQ(Login("marta@example.com", "marta2026"), 900);
}

// Behind the booking site every guest's recovery comes from the site's one
// address: twenty guests asking at once are each answered with a password,
// none refused because the others are in flight.
TEST_P(BookingAccountsTest, RecoveriesOfManyGuestsAtOnceFromOneAddressAreEachAnswered) {
  constexpr int kHuespedes = 20;
  for (int i = 0; i < kHuespedes; ++i)
    api_->Db().ExecCommitted("INSERT INTO CLIENTE (CLIENTE_, EMAIL, PASSWEB) VALUES (" + std::to_string(920 + i) +
                             ", 'huesped" + std::to_string(i) + "@example.com', 'propia')");
  std::vector<std::future<std::string>> llamadas;
  for (int i = 0; i < kHuespedes; ++i)
    llamadas.push_back(std::async(std::launch::async, [this, i] {
      try {
        rest_test::Client cliente(api_->Server().Port());
        return ResultText(cliente.Send(
            "GET", "/cloud/service/TCorvanaSvc/RecuperarPass/huesped" + std::to_string(i) + "%40example.com"));
      } catch (const std::exception& e) {
        return std::string(e.what());
      }
    }));
  int respondidas = 0;
  for (auto& f : llamadas) {
    const std::string r = f.get();
    respondidas += r.size() == 12;
    if (r.size() != 12) ADD_FAILURE() << r;
  }
  EXPECT_EQ(respondidas, kHuespedes);
}

TEST_P(BookingAccountsTest, CustomerDataHasTheFormKeysNoPasswordAndAMaskedCard) {
  const std::string expiry = BusinessObjects() ? "0528" : "2028-05-31";
  EXPECT_EQ(
      ResultText(api_->Get("GetDatosCliente/900")),
      "{\"DATOS DEL CLIENTE\":[{\"DNI\":\"50000001A\",\"TIPO_DOCUMENTO\":\"D\",\"FECHA_EXPEDICION\":\"2021-03-01\","
      "\"NOMBRE\":\"Marta\",\"APELLIDO1\":\"L\xC3\xB3pez\",\"APELLIDO2\":\"Vidal\",\"FECHA_NACIMIENTO\":\"1990-02-14\","
      "\"LUGAR_NACIMIENTO\":\"\",\"PAIS_NACIMIENTO\":724,\"DIRECCION\":\"Calle Luna 5\",\"POBLACION\":\"Madrid\","
      "\"PROVINCIA\":28,\"AUTONOMIA\":13,\"PAIS\":724,\"TELEFONO_FIJO\":\"\",\"TELEFONO_MOVIL\":\"600333444\","
      "\"CODIGO_POSTAL\":\"28004\",\"EMAIL\":\"marta@example.com\",\"TIPO_TARJETA\":\"Visa\","
      "\"NUMERO_TARJETA\":\"************1111\",\"CADUCIDAD_TARJETA\":\"" +
          expiry +
          "\",\"SEXO\":\"M\","
          "\"PASS\":\"\"}]}");
  const std::string unknown = ResultText(api_->Get("GetDatosCliente/4242"));
  if (!BusinessObjects()) {
    EXPECT_EQ(unknown, "{\"DATOS DEL CLIENTE\":[]}");
  } else {
    const nlohmann::json doc = nlohmann::json::parse(unknown);
    ASSERT_EQ(doc.at("DATOS DEL CLIENTE").size(), 1u);
    const auto& c = doc.at("DATOS DEL CLIENTE")[0];
    EXPECT_EQ(c.at("DNI"), "");
    EXPECT_EQ(c.at("FECHA_NACIMIENTO"), "1899-12-30");
    EXPECT_EQ(c.at("NUMERO_TARJETA"), "");
  }
}

// A customer text: the 21 fields, each followed by "--".
std::string CustomerText(std::initializer_list<std::string> fields) {
  std::string text;
  for (const std::string& f : fields) text += f + "--";
  return text;
}

std::string SignUpText(const std::string& document, const std::string& card = "4000123412341234",
                       const std::string& expiry = "2026-05-31") {
  return CustomerText({"D",     document,           "2020-01-15", "Luis", "Gil", "",    "M",         "1980-07-01",
                       "724",   "Calle Sol 1",      "Sevilla",    "41",   "1",   "724", "954000000", "600000000",
                       "41001", "luis@example.com", "Visa",       card,   expiry});
}

class BookingSignUpTest : public BookingAccountsTest {
 protected:
  void SetUp() override {
    api_test::VaciarLimites();
    // Codes 1, 2 and 4 in use (and the seeded 900 and 901): a new customer gets 3.
    const bool bo = BusinessObjects();
    api_ = std::make_unique<ApiServer>(GetParam().kind, [bo](TestDb& db) {
      if (bo) db.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (2, 'Dos')");
      db.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (4, 'Cuatro')");
      db.tr.Commit();
    });
  }
  int SignUp(const std::string& text, const std::string& pass) {
    return ResultInt(api_->Get("AltaCliente/" + SegmentoURL(text) + "/" + SegmentoURL(pass)));
  }
  int Change(const std::string& text) { return ResultInt(api_->Get("ModificaCliente/" + SegmentoURL(text))); }
  std::string CardColumn() const { return BusinessObjects() ? "NUM_TJTA_CREDITO" : "NTARJETA"; }
};

TEST_P(BookingSignUpTest, ANewCustomerTakesTheFirstFreeCodeIsCommittedAndCanLogIn) {
  EXPECT_EQ(SignUp(SignUpText("NEW1"), "clave-luis"), 3);
  EXPECT_TRUE(Logged(*api_, "Registrado cliente 000003 en la web"));
  EXPECT_EQ(Login("luis@example.com", "clave-luis"), 3);
  const nlohmann::json c = nlohmann::json::parse(ResultText(api_->Get("GetDatosCliente/3")))["DATOS DEL CLIENTE"][0];
  EXPECT_EQ(c.at("DNI"), "NEW1");
  EXPECT_EQ(c.at("NOMBRE"), "Luis");
  EXPECT_EQ(c.at("APELLIDO2"), "");
  EXPECT_EQ(c.at("FECHA_NACIMIENTO"), "1980-07-01");
  EXPECT_EQ(c.at("PROVINCIA"), 41);
  EXPECT_EQ(c.at("AUTONOMIA"), 1);
  EXPECT_EQ(c.at("NUMERO_TARJETA"), "************1234");
  // The expiry: a date on the older table, the short date form on the newer.
  EXPECT_EQ(c.at("CADUCIDAD_TARJETA"), BusinessObjects() ? "31/05/2026" : "2026-05-31");
  if (BusinessObjects()) {
    EXPECT_EQ(Committed(api_->Db(), "SELECT NOMBRE FROM CLIENTE WHERE CLIENTE_=3"), "Luis Gil ");
  }
  for (const auto& [level, line] : api_->Log().Lines()) {
    EXPECT_EQ(line.find("clave-luis"), std::string::npos) << line;
    EXPECT_EQ(line.find("4000123412341234"), std::string::npos) << line;
  }
}

TEST_P(BookingSignUpTest, ACodeAnotherCallHoldsUncommittedMakesTheSignUpTakeTheNextFreeOne) {
  // Another transaction has written code 3 and not committed: the scan still
  // sees 3 free, the key refuses it, and the next free code above it is 5.
  api_->Db().Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (3, 'Otra llamada')");
  EXPECT_EQ(SignUp(SignUpText("NEW1"), "clave-luis"), 5);
  api_->Db().tr.Rollback();
  EXPECT_EQ(Login("luis@example.com", "clave-luis"), 5);
}

TEST_P(BookingSignUpTest, AKnownDocumentWithoutPasswordGetsEmailAndPasswordOnlyAndOneWithAPasswordIsRefused) {
  // 901 has no web password: only EMAIL and PASSWEB change.
  EXPECT_EQ(SignUp(SignUpText("50000002B"), "clave-jon"), 901);
  EXPECT_EQ(Login("luis@example.com", "clave-jon"), 901);
  EXPECT_EQ(Committed(api_->Db(), "SELECT APELLIDO1 FROM CLIENTE WHERE CLIENTE_=901"), "Etxeberria");
  EXPECT_TRUE(Logged(*api_, "Registrado cliente 000901 en la web"));

  // 900 already has one: nothing changes.
  EXPECT_EQ(SignUp(SignUpText("50000001A"), "intruso"), 0);
  EXPECT_EQ(StoredPassword(api_->Db(), 900), "marta2026");
  EXPECT_EQ(Committed(api_->Db(), "SELECT EMAIL FROM CLIENTE WHERE CLIENTE_=900"), "marta@example.com");
  bool refused = false;
  for (const auto& [level, line] : api_->Log().Lines())
    if (line.rfind("Error registrando cliente en la web: ", 0) == 0) refused = level == 2;
  EXPECT_TRUE(refused);
}

TEST_P(BookingSignUpTest, AnEmptyDocumentNumberNeverMatchesAStoredCustomer) {
  // A customer stored with an empty number must not be handed this account.
  api_->Db().ExecCommitted(BusinessObjects() ? "UPDATE CLIENTE SET NIF='' WHERE CLIENTE_=4"
                                             : "UPDATE CLIENTE SET DNI='' WHERE CLIENTE_=4");
  EXPECT_EQ(SignUp(SignUpText(""), "clave"), 0);
  EXPECT_EQ(SignUp("", "clave"), 0);
  EXPECT_EQ(Change(SignUpText("")), 0);
  EXPECT_EQ(Change(""), 0);
  bool isNull = false;
  StoredPassword(api_->Db(), 4, &isNull);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(Committed(api_->Db(), "SELECT NOMBRE FROM CLIENTE WHERE CLIENTE_=4"), "Cuatro");
  int errors = 0;
  for (const auto& [level, line] : api_->Log().Lines())
    if (level == 2 && line.find("no trae n\xC3\xBAmero de documento") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 4);
}

TEST_P(BookingSignUpTest, AChangeKeepsTheMaskedCardTheExpiryAsMmyyAndThePassword) {
  EXPECT_EQ(Change(SignUpText("50000001A", "************1111", "2026-05-31")), 900);
  EXPECT_TRUE(Logged(*api_, "Modificado cliente 000900"));
  EXPECT_EQ(Committed(api_->Db(), "SELECT " + CardColumn() + " FROM CLIENTE WHERE CLIENTE_=900"), "4111111111111111");
  EXPECT_EQ(Committed(api_->Db(), "SELECT DIRECCION FROM CLIENTE WHERE CLIENTE_=900"), "Calle Sol 1");
  EXPECT_EQ(StoredPassword(api_->Db(), 900), "marta2026");
  // The e-mail, the log-in name, is rewritten.
  EXPECT_EQ(Login("luis@example.com", "marta2026"), 900);
  EXPECT_EQ(Committed(api_->Db(), BusinessObjects()
                                      ? "SELECT CAD_TJTA_CREDITO FROM CLIENTE WHERE CLIENTE_=900"
                                      : "SELECT CAST(CADUCIDADTJ AS VARCHAR(10)) FROM CLIENTE WHERE CLIENTE_=900"),
            BusinessObjects() ? "0526" : "2026-05-31");

  // A new number replaces it; no expiry keeps the stored one (newer).
  EXPECT_EQ(Change(SignUpText("50000001A", "5500000000000004", "")), 900);
  EXPECT_EQ(Committed(api_->Db(), "SELECT " + CardColumn() + " FROM CLIENTE WHERE CLIENTE_=900"), "5500000000000004");
  if (BusinessObjects()) {
    EXPECT_EQ(Committed(api_->Db(), "SELECT CAD_TJTA_CREDITO FROM CLIENTE WHERE CLIENTE_=900"), "0526");
  }

  EXPECT_EQ(Change(SignUpText("NADIE")), 0);
  EXPECT_FALSE(Logged(*api_, "Error modificando cliente"));
  for (const auto& [level, line] : api_->Log().Lines()) EXPECT_EQ(line.find("5500000000000004"), std::string::npos);
}

TEST_P(BookingSignUpTest, AWriteTheDatabaseRefusesAnswersZeroOrTheErrorTextAndLeavesTheRowAsItWas) {
  const std::string tooLong(300, 'x');  // longer than any of these columns
  std::string text = SignUpText("50000001A");
  text.replace(text.find("Calle Sol 1"), 11, tooLong);
  EXPECT_EQ(Change(text), 0);
  EXPECT_EQ(Committed(api_->Db(), "SELECT DIRECCION FROM CLIENTE WHERE CLIENTE_=900"), "Calle Luna 5");

  EXPECT_EQ(SignUp(SignUpText("NEW2"), tooLong), 0);
  EXPECT_EQ(ResultInt(api_->Get("ExisteClienteDNI/NEW2")), 0);
  EXPECT_EQ(SignUp(SignUpText("50000002B"), tooLong), 0);
  bool isNull = false;
  StoredPassword(api_->Db(), 901, &isNull);
  EXPECT_TRUE(isNull);

  const std::string changeError = "Error modificando contrase\xC3\xB1"
                                  "a del cliente";
  EXPECT_EQ(ResultText(api_->Get("CambioPass/marta%40example.com/marta2026/" + tooLong)), changeError);
  EXPECT_EQ(StoredPassword(api_->Db(), 900), "marta2026");

  int modifica = 0, alta = 0, cambio = 0;
  for (const auto& [level, line] : api_->Log().Lines()) {
    if (level != 2) continue;
    modifica += line.rfind("Error modificando cliente: ", 0) == 0;
    alta += line.rfind("Error registrando cliente en la web: ", 0) == 0;
    // Refused at the door: the line names the field, never the text.
    cambio += line.rfind(changeError + ": Texto no v\xC3\xA1lido en NuevoPass: ", 0) == 0;
    EXPECT_EQ(line.find(tooLong), std::string::npos);
  }
  EXPECT_EQ(modifica, 1);
  EXPECT_EQ(alta, 2);
  EXPECT_EQ(cambio, 1);
}

INSTANTIATE_TEST_SUITE_P(Generations, BookingSignUpTest,
                         ::testing::Values(Generation{"Older", schema::Kind::HotelV4, false},
                                           Generation{"BusinessObjects", schema::Kind::Hotel, true}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Generations, BookingAccountsTest,
                         ::testing::Values(Generation{"Older", schema::Kind::HotelV4, false},
                                           Generation{"BusinessObjects", schema::Kind::Hotel, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The card mask on short numbers: what has four characters or fewer shows whole.
TEST(BookingAccountsMask, ShortCardNumbersAndNonAsciiCharactersKeepTheirLastFour) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {{"", ""},
                        {"123", "123"},
                        {"1234", "1234"},
                        {"12345", "*2345"},
                        {"4111 1111 1111 1111", "***************1111"},
                        {"\xC3\xB1"
                         "12345",
                         "**2345"}};
  ApiServer api(schema::Kind::HotelV4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    api.Db().ExecCommitted(std::string("UPDATE CLIENTE SET NTARJETA='") + c.stored + "' WHERE CLIENTE_=900");
    const nlohmann::json doc = nlohmann::json::parse(ResultText(api.Get("GetDatosCliente/900")));
    EXPECT_EQ(doc.at("DATOS DEL CLIENTE")[0].at("NUMERO_TARJETA"), c.shown);
  }
}

// A read over a database that lacks its table answers an error naming what
// failed, never the database's message, and logs the cause once; the methods
// with a failure value answer it.
TEST(BookingAccountsFailures, AMissingTableIsAnsweredByTheMethodsOwnText) {
  struct Case {
    const char* table;  // dropped
    const char* path;
    int status;
    std::string answer;  // the error text (500) or the result (200)
  } cases[] = {
      {"CLIENTE", "HacerLogin/ana%40example.com/x", 500, "Error comprobando el acceso del cliente"},
      {"CLIENTE", "ExisteCliente/ana%40example.com", 500, "Error buscando el cliente"},
      {"CLIENTE", "ExisteClienteDNI/1", 500, "Error buscando el cliente"},
      {"CLIENTE", "RecuperarPass/ana%40example.com", 500,
       "Error recuperando la contrase\xC3\xB1"
       "a del cliente"},
      {"CLIENTE", "GetDatosCliente/7", 500, "Error leyendo los datos del cliente 7"},
      {"CLIENTE", "CambioPass/ana%40example.com/x/y", 200,
       "Error modificando contrase\xC3\xB1"
       "a del cliente"},
      {"RESERVA_CORVANA", "GetReservasCliente/7", 500, "Error leyendo las reservas del cliente 7"},
      {"RESERVA_CORVANA", "GetReservasClienteJSON/7", 500, "Error leyendo las reservas del cliente 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    api_test::VaciarLimites();
    ApiServer api(schema::Kind::HotelV4, [&](TestDb& db) {
      db.Exec(std::string("DROP TABLE ") + c.table);
      db.tr.Commit();
    });
    const rest_test::Reply r = api.Get(c.path);
    ASSERT_EQ(r.status, c.status) << r.body;
    if (c.status == 500) EXPECT_EQ(nlohmann::json::parse(r.body).at("error").get<std::string>(), c.answer);
    else EXPECT_EQ(ResultText(r), c.answer);
    // The cause: the method's text and the database's message (the text
    // alone where the call carries a password).
    int causes = 0;
    for (const auto& [level, line] : api.Log().Lines())
      causes += level == 2 && (c.status == 200 ? line == c.answer : line.rfind(c.answer + ": ", 0) == 0);
    EXPECT_EQ(causes, 1);
  }
}

}  // namespace
