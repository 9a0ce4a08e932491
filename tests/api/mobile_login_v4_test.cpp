// The staff app on a company database of the older generation, which keeps
// no staff users (no USR, VENDEDOR or profiles): the log-in and the staff
// list answer a text of ours, and the engine's own text goes to the log only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/mobile_frame.h"
#include "foundation/conexionbd.h"
#include "foundation/stringsutils.h"
#include "mobile_test_support.h"

namespace {

using api_test::ApiServer;
using mobile_test::kBasicMobile;
using mobile_test::Respuesta;
using mobile_test::Resultado;

// The level-2 lines written since `desde` that begin with `prefijo`.
std::vector<std::string> Errores(const ApiServer& api, size_t desde, const std::string& prefijo) {
  std::vector<std::string> lineas;
  const auto todas = api.Log().Lines();
  for (size_t i = desde; i < todas.size(); ++i)
    if (todas[i].first == 2 && todas[i].second.rfind(prefijo, 0) == 0) lineas.push_back(todas[i].second);
  return lineas;
}

TEST(MobileLoginOlderGeneration, TheLogInAndTheStaffListSayTheDatabaseHasNoStaffUsers) {
  ApiServer api(schema::Kind::HotelV4);
  api.Context().SetConexiones(mobile_test::ListaConFixture(api.Db()));
  const std::string empresa = SegmentoURL(mobile_test::kEmpresa);
  struct Caso {
    const char* nombre;
    std::string ruta;
    nlohmann::ordered_json valor;  // the failure value
    std::string linea;             // the log line's beginning, before the engine's text
  };
  const Caso casos[] = {
      {"log-in", "LoginBDString/" + empresa + "/X/recepcion/recepcion", -1, "Corvana Mobile. Error haciendo login: "},
      {"staff list", "getEmpleados/" + empresa, nlohmann::ordered_json::array(),
       "Corvana Mobile. Error obteniendo empleados:\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const size_t desde = api.Log().Lines().size();
    const Respuesta r = Resultado(api.Get(c.ruta, {kBasicMobile}));
    EXPECT_EQ(r.valor, c.valor);
    EXPECT_EQ(r.error, mobile::kSinUsuarios);
    const std::vector<std::string> lineas = Errores(api, desde, c.linea);
    ASSERT_EQ(lineas.size(), 1u);
    EXPECT_NE(lineas[0].find("Table unknown"), std::string::npos) << lineas[0];
  }
  // The session holds no log-in: the next call is refused as expired.
  const Respuesta r = Resultado(api.Get("GetHabitacionesGobernantaJSON", {kBasicMobile}));
  EXPECT_EQ(r.error, mobile::kSesionExpirada);
}

}  // namespace
