#include "hotel/calendarioweb.h"

#include <algorithm>
#include <set>

#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

std::string Dia(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

// Lines shared by the hotel's and the room types' full days: a reservation
// line's night (its stay price of that day) of a reservation not cancelled,
// on a room type sold on the web or on a web room; the select list's count
// adds the blocked web rooms of that night (a block covers FECHA_INI up to the
// day before FECHA_FIN; a room is a web room by its own flag or its type's).
const char* const kBloqueosWebDelDia =
    "(select count(*) from bloqueo_habitacion b \n"
    "inner join habitacion h on b.HABITACION_=h.HABITACION_ \n"
    "inner join TIPOHABITACION t on t.tipohabitacion_=h.TIPOHABITACION_\n"
    "where b.FECHA_INI<=drp.dia and b.FECHA_FIN>drp.DIA\n"
    "and (h.HABVENTAENWEB='S' or t.TIPOVENTAENWEB='S')) \n"
    "AS CANT_HABS";
const char* const kNochesOcupadasWeb =
    "FROM DETALLERESERVA_PRECIODIAEST DRP\n"
    "INNER JOIN DETALLERESERVA_HOTEL DRH ON DRH.TIPO_=DRP.TIPO_ AND DRH.SERIE_=DRP.SERIE_ AND "
    "DRH.RESERVAHOTEL_=DRP.RESERVAHOTEL_ AND DRH.NUMERO_DETALLE_=DRP.NUMERO_DETALLE_\n"
    "INNER JOIN RESERVA_HOTEL RES ON RES.TIPO_=DRP.TIPO_ AND RES.SERIE_=DRP.SERIE_ AND "
    "RES.RESERVAHOTEL_=DRP.RESERVAHOTEL_\n"
    "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=DRH.TIPOHABITACION_\n"
    "LEFT JOIN HABITACION H ON DRH.HABITACION_=H.HABITACION_\n"
    "where dia>= :HOY AND RES.ANULADA='N' AND (TH.TIPOVENTAENWEB='S' OR H.HABVENTAENWEB='S')";

// A room type is sold on the web by its own flag or by one of its rooms'.
const char* const kTipoVendidoEnWeb =
    "(TH.TIPOVENTAENWEB='S' OR TH.TIPOHABITACION_ IN (SELECT TIPOHABITACION_ FROM HABITACION WHERE HABVENTAENWEB='S'))";

}  // namespace

void TCalendarioWeb::Cargar(TIBQuery& q, TDateTime hoy) {
  deshabilitados.clear();
  llenosPorTipo.clear();
  fechaMax.clear();
  precios.clear();
  CargarDiasLlenos(q, hoy);
  CargarLlenosPorTipo(q, hoy);
  CargarFechaMax(q, hoy);
  CargarPrecios(q, hoy);
  std::stable_sort(deshabilitados.begin(), deshabilitados.end());
}

// Days on which the occupied and blocked rooms reach the larger of the number
// of web room types and the number of web rooms. Blocks only add to days that
// have at least one occupied room-night.
void TCalendarioWeb::CargarDiasLlenos(TIBQuery& q, TDateTime hoy) {
  OpenSQL(q,
          {"SELECT DRP.DIA,count(*)+", kBloqueosWebDelDia, kNochesOcupadasWeb, "group by DRP.DIA",
           "having count(*)+(select count(*) from bloqueo_habitacion b inner join habitacion h on "
           "b.HABITACION_=h.HABITACION_ inner join TIPOHABITACION t on "
           "t.tipohabitacion_=h.TIPOHABITACION_ where b.FECHA_INI<=drp.dia and b.FECHA_FIN>drp.DIA and "
           "(h.HABVENTAENWEB='S' or t.TIPOVENTAENWEB='S'))",
           ">= (SELECT MAX(CONT) FROM(", "SELECT COUNT(*) AS CONT FROM TIPOHABITACION TH WHERE TH.TIPOVENTAENWEB='S'",
           "UNION", "SELECT COUNT(*) AS CONT FROM HABITACION H WHERE H.HABVENTAENWEB='S')", ")"},
          {{"HOY", SqlDate{hoy}}});
  for (; !q.Eof(); q.Next()) deshabilitados.push_back(Dia(q.FieldByName("DIA").AsDateTime()));
  q.Close();
}

// Per room type, the days on which its occupied and blocked rooms (web or
// not) reach all its rooms. Ordered by type so that each type's days come
// together.
void TCalendarioWeb::CargarLlenosPorTipo(TIBQuery& q, TDateTime hoy) {
  OpenSQL(q,
          {"SELECT th.tipohabitacion_,DRP.DIA,count(*)+", kBloqueosWebDelDia, kNochesOcupadasWeb,
           "group by th.tipohabitacion_,DRP.DIA",
           "having count(*)+(select count(*) from bloqueo_habitacion b2 inner join habitacion h2 on "
           "b2.HABITACION_=h2.HABITACION_ ",
           "where b2.FECHA_INI<=drp.dia and b2.FECHA_FIN>drp.DIA and "
           "h2.tipohabitacion_=th.tipohabitacion_ )",
           ">= (SELECT COUNT(*) AS CONT FROM HABITACION TH2 WHERE "
           "th2.tipohabitacion_=th.tipohabitacion_)",
           "order by th.tipohabitacion_, DRP.DIA"},
          {{"HOY", SqlDate{hoy}}});
  for (; !q.Eof(); q.Next()) {
    const std::string tipo = q.FieldByName("TIPOHABITACION_").AsString();
    if (llenosPorTipo.empty() || llenosPorTipo.back().first != tipo)
      llenosPorTipo.emplace_back(tipo, std::vector<std::string>());
    llenosPorTipo.back().second.push_back(Dia(q.FieldByName("DIA").AsDateTime()));
  }
  q.Close();
}

void TCalendarioWeb::CargarFechaMax(TIBQuery& q, TDateTime hoy) {
  OpenSQL(q,
          {"SELECT MAX(DIA) as DIA FROM PRECIODIA_ESTANCIA P ",
           "INNER JOIN TARIFA_HOTEL T on T.TARIFAHOTEL_=P.TARIFAHOTEL_",
           "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=P.TIPOHABITACION_",
           "WHERE DIA>=:HOY AND T.VISIBLE_WEB='S' AND PRECIO>0 AND ", kTipoVendidoEnWeb},
          {{"HOY", SqlDate{hoy}}});
  if (!q.Eof() && !q.FieldByName("DIA").IsNull()) fechaMax = Dia(q.FieldByName("DIA").AsDateTime() + 1);
  q.Close();
}

// The lowest web price per room type and day, over every web rate and board,
// with the stay VAT (none when the setting or its VAT row is missing)
// whatever the hotel's prices include; then every day from today to the last
// priced one that has no web price is not bookable.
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
  if (!diasConPrecio.empty())
    for (TDateTime d = hoy; d <= ultimoDia; d = d + 1)
      if (!diasConPrecio.count(d.Val)) deshabilitados.push_back(Dia(d));
}
