// The lines of callers refused are written as refusals (TSvcContext::
// EscribirRechazo) of a kind that names no caller, and of the caller's
// address: the service log counts many callers refused for one kind together
// (platform/loglimiter.h), which a kind naming its caller would defeat.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "api/limitelogin.h"
#include "api_test_server.h"
#include "mobile_test_support.h"
#include "platform/servicelog.h"
#include "support/fake_svc_context.h"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::pair<int, std::string>>;

class RefusalLinesTest : public ::testing::Test {
 protected:
  void SetUp() override { api_test::VaciarLimites(); }
  void TearDown() override { api_test::VaciarLimites(); }
};

TEST_F(RefusalLinesTest, EachKindOfRefusalNamesNoCallerAndGoesWithTheCallersAddress) {
  mobile_test::MobileApi m(schema::Kind::Hotel);
  api_test::ApiServer& api = m.Api();
  const Headers wrongPair = {{"Authorization", "Basic cmVzZXJ2YXM6czNjcjNU"}};  // reservas:s3cr3T
  struct Case {
    const char* name;
    const char* webList;  // [Web] IPsPermitidas
    const char* webUser;  // [Web] Usuario, of password s3cr3t
    const char* mobileList;
    std::string path;
    const Headers& headers;
    std::vector<std::string> kinds;  // of the refusals of one call, with " [<address>]"
  };
  const Headers none;
  const Case cases[] = {
      {"a site's method from an address not listed",
       "192.0.2.0/24",
       "",
       "",
       "ExisteCliente/a%40b.es",
       none,
       {"Acceso denegado a ExisteCliente"}},
      {"a site's method with a wrong pair",
       "",
       "reservas",
       "",
       "ExisteCliente/a%40b.es",
       wrongPair,
       {"Credenciales incorrectas de [Web]", "Acceso denegado a ExisteCliente"}},
      {"the staff's company list from an address not listed",
       "",
       "",
       "192.0.2.0/24",
       "GetListaBD",
       {mobile_test::kBasicMobile},
       {"Acceso denegado a GetListaBD"}},
      {"a staff log-in with a wrong password",
       "",
       "",
       "",
       "LoginBDString/Hotel%20Fixture/X/admin/wrong",
       {mobile_test::kBasicMobile},
       {"Corvana Mobile. Error haciendo login. Usuario o contrase\xC3\xB1"
        "a incorrectas."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.Ini().WriteString("Web", "IPsPermitidas", c.webList);
    api.Ini().WriteString("Web", "Usuario", "");
    if (*c.webUser) api_test::PedirPar(api.Ini(), "Web", c.webUser, "s3cr3t");
    api.Ini().WriteString("Mobile", "IPsPermitidas", c.mobileList);
    for (const char* address : {"198.51.100.1", "2001:db8:1:2::5"}) {
      SCOPED_TRACE(address);
      api.SetClientAddress(address);
      api.Context().rechazos.Vaciar();
      api.GetWith(c.path, c.headers);
      Lines expected;
      for (const std::string& kind : c.kinds) expected.emplace_back(kLogError, kind + " [" + address + "]");
      EXPECT_EQ(api.Context().rechazos.Lineas(), expected);
    }
  }
}

}  // namespace
