#include "api/corvanasvc.h"

#include "api/booking_calendario.h"
#include "api/booking_channel.h"
#include "api/booking_datostarifa.h"
#include "api/booking_habitaciones.h"
#include "api/booking_listas.h"
#include "api/booking_precios.h"
#include "api/booking_tarifas.h"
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
  RegisterBookingListas(cls);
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

api::ClaseServidor ClaseCorvanaSvc(TSvcContext& contexto) {
  api::ClaseServidor cls("TCorvanaSvc", [&contexto] { return std::make_shared<TCorvanaSvc>(contexto); });
  RegisterCorvanaSvc(cls);
  return cls;
}
