// The access setting [Pasarela] of the payment-gateway and billing methods:
// the address list, the Basic credentials, the call's log lines and the
// warning at start when nothing is set.
#include <gtest/gtest.h>

#include "api/acceso.h"
#include "payment_test_support.h"
#include "platform/scramble.h"
#include "platform/servicelog.h"
#include "support/fake_svc_context.h"

namespace {

using api_test::ApiServer;
using payment_test::IntResult;
using payment_test::LogLines;
using payment_test::One;
using payment_test::Path;
using Strings = std::vector<std::string>;

TEST(PaymentAccessTest, CredentialsCompareInConstantTime) {
  EXPECT_TRUE(api::IgualesTiempoConstante("s3cr3t", "s3cr3t"));
  EXPECT_FALSE(api::IgualesTiempoConstante("s3cr3t", "s3cr3T"));
  EXPECT_FALSE(api::IgualesTiempoConstante("s3cr3t", "s3cr3"));
  EXPECT_FALSE(api::IgualesTiempoConstante("", "x"));
}

class PaymentAccessApiTest : public ::testing::Test {
 protected:
  ApiServer api{schema::Kind::HotelV4};

  void SetCredentials() {
    api.Ini().WriteString("Pasarela", "Usuario", "pasarela");
    api.Ini().WriteString("Pasarela", "Password",
                          ScrambleString("s3cr3t", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
  }
  int Remarks(const std::vector<std::pair<std::string, std::string>>& headers) {
    return IntResult(api.GetWith(Path("AnadirObservacionesReservaWeb", {"R0000001", "x"}), headers));
  }
};

// Outside the list every method answers its failure value and writes nothing.
TEST_F(PaymentAccessApiTest, AListWithoutTheCallerRefusesEveryMethod) {
  api.Ini().WriteString("Pasarela", "IPsPermitidas", "10.0.0.0/8, 192.168.1.7");
  auto state = [&] {
    return One(api.Db(), "SELECT (SELECT COUNT(*) FROM FACTURA_CORVANA) || ':' || (SELECT COUNT(*) FROM DEPOSITO) || "
                         "':' || (SELECT COUNT(*) FROM RESERVA_CORVANA) || ':' || (SELECT COUNT(*) FROM FORMAPAGO) || "
                         "':' || (SELECT LIST(ANULADA || COALESCE(OBSERVACIONES, '')) FROM RESERVA_CORVANA) FROM "
                         "RDB$DATABASE");
  };
  const std::string before = state();
  struct Case {
    const char* method;
    std::string path;
    int status;
    std::string result;  // a 200 reply's body
  };
  const Case cases[] = {
      {"GetPrimerCodigoLibreFormaPago", "GetPrimerCodigoLibreFormaPago", 200, R"({"result":[0]})"},
      {"AnadirDepositoReservaWeb", Path("AnadirDepositoReservaWeb", {"R0000001", "10", "x", "true"}), 200,
       R"({"result":[0]})"},
      {"AnadirObservacionesReservaWeb", Path("AnadirObservacionesReservaWeb", {"R0000001", "x"}), 200,
       R"({"result":[0]})"},
      {"EliminarReservaWeb", Path("EliminarReservaWeb", {"R0000001"}), 200, R"({"result":[0]})"},
      {"AnularReservaWeb", Path("AnularReservaWeb", {"R0000001", "x"}), 200, R"({"result":[0]})"},
      {"AnularReserva", Path("AnularReserva", {"CONH", "1", "0", "30", "2030-01-01", "2030-01-02", ""}), 200,
       R"({"result":["ERROR. NO SE PUDO ANULAR LA RESERVA"]})"},
      {"Facturar", Path("Facturar", {"42", "SINH", "2024-07-13", "1", "2", "330", "50", ""}), 200,
       R"({"result":["ERROR. NO SE PUDO FACTURAR LA RESERVA"]})"},
      {"FacturarAnulacion", Path("FacturarAnulacion", {"42", "SINH", "55", "2024-07-13", "1", "1", ""}), 200,
       R"({"result":["ERROR. NO SE PUDO FACTURAR LA ANULACIÓN DE LA RESERVA"]})"},
      {"GetFormasPago", "GetFormasPago", 500, ""},
      {"GetFormasPagoJSON", "GetFormasPagoJSON", 500, ""},
      {"GetFacturasCliente", "GetFacturasCliente/1", 500, ""},
      {"GetFacturasClienteJSON", "GetFacturasClienteJSON/1", 500, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const rest_test::Reply r = api.Get(c.path);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(r.body, c.result);
    }
    EXPECT_EQ(LogLines(api, std::string("Acceso denegado a ") + c.method + " desde 127.0.0.1", 2).size(), 1u);
  }
  EXPECT_EQ(state(), before);

  api.Ini().WriteString("Pasarela", "IPsPermitidas", "10.0.0.0/8, 127.0.0.1");
  EXPECT_EQ(IntResult(api.Get(Path("AnadirObservacionesReservaWeb", {"R0000001", "x"}))), 1);
}

TEST_F(PaymentAccessApiTest, CredentialsMustMatchUserAndPassword) {
  SetCredentials();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> headers;
    int result;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"wrong password", {{"Authorization", "Basic cGFzYXJlbGE6czNjcjNU"}}, 0},  // pasarela:s3cr3T
      {"wrong user", {{"Authorization", "Basic b3RybzpzM2NyM3Q="}}, 0},          // otro:s3cr3t
      {"no password", {{"Authorization", "Basic cGFzYXJlbGE="}}, 0},             // pasarela
      {"right ones", {{"Authorization", "Basic cGFzYXJlbGE6czNjcjN0"}}, 1},      // pasarela:s3cr3t
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Remarks(c.headers), c.result);
  }
  EXPECT_EQ(LogLines(api, "Acceso denegado a AnadirObservacionesReservaWeb desde 127.0.0.1", 2).size(), 4u);
  // The address list and the credentials both apply.
  api.Ini().WriteString("Pasarela", "IPsPermitidas", "127.0.0.1");
  EXPECT_EQ(Remarks({{"Authorization", "Basic cGFzYXJlbGE6czNjcjN0"}}), 1);
  EXPECT_EQ(Remarks({{"Authorization", "Basic cGFzYXJlbGE6czNjcjNU"}}), 0);
  // A password that does not unscramble lets nobody in.
  api.Ini().WriteString("Pasarela", "Password", "s3cr3t");
  EXPECT_EQ(Remarks({{"Authorization", "Basic cGFzYXJlbGE6czNjcjN0"}}), 0);
}

// Every call leaves one information line naming the method, the caller and
// the booking; nothing logged carries the password.
TEST_F(PaymentAccessApiTest, EveryCallIsLoggedWithoutSecrets) {
  SetCredentials();
  EXPECT_EQ(Remarks({{"Authorization", "Basic cGFzYXJlbGE6czNjcjN0"}}), 1);
  EXPECT_EQ(LogLines(api, "AnadirObservacionesReservaWeb desde 127.0.0.1: R0000001", 0).size(), 1u);
  for (const auto& [level, text] : api.Log().Lines()) EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
}

// The information line names what the call names after a colon, and a call
// that names nothing (or only blanks) ends at its caller's address. A caller
// can repeat a call at will: its line is written as one a caller can cause,
// of a kind that names no caller (the call), with the caller's address, so
// that the service log writes a repeated call once a minute with a count.
TEST_F(PaymentAccessApiTest, ACallThatNamesNothingEndsItsLineAtTheAddress) {
  struct Case {
    const char* method;
    std::string path;
    const char* line;
    const char* kind;
  };
  const Case cases[] = {
      {"GetFormasPagoJSON", "GetFormasPagoJSON", "GetFormasPagoJSON desde 127.0.0.1", "GetFormasPagoJSON"},
      {"GetPrimerCodigoLibreFormaPago", "GetPrimerCodigoLibreFormaPago",
       "GetPrimerCodigoLibreFormaPago desde 127.0.0.1", "GetPrimerCodigoLibreFormaPago"},
      {"AnadirObservacionesReservaWeb", Path("AnadirObservacionesReservaWeb", {"R0000001", "x"}),
       "AnadirObservacionesReservaWeb desde 127.0.0.1: R0000001", "AnadirObservacionesReservaWeb: R0000001"},
      {"GetFacturasClienteJSON", "GetFacturasClienteJSON/1", "GetFacturasClienteJSON desde 127.0.0.1: cliente 1",
       "GetFacturasClienteJSON: cliente 1"},
      {"AnularReservaWeb", Path("AnularReservaWeb", {"", "x"}), "AnularReservaWeb desde 127.0.0.1", "AnularReservaWeb"},
      {"EliminarReservaWeb", Path("EliminarReservaWeb", {"  "}), "EliminarReservaWeb desde 127.0.0.1",
       "EliminarReservaWeb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    api.Context().rechazos.Vaciar();
    api.Get(c.path);
    EXPECT_EQ(LogLines(api, std::string(c.method) + " desde ", 0), Strings{c.line});
    const std::vector<std::pair<int, std::string>> kinds = {{0, std::string(c.kind) + " [127.0.0.1]"}};
    EXPECT_EQ(api.Context().rechazos.Lineas(), kinds);
  }
}

const char* const kSinAjuste =
    R"({"error":"Acceso denegado: configure [Pasarela] IPsPermitidas o Usuario y Password en CorvanaSvc.ini"})";
const char* const kFuera = "203.0.113.10";
using Headers = std::vector<std::pair<std::string, std::string>>;
const Headers kCredenciales = {{"Authorization", "Basic cGFzYXJlbGE6czNjcjN0"}};       // pasarela:s3cr3t
const Headers kCredencialesMalas = {{"Authorization", "Basic cGFzYXJlbGE6czNjcjNU"}};  // pasarela:s3cr3T

// (no setting / an address list / credentials) x (this machine / elsewhere,
// with or without the credentials): while nothing is set only this machine
// gets in, and a caller from elsewhere gets the error reply naming the setting.
TEST_F(PaymentAccessApiTest, WithNothingSetOnlyThisMachineReachesTheGateway) {
  using Setting = api_test::AccessSetting;
  const Setting kNone{"no setting", "", ""};
  const Setting kList{"address list", "192.0.2.0/24, 203.0.113.10", ""};
  const Setting kUser{"credentials", "", "pasarela"};
  const Headers none;
  struct Case {
    const Setting& setting;
    const char* address;  // "" for the real one, 127.0.0.1
    const Headers& headers;
    int result;  // -1: the error reply naming the setting
  };
  const Case cases[] = {
      {kNone, "", none, 1},
      {kNone, "::1", none, 1},
      {kNone, kFuera, none, -1},
      {kNone, kFuera, kCredenciales, -1},
      {kList, "", none, 0},
      {kList, kFuera, none, 1},
      {kList, "192.0.2.77", none, 1},
      {kList, "198.51.100.1", kCredenciales, 0},
      {kUser, "", none, 0},
      {kUser, "", kCredenciales, 1},
      {kUser, kFuera, kCredenciales, 1},
      {kUser, kFuera, kCredencialesMalas, 0},
  };
  for (const Case& c : cases) {
    const std::string address = *c.address ? c.address : "127.0.0.1";
    SCOPED_TRACE(std::string(c.setting.name) + " from " + address + (c.headers.empty() ? "" : " with credentials"));
    api.Ini().WriteString("Pasarela", "IPsPermitidas", c.setting.ips);
    api.Ini().WriteString("Pasarela", "Usuario", c.setting.usuario);
    api.Ini().WriteString("Pasarela", "Password",
                          ScrambleString("s3cr3t", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
    api.SetClientAddress(c.address);
    const std::string denied = "Acceso denegado a AnadirObservacionesReservaWeb desde " + address;
    const size_t before = LogLines(api, denied, 2).size();
    const rest_test::Reply r = api.Get(Path("AnadirObservacionesReservaWeb", {"R0000001", "x"}), c.headers);
    if (c.result < 0) {
      EXPECT_EQ(r.status, 500);
      EXPECT_EQ(r.body, kSinAjuste);
    } else {
      EXPECT_EQ(IntResult(r), c.result);
    }
    EXPECT_EQ(LogLines(api, denied, 2).size(), before + (c.result == 1 ? 0 : 1));
  }
}

// Every method of the gateway and billing, on both schema generations, from
// elsewhere with nothing set: the error reply, nothing changed; the same
// call from this machine is answered.
TEST(PaymentAccessDefaultTest, FromElsewhereEveryGatewayMethodIsRefusedOnBothGenerations) {
  struct Fixture {
    schema::Kind kind;
    const char* name;
    const char* state;
  };
  const Fixture fixtures[] = {
      {schema::Kind::HotelV4, "older",
       "SELECT (SELECT COUNT(*) FROM FACTURA_CORVANA) || ':' || (SELECT COUNT(*) FROM DEPOSITO) || ':' || "
       "(SELECT COUNT(*) FROM RESERVA_CORVANA) || ':' || (SELECT COUNT(*) FROM FORMAPAGO) || ':' || "
       "(SELECT LIST(COALESCE(ANULADA, '-') || COALESCE(GASTO_ANULACION, 0) || COALESCE(OBSERVACIONES, '')) FROM "
       "RESERVA_CORVANA) || ':' || (SELECT LIST(COALESCE(ANULADA, '-') || COALESCE(GASTO_ANULACION, 0)) FROM "
       "RESERVA_PROVISIONAL) FROM RDB$DATABASE"},
      {schema::Kind::Hotel, "newer",
       "SELECT (SELECT COUNT(*) FROM RESERVA_HOTEL) || ':' || (SELECT LIST(COALESCE(ANULADA, '-') || "
       "COALESCE(OBS_RESERVAHOTEL, '')) FROM RESERVA_HOTEL) FROM RDB$DATABASE"},
  };
  const Strings paths = {
      "GetPrimerCodigoLibreFormaPago",
      Path("AnadirDepositoReservaWeb", {"R0000001", "10", "x", "true"}),
      Path("AnadirObservacionesReservaWeb", {"R0000001", "x"}),
      Path("EliminarReservaWeb", {"R0000001"}),
      Path("AnularReservaWeb", {"R0000001", "x"}),
      Path("AnularReserva", {"SINH", "1", "0", "999", "2030-01-01", "2030-01-02", "P202602050000001"}),
      Path("Facturar", {"42", "SINH", "2024-07-13", "1", "2", "330", "50", ""}),
      Path("FacturarAnulacion", {"42", "SINH", "55", "2024-07-13", "1", "1", ""}),
      "GetFormasPago",
      "GetFormasPagoJSON",
      "GetFacturasCliente/1",
      "GetFacturasClienteJSON/1",
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    ApiServer api(f.kind);
    const std::string before = One(api.Db(), f.state);
    api.SetClientAddress(kFuera);
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      const rest_test::Reply r = api.Get(path);
      EXPECT_EQ(r.status, 500);
      EXPECT_EQ(r.body, kSinAjuste);
    }
    EXPECT_EQ(One(api.Db(), f.state), before);
    api.SetClientAddress("");
    EXPECT_EQ(api.Get("GetFormasPagoJSON").status, 200);
  }
}

TEST(PaymentAccessStartTest, OpenAccessIsWarnedAtStart) {
  TempDir dir;
  FakeSvcContext ctx;
  ctx.AbrirIni(dir.File("CorvanaSvc.ini"));
  api::AvisarSiAccesoAbierto(ctx);
  auto warnings = [](FakeSvcContext& c) {
    int n = 0;
    for (const auto& [level, text] : c.log.Lineas()) {
      if (text.find("[Pasarela]") == std::string::npos) continue;
      EXPECT_EQ(level, kLogWarning);
      ++n;
    }
    return n;
  };
  EXPECT_EQ(warnings(ctx), 1);
  // It names the methods that then answer only this machine.
  for (const auto& [level, text] : ctx.log.Lineas()) {
    if (text.find("[Pasarela]") == std::string::npos) continue;
    for (const char* method : {"AnularReservaWeb", "AnadirDepositoReservaWeb", "Facturar", "GetFacturasClienteJSON",
                               "AnularReserva", "GetFormasPago"})
      EXPECT_NE(text.find(method), std::string::npos) << method;
    EXPECT_NE(text.find("solo para clientes de esta m\xC3\xA1quina"), std::string::npos) << text;
  }

  for (const char* key : {"IPsPermitidas", "Usuario"}) {
    SCOPED_TRACE(key);
    FakeSvcContext set;
    set.AbrirIni(dir.File(std::string(key) + ".ini"));
    // An address other than this machine's: letting this machine in without a user is warned of (a proxy).
    set.ini->WriteString("Pasarela", key, "198.51.100.20");
    api::AvisarSiAccesoAbierto(set);
    EXPECT_EQ(warnings(set), 0);
  }
}

}  // namespace
