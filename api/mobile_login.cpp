// The mobile staff app's first calls: the company databases it may choose,
// the log-in that fills the REST session, the service's and a company
// database's versions and the users who may log in.
#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <memory>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "api/mobile_frame.h"
#include "foundation/conexionbd.h"
#include "foundation/svccontext.h"
#include "foundation/usuario.h"
#include "platform/datetime.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

// The company database at `id` opened on a new session data module (its
// settings store loaded when asked).
std::unique_ptr<IModuloDatosSesion> ModuloSobre(TSvcContext& contexto, int id, bool cargarConfiguracion) {
  std::unique_ptr<IModuloDatosSesion> modulo = contexto.CrearModuloDatosSesion();
  if (!modulo) throw Exception("El servicio no crea módulos de datos de sesión");
  const TConexionBD& bd = *contexto.GetConexiones()->GetElemento(id);
  modulo->AbrirBaseDatos(bd.GetIP(), bd.GetPort(), bd.GetPath(), IntToStr(bd.GetPrefijoCfg()), cargarConfiguracion);
  return modulo;
}

// The three-guard reading of one company database without session or user
// check (employees, database version): lookup, open, `leer` on the module's
// query. `textoTrabajo` is logged with the message when reading fails,
// `textoFallo` + message is `error` when opening or anything else fails.
void LeerBaseDatos(TSvcContext& contexto, const std::string& bd_descripcion, const std::string& textoTrabajo,
                   const std::string& textoFallo, std::string& error, const std::function<void(TIBQuery&)>& leer,
                   const std::string& lineaConsulta = {}) {
  error.clear();
  try {
    const std::string descripcion = mobile::SinCircunflejos(bd_descripcion);
    if (!lineaConsulta.empty()) contexto.EscribirLog(kLogInfo, lineaConsulta + descripcion);
    const int id = mobile::BuscarBaseDatos(contexto.GetConexiones(), descripcion);
    if (id < 0) {
      error = mobile::kBaseNoEncontrada;
      contexto.EscribirLog(kLogError, error);
      return;
    }
    try {
      std::unique_ptr<IModuloDatosSesion> modulo = ModuloSobre(contexto, id, false);
      try {
        leer(modulo->GetQuery());
      } catch (const Exception& e) {
        error = e.what();
        contexto.EscribirLog(kLogError, textoTrabajo + "\n" + e.what());
      }
    } catch (const Exception& e) {
      error = textoFallo + e.what();
      contexto.EscribirLog(kLogError, error);
    }
  } catch (const Exception& e) {
    error = textoFallo + e.what();
    contexto.EscribirLog(kLogError, error);
  }
}

// Each key set to its column of the query's current row, as text.
void CamposComoTexto(nlohmann::ordered_json& o, TIBQuery& q,
                     std::initializer_list<std::pair<const char*, const char*>> claveColumna) {
  for (const auto& [clave, columna] : claveColumna) o[clave] = q.FieldByName(columna).AsString();
}

}  // namespace

rest::Json TCorvanaSvc::GetListaBD() {
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  try {
    const TConjuntoConexiones* conexiones = contexto_.GetConexiones();
    const int32_t n = conexiones ? conexiones->GetNumElementos() : 0;
    for (int32_t i = 0; i < n; ++i) lista.push_back(conexiones->GetElemento(i)->GetDescripcion());
    contexto_.EscribirLog(kLogInfo, "Conexión iniciada desde Corvana Mobile. Enviadas " + IntToStr(n) +
                                        " bases de datos para conectar");
  } catch (const Exception& e) {
    contexto_.EscribirLog(kLogError, std::string("Corvana Mobile. Error en GetListaBD ") + e.what());
  }
  return lista;
}

int TCorvanaSvc::LoginBDString(const std::string& descripcion, const std::string& /*codCliente*/,
                               const std::string& login, const std::string& password,
                               rest::Out<std::string>& error) {
  error = std::string();
  const std::string desc = mobile::SinCircunflejos(descripcion);
  const std::string usuarioLogin = mobile::SinCircunflejos(login);
  const std::string pass = mobile::SinCircunflejos(password);
  const int id = mobile::BuscarBaseDatos(contexto_.GetConexiones(), desc);
  if (id < 0) {
    error = std::string(mobile::kBaseNoEncontrada);
    contexto_.EscribirLog(kLogError, mobile::kBaseNoEncontrada);
    return -1;
  }
  int resultado = -1;
  try {
    std::unique_ptr<IModuloDatosSesion> modulo = ModuloSobre(contexto_, id, true);
    TUsuario& usuario = modulo->GetUsuario();
    usuario.SetLogin(usuarioLogin);
    usuario.SetPass(pass);
    TIBTransaction& tr = modulo->GetTransaccion();
    if (!tr.InTransaction()) tr.StartTransaction();
    if (usuario.ValidarLogin(modulo->GetQuery(), false, "") <= 0) {
      usuario.SetLogin("");
      usuario.SetPass("");
      contexto_.EscribirLog(kLogError, "Corvana Mobile. Error haciendo login. Usuario o contraseña incorrectas.");
      error = std::string("Error haciendo login. Contraseña incorrecta.");
      resultado = -1;
    } else {
      rest::Session* sesion = rest::CurrentSession();
      if (!sesion) throw Exception("La llamada no tiene sesión");
      sesion->PutData(mobile::kClaveDescripcion, desc);
      sesion->PutData(mobile::kClaveLogin, usuario.GetLogin());
      sesion->PutData(mobile::kClavePass, pass);
      sesion->PutData(mobile::kClaveId, IntToStr(id));
      modulo->GuardarConfiguracionSesion(*sesion);
      contexto_.EscribirLog(kLogInfo, "Login correcto. Usuario: " + usuario.GetLogin());
      resultado = 0;
    }
    if (tr.InTransaction()) tr.Commit();
  } catch (const Exception& e) {
    error = std::string(e.what());
    contexto_.EscribirLog(kLogError, std::string("Corvana Mobile. Error haciendo login: ") + e.what());
  }
  return resultado;
}

rest::Json TCorvanaSvc::getVersionServicioJSON(rest::Out<std::string>& error) {
  error = std::string();
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  try {
    o["fecha"] = FormatDateTime("dd/mm/yyyy hh:nn", Now());
    for (const char* clave : {"urlActualizacion", "urlInstruccionesActualizacion", "urlInstalacion",
                              "urlInstruccionesInstalacion"})
      o[clave] = "";
    const std::array<int, 4> v = contexto_.GetVersionServicio();
    o["major"] = IntToStr(v[0]);
    o["minor"] = IntToStr(v[1]);
    o["release"] = IntToStr(v[2]);
    o["build"] = IntToStr(v[3]);
  } catch (const Exception& e) {
    error = std::string("Error obteniendo versión del servicio ") + e.what();
  }
  return o;
}

rest::Json TCorvanaSvc::getEmpleados(const std::string& bd_descripcion, rest::Out<std::string>& error) {
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  LeerBaseDatos(
      contexto_, bd_descripcion, "Corvana Mobile. Error obteniendo empleados:",
      "Corvana Mobile. Error obteniendo empleados de la base de datos " + bd_descripcion + ". ", error.value,
      [&](TIBQuery& q) {
        // Administrators of USR hold every right; sellers those of their profile.
        OpenSQL(q, {"SELECT LOGIN AS LOGIN, LOGIN AS NOMBRE, 15 AS PHABITACIONES,15 AS PRESERVAS,15 AS PCLIENTES "
                    "FROM USR",
                    "UNION ALL",
                    "SELECT V.LOGIN,V.NOMBRE,COALESCE(PERPM_HAB.VALOR,0) AS PHABITACIONES, "
                    "COALESCE(PERPM_RES.VALOR,0) AS PRESERVAS, COALESCE(PERPM_CLI.VALOR,0) AS PCLIENTES",
                    "FROM VENDEDOR V", "INNER JOIN PERFIL P ON P.PERFIL_=V.PERFIL_",
                    "LEFT JOIN PERF_PERM PERPM_HAB ON PERPM_HAB.PERFIL_=P.PERFIL_ and "
                    "PERPM_HAB.PERMISO_='HABITACION'",
                    "LEFT JOIN PERF_PERM PERPM_RES ON PERPM_RES.PERFIL_=P.PERFIL_ and "
                    "PERPM_RES.PERMISO_='RES_HOTEL'",
                    "LEFT JOIN PERF_PERM PERPM_CLI ON PERPM_CLI.PERFIL_=P.PERFIL_ and "
                    "PERPM_CLI.PERMISO_='CLIENTE'",
                    "ORDER BY 2 ASC;"});
        int filas = 0;
        while (!q.Eof()) {
          nlohmann::ordered_json e;
          CamposComoTexto(e, q,
                          {{"login", "LOGIN"},
                           {"nombre", "NOMBRE"},
                           {"preservas", "PRESERVAS"},
                           {"pclientes", "PCLIENTES"},
                           {"phabitaciones", "PHABITACIONES"}});
          lista.push_back(std::move(e));
          ++filas;
          q.Next();
        }
        q.Close();
        contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Devueltos " + IntToStr(filas) + " empleados");
      });
  return lista;
}

rest::Json TCorvanaSvc::getVersionBD(const std::string& bd_descripcion, rest::Out<std::string>& error) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  LeerBaseDatos(
      contexto_, bd_descripcion, "Corvana Mobile. Error obteniendo versión de la base de datos:",
      "Corvana Mobile. Error obteniendo versión de la base de datos " + bd_descripcion + ": ", error.value,
      [&](TIBQuery& q) {
        OpenSQL(q, {"SELECT V_MAYOR,V_MENOR,V_RELEASE,V_COMPILACION FROM APP_VERSION "});
        // A JSON object holds each key once: with several rows the last one's values stay.
        while (!q.Eof()) {
          CamposComoTexto(o, q,
                          {{"major", "V_MAYOR"}, {"minor", "V_MENOR"}, {"release", "V_RELEASE"},
                           {"build", "V_COMPILACION"}});
          q.Next();
        }
        q.Close();
        contexto_.EscribirLog(kLogInfo, "Obtenida versión de la base de datos correctamente.");
      },
      "Corvana Mobile. Consultando versión de la base de datos: ");
  return o;
}

void RegisterMobileLogin(api::ClaseServidor& cls) {
  cls.Method("GetListaBD", &TCorvanaSvc::GetListaBD)
      .Method("LoginBDString", &TCorvanaSvc::LoginBDString)
      .Method("getVersionServicioJSON", &TCorvanaSvc::getVersionServicioJSON)
      .Method("getEmpleados", &TCorvanaSvc::getEmpleados)
      .Method("getVersionBD", &TCorvanaSvc::getVersionBD);
}
