// Who may call the booking site's account and booking-change methods, over
// HTTPS on the real server class: [Web] IPsPermitidas, Usuario and Password,
// loopback callers only while neither is set, the catalogue open to all, and
// the warning at start. A caller from elsewhere is presented through the test
// server's client address (the test machine has loopback clients only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/acceso.h"
#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "platform/scramble.h"
#include "platform/servicelog.h"
#include "support/fake_svc_context.h"

namespace {

using api_test::ApiServer;
using api_test::ResultInt;
using Headers = std::vector<std::pair<std::string, std::string>>;

// The refusal while [Web] sets nothing names the keys to set; a refusal by
// what it sets names the section only.
const char* const kRechazo =
    R"({"error":"Acceso denegado: configure [Web] IPsPermitidas o Usuario y Password en CorvanaSvc.ini"})";
const char* const kDenegado =
    "{\"error\":\"Acceso denegado: la direcci\xC3\xB3n o las credenciales de la llamada no son las que admite "
    "[Web] en CorvanaSvc.ini\"}";
const char* const kFuera = "203.0.113.10";
const Headers kCredenciales = {{"Authorization", "Basic cmVzZXJ2YXM6czNjcjN0"}};       // reservas:s3cr3t
const Headers kCredencialesMalas = {{"Authorization", "Basic cmVzZXJ2YXM6czNjcjNU"}};  // reservas:s3cr3T

// A customer text of the site's sign-up and change: the 21 fields, each followed by "--".
std::string TextoCliente(const std::string& documento, const std::string& email) {
  std::string texto;
  for (const std::string& f : {std::string("D"),          documento,
                               std::string("2020-01-15"), std::string("Luis"),
                               std::string("Gil"),        std::string(),
                               std::string("M"),          std::string("1980-07-01"),
                               std::string("724"),        std::string("Calle Sol 1"),
                               std::string("Sevilla"),    std::string("41"),
                               std::string("1"),          std::string("724"),
                               std::string("954000000"),  std::string("600000000"),
                               std::string("41001"),      email,
                               std::string("Visa"),       std::string("4000123412341234"),
                               std::string("2026-05-31")})
    texto += f + "--";
  return texto;
}

int Lineas(const ApiServer& api, int nivel, const std::string& texto) {
  int n = 0;
  for (const auto& [level, line] : api.Log().Lines()) n += level == nivel && line == texto;
  return n;
}

class WebAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { api_test::VaciarLimites(); }
  void TearDown() override { api_test::VaciarLimites(); }

  void SetWeb(const std::string& ips, const std::string& usuario, const std::string& password) {
    api.Ini().WriteString("Web", "IPsPermitidas", ips);
    api.Ini().WriteString("Web", "Usuario", usuario);
    api.Ini().WriteString("Web", "Password",
                          ScrambleString(password, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
  }
  // The web account's log-in e-mail, password and the customer count, as stored.
  std::string Cuenta() {
    return api.Db().Valor("SELECT (SELECT EMAIL || '/' || PASSWEB FROM CLIENTE WHERE CLIENTE_=900) || '/' || "
                          "(SELECT COUNT(*) FROM CLIENTE) FROM RDB$DATABASE");
  }

  ApiServer api{schema::Kind::Hotel};
};

TEST(WebAccessAddressTest, LoopbackAddresses) {
  struct Case {
    const char* address;
    bool local;
  };
  const Case cases[] = {
      {"127.0.0.1", true},        {"127.4.5.6", true},     {"::1", true},
      {"::ffff:127.0.0.1", true}, {"128.0.0.1", false},    {"10.0.0.1", false},
      {"::ffff:10.0.0.1", false}, {"203.0.113.10", false}, {"", false},
      {"localhost", false},       {"::2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(api::DireccionLocal(c.address), c.local);
  }
}

// (no setting / an address list / credentials) x (loopback / elsewhere, with
// or without the credentials) x (an account method / a catalogue method).
TEST_F(WebAccessTest, TheSettingDecidesWhoReachesTheAccountsAndTheCatalogueStaysOpen) {
  using Setting = api_test::AccessSetting;
  const Setting kNone{"no setting", "", ""};
  const Setting kList{"address list", "192.0.2.0/24, 203.0.113.10", ""};
  const Setting kUser{"credentials", "", "reservas"};
  struct Case {
    const Setting& setting;
    const char* address;  // "" for the real one, 127.0.0.1
    const Headers& headers;
    bool allowed;
  };
  const Headers none;
  const Case cases[] = {
      {kNone, "", none, true},
      {kNone, "", kCredenciales, true},
      {kNone, kFuera, none, false},
      {kNone, kFuera, kCredenciales, false},
      {kList, "", none, false},
      {kList, kFuera, none, true},
      {kList, "192.0.2.77", none, true},
      {kList, "198.51.100.1", kCredenciales, false},
      {kUser, "", none, false},
      {kUser, "", kCredenciales, true},
      {kUser, "", kCredencialesMalas, false},
      {kUser, kFuera, kCredenciales, true},
      {kUser, kFuera, none, false},
  };
  for (const Case& c : cases) {
    const std::string address = *c.address ? c.address : "127.0.0.1";
    SCOPED_TRACE(std::string(c.setting.name) + " from " + address + (c.headers.empty() ? "" : " with credentials"));
    SetWeb(c.setting.ips, c.setting.usuario, "s3cr3t");
    api.SetClientAddress(c.address);
    const int denied = Lineas(api, kLogError, "Acceso denegado a ExisteCliente desde " + address);

    const rest_test::Reply account = api.Get("ExisteCliente/marta%40example.com", c.headers);
    if (c.allowed) {
      EXPECT_EQ(ResultInt(account), 900);
    } else {
      EXPECT_EQ(account.status, 500);
      EXPECT_EQ(account.body, &c.setting == &kNone ? kRechazo : kDenegado);
    }
    EXPECT_EQ(Lineas(api, kLogError, "Acceso denegado a ExisteCliente desde " + address), denied + !c.allowed);
    // The catalogue answers every caller, refused or not, in the same session.
    const rest_test::Reply catalogue = api.Get("GetTiposTarjetaJSON", c.headers);
    EXPECT_EQ(catalogue.status, 200) << catalogue.body;
  }
}

// With nothing set, a caller from elsewhere reaches none of the methods that
// show or change an account or a booking, and nothing changes: the takeover
// by document number and recovery e-mail finds a refusal at every step.
TEST_F(WebAccessTest, FromElsewhereWithoutASettingEveryAccountAndBookingMethodIsRefusedAndNothingChanges) {
  const std::string before = Cuenta();
  api.SetClientAddress(kFuera);
  const std::string cabecera = SegmentoURL("Intruso--600000000--2030-01-01--0--0--0");
  const std::string lineas = SegmentoURL("CONH--1--2030-01-01--2030-01-03--101--AD");
  const std::string paths[] = {
      "ModificaCliente/" + SegmentoURL(TextoCliente("50000001A", "atacante@example.com")),
      "RecuperarPass/atacante%40example.com",
      "RecuperarPass/marta%40example.com",
      "HacerLogin/marta%40example.com/marta2026",
      "ExisteCliente/marta%40example.com",
      "ExisteClienteDNI/50000001A",
      "CambioPass/marta%40example.com/marta2026/robada",
      "AltaCliente/" + SegmentoURL(TextoCliente("NUEVO1", "nuevo@example.com")) + "/x",
      "GetDatosCliente/900",
      "GetReservasCliente/900",
      "GetReservasClienteJSON/900",
      "ModificarReserva/1/R0000001/CONH/" + cabecera + "/" + lineas,
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const rest_test::Reply r = api.Get(path);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, kRechazo);
    EXPECT_EQ(api.Get("GetTiposTarjetaJSON").status, 200);
  }
  EXPECT_EQ(Cuenta(), before);
  // The site on this machine still logs its customer in with the old password.
  api.SetClientAddress("");
  EXPECT_EQ(ResultInt(api.Get("HacerLogin/marta%40example.com/marta2026")), 900);
}

TEST(WebAccessStartTest, TheStartSaysWhileTheAccountsAnswerOnlyThisMachine) {
  TempDir dir;
  struct Case {
    const char* key;  // set under [Web]; "" for none
    bool warned;
  };
  const Case cases[] = {{"", true}, {"IPsPermitidas", false}, {"Usuario", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.key ? c.key : "nothing set");
    FakeSvcContext ctx;
    ctx.AbrirIni(dir.File(std::string("w") + c.key + ".ini"));
    if (*c.key) ctx.ini->WriteString("Web", c.key, "x");
    api::AvisarSiAccesoAbierto(ctx);
    int web = 0;
    for (const auto& [level, text] : ctx.log.Lineas()) {
      if (text.find("[Web]") == std::string::npos) continue;
      ++web;
      EXPECT_EQ(level, kLogWarning);
      for (const char* method : {"HacerLogin", "ModificaCliente", "GetDatosCliente", "ModificarReserva"})
        EXPECT_NE(text.find(method), std::string::npos) << method;
    }
    EXPECT_EQ(web, c.warned ? 1 : 0);
  }
}

}  // namespace
