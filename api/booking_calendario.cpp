// Booking site: the availability calendar of the date picker (days that
// cannot be booked, in all or per room type, the last bookable day and the
// lowest web price per room type and day), and the monthly statistics of
// occupied room-nights and invoiced totals per year. Nothing here writes;
// database and conversion errors leave the call.
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "foundation/stringsutils.h"
#include "platform/datetime.h"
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

const char* const kMeses[12] = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
                                "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};

// The years of a statistics call: decimal texts joined by "--", cut from the
// left; a "--" at the very start of what remains, or none, leaves the rest as
// one item, so a trailing "--" adds no empty one. Items are not trimmed.
std::vector<std::string> Anios(std::string_view texto) {
  std::vector<std::string> anios;
  while (!texto.empty()) {
    const std::size_t sep = texto.find(booking::kFieldSeparator);
    if (sep == std::string_view::npos || sep == 0) {
      anios.push_back(booking::AnsiLine(texto));
      break;
    }
    anios.push_back(booking::AnsiLine(texto.substr(0, sep)));
    texto.remove_prefix(sep + booking::kFieldSeparator.size());
  }
  return anios;
}

// Per month of the year, the room-nights of reservation lines with a room
// whose stay covers each day (arrival on or before it, departure after it),
// cancelled reservations included: one count per day. A year that is not a
// whole number raises EConvertError.
std::array<int64_t, 12> OcupacionDelAnio(TIBQuery& q, booking::SchemaGeneration generacion, const std::string& anio) {
  const int year = StrToInt(anio);
  const bool antigua = generacion == booking::SchemaGeneration::Older;
  std::array<int64_t, 12> meses{};
  for (int mes = 1; mes <= 12; ++mes) {
    for (int dia = 1, dias = DaysInMonth(year, mes); dia <= dias; ++dia) {
      const SqlDate d{EncodeDate(year, mes, dia)};
      if (antigua)
        OpenSQL(q,
                {"SELECT COUNT (HABITACION_) AS HabitacionesOcupadas", "FROM detallereserva_corvana D",
                 "WHERE fechain<=:dia1 AND fechaout>:dia2"},
                {{"dia1", d}, {"dia2", d}});
      else
        OpenSQL(q,
                {"SELECT COUNT (HABITACION_) AS HabitacionesOcupadas", "FROM detallereserva_hotel D",
                 "WHERE fechain_detalle<=:dia1 AND fechaout_detalle>:dia2"},
                {{"dia1", d}, {"dia2", d}});
      for (; !q.Eof(); q.Next()) meses[mes - 1] += q.FieldByName("HabitacionesOcupadas").AsInteger();
      q.Close();
    }
  }
  return meses;
}

// Per month of the year, the invoiced total of the series (0 without
// invoices), by invoice date (older tables) or opening date. A series or year
// the database cannot compare raises its conversion error.
std::array<double, 12> FacturacionDelAnio(TIBQuery& q, booking::SchemaGeneration generacion, const std::string& serie,
                                          const std::string& anio) {
  const bool antigua = generacion == booking::SchemaGeneration::Older;
  std::array<double, 12> meses{};
  for (int32_t mes = 1; mes <= 12; ++mes) {
    if (antigua)
      OpenSQL(q,
              {"SELECT SUM(IMPORTETOTAL) AS TOTAL", "FROM FACTURA_CORVANA",
               "WHERE SERIE_=:SERIE_ AND EXTRACT(YEAR FROM FECHA)=:YEAR AND EXTRACT(MONTH FROM FECHA)=:MES"},
              {{"SERIE_", serie}, {"YEAR", anio}, {"MES", mes}});
    else
      OpenSQL(q,
              {"SELECT SUM(IMPORTETOTAL) AS TOTAL", "FROM FACTURA",
               "WHERE SERIE_=:SERIE_ AND EXTRACT(YEAR FROM FECHA_APERTURA)=:YEAR AND EXTRACT(MONTH FROM "
               "FECHA_APERTURA)=:MES"},
              {{"SERIE_", serie}, {"YEAR", anio}, {"MES", mes}});
    meses[size_t(mes - 1)] = q.Eof() ? 0 : q.FieldByName("TOTAL").AsFloat();
    q.Close();
  }
  return meses;
}

template <class Figura>
using FigurasPorAnio = std::vector<std::pair<std::string, std::array<Figura, 12>>>;

// The figures of every year of the list; a call without years opens no
// connection and runs no statement.
FigurasPorAnio<int64_t> OcupacionMensual(TCorvanaSvc& svc, booking::SchemaGeneration generacion,
                                         const std::string& anios) {
  FigurasPorAnio<int64_t> figuras;
  const std::vector<std::string> lista = Anios(anios);
  if (lista.empty()) return figuras;
  auto con = svc.AbrirConexion();
  for (const std::string& anio : lista)
    figuras.emplace_back(anio, OcupacionDelAnio(con->QueryGeneral, generacion, anio));
  return figuras;
}

FigurasPorAnio<double> FacturacionMensual(TCorvanaSvc& svc, booking::SchemaGeneration generacion,
                                          const std::string& serie, const std::string& anios) {
  FigurasPorAnio<double> figuras;
  const std::vector<std::string> lista = Anios(anios);
  if (lista.empty()) return figuras;
  auto con = svc.AbrirConexion();
  for (const std::string& anio : lista)
    figuras.emplace_back(anio, FacturacionDelAnio(con->QueryGeneral, generacion, serie, anio));
  return figuras;
}

// "[<year>--m1,m2,...,m12]" per year, one after the other.
template <class Figura, class Texto>
std::string TextoMensual(const FigurasPorAnio<Figura>& anios, Texto texto) {
  std::string out;
  for (const auto& [anio, meses] : anios) {
    out += "[" + anio + std::string(booking::kFieldSeparator);
    for (std::size_t m = 0; m < 12; ++m) {
      if (m) out += ',';
      out += texto(meses[m]);
    }
    out += "]";
  }
  return out;
}

// {"<clave>":[{"ENERO":m1,...,"DICIEMBRE":m12},...]}, one object per year.
template <class Figura, class Numero>
std::string JsonMensual(std::string_view clave, const FigurasPorAnio<Figura>& anios, Numero numero) {
  booking::JsonText j;
  j.BeginObject().Key(clave).BeginArray();
  for (const auto& entry : anios) {
    j.BeginObject();
    for (std::size_t m = 0; m < 12; ++m) j.Key(kMeses[m]).Number(numero(entry.second[m]));
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

std::string Entero(int64_t n) { return std::to_string(n); }
std::string Importe(double v) { return FormatFloat("#0.00", v); }
std::string ImporteJson(double v) { return FloatToStr(v, InvariantFormat()); }

}  // namespace

// ---- availability calendar ----------------------------------------------------

std::string TCorvanaSvc::GetDatosCalendarioJSON() {
  auto con = AbrirConexion();
  TIBQuery& q = con->QueryGeneral;
  // One today for every statement and for the unpriced days, even across midnight.
  const TDateTime hoy = Date();
  const SqlDate hoySql{hoy};
  std::vector<std::string> deshabilitados;

  // 1. Days on which the occupied and blocked rooms reach the larger of the
  // number of web room types and the number of web rooms. Blocks only add to
  // days that have at least one occupied room-night.
  OpenSQL(q,
          {"SELECT DRP.DIA,count(*)+", kBloqueosWebDelDia, kNochesOcupadasWeb, "group by DRP.DIA",
           "having count(*)+(select count(*) from bloqueo_habitacion b inner join habitacion h on "
           "b.HABITACION_=h.HABITACION_ inner join TIPOHABITACION t on "
           "t.tipohabitacion_=h.TIPOHABITACION_ where b.FECHA_INI<=drp.dia and b.FECHA_FIN>drp.DIA and "
           "(h.HABVENTAENWEB='S' or t.TIPOVENTAENWEB='S'))",
           ">= (SELECT MAX(CONT) FROM(", "SELECT COUNT(*) AS CONT FROM TIPOHABITACION TH WHERE TH.TIPOVENTAENWEB='S'",
           "UNION", "SELECT COUNT(*) AS CONT FROM HABITACION H WHERE H.HABVENTAENWEB='S')", ")"},
          {{"HOY", hoySql}});
  for (; !q.Eof(); q.Next()) deshabilitados.push_back(Dia(q.FieldByName("DIA").AsDateTime()));
  q.Close();

  // 2. Per room type, the days on which its occupied and blocked rooms (web or
  // not) reach all its rooms. Ordered by type so that each type's days come
  // together.
  std::vector<std::pair<std::string, std::vector<std::string>>> llenosPorTipo;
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
          {{"HOY", hoySql}});
  for (; !q.Eof(); q.Next()) {
    const std::string tipo = q.FieldByName("TIPOHABITACION_").AsString();
    if (llenosPorTipo.empty() || llenosPorTipo.back().first != tipo)
      llenosPorTipo.emplace_back(tipo, std::vector<std::string>());
    llenosPorTipo.back().second.push_back(Dia(q.FieldByName("DIA").AsDateTime()));
  }
  q.Close();

  // 3. The day after the last day with a web price of a room type sold on the web.
  OpenSQL(q,
          {"SELECT MAX(DIA) as DIA FROM PRECIODIA_ESTANCIA P ",
           "INNER JOIN TARIFA_HOTEL T on T.TARIFAHOTEL_=P.TARIFAHOTEL_",
           "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=P.TIPOHABITACION_",
           "WHERE DIA>=:HOY AND T.VISIBLE_WEB='S' AND PRECIO>0 AND ", kTipoVendidoEnWeb},
          {{"HOY", hoySql}});
  std::string fechaMax;
  if (!q.Eof() && !q.FieldByName("DIA").IsNull()) fechaMax = Dia(q.FieldByName("DIA").AsDateTime() + 1);
  q.Close();

  // 4. The lowest web price per room type and day, over every web rate and
  // board, with the stay VAT (none when the setting or its VAT row is
  // missing) whatever the hotel's prices include.
  OpenSQL(q,
          {"SELECT TH.TIPOHABITACION_,DIA,min(PRECIO) as PRECIO_MIN,(SELECT IVA FROM IVA WHERE IVA_=(SELECT "
           "OPTIONVALUE FROM CONFIG WHERE SECTION='Corvana' and OPTIONNAME='IVAEstancia')) AS IVA FROM "
           "PRECIODIA_ESTANCIA P ",
           "INNER JOIN TARIFA_HOTEL T on T.TARIFAHOTEL_=P.TARIFAHOTEL_",
           "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=P.TIPOHABITACION_",
           "WHERE dia>=:HOY AND  T.VISIBLE_WEB='S' AND PRECIO>0 ", std::string("AND ") + kTipoVendidoEnWeb,
           "group by TH.TIPOHABITACION_,dia", "order by dia asc, TH.TIPOHABITACION_"},
          {{"HOY", hoySql}});
  struct PrecioDia {
    std::string tipo, dia, precio;
  };
  std::vector<PrecioDia> precios;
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

  // 5. Every day from today to the last priced one that has no web price.
  if (!diasConPrecio.empty())
    for (TDateTime d = hoy; d <= ultimoDia; d = d + 1)
      if (!diasConPrecio.count(d.Val)) deshabilitados.push_back(Dia(d));

  // 6. Full and unpriced days together, by date; a day that is both stays twice.
  std::stable_sort(deshabilitados.begin(), deshabilitados.end());

  booking::JsonText j;
  j.BeginObject().Key("FECHAS_DESHABILITADAS_TIPO_HAB").BeginObject();
  for (const auto& [tipo, dias] : llenosPorTipo) {
    j.Key(tipo).BeginArray();
    for (const std::string& d : dias) j.String(d);
    j.EndArray();
  }
  j.EndObject();
  if (!fechaMax.empty()) j.Member("FECHA_MAX", fechaMax);
  j.Key("PRECIOS_DIA").BeginArray();
  for (const PrecioDia& p : precios)
    j.BeginObject().Member("TIPO_HAB", p.tipo).Member("DIA", p.dia).Member("PRECIO", p.precio).EndObject();
  j.EndArray();
  j.Key("FECHAS_DESHABILITADAS").BeginArray();
  for (const std::string& d : deshabilitados) j.String(d);
  j.EndArray().EndObject();
  return j.Text();
}

// ---- monthly statistics ---------------------------------------------------------

std::string TCorvanaSvc::GetOcupacionMensual(const std::string& anios) {
  return TextoMensual(OcupacionMensual(*this, booking::CurrentGeneration(contexto_), anios), Entero);
}

std::string TCorvanaSvc::GetOcupacionMensualJSON(const std::string& anios) {
  return JsonMensual("OCUPACION_MENSUAL", OcupacionMensual(*this, booking::CurrentGeneration(contexto_), anios),
                     Entero);
}

std::string TCorvanaSvc::GetFacturacionMensual(const std::string& serie, const std::string& anios) {
  return TextoMensual(FacturacionMensual(*this, booking::CurrentGeneration(contexto_), serie, anios), Importe);
}

std::string TCorvanaSvc::GetFacturacionMensualJSON(const std::string& serie, const std::string& anios) {
  return JsonMensual("FACTURACION_MENSUAL",
                     FacturacionMensual(*this, booking::CurrentGeneration(contexto_), serie, anios), ImporteJson);
}

void RegisterBookingCalendario(api::ClaseServidor& cls) {
  cls.Method("GetDatosCalendarioJSON", &TCorvanaSvc::GetDatosCalendarioJSON)
      .Method("GetOcupacionMensual", &TCorvanaSvc::GetOcupacionMensual)
      .Method("GetOcupacionMensualJSON", &TCorvanaSvc::GetOcupacionMensualJSON)
      .Method("GetFacturacionMensual", &TCorvanaSvc::GetFacturacionMensual)
      .Method("GetFacturacionMensualJSON", &TCorvanaSvc::GetFacturacionMensualJSON);
}
