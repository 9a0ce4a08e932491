#include "hotel/listadogobernanta.h"

#include <optional>
#include <string_view>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/stringlist.h"

namespace {

// The lines of both branches of the housekeeping query that name its tables
// and the day.
constexpr std::string_view kLineasDelDia[] = {
    "FROM DETALLERESERVA_HOTEL D",
    "JOIN RESERVA_HOTEL R ON R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_",
    "LEFT OUTER JOIN CLIENTE C ON R.CLIENTE_=C.CLIENTE_",
    "LEFT OUTER JOIN HABITACION H ON H.HABITACION_= D.HABITACION_",
    "JOIN TIPOHABITACION T ON T.TIPOHABITACION_=D.TIPOHABITACION_",
    "WHERE (D.FECHAIN_DETALLE<=:FECHA AND D.FECHAOUT_DETALLE>=:FECHA)",
};
constexpr const char* kLineaPlanta = "AND (H.PLANTA IN (:PLANTA))";

// The day's lines: those of bookings not cancelled that are checked in or not
// booked against a quota, then the quota lines without check-in whose room no
// checked-in line of another booking holds that day; the floor lines only
// when one floor is asked for. Ordered by floor, then room.
void SQLListadoGobernanta(TStringList& sql, bool porPlanta) {
  auto tablas = [&] {
    for (std::string_view l : kLineasDelDia) sql.Add(std::string(l));
    if (porPlanta) sql.Add(kLineaPlanta);
  };
  sql.Clear();
  sql.Add("SELECT H.DISPONIBLE, H.PLANTA, R.CLIENTE_,R.SERIE_, ");
  sql.Add("R.RESERVAHOTEL_,R.HORALIMITE, R.ESTADORESERVA_, R.OBS_RESERVAHOTEL, ");
  sql.Add("D.NUMERO_DETALLE_, D.TIPOHABITACION_, T.TIPOHABITACION, D.HABITACION_, ");
  sql.Add("D.FECHAIN_DETALLE, D.FECHAOUT_DETALLE, ");
  sql.Add("D.LOCALMOVIBLE, D.FACTURADA, C.NIF, C.NOMBRE, D.NUMNINOS, NUMADULTOS");
  tablas();
  sql.Add("AND (R.ANULADA <> 'S' OR R.ANULADA IS NULL) AND ((D.CHECKIN<>'S' AND (R.POR_CUPO<>'S' OR R.POR_CUPO IS "
          "NULL)) OR");
  sql.Add("(D.CHECKIN='S'))");
  sql.Add("UNION ALL");
  sql.Add("SELECT H.DISPONIBLE, H.PLANTA, R.CLIENTE_,R.SERIE_, R.RESERVAHOTEL_,R.HORALIMITE, R.ESTADORESERVA_, ");
  sql.Add("R.OBS_RESERVAHOTEL, D.NUMERO_DETALLE_, D.TIPOHABITACION_, T.TIPOHABITACION, D.HABITACION_, ");
  sql.Add("D.FECHAIN_DETALLE, D.FECHAOUT_DETALLE, D.LOCALMOVIBLE, D.FACTURADA, C.NIF, C.NOMBRE, D.NUMNINOS, "
          "NUMADULTOS");
  tablas();
  sql.Add("AND (R.ANULADA <> 'S' OR R.ANULADA IS NULL)");
  sql.Add("AND (D.CHECKIN<>'S' AND R.POR_CUPO='S' AND D.HABITACION_ NOT IN (SELECT DD.HABITACION_ ");
  sql.Add("FROM DETALLERESERVA_HOTEL DD JOIN RESERVA_HOTEL RR ON RR.SERIE_=DD.SERIE_ AND "
          "RR.RESERVAHOTEL_=DD.RESERVAHOTEL_");
  sql.Add("WHERE (DD.FECHAIN_DETALLE<=:FECHA AND DD.FECHAOUT_DETALLE>=:FECHA) ");
  if (porPlanta) sql.Add(kLineaPlanta);
  sql.Add(" AND (RR.ANULADA <> 'S' OR RR.ANULADA IS NULL) ");
  sql.Add("AND DD.CHECKIN='S' AND RR.POR_CUPO<>'S'))");
  sql.Add("ORDER BY 2 ASC, 12 ASC;");
}

std::optional<TDateTime> Fecha(const TField& campo) {
  if (campo.IsNull()) return std::nullopt;
  return campo.AsDateTime();
}

// A housekeeping note that may go on the day's list: one of the day, or one
// for a whole stay.
struct NotaDelListado {
  std::optional<std::string> habitacion;  // NULL is no room
  std::optional<int32_t> serie, reserva;
  bool delDia = false;
  bool todaEstancia = false;
  std::string texto;
};

// Texts compare as the database compares them: trailing blanks do not count.
std::string_view SinBlancosFinales(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// Whether the note goes with the line: a note of the day for its room and
// no booking, or one of its booking and room that is of the day or for the
// whole stay.
bool EsDeLaLinea(const NotaDelListado& n, const TLineaGobernanta& l) {
  if (!n.habitacion || SinBlancosFinales(*n.habitacion) != SinBlancosFinales(l.HABITACION_)) return false;
  if (!n.reserva) return n.delDia;
  return n.serie && *n.serie == l.SERIE_ && *n.reserva == l.RESERVAHOTEL_ && (n.delDia || n.todaEstancia);
}

// Every note that can go on the day's list, in stored order, one statement.
std::vector<NotaDelListado> NotasDelListado(TIBQuery& notas, TDateTime fecha) {
  OpenSQL(notas,
          {"SELECT NH.NOTAHABITACION, NH.HABITACION_, NH.SERIE_, NH.RESERVAHOTEL_, NH.TODAESTANCIA,",
           "IIF(NH.FECHA=:FECHA, 1, 0) AS DEL_DIA FROM NOTA_HABITACION NH",
           "WHERE NH.LISTADOGOBERNANTA='S' AND (NH.FECHA=:FECHA OR NH.TODAESTANCIA='S')"},
          {{"FECHA", SqlTimeStamp{fecha}}});
  auto entero = [&](const char* columna) -> std::optional<int32_t> {
    TField& f = notas.FieldByName(columna);
    return f.IsNull() ? std::nullopt : std::optional<int32_t>(f.AsInteger());
  };
  std::vector<NotaDelListado> todas;
  for (notas.First(); !notas.Eof(); notas.Next()) {
    NotaDelListado n;
    TField& habitacion = notas.FieldByName("HABITACION_");
    if (!habitacion.IsNull()) n.habitacion = habitacion.AsString();
    n.serie = entero("SERIE_");
    n.reserva = entero("RESERVAHOTEL_");
    n.delDia = notas.FieldByName("DEL_DIA").AsInteger() == 1;
    n.todaEstancia = notas.FieldByName("TODAESTANCIA").AsString() == "S";
    n.texto = notas.FieldByName("NOTAHABITACION").AsString();
    if (!n.texto.empty()) todas.push_back(std::move(n));
  }
  notas.Close();
  return todas;
}

}  // namespace

std::vector<TLineaGobernanta> ListadoGobernanta(TIBQuery& q, TIBDatabase& bd, TIBTransaction& tr, TDateTime fecha,
                                                const std::string& planta) {
  const bool porPlanta = !planta.empty();
  q.Close();
  SQLListadoGobernanta(q.SQL, porPlanta);
  if (porPlanta) BindParams(q, {{"PLANTA", planta}});
  BindParams(q, {{"FECHA", SqlTimeStamp{fecha}}});
  q.Open();
  q.First();
  TIBQuery notas(bd, tr);
  const std::vector<NotaDelListado> delDia = NotasDelListado(notas, fecha);
  std::vector<TLineaGobernanta> lineas;
  for (; !q.Eof(); q.Next()) {
    TLineaGobernanta l;
    l.HABITACION_ = q.FieldByName("HABITACION_").AsString();
    l.SERIE_ = q.FieldByName("SERIE_").AsInteger();
    l.RESERVAHOTEL_ = q.FieldByName("RESERVAHOTEL_").AsInteger();
    l.DISPONIBLE = q.FieldByName("DISPONIBLE").AsString();
    l.PLANTA = q.FieldByName("PLANTA").AsString();
    l.TIPOHABITACION_ = q.FieldByName("TIPOHABITACION_").AsString();
    l.huespedes = int64_t(q.FieldByName("NUMNINOS").AsInteger()) + q.FieldByName("NUMADULTOS").AsInteger();
    l.FECHAIN = Fecha(q.FieldByName("FECHAIN_DETALLE"));
    l.FECHAOUT = Fecha(q.FieldByName("FECHAOUT_DETALLE"));
    for (const NotaDelListado& n : delDia)
      if (EsDeLaLinea(n, l)) l.notas.push_back(n.texto);
    lineas.push_back(std::move(l));
  }
  q.Close();
  return lineas;
}

std::vector<TComidaCocina> ListadoCocina(TIBQuery& q, TDateTime inicial, TDateTime final_) {
  OpenSQL(q,
          {"SELECT C.SERIE_, C.RESERVAHOTEL_ AS RESERVA, C.NUMERO_DETALLE_ AS DETALLE, ",
           "C.FECHACOMIDA AS FECHA, C.DESAYUNO, C.COMIDA, C.CENA, C.OBS_COMIDA, D.REGIMEN_, ",
           "D.FECHAIN_DETALLE, D.FECHAOUT_DETALLE, R.TITULAR,", "d.TIPOHABITACION_, d.HABITACION_",
           "FROM RESERVA_HOTEL R", "JOIN DETALLERESERVA_HOTEL D ON D.SERIE_=R.SERIE_ AND ",
           "D.RESERVAHOTEL_=R.RESERVAHOTEL_", "JOIN  DETALLERESERVA_COMIDA C ON C.SERIE_=D.SERIE_ AND ",
           "C.RESERVAHOTEL_=D.RESERVAHOTEL_ AND C.NUMERO_DETALLE_=D.NUMERO_DETALLE_",
           "where (D.FECHAIN_DETALLE <= :FECHAFIN AND  D.FECHAOUT_DETALLE>=:FECHAINI) and "
           "(r.anulada='N' or r.anulada is null) and (c.desayuno<>0 or c.comida<>0 or c.cena<>0)",
           "AND C.FECHACOMIDA BETWEEN :FECHAINI AND :FECHAFIN", "ORDER BY FECHA ASC, D.HABITACION_ ASC"},
          {{"FECHAINI", SqlTimeStamp{inicial}}, {"FECHAFIN", SqlTimeStamp{final_}}});
  std::vector<TComidaCocina> comidas;
  for (q.First(); !q.Eof(); q.Next()) {
    auto texto = [&](const char* columna) { return q.FieldByName(columna).AsString(); };
    comidas.push_back({texto("RESERVA"), texto("TITULAR"), texto("HABITACION_"), texto("DESAYUNO"), texto("COMIDA"),
                       texto("CENA"), texto("OBS_COMIDA"), Fecha(q.FieldByName("FECHA")),
                       Fecha(q.FieldByName("FECHAIN_DETALLE")), Fecha(q.FieldByName("FECHAOUT_DETALLE"))});
  }
  q.Close();
  return comidas;
}
