#include "mobile_test_support.h"

#include <gtest/gtest.h>

#include "foundation/conexionbd.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"

namespace mobile_test {

const std::pair<std::string, std::string> kBasicMobile{"Authorization", "Basic WkVLVDo="};

std::unique_ptr<TConjuntoConexiones> ListaConFixture(const TestDb& fixture, const std::string& descripcion) {
  const ServidorPruebas& servidor = ServidorDePruebas();
  TestDb sistema(schema::Kind::Sistema, false);
  TIBTransaction tr(sistema.db);
  TIBQuery q(sistema.db, tr);
  q.SQL.Add("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, ORDEN) VALUES (1, :D, :IP, :PORT, :P, 1)");
  q.ParamByName("D").SetString(descripcion);
  q.ParamByName("IP").SetString(servidor.Activo() ? servidor.ip : "0.0.0.0");
  q.ParamByName("PORT").SetInteger(servidor.Activo() ? servidor.puerto : 3050);
  q.ParamByName("P").SetString(servidor.Activo() ? fixture.fichero : fixture.path);
  q.ExecSQL();
  q.Close();
  q.SQL.Clear();
  auto lista = std::make_unique<TConjuntoConexiones>();
  lista->Cargar(q);
  tr.Commit();
  return lista;
}

Respuesta Resultado(const rest_test::Reply& r) {
  EXPECT_EQ(r.status, 200) << r.body;
  if (r.status != 200) return {nullptr, r.body};
  const auto result = nlohmann::ordered_json::parse(r.body).at("result");
  if (result.size() == 1) return {result.at(0), ""};
  return {result.at(1), result.at(0).get<std::string>()};
}

bool LogContiene(const api_test::ApiServer& api, int nivel, const std::string& texto) {
  for (const auto& [n, t] : api.Log().Lines())
    if (n == nivel && t == texto) return true;
  return false;
}

void VendedorSinPermisos(TestDb& db) {
  db.ExecCommitted("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('88', 'Sin permisos', "
                   "'sinperm', 'sinperm', 'SINPERM')");
}

MobileApi::MobileApi(schema::Kind kind, const std::function<void(TestDb&)>& prepare, const std::string& login,
                     const std::string& pass)
    : api_(std::make_unique<api_test::ApiServer>(kind, prepare)) {
  api_->Context().SetConexiones(ListaConFixture(api_->Db()));
  const Respuesta r = Login(login, pass);
  EXPECT_EQ(r.valor, 0) << "log-in as " << login << ": " << r.error;
}

Respuesta MobileApi::Llamar(const std::string& path) { return Resultado(api_->Get(path, {kBasicMobile})); }

Respuesta MobileApi::Enviar(const std::string& path, const std::string& cuerpo) {
  return Resultado(api_->Post(path, cuerpo, {kBasicMobile}));
}

Respuesta MobileApi::Login(const std::string& login, const std::string& pass) {
  return Llamar("LoginBDString/" + SegmentoURL(kEmpresa) + "/X/" + SegmentoURL(login) + "/" + SegmentoURL(pass));
}

}  // namespace mobile_test
