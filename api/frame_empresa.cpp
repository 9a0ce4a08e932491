#include "api/frame_empresa.h"

#include <memory>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "foundation/conexionbd.h"
#include "foundation/svccontext.h"
#include "foundation/usuario.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace api {

namespace {

using mobile::DerechoMetodo;
using mobile::Guardas;
using mobile::TextosMarco;

// What the frame takes from the REST session of the app: its log-in and the
// position of its company database.
struct Ingreso {
  std::string login, pass;
  int id = -1;
};

// The log-in the session holds; false when it holds none.
bool LeerSesion(rest::Session* sesion, Ingreso& ingreso) {
  if (!sesion || !sesion->HasData(mobile::kClaveLogin)) return false;
  ingreso.login = sesion->GetData(mobile::kClaveLogin);
  ingreso.pass = sesion->GetData(mobile::kClavePass);
  ingreso.id = StrToInt(sesion->GetData(mobile::kClaveId));
  return true;
}

std::unique_ptr<IModuloDatosSesion> CrearModulo(TSvcContext& svc) {
  std::unique_ptr<IModuloDatosSesion> modulo = svc.CrearModuloDatosSesion();
  if (!modulo) throw Exception("El servicio no crea módulos de datos de sesión");
  return modulo;
}

// Opens the company database at `id` on the module and loads the session's
// settings when the method needs them.
void AbrirBaseDatos(TSvcContext& svc, rest::Session* sesion, const TextosMarco& textos, int id,
                    IModuloDatosSesion& modulo) {
  TConjuntoConexiones* conexiones = svc.GetConexiones();
  if (!conexiones) throw EListError("No hay lista de bases de datos de empresa");
  AbrirBaseEmpresa(svc, modulo, *conexiones->GetElemento(id), false);
  if (textos.cargarConfiguracion && sesion) modulo.CargarConfiguracionSesion(*sesion);
}

// A permission the user's profile does not grant; the message is the
// method's refusal text.
class ERechazoPermiso : public Exception {
 public:
  using Exception::Exception;
};

// Checks the user again with the session's log-in (which loads the masks of
// the user's profile), then the method's right; nothing for the reads before
// the log-in (no right: nullptr).
void ComprobarUsuarioYPermiso(const DerechoMetodo* derecho, const Ingreso& ingreso, IModuloDatosSesion& modulo) {
  if (!derecho) return;
  TUsuario& usuario = modulo.GetUsuario();
  usuario.SetLogin(ingreso.login);
  usuario.SetPass(ingreso.pass);
  if (mobile::ValidarUsuario(usuario, modulo.GetQuery()) < 1) {
    usuario.SetLogin("");
    usuario.SetPass("");
    throw Exception(mobile::kSesionExpirada);
  }
  if (derecho->modulo >= 0 && !usuario.TienePermiso(derecho->modulo, derecho->derecho))
    throw ERechazoPermiso(derecho->rechazo);
}

// One handler around opening, check and work; reading the session is outside it.
bool UnaGuarda(CallContext& llamada, const TextosMarco& textos, const DerechoMetodo* derecho,
               const std::function<void(Trabajo&)>& trabajo, std::string_view detalle, std::string& texto) {
  TSvcContext& svc = llamada.Svc();
  Ingreso ingreso;
  if (!LeerSesion(llamada.Sesion(), ingreso)) {
    texto = RegistrarFallo(svc, Fallo::Texto, mobile::kSesionExpirada, detalle, "");
    return false;
  }
  std::unique_ptr<IModuloDatosSesion> modulo = CrearModulo(svc);
  try {
    AbrirBaseDatos(svc, llamada.Sesion(), textos, ingreso.id, *modulo);
    ComprobarUsuarioYPermiso(derecho, ingreso, *modulo);
    Trabajo t(llamada, nullptr, nullptr, modulo.get());
    trabajo(t);
    return true;
  } catch (const Exception& e) {
    if (textos.escribe) Deshacer(svc, &modulo->GetTransaccion());
    texto = textos.conMensaje
                ? RegistrarFallo(svc, Fallo::Texto, textos.textoMedio, detalle, e, true, !ConexionPerdida(e))
                : RegistrarFallo(svc, Fallo::Texto, textos.textoMedio, detalle, "", true, !ConexionPerdida(e));
    // The app is told a refused permission by its refusal text alone.
    if (dynamic_cast<const ERechazoPermiso*>(&e) && !textos.rechazoEnTexto) texto = e.what();
    return false;
  }
}

// The outer handler (session, lookup), the middle one (opening) and the
// inner one (check and work), each with its text.
bool TresGuardas(CallContext& llamada, const TextosMarco& textos, const DerechoMetodo* derecho,
                 const std::function<void(Trabajo&)>& trabajo, std::string_view detalle, std::string& texto) {
  TSvcContext& svc = llamada.Svc();
  try {
    Ingreso ingreso;
    if (textos.porDescripcion) {
      ingreso.id = mobile::BuscarBaseDatos(svc.GetConexiones(), detalle);
    } else if (!LeerSesion(llamada.Sesion(), ingreso)) {
      texto = RegistrarFallo(svc, Fallo::Texto, mobile::kSesionExpirada, detalle, "");
      return false;
    }
    std::unique_ptr<IModuloDatosSesion> modulo = CrearModulo(svc);
    if (ingreso.id == -1) {
      texto = RegistrarFallo(svc, Fallo::Texto, mobile::kBaseNoEncontrada, detalle, "");
      return false;
    }
    bool completo = false;
    try {
      AbrirBaseDatos(svc, llamada.Sesion(), textos, ingreso.id, *modulo);
      try {
        ComprobarUsuarioYPermiso(derecho, ingreso, *modulo);
        Trabajo t(llamada, nullptr, nullptr, modulo.get());
        trabajo(t);
        completo = true;
      } catch (const Exception& e) {
        if (textos.escribe) Deshacer(svc, &modulo->GetTransaccion());
        texto = RegistrarFallo(svc, textos.prefijoEnError ? Fallo::Texto : Fallo::Mensaje, textos.prefijoTrabajo,
                               detalle, e, true, !ConexionPerdida(e));
      }
      modulo.reset();
    } catch (const Exception& e) {
      texto = RegistrarFallo(svc, Fallo::Texto, textos.textoMedio, detalle, e, true, !ConexionPerdida(e));
    }
    return completo;
  } catch (const Exception& e) {
    texto = RegistrarFallo(svc, Fallo::Texto, textos.textoExterior, detalle, e, true, !ConexionPerdida(e));
    return false;
  }
}

}  // namespace

bool EjecutarEnEmpresa(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo,
                       std::string_view detalle, std::string& texto) {
  if (!marco.empresa) throw Exception(std::string("Método sin guardas de empresa: ") + marco.metodo);
  // Every method after the log-in asks for the right of its row; a method
  // without one fails here, before anything is opened.
  const DerechoMetodo* derecho = marco.empresa->porDescripcion ? nullptr : &mobile::DerechoDe(marco.metodo);
  if (marco.empresa->guardas == Guardas::Una)
    return UnaGuarda(llamada, *marco.empresa, derecho, trabajo, detalle, texto);
  return TresGuardas(llamada, *marco.empresa, derecho, trabajo, detalle, texto);
}

}  // namespace api
