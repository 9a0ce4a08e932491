#pragma once
// The mobile app's JSON vocabulary: free functions that turn one loaded
// business object into one JSON object of a fixed shape, and copy one JSON
// object the app sent into a business object the caller created.
//
// Output: each ...AJSON function returns a new object that the caller owns;
// the business object is only read (TarifaAJSON re-reads the rate's offers
// through the query it is given). Reals are written with the decimal separator
// of `fs`, dates in its short date format.
// Input: each ...DesdeJSON function fills the object it is given, creating the
// children the JSON lists (they belong to that object), looks a few related
// objects up through the caller's query and never saves; a bad value or a
// missing required key raises EConvertError naming it.
// No function keeps state; each runs on the thread of one request with that
// request's objects.
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/formats.h"

class IModuloDatosSesion;
class TBloqueoHabitacion;
class TCliente;
class TConceptoCarteraCliente;
class TCondicionesDiaTarifa;
class TDetalleReservaHotel;
class TEstadoReserva;
class THabitacion;
class TIBQuery;
class TNota;
class TOfertaHotel;
class TPrecioDiaEstancia;
class TPrecioDiaEstanciaDetalle;
class TPrecioDiaSuplemento;
class TPrecioDiaSuplementoDetalle;
class TRegimen;
class TReservaHotel;
class TSuplemento;
class TTarifaCorvana;
class TTipoHabitacion;
class TVtoAnticipoCobro;

namespace mobile {

using JSON = nlohmann::ordered_json;

// ---- business objects to JSON ----
JSON HabitacionAJSON(THabitacion& habitacion, const TFormatSettings& fs = SpanishFormat());
JSON TipoHabitacionAJSON(TTipoHabitacion& tipo, const TFormatSettings& fs = SpanishFormat());
JSON ClienteAJSON(TCliente& cliente, const TFormatSettings& fs = SpanishFormat());
// The booking with its lines and deposits loaded.
JSON ReservaAJSON(TReservaHotel& reserva, const TFormatSettings& fs = SpanishFormat());
JSON DepositoAJSON(TVtoAnticipoCobro& deposito, const TFormatSettings& fs = SpanishFormat());
// `estado`: the state of the line's booking where the caller shows it, else nullptr.
JSON DetalleReservaAJSON(TDetalleReservaHotel& detalle, TEstadoReserva* estado,
                         const TFormatSettings& fs = SpanishFormat());
JSON SuplementoDetalleAJSON(TSuplemento& suplemento, const TFormatSettings& fs = SpanishFormat());
JSON RegimenAJSON(TRegimen& regimen, const TFormatSettings& fs = SpanishFormat());
JSON PrecioDiaEstanciaAJSON(TPrecioDiaEstancia& precio, const TFormatSettings& fs = SpanishFormat());
JSON PrecioDiaSuplementoAJSON(TPrecioDiaSuplemento& precio, const TFormatSettings& fs = SpanishFormat());
JSON PrecioDiaEstanciaDetalleAJSON(TPrecioDiaEstanciaDetalle& precio, const TFormatSettings& fs = SpanishFormat());
JSON PrecioDiaSuplementoDetalleAJSON(TPrecioDiaSuplementoDetalle& precio, const TFormatSettings& fs = SpanishFormat());
JSON CondicionesDiaTarifaAJSON(TCondicionesDiaTarifa& condiciones, const TFormatSettings& fs = SpanishFormat());
// The rate with its day prices, conditions and offers loaded; each offer is
// read again through `query` (of the caller's open connection).
JSON TarifaAJSON(TIBQuery& query, TTarifaCorvana& tarifa, const TFormatSettings& fs = SpanishFormat());
JSON OfertaAJSON(TOfertaHotel& oferta, const TFormatSettings& fs = SpanishFormat());
JSON ConceptoCarteraAJSON(TConceptoCarteraCliente& concepto, const TFormatSettings& fs = SpanishFormat());
JSON EstadoReservaAJSON(TEstadoReserva& estado, const TFormatSettings& fs = SpanishFormat());
JSON BloqueoHabitacionAJSON(TBloqueoHabitacion& bloqueo, const TFormatSettings& fs = SpanishFormat());
JSON NotaAJSON(TNota& nota, const TFormatSettings& fs = SpanishFormat());

// ---- JSON to business objects ----
// The value of a JSON text the app sent inside a parameter, parsed within
// the limits of client data (rest::Json::Parse); null when it does not parse,
// is nested too deeply or is too large.
JSON ValorEnviado(std::string_view texto);
// Texts at the door (api/puerta.h): each raises api::ETextoNoValido, named
// by its key, for the first text of the object (and of the lists it holds)
// that its column cannot hold; an absent key is not checked. A method calls
// it once on what the app sent, before its first statement.
void ComprobarTextosClienteJSON(const JSON& datos);
void ComprobarTextosReservaJSON(const JSON& datos);
void ComprobarTextosDetalleJSON(const JSON& datos);
void ComprobarTextosNotaJSON(const JSON& datos);
void ComprobarTextosBloqueoJSON(const JSON& datos);

// `query` belongs to the caller's open connection and transaction.
void ClienteDesdeJSON(TIBQuery& query, const JSON& datos, TCliente& cliente);
// Fills the booking and creates its deposits and lines; `modulo` gives the
// call's settings (the sales series of a new booking, among others).
void ReservaDesdeJSON(TIBQuery& query, const JSON& datos, TReservaHotel& reserva, IModuloDatosSesion& modulo);
// The booking's deposit total as the JSON sends it (DEPOSITO), none
// without the key. A save checks it against the deposits the JSON lists.
std::optional<double> DepositoIndicado(const JSON& datos);
// Fills the line and replaces its supplements and day prices.
void DetalleReservaDesdeJSON(TIBQuery& query, const JSON& datos, TDetalleReservaHotel& detalle);
void SuplementoDesdeJSON(const JSON& datos, TSuplemento& suplemento);
// Fill a new day price record, as the line's reader makes them: ALTA "1"
// marks it created by the pricing, MODIFICADO "1" read again by it; any other
// value leaves its row state as it is.
void PreciosDiaEstanciaDesdeJSON(const JSON& datos, TPrecioDiaEstanciaDetalle& precio);
void PreciosDiaSuplementoDesdeJSON(const JSON& datos, TPrecioDiaSuplementoDetalle& precio);
// Fills the note and, when the JSON asks for it, links it to a booking line.
void NotaDesdeJSON(TIBQuery& query, const JSON& datos, TNota& nota);
// Fills the block and computes its days.
void BloqueoHabitacionDesdeJSON(TIBQuery& query, const JSON& datos, TBloqueoHabitacion& bloqueo);

}  // namespace mobile
