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

// The booked web room-nights from a day on: a reservation line's night (its
// stay price of that day) of a reservation not cancelled, on a room type sold
// on the web or on a web room, counted per room type and day.
using Noches = std::map<std::string, std::map<int, int>>;  // by type, then day

// Adds to `noches` those of the days `dias` says (an SQL condition on DRP.DIA
// with its parameters).
void LeerNoches(TIBQuery& q, const char* dias, SqlParams params, Noches& noches) {
  OpenSQL(q,
          {"SELECT TH.TIPOHABITACION_, DRP.DIA, COUNT(*) AS NOCHES", "FROM DETALLERESERVA_HOTEL DRH",
           "INNER JOIN DETALLERESERVA_PRECIODIAEST DRP ON DRP.TIPO_=DRH.TIPO_ AND DRP.SERIE_=DRH.SERIE_ AND "
           "DRP.RESERVAHOTEL_=DRH.RESERVAHOTEL_ AND DRP.NUMERO_DETALLE_=DRH.NUMERO_DETALLE_",
           "INNER JOIN RESERVA_HOTEL RES ON RES.TIPO_=DRH.TIPO_ AND RES.SERIE_=DRH.SERIE_ AND "
           "RES.RESERVAHOTEL_=DRH.RESERVAHOTEL_",
           "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=DRH.TIPOHABITACION_",
           "LEFT JOIN HABITACION H ON DRH.HABITACION_=H.HABITACION_", std::string("WHERE ") + dias,
           "AND RES.ANULADA='N' AND (TH.TIPOVENTAENWEB='S' OR H.HABVENTAENWEB='S')",
           "GROUP BY TH.TIPOHABITACION_, DRP.DIA"},
          params);
  for (; !q.Eof(); q.Next())
    noches[q.FieldByName("TIPOHABITACION_").AsString()][NumeroDia(q.FieldByName("DIA").AsDateTime())] =
        q.FieldByName("NOCHES").AsInteger();
  q.Close();
}

// What the full days are made of, from a day on.
struct Ocupacion {
  Habitaciones habitaciones;
  std::vector<Bloqueo> bloqueos;
  Noches noches;
};

Ocupacion LeerOcupacion(TIBQuery& q, TDateTime hoy) {
  Ocupacion o{LeerHabitaciones(q), LeerBloqueos(q, hoy), {}};
  LeerNoches(q, "DRP.DIA>=:HOY", {{"HOY", SqlDate{hoy}}}, o.noches);
  return o;
}

// `anterior` with the nights of the days `dias` (from `hoy` on) read again.
Ocupacion RenovarOcupacion(TIBQuery& q, TDateTime hoy, const Ocupacion& anterior, const DiasTocados& dias) {
  Ocupacion o = anterior;
  const int desde = std::max(dias.desde, NumeroDia(hoy));
  if (desde > dias.hasta) return o;
  for (auto it = o.noches.begin(); it != o.noches.end();) {
    auto& porDia = it->second;
    porDia.erase(porDia.lower_bound(desde), porDia.upper_bound(dias.hasta));
    it = porDia.empty() ? o.noches.erase(it) : std::next(it);
  }
  LeerNoches(q, "DRP.DIA BETWEEN :DESDE AND :HASTA",
             {{"DESDE", SqlDate{TDateTime(desde)}}, {"HASTA", SqlDate{TDateTime(dias.hasta)}}}, o.noches);
  return o;
}

// The lowest web price per room type and day from a day on, over every web
// rate and board, with the stay VAT (none when the setting or its VAT row is
// missing) whatever the hotel's prices include; every day from then to the
// last priced one that has no web price; the day after the last priced one.
struct PreciosWeb {
  std::vector<TCalendarioWeb::PrecioDia> precios;  // by day, then room type
  std::vector<std::string> sinPrecio;
  std::string fechaMax;
};

PreciosWeb LeerPrecios(TIBQuery& q, TDateTime hoy) {
  OpenSQL(q,
          {"SELECT TH.TIPOHABITACION_,DIA,min(PRECIO) as PRECIO_MIN,(SELECT IVA FROM IVA WHERE IVA_=(SELECT "
           "OPTIONVALUE FROM CONFIG WHERE SECTION='Corvana' and OPTIONNAME='IVAEstancia')) AS IVA FROM "
           "PRECIODIA_ESTANCIA P ",
           "INNER JOIN TARIFA_HOTEL T on T.TARIFAHOTEL_=P.TARIFAHOTEL_",
           "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=P.TIPOHABITACION_",
           "WHERE dia>=:HOY AND  T.VISIBLE_WEB='S' AND PRECIO>0 ", std::string("AND ") + kTipoVendidoEnWeb,
           "group by TH.TIPOHABITACION_,dia", "order by dia asc, TH.TIPOHABITACION_"},
          {{"HOY", SqlDate{hoy}}});
  PreciosWeb p;
  std::set<double> diasConPrecio;
  TDateTime ultimoDia = 0;
  for (; !q.Eof(); q.Next()) {
    const TDateTime dia = q.FieldByName("DIA").AsDateTime();
    const double precio =
        Redondear(2, q.FieldByName("PRECIO_MIN").AsFloat() * (q.FieldByName("IVA").AsFloat() / 100 + 1));
    p.precios.push_back({q.FieldByName("TIPOHABITACION_").AsString(), Dia(dia), FloatToStr(precio, InvariantFormat())});
    diasConPrecio.insert(dia.Val);
    ultimoDia = dia;
  }
  q.Close();
  if (diasConPrecio.empty()) return p;
  p.fechaMax = Dia(ultimoDia + 1);
  for (TDateTime d = hoy; d <= ultimoDia; d = d + 1)
    if (!diasConPrecio.count(d.Val)) p.sinPrecio.push_back(Dia(d));
  return p;
}

// The calendar of the booked nights and the prices. The hotel is full on a
// day with booked nights when they and the blocked web rooms of the day reach
// its web rooms (a room is a web room by its own flag or its type's); a room
// type is full on such a day when its booked nights and its blocked rooms
// (web or not) reach all its rooms. Blocks only add to days that have at
// least one booked night.
TCalendarioWeb Calendario(const Ocupacion& o, const PreciosWeb& p) {
  TCalendarioWeb c;
  std::map<int, int> nochesHotel;  // by day
  for (const auto& [tipo, porDia] : o.noches) {
    const auto habs = o.habitaciones.porTipo.find(tipo);
    const int habitaciones = habs == o.habitaciones.porTipo.end() ? 0 : habs->second;
    for (const auto& [dia, noches] : porDia) {
      nochesHotel[dia] += noches;
      int bloqueadas = 0;
      for (const Bloqueo& b : o.bloqueos) bloqueadas += b.tipo == tipo && b.Cubre(dia) ? 1 : 0;
      if (noches + bloqueadas < habitaciones) continue;
      if (c.llenosPorTipo.empty() || c.llenosPorTipo.back().first != tipo)
        c.llenosPorTipo.emplace_back(tipo, std::vector<std::string>());
      c.llenosPorTipo.back().second.push_back(Dia(TDateTime(dia)));
    }
  }
  for (const auto& [dia, noches] : nochesHotel) {
    int bloqueadas = 0;
    for (const Bloqueo& b : o.bloqueos) bloqueadas += b.web && b.Cubre(dia) ? 1 : 0;
    if (noches + bloqueadas >= o.habitaciones.web) c.deshabilitados.push_back(Dia(TDateTime(dia)));
  }
  c.deshabilitados.insert(c.deshabilitados.end(), p.sinPrecio.begin(), p.sinPrecio.end());
  std::stable_sort(c.deshabilitados.begin(), c.deshabilitados.end());
  c.fechaMax = p.fechaMax;
  c.precios = p.precios;
  return c;
}

template <class T>
std::shared_ptr<const T> Compartido(T valor) {
  return std::make_shared<const T>(std::move(valor));
}

}  // namespace

void TCalendarioWeb::Cargar(TIBQuery& q, TDateTime hoy) {
  const Ocupacion o = LeerOcupacion(q, hoy);
  *this = Calendario(o, LeerPrecios(q, hoy));
}

// Kept as three parts: the booked nights with the rooms and blocks (renewed
// for the days a booking wrote), the prices, and the calendar made of both
// (made again from them when either changes).
std::shared_ptr<const TCalendarioWeb> CalendarioWeb(TIBQuery& q, TDateTime hoy) {
  const std::shared_ptr<TDatosGuardados> guardados = DatosGuardados(q, hoy);
  if (!guardados) {
    auto calendario = std::make_shared<TCalendarioWeb>();
    calendario->Cargar(q, hoy);
    return calendario;
  }
  static const TablasVigiladas tablasOcupacion =
      Tablas({"HABITACION", "TIPOHABITACION", "BLOQUEO_HABITACION", "DETALLERESERVA_HOTEL",
              "DETALLERESERVA_PRECIODIAEST", "RESERVA_HOTEL"});
  static const TablasVigiladas tablasPrecios =
      Tablas({"HABITACION", "TIPOHABITACION", "PRECIODIA_ESTANCIA", "TARIFA_HOTEL", "IVA", "CONFIG"});
  const auto ocupacion = [&](TIBQuery& query) {
    return guardados->Parte<Ocupacion>(
        "calendario-noches", tablasOcupacion, TablasConDias(), query,
        [hoy](TIBQuery& lq) { return Compartido(LeerOcupacion(lq, hoy)); },
        [hoy](TIBQuery& lq, const Ocupacion& anterior, const DiasTocados& dias) {
          return Compartido(RenovarOcupacion(lq, hoy, anterior, dias));
        });
  };
  const auto precios = [&](TIBQuery& query) {
    return guardados->Parte<PreciosWeb>("calendario-precios", tablasPrecios, query,
                                        [hoy](TIBQuery& lq) { return Compartido(LeerPrecios(lq, hoy)); });
  };
  return guardados->Parte<TCalendarioWeb>("calendario", tablasOcupacion | tablasPrecios, q, [&](TIBQuery& query) {
    return Compartido(Calendario(*ocupacion(query), *precios(query)));
  });
}
