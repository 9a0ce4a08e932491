// Business objects to the mobile app's JSON. Every value is a JSON string in
// one of the few encodings below (the app parses them itself), except the
// note's AUTOMATICA, which the app reads as a JSON boolean. Keys are written in
// the order the app's screens have always received them.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/mobile_json.h"
#include "customers/cliente.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/masters/conceptocartera.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "hotel/tiporeserva.h"

namespace mobile {

namespace {

// ---- the encodings, one place each ----

// A text field as held: the connection already hands texts over as UTF-8.
const std::string& Texto(const std::string& v) { return v; }

// A 32-bit code or quantity: plain decimal digits, "-" for negatives.
std::string Entero(int32_t v) { return IntToStr(v); }

// A 16-bit count is read as unsigned: a stored -1 is 65535.
std::string Cuenta(int16_t v) { return IntToStr(static_cast<uint16_t>(v)); }

// At most 15 significant digits, no trailing zeros, the decimal separator of
// `fs` and no thousands separator.
std::string Real(double v, const TFormatSettings& fs) { return FloatToStr(v, fs); }

// Money: rounded to cents half away from zero first, as the amounts are stored.
std::string Importe(double v, const TFormatSettings& fs) { return Real(Redondear(2, v), fs); }

// Formats with the date layout in `fs` and drops any time part, which suits day prices and rate
// conditions. Bookings, deposits, blocks and notes go through FechaHora instead, so the two are
// not interchangeable.
std::string Fecha(TDateTime d, const TFormatSettings& fs) { return DateToStr(d, fs); }

// The date, and the time only when it is not midnight.
std::string FechaHora(TDateTime d, const TFormatSettings& fs) { return DateTimeToStr(d, fs); }

// The app has two spellings for a flag, and the key decides which applies: a true DISPONIBLE is
// "S" while a true CHECKIN is "1". Keep a key on its present helper, since the app parses the
// string itself.
std::string SN(bool v) { return v ? "S" : "N"; }
std::string UnoCero(bool v) { return v ? "1" : "0"; }

// ---- lists shared by several shapes ----

JSON Caracteristicas(const std::vector<std::unique_ptr<TCaracteristicaHabitacion>>& lista) {
  // Starting from an explicit array makes an empty list come out as []. A default-constructed JSON
  // value is null and would stay null if the loop never ran.
  JSON a = JSON::array();
  for (const auto& c : lista) {
    JSON o = JSON::object();
    o["CARACTERISTICA_"] = Texto(c->CARACTERISTICA_);
    o["CARACTERISTICA"] = Texto(c->CARACTERISTICA);
    // `o` is rebuilt on the next turn, so it can be moved into the array instead of copied.
    a.push_back(std::move(o));
  }
  return a;
}

// The supplements a room type allows, with the most units a room of it takes.
JSON SuplementosDisponibles(const TTipoHabitacion& tipo) {
  // Reads the room type's own supplement list, so a room and a booking line of the same type offer
  // the same choices. The units actually booked are not here; SuplementoDetalleAJSON writes those
  // as CANTIDAD.
  JSON a = JSON::array();
  for (const auto& s : tipo.Suplementos) {
    JSON o = JSON::object();
    o["SUPLEMENTO_"] = Texto(s->SUPLEMENTO_);
    o["SUPLEMENTO"] = Texto(s->SUPLEMENTO);
    o["MAXCANTIDAD"] = Entero(s->CantidadMaxima);
    a.push_back(std::move(o));
  }
  return a;
}

// Calls `aJSON` on the elements in list order and collects the results; an empty list gives [].
// The pointers are dereferenced unchecked, so the list must hold no nulls. A const vector of
// unique_ptr still gives access to non-const objects, which is why callbacks may take `T&` and why
// the offers callback in TarifaAJSON can load its element in place.
template <class T, class F>
JSON Lista(const std::vector<std::unique_ptr<T>>& lista, F&& aJSON) {
  JSON a = JSON::array();
  for (const auto& e : lista) a.push_back(aJSON(*e));
  return a;
}

// Shared by the booking and its lines. ReservaAJSON writes the result even when it is [], while
// DetalleReservaAJSON leaves the key out unless there is a deposit to show.
JSON Depositos(const TReservaHotel& reserva, const TFormatSettings& fs) {
  return Lista(reserva.Depositos, [&](TVtoAnticipoCobro& d) { return DepositoAJSON(d, fs); });
}

// "101, 102" for a booking's rooms; a line without a room shows the room type
// it waits for.
std::string HabitacionesReserva(const TReservaHotel& reserva) {
  // Stays empty for a booking without lines, so the caller then sends "".
  std::string texto;
  for (const auto& linea : reserva.Detalles) {
    // Spots the first line by comparing addresses, which works because `linea` is a reference to
    // the element inside the vector. front() is reached only inside the loop, so the vector cannot
    // be empty here.
    if (&linea != &reserva.Detalles.front()) texto += ", ";
    const std::string& habitacion = linea->Habitacion->HABITACION_;
    if (!habitacion.empty()) {
      texto += habitacion;
      continue;
    }
    // A line read without a room has an empty room object; its own room type
    // is the one it waits for.
    const std::string& tipoHabitacion = linea->Habitacion->TipoHabitacion->TIPOHABITACION_;
    // The room's type wins when it has a code, otherwise the line's type is used. With a first
    // line in room 101 and a second with no room and type DBL, the text ends as "101, Sin asignar
    // (DBL)". The inner parentheses are needed because + binds tighter than the conditional
    // operator.
    texto += "Sin asignar (" + (tipoHabitacion.empty() ? linea->TipoHabitacion->TIPOHABITACION_ : tipoHabitacion) + ")";
  }
  return texto;
}

}  // namespace

// ---- rooms ----

JSON TipoHabitacionAJSON(TTipoHabitacion& tipo, const TFormatSettings&) {
  // This shape is also nested inside each room by HabitacionAJSON, so a key added or renamed here
  // changes the room's JSON too.
  JSON o = JSON::object();
  o["TIPOHABITACION_"] = Texto(tipo.TIPOHABITACION_);
  o["IDCHANNEL"] = Texto(tipo.ID_CHANNELMANAGER);
  o["TIPOHABITACION"] = Texto(tipo.TIPOHABITACION);
  o["MAXIMO"] = Entero(tipo.MAXIMO);
  o["CARACTERISTICAS"] = Caracteristicas(tipo.Caracteristicas);
  return o;
}

// The type's code and channel id go out twice, flat as TIPOHAB_ and TIPOHAB_IDCHANNEL and again
// inside TIPO_HABITACION. The outer CARACTERISTICAS are the room's own; those of the type sit in
// the nested object.
JSON HabitacionAJSON(THabitacion& habitacion, const TFormatSettings& fs) {
  // Dereferenced without a check, so the room must already have its type object.
  TTipoHabitacion& tipo = *habitacion.TipoHabitacion;
  JSON o = JSON::object();
  o["HABITACION_"] = Texto(habitacion.HABITACION_);
  o["DISPONIBLE"] = SN(habitacion.DISPONIBLE);
  o["PLANTA"] = Texto(habitacion.PLANTA);
  o["TIPOHAB_"] = Texto(tipo.TIPOHABITACION_);
  o["TIPOHAB_IDCHANNEL"] = Texto(tipo.ID_CHANNELMANAGER);
  o["TIPO_HABITACION"] = TipoHabitacionAJSON(tipo, fs);
  o["CARACTERISTICAS"] = Caracteristicas(habitacion.Caracteristicas);
  // Taken from the type, as a room has no supplement list of its own in this shape.
  o["SUPLEMENTOSDISP"] = SuplementosDisponibles(tipo);
  return o;
}

// ---- customers and bookings ----

JSON ClienteAJSON(TCliente& cliente, const TFormatSettings& fs) {
  // Used for the customer nested in a booking. A booking line does not call it:
  // DetalleReservaAJSON writes its customer fields flat and under other keys, such as NOMCLI for
  // NOMBRE.
  JSON o = JSON::object();
  o["CLIENTE_"] = Entero(cliente.CLIENTE_);
  o["NOMBRE"] = Texto(cliente.NOMBRE);
  o["APELLIDO1"] = Texto(cliente.APELLIDO1);
  o["APELLIDO2"] = Texto(cliente.APELLIDO2);
  o["TLFFIJO"] = Texto(cliente.TLFFIJO);
  o["TLFMOVIL"] = Texto(cliente.TLFMOVIL);
  o["EMAILCLIENTE"] = Texto(cliente.EMAIL);
  o["TARIFA_CLIENTE"] = Texto(cliente.TARIFAHOTEL_);
  // The two tax fields are compared with zero rather than passed as they are, so any non-zero
  // value reads as "S".
  o["EXENTO_IVA"] = SN(cliente.EXENTOIVA != 0);
  o["CON_REGARGO"] = SN(cliente.CONRECARGO != 0);
  // Discounts go through Real, not Importe, so their decimals are kept instead of being rounded to
  // cents.
  o["DTO_SUPLEMENTOS"] = Real(cliente.DTO_SUPLEMENTOS, fs);
  o["DTO_ESTANCIA"] = Real(cliente.DTO_ESTANCIA, fs);
  return o;
}

// Writes the booking's own fields, then the customer, the deposits and the lines. Optional parts
// are left out as keys rather than sent as null or empty text, so a reader has to test for their
// presence.
JSON ReservaAJSON(TReservaHotel& reserva, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["SERIE_"] = Entero(reserva.GetSerie()->GetSerie());
  o["RESERVA_"] = Entero(reserva.GetNumero());
  o["REFERENCIA"] = Texto(reserva.REFERENCIA);
  o["FECHAIN"] = FechaHora(reserva.FECHAIN, fs);
  o["FECHAOUT"] = FechaHora(reserva.FECHAOUT, fs);
  o["DTO_ESTANCIA"] = Real(reserva.DTO_ESTANCIA, fs);
  o["DTO_SUPLEMENTOS"] = Real(reserva.DTO_SUPLEMENTOS, fs);
  o["OBSERVACIONES"] = Texto(reserva.OBS_RESERVAHOTEL);
  // The invoicing state (0 none, 1 invoiced, 2 partly), not a flag.
  o["FACTURADA"] = Entero(reserva.FACTURADA);
  o["CHECKIN"] = UnoCero(reserva.CHECKIN);
  o["CHECKOUT"] = UnoCero(reserva.CHECKOUT);
  o["IDRESERVACHANNEL"] = Texto(reserva.ID_RESERVA_CHANNEL);
  o["ID_OTA"] = Texto(reserva.ID_RESERVA_OTA);
  o["PORCUPO"] = UnoCero(reserva.POR_CUPO);
  o["FORZARCUPO"] = UnoCero(reserva.FORZAR_CUPO);
  // Rounded to cents and then written without trailing zeros: 120.456 becomes 120.46, but 12.50
  // goes out as 12.5. The decimal separator is the one in `fs`.
  o["TOTAL_DEPOSITO"] = Importe(reserva.TOTAL_DEPOSITO, fs);
  // The rate is dereferenced directly, so a booking must have its rate object before it reaches
  // this point.
  o["TARIFAHOTEL_"] = Texto(reserva.Tarifa->TARIFAHOTEL_);
  // A booking without a type object gets no TIPORESERVA_ key at all.
  if (reserva.TipoReserva) o["TIPORESERVA_"] = Texto(reserva.TipoReserva->TIPORESERVA_);
  if (reserva.EstadoReserva) o["ESTADORESERVA_"] = Texto(reserva.EstadoReserva->ESTADORESERVA_);
  o["TITULAR"] = Texto(reserva.TITULAR);
  o["TELEFONO"] = Texto(reserva.TELEFONO);
  o["EMAIL"] = Texto(reserva.EMAIL);
  TCliente* cliente = reserva.GetCliente();
  // A customer object with code 0 or below counts as no customer, and the CLIENTE key is then
  // omitted.
  if (cliente && cliente->CLIENTE_ > 0) o["CLIENTE"] = ClienteAJSON(*cliente, fs);
  o["DEPOSITOS"] = Depositos(reserva, fs);
  // The null state makes each line take its colours from the booking's own state. The lines reach
  // the booking through their Reserva link and repeat several of its fields.
  o["DETALLES"] = Lista(reserva.Detalles, [&](TDetalleReservaHotel& d) { return DetalleReservaAJSON(d, nullptr, fs); });
  return o;
}

// Mind the crossed names: the CONCEPTO_ key carries the number held in Vencimiento, while the text
// held in Concepto goes out as DESCRIPCION.
JSON DepositoAJSON(TVtoAnticipoCobro& deposito, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["FECHADEPOSITO"] = FechaHora(deposito.Fecha, fs);
  o["CONCEPTO_"] = Entero(deposito.Vencimiento);
  o["IMPORTE"] = Importe(deposito.Importe, fs);
  o["DESCRIPCION"] = Texto(deposito.Concepto);
  return o;
}

// `estado` is optional and replaces the booking's state for the two colour keys alone; ESTADO
// still shows the booking's own state. The result is flat, mixing the line's fields with those of
// its booking and customer, so check which object a key reads from before changing it.
JSON DetalleReservaAJSON(TDetalleReservaHotel& detalle, TEstadoReserva* estado, const TFormatSettings& fs) {
  // A line priced on its own, outside any booking, reads as one of an empty
  // booking rather than through a null link.
  std::unique_ptr<TReservaHotel> sinReserva;
  if (!detalle.Reserva) sinReserva = std::make_unique<TReservaHotel>();
  TReservaHotel& reserva = detalle.Reserva ? *detalle.Reserva : *sinReserva;
  TCliente& cliente = *reserva.GetCliente();
  TEstadoReserva& colores = estado ? *estado : *reserva.EstadoReserva;

  JSON o = JSON::object();
  o["HABITACION_"] = Texto(detalle.Habitacion->HABITACION_);
  o["TIPOHAB_"] = Texto(detalle.TipoHabitacion->TIPOHABITACION_);
  o["IDCHANNEL"] = Texto(detalle.TipoHabitacion->ID_CHANNELMANAGER);
  o["REGIMEN_"] = Texto(detalle.Regimen->REGIMEN_);
  o["RESERVA_"] = Entero(reserva.GetNumero());
  o["SERIE_"] = Entero(reserva.GetSerie()->GetSerie());
  o["CLIENTE_"] = Entero(cliente.CLIENTE_);
  // Check-in and check-out here are the line's own flags, separate from the booking's flags that
  // ReservaAJSON writes under the same keys.
  o["CHECKIN"] = UnoCero(detalle.CHECKIN);
  o["CHECKOUT"] = UnoCero(detalle.CHECKOUT);
  o["IDRESERVACHANNEL"] = Texto(reserva.ID_RESERVA_CHANNEL);
  // A plain "1" or "0" for the line, unlike the booking's FACTURADA, which is a three-way state
  // under the same key.
  o["FACTURADA"] = UnoCero(detalle.FACTURADA);
  o["PRECIOS_FIJADOS"] = UnoCero(detalle.PRECIOS_FIJADOS);
  // This is the holder's name typed on the booking; the NOMCLI and APE keys come from the customer
  // record, so the two may differ.
  o["NOMBRECLIENTE"] = Texto(reserva.TITULAR);
  o["NOMCLI"] = Texto(cliente.NOMBRE);
  o["APE1CLI"] = Texto(cliente.APELLIDO1);
  o["APE2CLI"] = Texto(cliente.APELLIDO2);
  o["TLFFIJOCLI"] = Texto(cliente.TLFFIJO);
  o["TLFMOVILCLI"] = Texto(cliente.TLFMOVIL);
  o["EMAILCLI"] = Texto(cliente.EMAIL);
  o["FECHAIN"] = FechaHora(detalle.FECHAIN_DETALLE, fs);
  o["FECHAOUT"] = FechaHora(detalle.FECHAOUT_DETALLE, fs);
  // The document type (40 for hotel bookings), not the booking type.
  o["TIPORESERVA"] = Entero(reserva.GetTipo());
  o["ESTADO"] = Texto(reserva.EstadoReserva->ESTADORESERVA);
  // The three head counts use the unsigned 16-bit reading, so a negative stored value shows up as
  // a large number and not with a minus sign.
  o["NUMADULTOS"] = Cuenta(detalle.NUMADULTOS);
  o["NUMNINOS"] = Cuenta(detalle.NUMNINOS);
  o["NUMCOMENSALES"] = Cuenta(detalle.COMENSALES);
  o["DTO_ESTANCIA"] = Real(detalle.DTO_ESTANCIA, fs);
  o["DTO_SUPLEMENTOS"] = Real(detalle.DTO_SUPLEMENTOS, fs);
  // Tells only whether the line has charges; the charges themselves are not part of this shape.
  o["TIENE_GASTOS"] = UnoCero(!detalle.Gastos.empty());
  o["NOTAS"] = Lista(detalle.Notas, [&](TNota& n) { return NotaAJSON(n, fs); });
  o["SUPLEMENTOSDISP"] = SuplementosDisponibles(*detalle.TipoHabitacion);
  o["SUPLEMENTOS"] = Lista(detalle.Suplementos, [&](TSuplemento& s) { return SuplementoDetalleAJSON(s, fs); });
  // Both conditions must hold: a positive total with an empty list, or a list with a zero total,
  // produces no DEPOSITOS key.
  if (reserva.TOTAL_DEPOSITO > 0 && !reserva.Depositos.empty()) o["DEPOSITOS"] = Depositos(reserva, fs);
  o["PRECIOS_DIA_ESTANCIA_DETALLE"] = Lista(
      detalle.PreciosDiaEstancia, [&](TPrecioDiaEstanciaDetalle& p) { return PrecioDiaEstanciaDetalleAJSON(p, fs); });
  o["PRECIOS_DIA_SUPL_DETALLE"] = Lista(detalle.PreciosDiaSuplemento, [&](TPrecioDiaSuplementoDetalle& p) {
    return PrecioDiaSuplementoDetalleAJSON(p, fs);
  });
  // Covers the rooms of the whole booking, so lines of the same booking carry the same text.
  o["HABSRESERVA"] = HabitacionesReserva(reserva);
  // Colours are sent as decimal integers, not as hexadecimal text.
  o["COLOR"] = Entero(colores.COLOR_RESERVA);
  o["COLORTEXTO"] = Entero(colores.COLOR_FUENTE_RESERVA);
  // The booking's totals, not the line's.
  o["BASE"] = Real(reserva.TOTALBASE, fs);
  o["IVA"] = Real(reserva.TOTALIVA, fs);
  o["IMPORTE_TOTAL"] = Real(reserva.GetTotal(), fs);
  return o;
}

// Serves a supplement already on a booking line, with both the units taken and the most allowed.
// The list of possible supplements, SUPLEMENTOSDISP, has only the maximum.
JSON SuplementoDetalleAJSON(TSuplemento& suplemento, const TFormatSettings&) {
  JSON o = JSON::object();
  o["SUPLEMENTO_"] = Texto(suplemento.SUPLEMENTO_);
  o["SUPLEMENTO"] = Texto(suplemento.SUPLEMENTO);
  o["CANTIDAD"] = Entero(suplemento.Cantidad);
  o["MAXCANTIDAD"] = Entero(suplemento.CantidadMaxima);
  return o;
}

// ---- boards, rates and offers ----

JSON RegimenAJSON(TRegimen& regimen, const TFormatSettings&) {
  JSON o = JSON::object();
  o["REGIMEN_"] = Texto(regimen.REGIMEN_);
  o["REGIMEN"] = Texto(regimen.REGIMEN);
  o["DESAYUNO"] = SN(regimen.DESAYUNO);
  o["COMIDA"] = SN(regimen.COMIDA);
  o["CENA"] = SN(regimen.CENA);
  return o;
}

namespace {

// What a rate's stay and supplement day prices share: price, day, room type
// and board.
template <class P>
JSON PrecioDiaTarifa(const P& precio, const TFormatSettings& fs) {
  // Works for any price type offering PRECIO, DIA, TipoHabitacion() and Regimen(). The price goes
  // through Real, so it is not rounded to cents here.
  JSON o = JSON::object();
  o["PRECIO"] = Real(precio.PRECIO, fs);
  o["DIA"] = Fecha(precio.DIA, fs);
  o["TIPOHAB"] = Texto(precio.TipoHabitacion().TIPOHABITACION_);
  o["REGIMEN_"] = Texto(precio.Regimen().REGIMEN_);
  return o;
}

}  // namespace

JSON PrecioDiaEstanciaAJSON(TPrecioDiaEstancia& precio, const TFormatSettings& fs) {
  return PrecioDiaTarifa(precio, fs);
}

JSON PrecioDiaSuplementoAJSON(TPrecioDiaSuplemento& precio, const TFormatSettings& fs) {
  // The shared keys are written first and the supplement's code is added after them, which keeps
  // the key order the app receives.
  JSON o = PrecioDiaTarifa(precio, fs);
  o["SUPLEMENTO_"] = Texto(precio.Suplemento().SUPLEMENTO_);
  return o;
}

// The price a booking line got for one day. Unlike a rate's day price it has no room type or
// board, and instead names the rate and the offer applied. Both accessors are read
// unconditionally, so the two keys are present for every day.
JSON PrecioDiaEstanciaDetalleAJSON(TPrecioDiaEstanciaDetalle& precio, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["PRECIO"] = Real(precio.PRECIO, fs);
  o["DIA"] = Fecha(precio.DIA, fs);
  o["TARIFA_APLICADA"] = Texto(precio.TarifaAplicada().TARIFAHOTEL_);
  o["OFERTA_APLICADA"] = Entero(precio.OfertaAplicada().OFERTAHOTEL_);
  return o;
}

JSON PrecioDiaSuplementoDetalleAJSON(TPrecioDiaSuplementoDetalle& precio, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["PRECIO"] = Real(precio.PRECIO, fs);
  // The quantity is that day's own. PRECIO is written as held and is not multiplied by it here.
  o["CANT"] = Entero(precio.CANTIDAD_DIA);
  o["DIA"] = Fecha(precio.DIA, fs);
  o["SUPLEMENTO_"] = Texto(precio.Suplemento().SUPLEMENTO_);
  o["TARIFA_APLICADA"] = Texto(precio.TarifaAplicada().TARIFAHOTEL_);
  o["OFERTA_APLICADA"] = Entero(precio.OfertaAplicada().OFERTAHOTEL_);
  return o;
}

// One day's booking conditions for one room type, within the CONDICIONES_TARIFA list of a rate.
// The stay limits and the advance are sent as held, with no special text for zero.
JSON CondicionesDiaTarifaAJSON(TCondicionesDiaTarifa& condiciones, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["DIA"] = Fecha(condiciones.DIA, fs);
  o["TIPOHAB_"] = Texto(condiciones.TipoHabitacion().TIPOHABITACION_);
  o["ESTANCIA_MIN"] = Entero(condiciones.ESTANCIA_MINIMA);
  o["ESTANCIA_MAX"] = Entero(condiciones.ESTANCIA_MAXIMA);
  o["ANTELACION"] = Entero(condiciones.ANTELACION_RESERVA);
  // Only 'C' closes the rate; 'A' and an empty state are open, as the rate
  // logic reads them.
  o["TARIFA_CERRADA"] = UnoCero(condiciones.TARIFA_CERRADA == 'C');
  return o;
}

// The one conversion here that takes a query, because the offers have to be read while the JSON is
// being built. The caller must pass a query that is ready to use, and a rate with five offers
// costs five Consultar calls.
JSON TarifaAJSON(TIBQuery& query, TTarifaCorvana& tarifa, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["CODIGO"] = Texto(tarifa.TARIFAHOTEL_);
  o["DESCRIPCION"] = Texto(tarifa.TARIFAHOTEL);
  o["REEMBOLSABLE"] = SN(tarifa.REEMBOLSABLE);
  // The deposit and cancellation amounts and percentages all use Real, so an amount with more than
  // two decimals keeps them, unlike a booking's TOTAL_DEPOSITO.
  o["IMPORTE_DEPOSITO"] = Real(tarifa.IMPORTE_DEPOSITO, fs);
  o["PORCENTAJE_DEPOSITO"] = Real(tarifa.PORCENTAJE_DEPOSITO, fs);
  o["PLAZO_CANCELACION"] = Entero(tarifa.PLAZO_CANCELACION);
  o["IMPORTE_CANCELACION"] = Real(tarifa.IMPORTE_CANCELACION, fs);
  o["PORCENTAJE_CANCELACION"] = Real(tarifa.PORCENTAJE_CANCELACION, fs);
  o["PRECIOSESTANCIA"] =
      Lista(tarifa.PreciosDiaEstancia, [&](TPrecioDiaEstancia& p) { return PrecioDiaEstanciaAJSON(p, fs); });
  o["PRECIOS_SUPLEMENTOS"] =
      Lista(tarifa.PreciosDiaSuplemento, [&](TPrecioDiaSuplemento& p) { return PrecioDiaSuplementoAJSON(p, fs); });
  o["CONDICIONES_TARIFA"] =
      Lista(tarifa.CondicionesDia, [&](TCondicionesDiaTarifa& c) { return CondicionesDiaTarifaAJSON(c, fs); });
  // The rate's offer list holds only the offers' keys and names; each is read
  // whole (with its four lists) before it is written.
  o["OFERTAS"] = Lista(tarifa.Ofertas, [&](TOfertaHotel& oferta) {
    // Has to come before OfertaAJSON, which reads nothing from the database itself. It fills the
    // offer inside the rate's own list, so `tarifa` is changed by this call.
    oferta.Consultar(query);
    return OfertaAJSON(oferta, fs);
  });
  return o;
}

// Writes what the offer object holds at that moment. With an offer that was not loaded first, the
// conditions and the four lists would not reflect the stored ones.
JSON OfertaAJSON(TOfertaHotel& oferta, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["OFERTA_"] = Entero(oferta.OFERTAHOTEL_);
  o["APLICABLE_ESTANCIA"] = UnoCero(oferta.APLICABLE_ESTANCIA);
  o["DTO_PORCENTAJE"] = Real(oferta.DTO_PORCENTAJE, fs);
  o["DTO_IMPORTE"] = Real(oferta.DTO_IMPORTE, fs);
  o["DTOXY_VALORX"] = Entero(oferta.DTO_XY_X);
  o["DTOXY_VALORY"] = Entero(oferta.DTO_XY_Y);
  o["EST_MIN"] = Entero(oferta.ESTANCIA_MINIMA);
  o["EST_MAX"] = Entero(oferta.ESTANCIA_MAXIMA);
  o["ANTELACION"] = Entero(oferta.ANTELACION_RESERVA);
  // The weekdays are seven separate flags, so an offer for weekends has "1" in SABADO and DOMINGO
  // and "0" in the other five.
  o["LUNES"] = UnoCero(oferta.APLICABLE_LUNES);
  o["MARTES"] = UnoCero(oferta.APLICABLE_MARTES);
  o["MIERCOLES"] = UnoCero(oferta.APLICABLE_MIERCOLES);
  o["JUEVES"] = UnoCero(oferta.APLICABLE_JUEVES);
  o["VIERNES"] = UnoCero(oferta.APLICABLE_VIERNES);
  o["SABADO"] = UnoCero(oferta.APLICABLE_SABADO);
  o["DOMINGO"] = UnoCero(oferta.APLICABLE_DOMINGO);
  // The four lists carry codes alone, without names. The double braces matter: the inner pair
  // becomes a key and its value, giving an object, whereas single braces would give an array of
  // two strings.
  o["REGIMENES"] = Lista(oferta.Regimenes, [](TRegimen& r) { return JSON{{"REGIMEN_", Texto(r.REGIMEN_)}}; });
  o["TIPOSHAB"] = Lista(oferta.TiposHabitacion, [](TTipoHabitacion& t) {
    return JSON{{"TIPOHABITACION_", Texto(t.TIPOHABITACION_)}};
  });
  o["SUPLEMENTOS"] = Lista(oferta.Suplementos, [](TSuplemento& s) {
    return JSON{{"SUPLEMENTO_", Texto(s.SUPLEMENTO_)}};
  });
  // Customer codes are numbers, so they need Entero; the other three lists have text codes.
  o["CLIENTES"] = Lista(oferta.Clientes, [](TCliente& c) { return JSON{{"CLIENTE_", Entero(c.CLIENTE_)}}; });
  return o;
}

// ---- catalogues, blocks and notes ----

JSON ConceptoCarteraAJSON(TConceptoCarteraCliente& concepto, const TFormatSettings&) {
  JSON o = JSON::object();
  o["CONCEPTO_"] = Entero(concepto.GetConcepto());
  o["DESCRIPCION"] = Texto(concepto.GetDescripcionConcepto());
  return o;
}

// The state's colours are not part of this shape; they go out with each booking line as COLOR and
// COLORTEXTO.
JSON EstadoReservaAJSON(TEstadoReserva& estado, const TFormatSettings&) {
  JSON o = JSON::object();
  o["ESTADORESERVA_"] = Texto(estado.ESTADORESERVA_);
  o["DESCRIPCION"] = Texto(estado.ESTADORESERVA);
  o["OBSERVACIONES"] = Texto(estado.OBS_ESTADORESERVA);
  o["VALORDEFPARA"] = Texto(estado.VALORDEFPARA);
  return o;
}

JSON BloqueoHabitacionAJSON(TBloqueoHabitacion& bloqueo, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["BLOQUEO_"] = Entero(bloqueo.BLOQUEO_);
  // The block must have its room object, as it is dereferenced unchecked.
  o["HABITACION_"] = Texto(bloqueo.Habitacion->HABITACION_);
  o["FECHAINI"] = FechaHora(bloqueo.FECHA_INI, fs);
  o["FECHAFIN"] = FechaHora(bloqueo.FECHA_FIN, fs);
  // The stored day count is sent as it stands and is not worked out from the two dates, so whoever
  // changes the dates must keep it in step.
  o["NUMDIAS"] = Cuenta(bloqueo.NDIAS);
  o["OBS"] = Texto(bloqueo.OBS_BLOQUEO);
  return o;
}

// Used for the NOTAS of a booking line. The two flags before AUTOMATICA are "S" or "N" strings, so
// the same object mixes both ways of writing a yes or no.
JSON NotaAJSON(TNota& nota, const TFormatSettings& fs) {
  JSON o = JSON::object();
  o["FECHA"] = FechaHora(nota.FECHA, fs);
  o["NOTAHABITACION"] = Texto(nota.NOTAHABITACION);
  o["LISTADOGOBERNANTA"] = SN(nota.LISTADOGOBERNANTA);
  o["TODAESTANCIA"] = SN(nota.TODAESTANCIA);
  o["AUTOMATICA"] = nota.AUTOMATICA;  // the one JSON boolean the app reads
  return o;
}

}  // namespace mobile
