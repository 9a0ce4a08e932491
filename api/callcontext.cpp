/*
 * Gives a REST call its way into the hotel database, by two routes. AbrirConexion wraps a new
 * lease in a TConexionLlamada owned by the caller. ConexionSesion looks up the object that
 * CrearConexionSesion stored in the session and opens it on demand, and DevolverConexionSesion
 * empties it again without removing it. CallContext also answers who is calling, from the thread's
 * current request or from values supplied by hand.
 */
#include "api/callcontext.h"

#include "foundation/svccontext.h"
#include "platform/db/pool.h"
#include "platform/servicelog.h"

// The statements are built from lease_, as the move has emptied the parameter. This relies on
// lease_ being declared before them, since members are initialised in declaration order.
TConexionLlamada::TConexionLlamada(std::unique_ptr<TIBLease> lease)
    : lease_(std::move(lease)),
      Query(lease_->Database(), lease_->Transaction()),
      QueryGeneral(lease_->Database(), lease_->Transaction()),
      SQL(lease_->Database(), lease_->Transaction()) {}

TConexionLlamada::~TConexionLlamada() = default;

TIBDatabase& TConexionLlamada::BD() { return lease_->Database(); }
TIBTransaction& TConexionLlamada::Transaccion() { return lease_->Transaction(); }

// ---------------------------------------------------------------- session connection

TConexionCorvanaBD::TConexionCorvanaBD(TSvcContext& contexto) : contexto_(contexto) {}
TConexionCorvanaBD::~TConexionCorvanaBD() = default;

void TConexionCorvanaBD::Abrir() {
  // A second Abrir within a call keeps the same attachment and transaction, uncommitted work
  // included.
  if (lease_) return;
  contexto_.EscribirLog(kLogInfo, "Abriendo conexión contra base de datos");
  try {
    lease_ = contexto_.AbrirConexionHotel();
  } catch (const std::exception& e) {
    // A database that is down is logged once for the whole outage.
    const auto* ib = dynamic_cast<const EIBError*>(&e);
    // Errors of other types than EIBError are logged too. After a failure lease_ is still null, so
    // a later Abrir tries again.
    if (!ib || !ib->IsConnectionLost())
      contexto_.EscribirLog(kLogError, std::string("Error abriendo conexión contra base de datos: ") + e.what());
    throw;
  }
}

void TConexionCorvanaBD::Devolver() { lease_.reset(); }

// Does not open by itself: ConexionSesion has called Abrir before handing the object out.
TIBDatabase& TConexionCorvanaBD::Database() {
  if (!lease_) throw EDatabaseError("La conexión de la sesión con la base de datos no está abierta");
  return lease_->Database();
}

TIBTransaction& TConexionCorvanaBD::Transaction() {
  if (!lease_) throw EDatabaseError("La conexión de la sesión con la base de datos no está abierta");
  return lease_->Transaction();
}

void CrearConexionSesion(rest::Session& sesion, TSvcContext& contexto) {
  if (sesion.UserName() == kUsuarioMobile) return;
  // Closed: a method that needs it opens it (ConexionSesion), and it is given
  // back when that call ends, so an idle session holds no attachment.
  sesion.PutObject(kClaveConexionSesion, std::make_unique<TConexionCorvanaBD>(contexto));
}

void DevolverConexionSesion(rest::Session& sesion) {
  if (auto* conexion = sesion.GetObjectAs<TConexionCorvanaBD>(kClaveConexionSesion)) conexion->Devolver();
}

// ---------------------------------------------------------------- call context

namespace api {

// Marks the context as made for this thread's request, so the credential and proxy accessors ask
// rest:: each time and belong on this thread.
CallContext::CallContext(EstadoSesion& estado)
    : CallContext(estado.contexto, rest::CurrentSession(), rest::CurrentPeerAddress(), rest::CurrentForwardingProxy()) {
  peticionActual_ = true;
  limite_.emplace(kLimiteLlamada);
}

CallContext::CallContext(TSvcContext& contexto, rest::Session* sesion, std::string direccion, std::string proxy)
    : contexto_(contexto), sesion_(sesion), direccion_(std::move(direccion)), proxy_(std::move(proxy)) {}

// For a current request the header's credentials win: what SetCredenciales stored is read only in
// a call made by hand.
rest::BasicCredentials CallContext::Credenciales() const {
  if (peticionActual_) return rest::CurrentBasicCredentials();
  rest::BasicCredentials c;
  c.user = credenciales_.user;
  c.password = credenciales_.password;
  c.present = credenciales_.present;
  return c;
}

bool CallContext::Reenviada() const { return peticionActual_ && rest::CurrentRequestForwarded(); }

bool CallContext::ReenviadaSinConfianza() const { return peticionActual_ && rest::CurrentRequestForwardedUntrusted(); }

void CallContext::SetCredenciales(std::string usuario, std::string password) {
  credenciales_.user = std::move(usuario);
  credenciales_.password = std::move(password);
  credenciales_.present = true;
}

std::unique_ptr<TConexionLlamada> CallContext::AbrirConexion() const {
  return std::make_unique<TConexionLlamada>(contexto_.AbrirConexionHotel());
}

TConexionCorvanaBD& CallContext::ConexionSesion() const {
  // No session and a session without the object end in the same error.
  auto* conexion = sesion_ ? sesion_->GetObjectAs<TConexionCorvanaBD>(kClaveConexionSesion) : nullptr;
  if (!conexion) throw EDatabaseError("La sesión no tiene conexión con la base de datos");
  conexion->Abrir();
  return *conexion;
}

}  // namespace api
