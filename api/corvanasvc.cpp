#include "api/corvanasvc.h"

#include "api/booking_clientes.h"
#include "api/booking_guardar.h"
#include "api/booking_modificar.h"
#include "api/booking_reservascliente.h"
#include "api/mobile_catalogos.h"
#include "api/mobile_channel.h"
#include "api/mobile_clientes.h"
#include "api/mobile_gobernanta.h"
#include "api/mobile_habitaciones.h"
#include "api/mobile_login.h"
#include "api/mobile_notas.h"
#include "api/mobile_ofertas.h"
#include "api/mobile_reservas.h"
#include "api/payment_anulacion.h"
#include "api/payment_facturas.h"
#include "api/payment_listas.h"
#include "api/payment_pasarela.h"
#include "foundation/svccontext.h"
#include "platform/db/pool.h"
#include "platform/servicelog.h"

// ---------------------------------------------------------------- TCorvanaSvc

TCorvanaSvc::TCorvanaSvc(TSvcContext& contexto) : api::EstadoSesion(contexto), contexto_(contexto) {}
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

void RegisterCorvanaSvc(api::ClaseServidor& cls) {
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
  booking::RegisterBookingClientes(cls);
  booking::RegisterBookingReservasCliente(cls);
  booking::RegisterBookingModificar(cls);
  booking::RegisterBookingGuardar(cls);
  payment::RegisterPaymentPasarela(cls);
  payment::RegisterPaymentAnulacion(cls);
  payment::RegisterPaymentFacturas(cls);
  payment::RegisterPaymentListas(cls);
  mobile::RegisterMobileLogin(cls);
  mobile::RegisterMobileReservas(cls);
  mobile::RegisterMobileHabitaciones(cls);
  mobile::RegisterMobileCatalogos(cls);
  mobile::RegisterMobileClientes(cls);
  mobile::RegisterMobileChannel(cls);
  mobile::RegisterMobileGobernanta(cls);
  mobile::RegisterMobileOfertas(cls);
  mobile::RegisterMobileNotas(cls);
}

api::ClaseServidor ClaseCorvanaSvc(TSvcContext& contexto) {
  api::ClaseServidor cls("TCorvanaSvc", [&contexto] { return std::make_shared<TCorvanaSvc>(contexto); });
  RegisterCorvanaSvc(cls);
  return cls;
}
