/*
 * Assembles the REST class by handing one ClaseServidor through the registration function of each
 * topic, booking first, then payment, then the staff app. ClaseCorvanaSvc creates the class with a
 * factory for session state, fills it and returns it ready to be added to a server. A new topic
 * needs its include and its call here, or its methods are not registered.
 */
#include "api/corvanasvc.h"

#include "api/booking_calendario.h"
#include "api/booking_channel.h"
#include "api/booking_clientes.h"
#include "api/booking_datostarifa.h"
#include "api/booking_guardar.h"
#include "api/booking_habitaciones.h"
#include "api/booking_listas.h"
#include "api/booking_modificar.h"
#include "api/booking_precios.h"
#include "api/booking_reservascliente.h"
#include "api/booking_tarifas.h"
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

void RegisterCorvanaSvc(api::ClaseServidor& cls) {
  booking::RegisterBookingListas(cls);
  booking::RegisterBookingTarifas(cls);
  booking::RegisterBookingCalendario(cls);
  booking::RegisterBookingPrecios(cls);
  booking::RegisterBookingDatosTarifa(cls);
  booking::RegisterBookingHabitaciones(cls);
  booking::RegisterBookingChannel(cls);
  booking::RegisterBookingClientes(cls);
  booking::RegisterBookingReservasCliente(cls);
  booking::RegisterBookingModificar(cls);
  booking::RegisterBookingGuardar(cls);
  payment::RegisterPaymentPasarela(cls);
  payment::RegisterPaymentAnulacion(cls);
  payment::RegisterPaymentFacturas(cls);
  payment::RegisterPaymentListas(cls);
  RegisterMobile(cls);
}

// RegisterCorvanaSvc already ends with this call, so use one or the other on a given class; both
// would register these methods twice.
void RegisterMobile(api::ClaseServidor& cls) {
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
  // The factory runs later, when sessions start, and captures contexto by reference, as
  // EstadoSesion does. Each session gets its own EstadoSesion, all of them on the same context.
  api::ClaseServidor cls("TCorvanaSvc", [&contexto] { return std::make_shared<api::EstadoSesion>(contexto); });
  RegisterCorvanaSvc(cls);
  return cls;
}
