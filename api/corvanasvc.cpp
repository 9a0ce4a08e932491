#include "api/corvanasvc.h"

#include "foundation/svccontext.h"
#include "platform/db/pool.h"
#include "platform/servicelog.h"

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
  if (lease_) return;
  contexto_.EscribirLog(kLogInfo, "Abriendo conexión contra base de datos");
  try {
    lease_ = contexto_.AbrirConexionHotel();
  } catch (const std::exception& e) {
    contexto_.EscribirLog(kLogError, std::string("Error abriendo conexión contra base de datos: ") + e.what());
    throw;
  }
}

void TConexionCorvanaBD::Devolver() { lease_.reset(); }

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

// ---------------------------------------------------------------- TCorvanaSvc

TCorvanaSvc::TCorvanaSvc(TSvcContext& contexto) : contexto_(contexto) {}
TCorvanaSvc::~TCorvanaSvc() = default;

std::unique_ptr<TConexionLlamada> TCorvanaSvc::AbrirConexion() {
  return std::make_unique<TConexionLlamada>(contexto_.AbrirConexionHotel());
}

TConexionCorvanaBD& TCorvanaSvc::ConexionSesion() {
  rest::Session* sesion = rest::CurrentSession();
  auto* conexion = sesion ? sesion->GetObjectAs<TConexionCorvanaBD>(kClaveConexionSesion) : nullptr;
  if (!conexion) throw EDatabaseError("La sesión no tiene conexión con la base de datos");
  conexion->Abrir();
  return *conexion;
}

void RegisterCorvanaSvc(rest::ServerClass<TCorvanaSvc>& cls) {
  // Booking site: fixed lists and geography.
  cls.Method("GetTiposDocumentosIdentidad", &TCorvanaSvc::GetTiposDocumentosIdentidad)
      .Method("GetTiposDocumentosIdentidadJSON", &TCorvanaSvc::GetTiposDocumentosIdentidadJSON)
      .Method("GetTiposTarjeta", &TCorvanaSvc::GetTiposTarjeta)
      .Method("GetTiposTarjetaJSON", &TCorvanaSvc::GetTiposTarjetaJSON)
      .Method("GetPaises", &TCorvanaSvc::GetPaises)
      .Method("GetPaisesJSON", &TCorvanaSvc::GetPaisesJSON)
      .Method("GetProvincias", &TCorvanaSvc::GetProvincias)
      .Method("GetProvinciasJSON", &TCorvanaSvc::GetProvinciasJSON)
      .Method("GetAutonomias", &TCorvanaSvc::GetAutonomias)
      .Method("GetAutonomiasJSON", &TCorvanaSvc::GetAutonomiasJSON);
  RegisterBookingTarifas(cls);
  RegisterBookingCalendario(cls);
  RegisterBookingPrecios(cls);
  RegisterBookingDatosTarifa(cls);
  RegisterBookingHabitaciones(cls);
  RegisterBookingChannel(cls);
  RegisterBookingClientes(cls);
  RegisterBookingReservasCliente(cls);
  RegisterBookingModificar(cls);
  RegisterBookingGuardar(cls);
  RegisterPaymentPasarela(cls);
  RegisterPaymentAnulacion(cls);
  RegisterPaymentFacturas(cls);
  RegisterPaymentListas(cls);
  RegisterMobileLogin(cls);
  RegisterMobileReservas(cls);
  RegisterMobileHabitaciones(cls);
  RegisterMobileCatalogos(cls);
  RegisterMobileClientes(cls);
  RegisterMobileChannel(cls);
  RegisterMobileGobernanta(cls);
  RegisterMobileOfertas(cls);
  RegisterMobileNotas(cls);
}

rest::ServerClass<TCorvanaSvc> ClaseCorvanaSvc(TSvcContext& contexto) {
  rest::ServerClass<TCorvanaSvc> cls("TCorvanaSvc", [&contexto] { return std::make_shared<TCorvanaSvc>(contexto); });
  RegisterCorvanaSvc(cls);
  return cls;
}
