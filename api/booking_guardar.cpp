// Booking site: the web booking save of both schema generations, each in the
// one request frame with its own failure text (api/booking_guardar.h). The
// older generation's save is one transaction of the call (source, customer,
// header, lines and the WuBook availability before the commit); the newer
// one's commits the origin and a new customer first, then the reservation,
// and tells the database event and the channel manager after the commit.
#include "api/booking_guardar.h"
#include "foundation/ajustesservicio.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/booking_entrada.h"
#include "api/booking_frame.h"
#include "api/frame.h"
#include "api/frame_empresa.h"
#include "api/generation.h"
#include "api/servicesettings.h"
#include "api/textlines.h"
#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "channel/wubookv4.h"
#include "customers/cliente.h"
#include "foundation/svccontext.h"
#include "hotel/habitacioneslibresv4.h"
#include "hotel/procedenciareserva.h"
#include "hotel/reservahotel.h"
#include "hotel/reservaincierta.h"
#include "hotel/reservawebv5.h"
#include "hotel/v4/reservawebv4.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/inifile.h"
#include "platform/rest/server.h"
#include "platform/servicelog.h"

namespace booking {
namespace {

constexpr const char* kErrorV4 = "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA";
constexpr const char* kErrorV5 = "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA";
constexpr const char* kSeccionReservas = "Reservas";

// The log text of a failed save (both saves' frame: MarcoValor on the call's
// own connection), as each generation documents it.
const char* TextoErrorGuardar(bool older) {
  return older ? "No se ha podido guardar la reserva. Error"
               : "SE HAN PRODUCIDO ERRORES AL "
                 "GUARDAR LA RESERVA. Error";
}

bool Older(TSvcContext& svc) { return CurrentGeneration(svc) == SchemaGeneration::Older; }

std::string ProveedorDesconocido(const std::string& proveedor) {
  return "Proveedor de Channel Manager desconocido ('" + proveedor + "'): no se ejecutan los pasos del Channel Manager";
}

AjustesReservaWebV4 AjustesV4(TSvcContext& svc) {
  AjustesReservaWebV4 a;
  if (const TIniFile* ini = svc.GetIniServicio()) {
    a.clienteGenerico = LeerAjusteEntero(*ini, kSeccionReservas, "ClienteGenerico");
    a.nombreGenerico = LeerAjusteTexto(*ini, kSeccionReservas, "NombreClienteGenerico");
    a.estado = LeerAjusteTexto(*ini, kSeccionReservas, "EstadoReserva");
  }
  a.conHabitaciones = AssignsRoomsOlder(svc);
  return a;
}

// ---- older generation ----

std::string GuardarV4(api::Trabajo& t, const std::string& cabecera, const std::string& cliente,
                      const std::string& detalles) {
  const LecturaEntrada lectura = LecturaV4();
  const AjustesReservaWebV4 ajustes = AjustesV4(t.Svc());
  std::optional<CabeceraWeb> cab;
  std::vector<LineaWeb> lineas;
  if (!cabecera.empty()) {
    lineas = LeerLineas(detalles, lectura);
    ComprobarNumeroLineas(lineas.size(), MaxLineasReserva(t.Svc()));
    cab = LeerCabecera(cabecera, lectura);
    ComprobarReserva(*cab, lineas, Date());
  }
  std::optional<ClienteWeb> datos;
  if (!cliente.empty()) {
    datos = LeerCliente(cliente, lectura);
    ComprobarTextosCliente(*datos, true);
  }
  if (cab)
    ComprobarTextosReserva(*cab, lineas, true,
                           DelanteDeObservaciones(datos ? *datos : ClienteWeb{}, ajustes.clienteGenerico > 0));

  const std::string firma = cab ? FirmaReservaWeb(*cab, datos ? &*datos : nullptr, lineas) : std::string();
  if (cab)
    if (std::optional<std::string> repetida = ReservaRepetida(t.Svc(), t.BD().DatabaseName, firma)) return *repetida;
  TReservaWebV4 escritor(t.BD(), t.Transaccion(), t.Svc(), LibresWebV4(t));
  const TReservaWebV4::Guardada g = escritor.Guardar(cab ? &*cab : nullptr, datos ? &*datos : nullptr, lineas, ajustes);
  // No line stored: nothing is committed, and the frame rolls the save back.
  if (!g.lineas) return kErrorV4;
  // The channel manager, when one takes its availability from here: lowered
  // before the commit, in this transaction, so that its counts see the new
  // lines. Its failure leaves the call and nothing is saved. The sync reads
  // the lines of a booking with rooms by its code: a provisional booking's
  // code names another booking there, so it is not synced.
  TIBQuery& q = t.Propia().QueryGeneral;
  if (g.codigo > 0 && ajustes.conHabitaciones)
    if (const std::optional<int32_t> idHotel = IdHotelChannelV4(q))
      TSincronizacionWuBookV4(LeerConexionWuBookV4(t.Svc().GetIniServicio()), t.Svc())
          .DisminuirDisponibilidadChannel(q, g.codigo, *idHotel);
  if (g.codigo <= 0) {
    t.Confirmar();
    return kErrorV4;
  }
  escritor.Confirmar(g, firma);
  t.Svc().EscribirLog(0, "Reserva guardada con éxito. Localizador: " + g.localizador);
  return g.localizador;
}

// ---- newer generation ----

// The channel log rows of a committed booking, with the event's commit
// below. Their failure is an information line and the steps go on, but a
// lost connection ends them: the booking's line (DespuesDeGuardar) names
// what the hotel must push again, and the outage is logged once
// (api::ConexionPerdida).
void GuardarLogChannel(TSvcContext& svc, TConexionLlamada& con, TReservaHotel& reserva, const std::string& proveedor) {
  std::unique_ptr<TChannelManager> cm = NuevoChannelManager(proveedor);
  if (!cm) {
    svc.EscribirLog(kLogError, ProveedorDesconocido(proveedor));
    return;
  }
  try {
    cm->GuardarLogChannel(con.SQL, reserva);
  } catch (const std::exception& e) {
    if (api::ConexionPerdida(e)) throw;
    // The log rows are a record of the booking, not part of it: the save goes on.
    svc.EscribirLog(kLogInfo, std::string("Error añadiendo la reserva a la tabla de log: ") + e.what());
  }
}

// The event and the channel steps of a committed booking; never raises. The
// booking is committed: the guest keeps its locator whatever fails here, and
// what failed is for the hotel to see in the log (what it left uncommitted
// the frame rolls back).
void DespuesDeGuardar(api::Trabajo& t, TReservaHotel& reserva, bool json) {
  TConexionLlamada& con = t.Propia();
  TSvcContext& svc = t.Svc();
  // A copy: the steps read the booking again.
  const std::string localizador = reserva.LOCALIZADOR_;
  // A lost connection is no error of the save's: the outage is logged once
  // and counts it, and the line says what the hotel must push again.
  const api::SiPerdida aviso{
      "La reserva %s qued\xC3\xB3 guardada, pero sin conexi\xC3\xB3n con la base de datos su evento y su aviso al "
      "Channel Manager pueden no haberse hecho"};
  api::PasoAccesorio(svc, "Error tras guardar la reserva %s: ", localizador, aviso, [&] {
    // Read here, so that a database that went away right after the commit
    // leaves the guest's answer the locator.
    const AjustesReservaWebV5 ajustes(svc.GetConfigAlmacen());
    if (json) GuardarLogChannel(svc, con, reserva, ajustes.proveedorChannel);
    svc.EnviarEventoReservaWeb(con.Query);

    if (ajustes.channelActivo) {
      if (!NuevoChannelManager(ajustes.proveedorChannel)) {
        if (!json) svc.EscribirLog(kLogError, ProveedorDesconocido(ajustes.proveedorChannel));
        return;
      }
      // The lines as stored.
      reserva.Cargar(con.Query);
      std::unique_ptr<TChannelManager> cm = CrearChannelManager(ajustes.proveedorChannel, con.Query, nullptr);
      if (!cm) return;
      cm->ActualizarDisponibilidadReserva(con.QueryGeneral, reserva, nullptr, false);
      svc.EscribirLog(kLogInfo, "Comprobada disponibilidad en Channel Manager");
    }
  });
}

std::string GuardarV5(api::Trabajo& t, const std::string& cabecera, const std::string& cliente,
                      const std::string& detalles, bool json) {
  const LecturaEntrada lectura{};
  const AjustesReservaWebV5 ajustes(t.Svc().GetConfigAlmacen());
  // The booking and the customer are read and their texts and values
  // checked before any statement: a refused booking stores nothing.
  std::optional<CabeceraWeb> cab;
  std::vector<LineaJson> lineasJson;
  std::vector<LineaWeb> lineas;
  ClienteWeb datos;
  if (!cliente.empty()) {
    datos = LeerCliente(cliente, lectura);
    ComprobarTextosCliente(datos, false);
  }
  if (!cabecera.empty()) {
    cab = LeerCabecera(cabecera, lectura);
    const int delante = DelanteDeObservaciones(datos, ajustes.clienteGenerico > 0);
    if (json) {
      lineasJson = LeerLineasJson(detalles);
      ComprobarNumeroLineas(lineasJson.size(), MaxLineasReserva(t.Svc()));
      ComprobarElementosLineas(lineasJson, MaxElementosLinea(t.Svc()));
      ComprobarTextosReserva(*cab, lineasJson, delante);
      ComprobarReserva(*cab, lineasJson, Date());
    } else {
      lineas = LeerLineas(detalles, lectura);
      ComprobarNumeroLineas(lineas.size(), MaxLineasReserva(t.Svc()));
      ComprobarTextosReserva(*cab, lineas, false, delante);
      ComprobarReserva(*cab, lineas, Date());
    }
  }
  if (cab)
    if (std::optional<std::string> repetida =
            ReservaRepetida(t.Svc(), t.BD().DatabaseName,
                            TReservaWebV5::Firma(*cab, datos, json ? nullptr : &lineas, json ? &lineasJson : nullptr)))
      return *repetida;
  TReservaWebV5 escritor(t.BD(), t.Transaccion(), t.Svc(), [&t] { return PorcentajeIvaEstancia(t); });
  TProcedenciaReserva procedencia;
  escritor.CargarProcedenciaWeb(procedencia);
  TCliente elCliente;
  elCliente.Limpiar();
  if (!cliente.empty()) escritor.CargarCliente(elCliente, datos, ajustes);
  // Nothing stored: no event to announce, no availability to push.
  if (!cab) return std::string();
  TReservaHotel reserva;
  const std::string localizador =
      json ? escritor.Guardar(reserva, procedencia, elCliente, datos, *cab, nullptr, &lineasJson, ajustes)
           : escritor.Guardar(reserva, procedencia, elCliente, datos, *cab, &lineas, nullptr, ajustes);
  DespuesDeGuardar(t, reserva, json);
  return localizador;
}

// A save whose booking may be stored or not (hotel/reservaincierta.h) is
// answered neither its locator nor the failure: the text that tells the
// guest not to book again names the locator it would have. The log has its
// line already.
std::string SinRepetir(const std::function<std::string()>& guardar) {
  try {
    return guardar();
  } catch (const EReservaIncierta& e) {
    return e.what();
  }
}

}  // namespace

HabitacionesLibresWebV4 LibresWebV4(api::Trabajo& t) {
  // The older generation's free-room count and choice on the call's connection.
  TConexionLlamada& con = t.Propia();
  const auto web = HabitacionesWebV4(t.Svc());
  return {[web, &con](const std::string& tipo, TDateTime f1, TDateTime f2) {
            return ContarHabitacionesLibresWebV4(con.QueryGeneral, web, tipo, f1, f2, false, std::string(), 0);
          },
          [web, &con](const std::string& tipo, TDateTime f1, TDateTime f2) {
            return BuscarHabitacionLibreWebV4(con.Query, web, tipo, f1, f2);
          }};
}

double PorcentajeIvaEstancia(api::Trabajo& t) { return booking::PorcentajeIvaEstancia(t.Svc(), t.Propia()); }

std::string GuardarReserva(api::CallContext& llamada, const std::string& CabeceraReserva,
                           const std::string& DatosCliente, const std::string& DetallesReserva) {
  const std::string cabecera = AnsiLine(CabeceraReserva);
  const std::string cliente = AnsiLine(DatosCliente);
  const std::string detalles = AnsiLine(DetallesReserva);
  const bool older = Older(llamada.Svc());
  const api::Marco marco = api::MarcoValor(__func__, TextoErrorGuardar(older));
  return api::Enmarcar(llamada, marco, std::string(older ? kErrorV4 : kErrorV5), [&](api::Trabajo& t) {
    ComprobarTextosEnviados(CabeceraReserva, DatosCliente, DetallesReserva);
    return SinRepetir([&] {
      return older ? GuardarV4(t, cabecera, cliente, detalles) : GuardarV5(t, cabecera, cliente, detalles, false);
    });
  });
}

std::string GuardarReservaJSON(api::CallContext& llamada, const std::string& CabeceraReserva,
                               const std::string& DatosCliente, const std::string& DetallesReserva) {
  if (Older(llamada.Svc())) return "";
  const std::string cabecera = AnsiLine(CabeceraReserva);
  const std::string cliente = AnsiLine(DatosCliente);
  const std::string detalles = AnsiLine(DetallesReserva);
  const api::Marco marco = api::MarcoValor(__func__, TextoErrorGuardar(false));
  return api::Enmarcar(llamada, marco, std::string(kErrorV5), [&](api::Trabajo& t) {
    ComprobarTextosEnviados(CabeceraReserva, DatosCliente, DetallesReserva);
    return SinRepetir([&] { return GuardarV5(t, cabecera, cliente, detalles, true); });
  });
}

void RegisterBookingGuardar(api::ClaseServidor& cls) {
  cls.Method(API_METODO(GuardarReserva)).Method(API_METODO(GuardarReservaJSON));
}

}  // namespace booking
