#include "api/mobile_frame.h"

#include <memory>

#include "foundation/conexionbd.h"
#include "foundation/svccontext.h"
#include "foundation/usuario.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace mobile {

std::string SinCircunflejos(std::string_view texto) {
  std::string limpio;
  limpio.reserve(texto.size());
  for (char c : texto)
    if (c != '^') limpio += c;
  return limpio;
}

std::string MayusculasAZ(std::string_view texto) {
  std::string r(texto);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

int BuscarBaseDatos(const TConjuntoConexiones* conexiones, std::string_view descripcion) {
  if (!conexiones) return -1;
  const std::string buscada = MayusculasAZ(SinCircunflejos(descripcion));
  for (int32_t i = 0; i < conexiones->GetNumElementos(); ++i)
    if (MayusculasAZ(conexiones->GetElemento(i)->GetDescripcion()) == buscada) return i;
  return -1;
}

namespace {

// Opens the session's company database on the module and loads the session's
// settings when the method needs them.
void AbrirBaseDatosSesion(TSvcContext& contexto, rest::Session& sesion, const TextosMarco& textos, int id,
                          IModuloDatosSesion& modulo) {
  TConjuntoConexiones* conexiones = contexto.GetConexiones();
  if (!conexiones) throw EListError("No hay lista de bases de datos de empresa");
  const TConexionBD& bd = *conexiones->GetElemento(id);
  modulo.AbrirBaseDatos(bd.GetIP(), bd.GetPort(), bd.GetPath(), IntToStr(bd.GetPrefijoCfg()), false);
  if (textos.cargarConfiguracion) modulo.CargarConfiguracionSesion(sesion);
}

// Checks the user again with the session's login and password, then the method's right.
void ComprobarUsuarioYPermiso(const TextosMarco& textos, const std::string& login, const std::string& pass,
                              IModuloDatosSesion& modulo, std::string& error) {
  TUsuario& usuario = modulo.GetUsuario();
  usuario.SetLogin(login);
  usuario.SetPass(pass);
  if (usuario.ValidarLogin(modulo.GetQuery(), false, "") < 1) {
    usuario.SetLogin("");
    usuario.SetPass("");
    throw Exception(kSesionExpirada);
  }
  if (textos.modulo >= 0 && !usuario.TienePermiso(textos.modulo, textos.derecho)) {
    error = textos.rechazo;
    throw Exception(textos.rechazo);
  }
}

// A handler text with its "%s" (if any) replaced by the call's detail.
std::string TextoHandler(const char* texto, std::string_view detalle) {
  std::string r(texto);
  if (const std::size_t p = r.find("%s"); p != std::string::npos) r.replace(p, 2, detalle);
  return r;
}

}  // namespace

void Confirmar(IModuloDatosSesion& modulo) {
  if (modulo.GetTransaccion().InTransaction()) modulo.GetTransaccion().Commit();
}

const TFormatSettings& FormatoPunto() {
  static const TFormatSettings fs = [] {
    TFormatSettings f = SpanishFormat();
    f.DecimalSeparator = '.';
    return f;
  }();
  return fs;
}

bool EjecutarMarco(TSvcContext& contexto, rest::Session* sesion, const TextosMarco& textos, std::string& error,
                   const Trabajo& trabajo, std::string_view detalle) {
  error.clear();
  const bool tres = textos.guardas == Guardas::Tres;

  // Steps before any guard in the one-guard shape; inside the outer one in the other.
  std::unique_ptr<IModuloDatosSesion> modulo;
  std::string login, pass;
  int id = -1;
  auto leerSesion = [&]() -> bool {
    if (!sesion || !sesion->HasData(kClaveLogin)) {
      error = kSesionExpirada;
      contexto.EscribirLog(kLogError, error);
      return false;
    }
    login = sesion->GetData(kClaveLogin);
    pass = sesion->GetData(kClavePass);
    id = StrToInt(sesion->GetData(kClaveId));
    modulo = contexto.CrearModuloDatosSesion();
    if (!modulo) throw Exception("El servicio no crea módulos de datos de sesión");
    return true;
  };

  if (!tres) {
    if (!leerSesion()) return false;
    try {
      AbrirBaseDatosSesion(contexto, *sesion, textos, id, *modulo);
      ComprobarUsuarioYPermiso(textos, login, pass, *modulo, error);
      trabajo(*modulo);
      return true;
    } catch (const Exception& e) {
      if (textos.escribe && modulo->GetTransaccion().InTransaction()) modulo->GetTransaccion().Rollback();
      error = TextoHandler(textos.textoMedio, detalle);
      if (textos.conMensaje) error += e.what();
      contexto.EscribirLog(kLogError, error);
      return false;
    }
  }

  try {
    if (!leerSesion()) return false;
    if (id == -1) {
      error = kBaseNoEncontrada;
      contexto.EscribirLog(kLogError, error);
      return false;
    }
    bool completo = false;
    try {
      AbrirBaseDatosSesion(contexto, *sesion, textos, id, *modulo);
      try {
        ComprobarUsuarioYPermiso(textos, login, pass, *modulo, error);
        trabajo(*modulo);
        completo = true;
      } catch (const Exception& e) {
        if (textos.escribe && modulo->GetTransaccion().InTransaction()) modulo->GetTransaccion().Rollback();
        const std::string linea = TextoHandler(textos.prefijoTrabajo, detalle) + e.what();
        error = textos.prefijoEnError ? linea : std::string(e.what());
        contexto.EscribirLog(kLogError, linea);
      }
      modulo.reset();
    } catch (const Exception& e) {
      error = TextoHandler(textos.textoMedio, detalle) + e.what();
      contexto.EscribirLog(kLogError, error);
    }
    return completo;
  } catch (const Exception& e) {
    error = TextoHandler(textos.textoExterior, detalle) + e.what();
    contexto.EscribirLog(kLogError, error);
    return false;
  }
}

}  // namespace mobile
