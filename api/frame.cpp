#include "api/frame.h"

#include <chrono>
#include <exception>
#include <thread>

#include "api/callcontext.h"
#include "api/frame_empresa.h"
#include "api/generation.h"
#include "api/puerta.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/servicelog.h"

namespace api {

TSvcContext& Trabajo::Svc() const { return llamada_.Svc(); }

TIBDatabase& Trabajo::BD() const {
  if (propia_) return propia_->BD();
  if (sesion_) return sesion_->Database();
  throw EDatabaseError("La llamada no tiene conexión con la base de datos");
}

TIBTransaction& Trabajo::Transaccion() const {
  if (propia_) return propia_->Transaccion();
  if (sesion_) return sesion_->Transaction();
  throw EDatabaseError("La llamada no tiene conexión con la base de datos");
}

TConexionLlamada& Trabajo::Propia() const {
  if (!propia_) throw EDatabaseError("La llamada no tiene conexión propia con la base de datos");
  return *propia_;
}

IModuloDatosSesion& Trabajo::Modulo() const {
  if (!modulo_) throw EDatabaseError("La llamada no tiene base de datos de empresa");
  return *modulo_;
}

void Trabajo::Confirmar() const {
  TIBTransaction& tr = Transaccion();
  if (tr.InTransaction()) tr.Commit();
}

namespace {

constexpr const char* kSoloGeneracionAnterior =
    " solo est\xC3\xA1 disponible en bases de datos del hotel de la generaci\xC3\xB3n anterior (versi\xC3\xB3n 4 o "
    "inferior): esta es de la generaci\xC3\xB3n de objetos de negocio (versi\xC3\xB3n ";

bool EsConflicto(const std::exception& e) {
  const auto* ib = dynamic_cast<const EIBError*>(&e);
  return ib && ib->IsKeyOrLockConflict();
}

// A database that did not answer within the limit: new attachments would
// wait as long again.
bool SinRespuesta(const std::exception& e) {
  const auto* ib = dynamic_cast<const EIBError*>(&e);
  return ib && ib->IsNoAnswer();
}

// The connections a framed call works on, (re)opened as the method's frame says.
struct Conexiones {
  std::unique_ptr<TConexionLlamada> propia;
  TConexionCorvanaBD* sesion = nullptr;
  TIBTransaction* tr = nullptr;

  void Abrir(CallContext& llamada, Conexion conexion) {
    if (conexion == Conexion::Llamada) {
      propia = llamada.AbrirConexion();
      tr = &propia->Transaccion();
    } else if (conexion == Conexion::Sesion) {
      sesion = &llamada.ConexionSesion();
      tr = &sesion->Transaction();
    }
  }
  // After the server dropped them: the lost attachments go (nothing of
  // theirs is kept by the server) and new ones are taken.
  void Reabrir(CallContext& llamada, Conexion conexion) {
    tr = nullptr;
    propia.reset();
    if (sesion) sesion->Devolver();
    Abrir(llamada, conexion);
  }
};

// Runs the work, again after a key or lock conflict as the frame allows, and
// once more after a lost connection when the work has committed nothing yet
// (the server then keeps nothing of it: running it again is as running it
// once), so that a call that met an attachment the server dropped while it
// waited in the pool is answered; not after a database that did not answer
// within the limit, so that the call is answered within it.
void Trabajar(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo, Conexiones& c) {
  bool reabierta = false;
  for (int intento = 1;;) {
    const uint64_t commits = FirebirdCommitsStartedOnThisThread();
    try {
      if (c.tr && !c.tr->InTransaction()) c.tr->StartTransaction();
      Trabajo t(llamada, c.propia.get(), c.sesion);
      trabajo(t);
      return;
    } catch (const std::exception& e) {
      if (c.tr && EsConflicto(e) && intento < marco.intentos) {
        ++intento;
        c.tr->Rollback();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      } else if (ConexionPerdida(e) && !SinRespuesta(e) && !reabierta &&
                 FirebirdCommitsStartedOnThisThread() == commits) {
        reabierta = true;
        c.Reabrir(llamada, marco.conexion);
      } else {
        throw;
      }
    }
  }
}

}  // namespace

bool ConexionPerdida(const std::exception& e) {
  const auto* ib = dynamic_cast<const EIBError*>(&e);
  return ib && ib->IsConnectionLost();
}

void Deshacer(TSvcContext& svc, TIBTransaction* tr) {
  if (!tr || !tr->InTransaction()) return;
  try {
    tr->Rollback();
  } catch (const std::exception& r) {
    svc.EscribirLog(kLogError, std::string("Error deshaciendo la transacción: ") + r.what());
  }
}

namespace {

// `texto` with its "%s" (if any) replaced by `detalle`.
std::string ConDetalle(const char* texto, std::string_view detalle) {
  std::string linea(texto);
  if (const std::size_t p = linea.find("%s"); p != std::string::npos) linea.replace(p, 2, detalle);
  return linea;
}

// The caller's text and the line as `fallo` composes them, with the message
// the caller is told and the one the line carries.
std::string Registrar(TSvcContext& svc, Fallo fallo, const char* texto, std::string_view detalle,
                      std::string_view mensaje, std::string_view causa, bool mensajeEnLog, bool registrar) {
  if (fallo == Fallo::Valor || fallo == Fallo::Respuesta || fallo == Fallo::ValorBaseDatos) {
    std::string propio = std::string(texto) + std::string(detalle);
    if (registrar) svc.EscribirLog(kLogError, mensajeEnLog ? propio + ": " + std::string(causa) : propio);
    return propio;
  }
  const std::string linea = ConDetalle(texto, detalle);
  if (registrar) svc.EscribirLog(kLogError, linea + std::string(causa));
  return fallo == Fallo::Mensaje ? std::string(mensaje) : linea + std::string(mensaje);
}

}  // namespace

std::string RegistrarFallo(TSvcContext& svc, Fallo fallo, const char* texto, std::string_view detalle,
                           std::string_view mensaje, bool mensajeEnLog, bool registrar) {
  return Registrar(svc, fallo, texto, detalle, mensaje, mensaje, mensajeEnLog, registrar);
}

std::string RegistrarFallo(TSvcContext& svc, Fallo fallo, const char* texto, std::string_view detalle,
                           const std::exception& e, bool mensajeEnLog, bool registrar) {
  const auto* conCausa = dynamic_cast<const EFalloConCausa*>(&e);
  return Registrar(svc, fallo, texto, detalle, e.what(), conCausa ? std::string_view(conCausa->Causa()) : e.what(),
                   mensajeEnLog, registrar);
}

bool PasoAccesorio(TSvcContext& svc, const char* textoError, std::string_view detalle,
                   const std::function<void()>& paso) {
  return PasoAccesorio(svc, textoError, detalle, SiPerdida{nullptr}, paso);
}

bool PasoAccesorio(TSvcContext& svc, const char* textoError, std::string_view detalle, SiPerdida aviso,
                   const std::function<void()>& paso) {
  try {
    paso();
    return true;
  } catch (const std::exception& e) {
    if (aviso.texto && ConexionPerdida(e)) {
      svc.EscribirLog(kLogWarning, ConDetalle(aviso.texto, detalle));
    } else {
      RegistrarFallo(svc, Fallo::Texto, textoError, detalle, e);
    }
    return false;
  }
}

bool EjecutarMarco(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo,
                   Detalle detalle, std::string* textoFallo) {
  std::string propio;
  std::string& texto = textoFallo ? *textoFallo : propio;
  texto.clear();
  if (const Veredicto v =
          ComprobarAcceso(llamada, marco.acceso, marco.metodo, detalle.acceso, !marco.omitirSiRechazado);
      v != Veredicto::Permitido) {
    if (marco.omitirSiRechazado) return false;
    if (v == Veredicto::SinAjuste) throw Exception(TextoSinAjuste(marco.acceso));
    if (marco.fallo == Fallo::Respuesta || RechazoEsRespuesta(marco.acceso))
      throw Exception(TextoAccesoDenegado(marco.acceso));
    return false;
  }
  TSvcContext& svc = llamada.Svc();
  if (marco.soloGeneracionAnterior && booking::CurrentGeneration(svc) != booking::SchemaGeneration::Older) {
    const std::string generacion =
        std::string(marco.metodo) + kSoloGeneracionAnterior + std::to_string(svc.GetVersionBD()) + ")";
    if (marco.fallo == Fallo::Respuesta) throw Exception(generacion);
    texto = RegistrarFallo(svc, marco.fallo, marco.textoError, detalle.fallo, generacion, marco.mensajeEnLog);
    return false;
  }
  if (marco.conexion == Conexion::Empresa) return EjecutarEnEmpresa(llamada, marco, trabajo, detalle.fallo, texto);
  Conexiones c;
  try {
    c.Abrir(llamada, marco.conexion);
    Trabajar(llamada, marco, trabajo, c);
    return true;
  } catch (const std::exception& e) {
    if (marco.fallo == Fallo::ValorBaseDatos && !dynamic_cast<const EDatabaseError*>(&e)) {
      Deshacer(svc, c.tr);
      throw;
    }
    const bool perdida = ConexionPerdida(e);
    texto = RegistrarFallo(svc, marco.fallo, marco.textoError, detalle.fallo, e, marco.mensajeEnLog, !perdida);
    Deshacer(svc, c.tr);
    // A text refused at the door is answered with the refusal, which names
    // the field (the database never saw it, so there is no message of its own).
    if (marco.fallo == Fallo::Respuesta) {
      if (perdida) throw EFalloRegistrado(texto);
      throw Exception(dynamic_cast<const ETextoNoValido*>(&e) ? e.what() : texto);
    }
    return false;
  }
}

}  // namespace api
