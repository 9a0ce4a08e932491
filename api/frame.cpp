#include "api/frame.h"

#include <chrono>
#include <exception>
#include <thread>

#include "api/callcontext.h"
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

void Trabajo::Confirmar() const {
  TIBTransaction& tr = Transaccion();
  if (tr.InTransaction()) tr.Commit();
}

namespace {

bool EsConflicto(const std::exception& e) {
  const auto* ib = dynamic_cast<const EIBError*>(&e);
  return ib && ib->IsKeyOrLockConflict();
}

// Rolls back what the failed work began; a failing rollback is logged only:
// the connection goes back to the pool after the call, which rolls back again.
void Deshacer(TSvcContext& svc, TIBTransaction* tr) {
  if (!tr || !tr->InTransaction()) return;
  try {
    tr->Rollback();
  } catch (const std::exception& r) {
    svc.EscribirLog(kLogError, std::string("Error deshaciendo la transacción: ") + r.what());
  }
}

}  // namespace

bool EjecutarMarco(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo,
                   std::string_view detalle) {
  return EjecutarMarco(llamada, marco, trabajo, detalle, detalle);
}

bool EjecutarMarco(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo,
                   std::string_view referencia, std::string_view detalle) {
  if (!AccesoPermitido(llamada, marco.acceso, marco.metodo, referencia)) {
    if (marco.fallo == Fallo::Respuesta) throw Exception("Acceso denegado");
    return false;
  }
  TSvcContext& svc = llamada.Svc();
  std::unique_ptr<TConexionLlamada> propia;
  TConexionCorvanaBD* sesion = nullptr;
  TIBTransaction* tr = nullptr;
  try {
    if (marco.conexion == Conexion::Llamada) {
      propia = llamada.AbrirConexion();
      tr = &propia->Transaccion();
    } else if (marco.conexion == Conexion::Sesion) {
      sesion = &llamada.ConexionSesion();
      tr = &sesion->Transaction();
    }
    Trabajo t(llamada, propia.get(), sesion);
    for (int intento = 1;; ++intento) {
      try {
        if (tr && !tr->InTransaction()) tr->StartTransaction();
        trabajo(t);
        return true;
      } catch (const std::exception& e) {
        if (!tr || !EsConflicto(e) || intento >= marco.intentos) throw;
        tr->Rollback();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
  } catch (const std::exception& e) {
    if (marco.fallo == Fallo::ValorBaseDatos && !dynamic_cast<const EDatabaseError*>(&e)) {
      Deshacer(svc, tr);
      throw;
    }
    const std::string texto = std::string(marco.textoError) + std::string(detalle);
    svc.EscribirLog(kLogError, marco.mensajeEnLog ? texto + ": " + e.what() : texto);
    Deshacer(svc, tr);
    if (marco.fallo == Fallo::Respuesta) throw Exception(texto);
    return false;
  }
}

}  // namespace api
