// The mobile staff app's first calls: the company databases it may choose,
// the log-in that fills the REST session, the service's and a company
// database's versions and the users who may log in.
#include "api/mobile_login.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/acceso.h"
#include "api/callcontext.h"
#include "api/cuentaintentos.h"
#include "api/frame.h"
#include "api/limitelogin.h"
#include "api/mobile_frame.h"
#include "api/puerta.h"
#include "foundation/ajustesservicio.h"
#include "foundation/conexionbd.h"
#include "foundation/svccontext.h"
#include "foundation/usuario.h"
#include "foundation/version.h"
#include "platform/addresslist.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

// The guards and texts of the reads before the log-in: the database the
// call's detail describes, three handlers, no user check.
constexpr mobile::TextosMarco kEmpleados{
    .prefijoTrabajo = "Corvana Mobile. Error obteniendo empleados:\n",
    .textoMedio = "Corvana Mobile. Error obteniendo empleados de la base de datos %s. ",
    .textoExterior = "Corvana Mobile. Error obteniendo empleados de la base de datos %s. ",
    .porDescripcion = true};
constexpr api::Cuenta kPersonal = api::Cuenta::Personal;
constexpr const char* kLoginIncorrecto = "Error haciendo login. Contraseña incorrecta.";

constexpr const char* kAccesoDenegado = "Acceso denegado";

constexpr mobile::TextosMarco kVersionBD{
    .prefijoTrabajo = "Corvana Mobile. Error obteniendo versión de la base de datos:\n",
    .textoMedio = "Corvana Mobile. Error obteniendo versión de la base de datos %s: ",
    .textoExterior = "Corvana Mobile. Error obteniendo versión de la base de datos %s: ",
    .porDescripcion = true};

}  // namespace

namespace mobile {

rest::Json GetListaBD(api::CallContext& llamada) {
  static constexpr api::Marco kMarco{
      .metodo = __func__, .fallo = api::Fallo::Texto, .textoError = "Corvana Mobile. Error en GetListaBD "};
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  if (!api::DireccionPersonalPermitida(llamada, __func__)) return lista;
  api::EjecutarMarco(llamada, kMarco, [&](api::Trabajo& t) {
    const TConjuntoConexiones* conexiones = t.Svc().GetConexiones();
    const int32_t n = conexiones ? conexiones->GetNumElementos() : 0;
    for (int32_t i = 0; i < n; ++i) lista.push_back(conexiones->GetElemento(i)->GetDescripcion());
    api::RegistrarLlamada(
        llamada, "Conexión iniciada desde Corvana Mobile. Enviadas " + IntToStr(n) + " bases de datos para conectar");
  });
  return lista;
}

int LoginBDString(api::CallContext& llamada, const std::string& descripcion, const std::string& /*codCliente*/,
                  const std::string& login, const std::string& password, rest::Out<std::string>& error) {
  static constexpr api::Marco kMarco{
      .metodo = __func__, .fallo = api::Fallo::Mensaje, .textoError = "Corvana Mobile. Error haciendo login: "};
  TSvcContext& contexto = llamada.Svc();
  error = std::string();
  const std::string desc = SinCircunflejos(descripcion);
  const std::string usuarioLogin = SinCircunflejos(login);
  const std::string pass = SinCircunflejos(password);
  const int id = BuscarBaseDatos(contexto.GetConexiones(), desc);
  if (id < 0) {
    error = std::string(kBaseNoEncontrada);
    contexto.EscribirLog(kLogError, kBaseNoEncontrada);
    return -1;
  }
  int resultado = -1;
  std::string fallo;
  const bool hecho = api::EjecutarMarco(
      llamada, kMarco,
      [&](api::Trabajo&) {
        // USR.LOGIN and USR.PASS; a refused text is no attempt. Blanks, tabs
        // and line ends around a name are a spelling of it (the log-in and its
        // bound trim them), so the name's check lets them through.
        api::ComprobarTextos({{"login", login, 30, true}, {"password", password, 30}});
        std::unique_ptr<IModuloDatosSesion> modulo = contexto.CrearModuloDatosSesion();
        if (!modulo) throw Exception("El servicio no crea módulos de datos de sesión");
        // The settings are read for a user let in alone (below): a wrong
        // password reads none.
        AbrirBaseEmpresa(contexto, *modulo, *contexto.GetConexiones()->GetElemento(id), false);
        // The attempt bound is counted in the company database, where USR
        // lives; past it the log-in is refused, saying so, before the
        // password is read. Nothing is written before the attempt: it may
        // park the call, which then runs again from its start
        // (api/limitelogin.h).
        TIBDatabase& base = modulo->GetBaseDatos();
        api::IntentoAcceso intento(llamada, base, kPersonal, usuarioLogin);
        if (!intento.Permitido()) {
          error = intento.Rechazo();
          return;
        }
        TUsuario& usuario = modulo->GetUsuario();
        usuario.SetLogin(usuarioLogin);
        usuario.SetPass(pass);
        TIBTransaction& tr = modulo->GetTransaccion();
        if (!tr.InTransaction()) tr.StartTransaction();
        if (ValidarUsuario(usuario, modulo->GetQuery()) <= 0) {
          intento.Fallido();
          usuario.SetLogin("");
          usuario.SetPass("");
          api::RegistrarRechazo(llamada,
                                {kLogError, "Corvana Mobile. Error haciendo login. Usuario o contraseña incorrectas."});
          error = std::string(kLoginIncorrecto);
          resultado = -1;
        } else {
          intento.Correcto();
          rest::Session* sesion = llamada.Sesion();
          if (!sesion) throw Exception("La llamada no tiene sesión");
          modulo->CargarConfiguracion();
          sesion->PutData(kClaveDescripcion, desc);
          sesion->PutData(kClaveLogin, usuario.GetLogin());
          sesion->PutData(kClavePass, pass);
          sesion->PutData(kClaveId, IntToStr(id));
          modulo->GuardarConfiguracionSesion(*sesion);
          // One user of one company: the bound on a user's sessions counts them together.
          sesion->SetLoggedIn(IntToStr(id) + "/" + usuario.GetLogin());
          api::RegistrarLlamada(llamada, "Login correcto. Usuario: " + usuario.GetLogin());
          resultado = 0;
        }
        if (tr.InTransaction()) tr.Commit();
      },
      {}, &fallo);
  if (!hecho) error = fallo;
  return resultado;
}

rest::Json getVersionServicioJSON(api::CallContext& llamada, rest::Out<std::string>& error) {
  static constexpr api::Marco kMarco{
      .metodo = __func__, .fallo = api::Fallo::Texto, .textoError = "Error obteniendo versión del servicio "};
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  api::EjecutarMarco(
      llamada, kMarco,
      [&](api::Trabajo& t) {
        o["fecha"] = FormatDateTime("dd/mm/yyyy hh:nn", Now());
        for (const char* clave :
             {"urlActualizacion", "urlInstruccionesActualizacion", "urlInstalacion", "urlInstruccionesInstalacion"})
          o[clave] = "";
        const std::array<int, 4> v = t.Svc().GetVersionServicio();
        o["major"] = IntToStr(v[0]);
        o["minor"] = IntToStr(v[1]);
        o["release"] = IntToStr(v[2]);
        o["build"] = IntToStr(v[3]);
      },
      {}, &error.value);
  return o;
}

rest::Json getEmpleados(api::CallContext& llamada, const std::string& bd_descripcion, rest::Out<std::string>& error) {
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  if (!api::DireccionPersonalPermitida(llamada, __func__)) {
    error = std::string(kAccesoDenegado);
    return lista;
  }
  EjecutarMarco(
      llamada, __func__, kEmpleados, error.value,
      [&](IModuloDatosSesion& modulo) {
        const std::vector<TEmpleadoPermisos> empleados = Empleados(modulo.GetQuery());
        for (const TEmpleadoPermisos& e : empleados)
          lista.push_back({{"login", e.login},
                           {"nombre", e.nombre},
                           {"preservas", e.preservas},
                           {"pclientes", e.pclientes},
                           {"phabitaciones", e.phabitaciones}});
        api::RegistrarLlamada(llamada, "Corvana Mobile. Devueltos " + IntToStr(int(empleados.size())) + " empleados");
      },
      bd_descripcion);
  return lista;
}

rest::Json getVersionBD(api::CallContext& llamada, const std::string& bd_descripcion, rest::Out<std::string>& error) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  api::RegistrarLlamada(llamada,
                        "Corvana Mobile. Consultando versión de la base de datos: " + SinCircunflejos(bd_descripcion));
  EjecutarMarco(
      llamada, __func__, kVersionBD, error.value,
      [&](IModuloDatosSesion& modulo) {
        if (const auto version = VersionBaseDatos(modulo.GetQuery())) {
          o["major"] = (*version)[0];
          o["minor"] = (*version)[1];
          o["release"] = (*version)[2];
          o["build"] = (*version)[3];
        }
        api::RegistrarLlamada(llamada, "Obtenida versión de la base de datos correctamente.");
      },
      bd_descripcion);
  return o;
}

void RegisterMobileLogin(api::ClaseServidor& cls) {
  cls.Method(API_METODO(GetListaBD))
      .CheckingMethod(API_METODO(LoginBDString))
      .Method(API_METODO(getVersionServicioJSON))
      .Method(API_METODO(getEmpleados))
      .Method(API_METODO(getVersionBD));
}

}  // namespace mobile
