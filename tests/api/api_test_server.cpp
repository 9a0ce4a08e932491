#include "api_test_server.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "api/acceso.h"
#include "api/corvanasvc.h"
#include "api/fallosdireccion.h"
#include "api/limitecredenciales.h"
#include "api/limitelogin.h"
#include "api/limiterecuperaciones.h"
#include "foundation/conexionbd.h"
#include "platform/scramble.h"
#include "service/session/basesempresa.h"
#include "service/session/corvanasvcsessiondata.h"

namespace api_test {

FixtureContext::FixtureContext(TestDb& db, std::function<void(int, const std::string&)> onLog)
    : onLog_(std::move(onLog)) {
  AbrirHotel(db.path, 4);
  TIBTransaction tr(db.db);
  TIBQuery q(db.db, tr);
  q.SQL.Add("SELECT V_MAYOR FROM APP_VERSION");
  q.Open();
  versionBD = q.Eof() ? 0 : q.FieldByName("V_MAYOR").AsInteger();
  q.Close();
  tr.Commit();

  AbrirConfig(db.path, db.dir.File("QEWA.ini"));
  AbrirIni(db.dir.File("CorvanaSvc.ini"));
  crearModuloSesion = [] {
    auto modulo = std::make_unique<TCorvanaSvcSessionData>();
    // Through the tests' server the company databases take its password.
    if (ServidorDePruebas().Activo()) modulo->PasswordBD = ServidorDePruebas().password;
    return modulo;
  };
}

ApiServer::ApiServer(schema::Kind kind, const std::function<void(TestDb&)>& prepare,
                     const std::function<void(rest::ServerConfig&)>& configure)
    : db_(std::make_unique<TestDb>(kind)) {
  if (prepare) prepare(*db_);
  context_ = std::make_unique<FixtureContext>(*db_, log_.Callback());

  rest::ServerConfig config = rest_test::TestServerConfig(4, 1);
  config.OnLog = log_.Callback();
  // Sessions as the service makes them: the gateway's methods need "connCorvanaBD".
  config.OnSessionConnect = [this](rest::Session& sesion) {
    lastSession_ = &sesion;
    CrearConexionSesion(sesion, *context_);
  };
  config.OnCallEnd = [](rest::Session& sesion) { DevolverConexionSesion(sesion); };
  config.TestPeerAddress = [this](const std::string& peer) {
    std::lock_guard lock(addressMu_);
    return clientAddress_.empty() ? peer : clientAddress_;
  };
  if (configure) configure(config);
  server_ = std::make_unique<rest::Server>(config);
  server_->AddClass(ClaseCorvanaSvc(*context_));
  server_->Start(0);
  client_ = std::make_unique<rest_test::Client>(server_->Port());
}

ApiServer::~ApiServer() {
  client_.reset();
  server_.reset();  // ends the sessions and waits for running calls, before their context goes
  // As the service does when it stops: the staff app's company attachments
  // (to this fixture's databases) close now, not in the engine's exit.
  CerrarBasesEmpresa();
}

void ApiServer::SetClientAddress(const std::string& address) {
  std::lock_guard lock(addressMu_);
  clientAddress_ = address;
}

rest_test::Reply ApiServer::Get(const std::string& path,
                                const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::pair<std::string, std::string>> headers = extra;
  if (!session_.empty()) headers.push_back(rest_test::SessionHeader(session_));
  rest_test::Reply r = client_->Send("GET", "/cloud/service/TCorvanaSvc/" + path, "", headers);
  session_ = rest_test::SessionOf(r.pragma);
  return r;
}

rest_test::Reply ApiServer::Post(const std::string& path, const std::string& body,
                                 const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::pair<std::string, std::string>> headers = extra;
  headers.emplace_back("Content-Type", "application/json");
  if (!session_.empty()) headers.push_back(rest_test::SessionHeader(session_));
  rest_test::Reply r = client_->Send("POST", "/cloud/service/TCorvanaSvc/" + path, body, headers);
  session_ = rest_test::SessionOf(r.pragma);
  return r;
}

rest_test::Reply ApiServer::GetWith(const std::string& path,
                                    const std::vector<std::pair<std::string, std::string>>& headers) {
  return client_->Send("GET", "/cloud/service/TCorvanaSvc/" + path, "", headers);
}

namespace {
nlohmann::json FirstResult(const rest_test::Reply& r) {
  if (r.status != 200) throw std::runtime_error("status " + std::to_string(r.status) + ": " + r.body);
  return nlohmann::json::parse(r.body).at("result").at(0);
}
}  // namespace

std::string ResultText(const rest_test::Reply& r) { return FirstResult(r).get<std::string>(); }

int ResultInt(const rest_test::Reply& r) { return FirstResult(r).get<int>(); }

std::vector<std::string> Lines(const rest_test::Reply& r) {
  std::vector<std::string> lines;
  const nlohmann::json list = FirstResult(r);
  for (const auto& item : list.at("fields").at("FSerStringItemList"))
    lines.push_back(item.at("fields").at("FString").get<std::string>());
  return lines;
}

void PedirPar(TIniFile& ini, const char* seccion, const char* usuario, const char* password) {
  ini.WriteString(seccion, "Usuario", usuario);
  ini.WriteString(seccion, "Password",
                  ScrambleString(password, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
}

void VaciarLimites() {
  api::LimiteLoginProceso().Vaciar();
  api::LimiteRecuperacionesProceso().Vaciar();
  api::LimiteCredencialesProceso().Vaciar();
  api::FallosDireccionProceso().Vaciar();
}

void RelojLimites(const api::RelojLimite::Fuente& reloj) {
  api::LimiteLoginProceso().SetReloj(reloj);
  api::LimiteRecuperacionesProceso().SetReloj(reloj);
  api::LimiteCredencialesProceso().SetReloj(reloj);
  api::FallosDireccionProceso().SetReloj(reloj);
  api::SetRelojAvisoSitio(reloj);
}

LimiteConReloj::LimiteConReloj(const std::chrono::system_clock::time_point& now) {
  api_test::VaciarLimites();
  api_test::RelojLimites([&now] { return now; });
}

LimiteConReloj::~LimiteConReloj() {
  api_test::VaciarLimites();
  api_test::RelojLimites({});
}

void TipoTriple(TestDb& db) {
  db.ExecCommitted(
      "INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, TIPOVENTAENWEB) "
      "VALUES ('TRI', 'Triple', 3, 3, 0, 'S')");
  for (const char* hab : {"501", "502", "503"})
    db.ExecCommitted(std::string("INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, DISPONIBLE, "
                                 "HABVENTAENWEB, FECHAALTA) VALUES ('") +
                     hab + "', 'Triple " + hab + "', 'TRI', 'S', 'S', '2020-01-01 00:00:00')");
}

}  // namespace api_test
