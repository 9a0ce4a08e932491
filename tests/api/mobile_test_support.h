#pragma once
// What the mobile API's tests share: the app's DataSnap user header, a company
// list naming a fixture database, a server on a fixture with the app logged in
// as the administrator, and the reading of a mobile method's answer.
//
//   MobileApi m(schema::Kind::Hotel);            // logged in as admin/admin
//   Respuesta r = m.Llamar("GetDetallesReservaMobile/1/42");
//   Respuesta s = m.Enviar("GuardarReservaMobile", reserva.dump());
//
// One MobileApi per test; its calls continue one REST session over one
// kept-alive connection, from the test's thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api_test_server.h"

class TConjuntoConexiones;

namespace mobile_test {

// base64("ZEKT:"): the mobile app's DataSnap user.
extern const std::pair<std::string, std::string> kBasicMobile;
// The description the fixture database has in MobileApi's company list.
inline constexpr const char* kEmpresa = "Hotel Fixture";

// A company list with the fixture database under `descripcion`: its file on
// this machine ("0.0.0.0"), or the tests' server's address, port and file.
std::unique_ptr<TConjuntoConexiones> ListaConFixture(const TestDb& fixture, const std::string& descripcion = kEmpresa);

// A mobile method's answer: its value, and the text of its `error` (out
// parameters travel before the value; a method without one gives "").
struct Respuesta {
  nlohmann::ordered_json valor;
  std::string error;
};
// Expects status 200 and reads the answer.
Respuesta Resultado(const rest_test::Reply& r);

// True when a line with exactly this level and text was logged.
bool LogContiene(const api_test::ApiServer& api, int nivel, const std::string& texto);

// A seller "sinperm" (password "sinperm") with the seeded profile that grants
// no right (SINPERM); a MobileApi's prepare.
void VendedorSinPermisos(TestDb& db);

class MobileApi {
 public:
  // A server on a fresh fixture (prepare as for ApiServer), the fixture in the
  // company list as kEmpresa, and the app logged in with login/pass.
  explicit MobileApi(schema::Kind kind, const std::function<void(TestDb&)>& prepare = {},
                     const std::string& login = "admin", const std::string& pass = "admin");
  // GET of the method path (parameters already as path segments) with the app's header.
  Respuesta Llamar(const std::string& path);
  // POST of `cuerpo` (the JSON parameter's value, or {"_parameters":[...]}).
  Respuesta Enviar(const std::string& path, const std::string& cuerpo);
  // Logs in again (another user, or the same after a change of password); the answer of LoginBDString.
  Respuesta Login(const std::string& login, const std::string& pass);

  api_test::ApiServer& Api() { return *api_; }
  TestDb& Db() { return api_->Db(); }
  bool LogContiene(int nivel, const std::string& texto) const { return mobile_test::LogContiene(*api_, nivel, texto); }

 private:
  std::unique_ptr<api_test::ApiServer> api_;
};

}  // namespace mobile_test
