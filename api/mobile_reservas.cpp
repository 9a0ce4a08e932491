// The mobile app's bookings: create, change, delete, cancel and read one
// hotel booking of the session's company database. Writes run under the
// booking write lock and are committed before the channel manager hears of
// them, so that a channel that fails or cannot be reached neither loses the
// booking nor makes the app send it again.
#include "api/mobile_reservas.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/frame.h"
#include "api/mobile_channel_entrega.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "api/puerta.h"
#include "api/servicesettings.h"
#include "channel/fabricachannel.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/detallereservahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/json.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

constexpr int32_t kTipoReservaHotel = 40;

// The booking of that key as stored; returns the rows found (0: none, the
// object then has no lines).
int CargarReserva(TIBQuery& query, TReservaHotel& reserva, int serie, int numero) {
  reserva.SetTipo(kTipoReservaHotel);
  reserva.GetSerie()->SetSerie(serie);
  reserva.SetNumero(numero);
  return reserva.Cargar(query);
}

// The room types of the bookings' lines, for the booking write lock.
std::vector<std::string> TiposDe(std::initializer_list<const TReservaHotel*> reservas) {
  std::vector<std::string> tipos;
  for (const TReservaHotel* r : reservas)
    for (const auto& linea : r->Detalles) tipos.push_back(linea->TipoHabitacion->TIPOHABITACION_);
  return tipos;
}

// The stored booking as this call works on it: a first read names its room
// types, the booking write lock is taken on them (and on `nueva`'s), and the
// booking is read again under the lock, so that what another save committed
// meanwhile is seen. Returns the rows found.
int CargarBajoBloqueo(IModuloDatosSesion& modulo, TReservaHotel& reserva, int serie, int numero,
                      const TReservaHotel* nueva = nullptr) {
  {
    TReservaHotel vista;
    CargarReserva(modulo.GetQuery(), vista, serie, numero);
    BloquearReserva(modulo.GetSQL(), nueva ? TiposDe({&vista, nueva}) : TiposDe({&vista}), 0);
  }
  return CargarReserva(modulo.GetQuery(), reserva, serie, numero);
}

// As CargarBajoBloqueo, for a booking that must be stored: raises, naming
// it, when it is not.
void CargarExistenteBajoBloqueo(IModuloDatosSesion& modulo, TReservaHotel& reserva, int serie, int numero,
                                const TReservaHotel* nueva = nullptr) {
  if (CargarBajoBloqueo(modulo, reserva, serie, numero, nueva) == 0)
    throw Exception("La reserva " + TextoReserva(serie, numero) + " no existe.");
}

// The values of a booking the app sent, as read into it, at the door
// (api/puerta.h): each line's stay, with no arrival before `desde`, its
// guests, its supplements (at most `maxElementos`, none twice) and their
// quantities, its day prices (at most one a night, and one a night for each
// supplement) and discounts, the booking's discounts, deposits and their total.
void ComprobarValores(const TReservaHotel& r, TDateTime desde, int maxElementos) {
  constexpr int kDiasLinea = 366;  // a line has at most 365 nights
  api::ComprobarImporte("DEPOSITO", r.TOTAL_DEPOSITO);
  api::ComprobarImporteConSigno("DTO_ESTANCIA", r.DTO_ESTANCIA);
  api::ComprobarImporteConSigno("DTO_SUPLEMENTOS", r.DTO_SUPLEMENTOS);
  for (const auto& d : r.Depositos) {
    api::ComprobarFecha("DEPOSITOS.FECHA", d->Fecha);
    api::ComprobarImporte("DEPOSITOS.IMPORTE", d->Importe);
  }
  std::vector<std::string_view> codigos;
  for (const auto& l : r.Detalles) {
    api::ComprobarLlegada(l->FECHAIN_DETALLE, l->FECHAOUT_DETALLE, desde);
    api::ComprobarHuespedes(l->NUMADULTOS, l->NUMNINOS, l->COMENSALES);
    api::ComprobarImporteConSigno("DTO_ESTANCIA", l->DTO_ESTANCIA);
    api::ComprobarImporteConSigno("DTO_SUPLEMENTOS", l->DTO_SUPLEMENTOS);
    codigos.clear();
    for (const auto& s : l->Suplementos) codigos.push_back(s->GetCodigo());
    api::ComprobarElementosLinea("SUPLEMENTOS", codigos, maxElementos);
    api::ComprobarNumeroElementos("PRECIOS_DIA_ESTANCIA_DETALLE", l->PreciosDiaEstancia.size(), kDiasLinea);
    api::ComprobarNumeroElementos("PRECIOS_DIA_SUPL_DETALLE", l->PreciosDiaSuplemento.size(),
                                  kDiasLinea * std::max(1, maxElementos));
    for (const auto& s : l->Suplementos) api::ComprobarCantidad("SUPLEMENTOS.CANTIDAD", s->Cantidad);
    for (const auto& p : l->PreciosDiaEstancia) {
      api::ComprobarFecha("PRECIOS_DIA_ESTANCIA_DETALLE.DIA", p->DIA);
      api::ComprobarImporte("PRECIOS_DIA_ESTANCIA_DETALLE.PRECIO", p->PRECIO);
    }
    for (const auto& p : l->PreciosDiaSuplemento) {
      api::ComprobarFecha("PRECIOS_DIA_SUPL_DETALLE.DIA", p->DIA);
      api::ComprobarImporte("PRECIOS_DIA_SUPL_DETALLE.PRECIO", p->PRECIO);
      api::ComprobarCantidad("PRECIOS_DIA_SUPL_DETALLE.CANT", p->CANTIDAD_DIA);
    }
  }
}

// The session's channel manager is told of changes, deletions and
// cancellations only when IncrementarDisponibilidad is "S" or "N"; with "N"
// the nights a booking gives back are not offered again on the channel.
bool ChannelRecibeCambios(IModuloDatosSesion& modulo) {
  if (!modulo.GetAjusteSesionBool("ChannelManagerActivo")) return false;
  const std::string incrementar = modulo.GetAjusteSesion("IncrementarDisponibilidad");
  if (incrementar != "S" && incrementar != "N") return false;
  modulo.SetEnviarDisponibilidadChannel(incrementar == "S");
  return true;
}

// Hands the committed change to the channel manager. Its failure, or a
// provider that names none, is logged: the booking stays as committed and
// the call still succeeds, so that the app does not send it again.
void AvisarChannel(TSvcContext& contexto, IModuloDatosSesion& modulo, TReservaHotel& reserva, TReservaHotel* anterior,
                   bool liberar, const std::string& textoReserva) {
  const auto entregar = [&] {
    if (!mobile::EntregarReservaAChannel(modulo, reserva, anterior, liberar))
      throw Exception(TextoProveedorChannelDesconocido(ProveedorChannelConfigurado(&modulo)));
  };
  api::PasoAccesorio(contexto, "Corvana Mobile. Reserva %s: error actualizando la disponibilidad en Channel Manager: ",
                     textoReserva, entregar);
}

}  // namespace

namespace mobile {

bool GuardarReservaMobile(api::CallContext& llamada, const rest::Json& DatosReserva, std::string& error) {
  std::string fallo;
  const bool guardada = mobile::EjecutarMarco(llamada, __func__, fallo, [&](IModuloDatosSesion& modulo) {
    mobile::ComprobarTextosReservaJSON(DatosReserva.Value());
    TReservaHotel reserva;
    mobile::ReservaDesdeJSON(modulo.GetQuery(), DatosReserva.Value(), reserva, modulo);
    ComprobarValores(reserva, Date(), booking::MaxElementosLinea(llamada.Svc()));
    reserva.TotalDepositoDeDepositos(mobile::DepositoIndicado(DatosReserva.Value()));
    BloquearReserva(modulo.GetSQL(), TiposDe({&reserva}), reserva.GetSerie()->GetSerie());
    reserva.CalcularTotales(modulo.GetQuery());
    reserva.Insertar(modulo.GetSQL());
    reserva.Cargar(modulo.GetQuery());
    mobile::Confirmar(modulo);
    const std::string texto = TextoReserva(reserva);
    // A new booking always takes its nights from the channel.
    if (modulo.GetAjusteSesionBool("ChannelManagerActivo"))
      AvisarChannel(llamada.Svc(), modulo, reserva, nullptr, false, texto);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Añadida la reserva " + texto + " correctamente.");
  });
  if (!guardada) error = fallo;
  return guardada;
}

bool ActualizarReservaMobile(api::CallContext& llamada, const rest::Json& DatosReserva, std::string& error) {
  std::string fallo;
  const bool guardada = mobile::EjecutarMarco(llamada, __func__, fallo, [&](IModuloDatosSesion& modulo) {
    mobile::ComprobarTextosReservaJSON(DatosReserva.Value());
    TIBQuery& query = modulo.GetQuery();
    // The key and the new lines, as the app sent them.
    TReservaHotel enviada;
    mobile::ReservaDesdeJSON(query, DatosReserva.Value(), enviada, modulo);
    const int serie = enviada.GetSerie()->GetSerie();
    const int numero = enviada.GetNumero();
    TReservaHotel anterior;
    CargarExistenteBajoBloqueo(modulo, anterior, serie, numero, &enviada);
    // The JSON applied onto the stored booking, whose lines and deposits
    // it replaces (a deposit sent back as read is the stored one): the
    // header columns it does not carry (locator, card, payment, sales
    // channel, origin, guest register) stay as stored.
    TReservaHotel reserva;
    CargarReserva(query, reserva, serie, numero);
    reserva.LimpiarDetalles();
    reserva.LimpiarDepositos();
    mobile::ReservaDesdeJSON(query, DatosReserva.Value(), reserva, modulo);
    reserva.ReconocerDepositosGuardados(anterior.Depositos);
    // A stay that had begun keeps its arrival; no line moves before it.
    ComprobarValores(reserva, TDateTime(std::min(Date().Val, anterior.FECHAIN.DatePart().Val)),
                     booking::MaxElementosLinea(llamada.Svc()));
    reserva.TotalDepositoDeDepositos(mobile::DepositoIndicado(DatosReserva.Value()));
    reserva.CalcularTotales(query);
    reserva.Actualizar(modulo.GetSQL());
    reserva.Cargar(query);
    mobile::Confirmar(modulo);
    const std::string texto = TextoReserva(reserva);
    if (ChannelRecibeCambios(modulo)) AvisarChannel(llamada.Svc(), modulo, reserva, &anterior, false, texto);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Modificada la reserva " + texto + " correctamente.");
  });
  if (!guardada) error = fallo;
  return guardada;
}

bool EliminarReservaMobile(api::CallContext& llamada, int iSerie, int iReserva, std::string& error) {
  const std::string texto = TextoReserva(iSerie, iReserva);
  return mobile::EjecutarMarco(
      llamada, __func__, error,
      [&](IModuloDatosSesion& modulo) {
        TReservaHotel reserva;
        CargarExistenteBajoBloqueo(modulo, reserva, iSerie, iReserva);
        reserva.Eliminar(modulo.GetSQL());
        mobile::Confirmar(modulo);
        if (ChannelRecibeCambios(modulo)) AvisarChannel(llamada.Svc(), modulo, reserva, nullptr, true, texto);
        llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Eliminada la reserva " + texto + " correctamente.");
      },
      texto);
}

bool AnularReservaMobile(api::CallContext& llamada, int iSerie, int iReserva, std::string& error) {
  const std::string texto = TextoReserva(iSerie, iReserva);
  return mobile::EjecutarMarco(
      llamada, __func__, error,
      [&](IModuloDatosSesion& modulo) {
        TReservaHotel reserva;
        CargarExistenteBajoBloqueo(modulo, reserva, iSerie, iReserva);
        reserva.Anular(modulo.GetSQL());
        mobile::Confirmar(modulo);
        if (ChannelRecibeCambios(modulo)) AvisarChannel(llamada.Svc(), modulo, reserva, nullptr, true, texto);
        llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Anulada la reserva " + texto + " correctamente.");
      },
      texto);
}

rest::Json GetDetallesReservaMobile(api::CallContext& llamada, int iSerie, int iReserva, std::string& error) {
  mobile::JSON resultado = mobile::JSON::object();
  const std::string texto = TextoReserva(iSerie, iReserva);
  mobile::EjecutarMarco(
      llamada, __func__, error,
      [&](IModuloDatosSesion& modulo) {
        TReservaHotel reserva;
        reserva.GetSerie()->SetSerie(iSerie);
        reserva.GetSerie()->Consultar(modulo.GetQuery());
        // A booking that is not stored is a failure that names it, not an empty booking.
        if (CargarReserva(modulo.GetQuery(), reserva, iSerie, iReserva) == 0)
          throw Exception("La reserva " + texto + " no existe.");
        resultado = mobile::ReservaAJSON(reserva, mobile::FormatoPunto());
        llamada.Svc().EscribirLog(kLogInfo,
                                  "Corvana Mobile. Información de la reserva " + texto + " devuelta correctamente.");
      },
      texto);
  return resultado;
}

void RegisterMobileReservas(api::ClaseServidor& cls) {
  cls.Method(API_METODO(GuardarReservaMobile))
      .Method(API_METODO(ActualizarReservaMobile))
      .Method(API_METODO(EliminarReservaMobile))
      .Method(API_METODO(AnularReservaMobile))
      .Method(API_METODO(GetDetallesReservaMobile));
}

}  // namespace mobile
