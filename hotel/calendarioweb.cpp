#include "hotel/calendarioweb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include "foundation/stringsutils.h"
#include "hotel/datosguardados.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

std::string Dia(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }
int NumeroDia(TDateTime d) { return int(std::floor(d.Val)); }

// A room type is sold on the web by its own flag or by one of its rooms'.
const char* const kTipoVendidoEnWeb =
    "(TH.TIPOVENTAENWEB='S' OR TH.TIPOHABITACION_ IN (SELECT TIPOHABITACION_ FROM HABITACION WHERE HABVENTAENWEB='S'))";

// Rooms per type, and how many of them count as web rooms (their own flag or
// their type's).
struct Habitaciones {
  std::map<std::string, int> porTipo;
  int web = 0;
};
Habitaciones LeerHabitaciones(TIBQuery& q) {
  OpenSQL(q, {"SELECT H.TIPOHABITACION_, COUNT(*) AS HABS,",
              "SUM(IIF(H.HABVENTAENWEB='S' OR T.TIPOVENTAENWEB='S', 1, 0)) AS WEB",
              "FROM HABITACION H LEFT JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_",
              "GROUP BY H.TIPOHABITACION_"});
  Habitaciones h;
  for (; !q.Eof(); q.Next()) {
    if (!q.FieldByName("TIPOHABITACION_").IsNull())
      h.porTipo[q.FieldByName("TIPOHABITACION_").AsString()] = q.FieldByName("HABS").AsInteger();
    h.web += q.FieldByName("WEB").AsInteger();
  }
  q.Close();
  return h;
}

// A block of a room over the nights [ini, fin); web when its room is a web
// room of an existing type.
struct Bloqueo {
  std::string tipo;
  int ini, fin;
  bool web;
  bool Cubre(int dia) const { return ini <= dia && dia < fin; }
};
std::vector<Bloqueo> LeerBloqueos(TIBQuery& q, TDateTime hoy) {
  OpenSQL(q,
          {"SELECT H.TIPOHABITACION_, B.FECHA_INI, B.FECHA_FIN,",
           "IIF(T.TIPOHABITACION_ IS NOT NULL AND (H.HABVENTAENWEB='S' OR T.TIPOVENTAENWEB='S'), 1, 0) AS WEB",
           "FROM BLOQUEO_HABITACION B JOIN HABITACION H ON B.HABITACION_=H.HABITACION_",
           "LEFT JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_",
           "WHERE B.FECHA_FIN>:HOY AND B.FECHA_INI IS NOT NULL"},
          {{"HOY", SqlDate{hoy}}});
  std::vector<Bloqueo> bloqueos;
  for (; !q.Eof(); q.Next())
    bloqueos.push_back({q.FieldByName("TIPOHABITACION_").AsString(), NumeroDia(q.FieldByName("FECHA_INI").AsDateTime()),
                        NumeroDia(q.FieldByName("FECHA_FIN").AsDateTime()), q.FieldByName("WEB").AsInteger() == 1});
  q.Close();
  return bloqueos;
}

}  // namespace

void TCalendarioWeb::Cargar(TIBQuery& q, TDateTime hoy) {
  deshabilitados.clear();
  llenosPorTipo.clear();
  fechaMax.clear();
  precios.clear();
  CargarDiasLlenos(q, hoy);
  CargarPrecios(q, hoy);
  std::stable_sort(deshabilitados.begin(), deshabilitados.end());
}

// The booked web room-nights from today: a reservation line's night (its stay
// price of that day) of a reservation not cancelled, on a room type sold on
// the web or on a web room, counted per room type and day (in type and day
// order), the nights from today found by their day's index. Then, with the
// blocks and rooms read once:
// - the hotel is full on a day with booked nights when they and the blocked
//   web rooms of the day reach its web rooms (a room is a web room by its own
//   flag or its type's);
// - a room type is full on such a day when its booked nights and its blocked
//   rooms (web or not) reach all its rooms.
// Blocks only add to days that have at least one booked night.
void TCalendarioWeb::CargarDiasLlenos(TIBQuery& q, TDateTime hoy) {
  const Habitaciones habitaciones = LeerHabitaciones(q);
  const std::vector<Bloqueo> bloqueos = LeerBloqueos(q, hoy);
  OpenSQL(q,
          {"SELECT TH.TIPOHABITACION_, DRP.DIA, COUNT(*) AS NOCHES", "FROM DETALLERESERVA_HOTEL DRH",
           "INNER JOIN DETALLERESERVA_PRECIODIAEST DRP ON DRP.TIPO_=DRH.TIPO_ AND DRP.SERIE_=DRH.SERIE_ AND "
           "DRP.RESERVAHOTEL_=DRH.RESERVAHOTEL_ AND DRP.NUMERO_DETALLE_=DRH.NUMERO_DETALLE_",
           "INNER JOIN RESERVA_HOTEL RES ON RES.TIPO_=DRH.TIPO_ AND RES.SERIE_=DRH.SERIE_ AND "
           "RES.RESERVAHOTEL_=DRH.RESERVAHOTEL_",
           "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=DRH.TIPOHABITACION_",
           "LEFT JOIN HABITACION H ON DRH.HABITACION_=H.HABITACION_", "WHERE DRP.DIA>=:HOY AND RES.ANULADA='N'",
           "AND (TH.TIPOVENTAENWEB='S' OR H.HABVENTAENWEB='S')", "GROUP BY TH.TIPOHABITACION_, DRP.DIA",
           "ORDER BY TH.TIPOHABITACION_, DRP.DIA"},
          {{"HOY", SqlDate{hoy}}});
  std::map<int, int> nochesHotel;  // by day
  for (; !q.Eof(); q.Next()) {
    const std::string tipo = q.FieldByName("TIPOHABITACION_").AsString();
    const int dia = NumeroDia(q.FieldByName("DIA").AsDateTime());
    const int noches = q.FieldByName("NOCHES").AsInteger();
    nochesHotel[dia] += noches;
    int bloqueadas = 0;
    for (const Bloqueo& b : bloqueos) bloqueadas += b.tipo == tipo && b.Cubre(dia) ? 1 : 0;
    const auto habs = habitaciones.porTipo.find(tipo);
    if (noches + bloqueadas < (habs == habitaciones.porTipo.end() ? 0 : habs->second)) continue;
    if (llenosPorTipo.empty() || llenosPorTipo.back().first != tipo)
      llenosPorTipo.emplace_back(tipo, std::vector<std::string>());
    llenosPorTipo.back().second.push_back(Dia(TDateTime(dia)));
  }
  q.Close();
  for (const auto& [dia, noches] : nochesHotel) {
    int bloqueadas = 0;
    for (const Bloqueo& b : bloqueos) bloqueadas += b.web && b.Cubre(dia) ? 1 : 0;
    if (noches + bloqueadas >= habitaciones.web) deshabilitados.push_back(Dia(TDateTime(dia)));
  }
}

// The lowest web price per room type and day, over every web rate and board,
// with the stay VAT (none when the setting or its VAT row is missing)
// whatever the hotel's prices include; then every day from today to the last
// priced one that has no web price is not bookable, and the day after the
// last priced one is the last day of the calendar.
void TCalendarioWeb::CargarPrecios(TIBQuery& q, TDateTime hoy) {
  OpenSQL(q,
          {"SELECT TH.TIPOHABITACION_,DIA,min(PRECIO) as PRECIO_MIN,(SELECT IVA FROM IVA WHERE IVA_=(SELECT "
           "OPTIONVALUE FROM CONFIG WHERE SECTION='Corvana' and OPTIONNAME='IVAEstancia')) AS IVA FROM "
           "PRECIODIA_ESTANCIA P ",
           "INNER JOIN TARIFA_HOTEL T on T.TARIFAHOTEL_=P.TARIFAHOTEL_",
           "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=P.TIPOHABITACION_",
           "WHERE dia>=:HOY AND  T.VISIBLE_WEB='S' AND PRECIO>0 ", std::string("AND ") + kTipoVendidoEnWeb,
           "group by TH.TIPOHABITACION_,dia", "order by dia asc, TH.TIPOHABITACION_"},
          {{"HOY", SqlDate{hoy}}});
  std::set<double> diasConPrecio;
  TDateTime ultimoDia = 0;
  for (; !q.Eof(); q.Next()) {
    const TDateTime dia = q.FieldByName("DIA").AsDateTime();
    const double precio =
        Redondear(2, q.FieldByName("PRECIO_MIN").AsFloat() * (q.FieldByName("IVA").AsFloat() / 100 + 1));
    precios.push_back({q.FieldByName("TIPOHABITACION_").AsString(), Dia(dia), FloatToStr(precio, InvariantFormat())});
    diasConPrecio.insert(dia.Val);
    ultimoDia = dia;
  }
  q.Close();
  if (diasConPrecio.empty()) return;
  fechaMax = Dia(ultimoDia + 1);
  for (TDateTime d = hoy; d <= ultimoDia; d = d + 1)
    if (!diasConPrecio.count(d.Val)) deshabilitados.push_back(Dia(d));
}

std::shared_ptr<const TCalendarioWeb> CalendarioWeb(TIBQuery& q, TDateTime hoy) {
  const auto leer = [hoy](TIBQuery& query) {
    auto calendario = std::make_shared<TCalendarioWeb>();
    calendario->Cargar(query, hoy);
    return std::shared_ptr<const TCalendarioWeb>(std::move(calendario));
  };
  const std::shared_ptr<TDatosGuardados> guardados = DatosGuardados(q, hoy);
  if (!guardados) return leer(q);
  static const TablasVigiladas tablas =
      Tablas({"HABITACION", "TIPOHABITACION", "BLOQUEO_HABITACION", "DETALLERESERVA_HOTEL",
              "DETALLERESERVA_PRECIODIAEST", "RESERVA_HOTEL", "PRECIODIA_ESTANCIA", "TARIFA_HOTEL", "IVA", "CONFIG"});
  return guardados->Parte<TCalendarioWeb>("calendario", tablas, q, leer);
}
