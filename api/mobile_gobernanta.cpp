// The mobile app's housekeeping and kitchen lists: plain reads of the booking
// tables of the session's company database, one flat JSON object of strings
// per row.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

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

// A date column in the one regional format every date of these lists uses ("" for NULL).
std::string FechaTexto(const TField& campo) {
  return campo.IsNull() ? std::string() : DateToStr(campo.AsDateTime(), SpanishFormat());
}

}  // namespace

rest::Json TCorvanaSvc::GetListadoGobernanta(TDateTime Fecha, const std::string& Plantas, std::string& error) {
  mobile::JSON lista = mobile::JSON::array();
  mobile::EjecutarMarco(
      contexto_, rest::CurrentSession(), mobile::TextosDe("GetListadoGobernanta"), error,
      [&](IModuloDatosSesion& modulo) {
        const bool porPlanta = !Plantas.empty();
        TIBQuery& q = modulo.GetQuery();
        q.Close();
        SQLListadoGobernanta(q.SQL, porPlanta);
        // The floors travel as one value: "1,2" is the floor so named, never two floors.
        if (porPlanta) BindParams(q, {{"PLANTA", Plantas}});
        BindParams(q, {{"FECHA", SqlTimeStamp{Fecha}}});
        q.Open();
        q.First();

        TIBQuery notas(modulo.GetBaseDatos(), modulo.GetTransaccion());
        const std::string fechaListado = DateToStr(Fecha, SpanishFormat());
        while (!q.Eof()) {
          mobile::JSON entrada = mobile::JSON::object();
          const std::string habitacion = q.FieldByName("HABITACION_").AsString();
          const int32_t serie = q.FieldByName("SERIE_").AsInteger();
          const int32_t reserva = q.FieldByName("RESERVAHOTEL_").AsInteger();
          entrada["SERIE_"] = IntToStr(serie);
          entrada["RESERVAHOTEL_"] = IntToStr(reserva);
          entrada["HABITACION_"] = habitacion;
          entrada["DISPONIBLE"] = q.FieldByName("DISPONIBLE").AsString();
          entrada["PLANTA"] = q.FieldByName("PLANTA").AsString();
          entrada["TIPO"] = q.FieldByName("TIPOHABITACION_").AsString();
          entrada["HUESPEDES"] =
              IntToStr(int64_t(q.FieldByName("NUMNINOS").AsInteger()) + q.FieldByName("NUMADULTOS").AsInteger());
          entrada["FECHALISTADO"] = fechaListado;
          entrada["FECHAIN"] = FechaTexto(q.FieldByName("FECHAIN_DETALLE"));
          entrada["FECHAOUT"] = FechaTexto(q.FieldByName("FECHAOUT_DETALLE"));

          // The room's notes of the day that belong to no booking, the
          // booking's notes of the room for the day and its whole-stay notes
          // of the room.
          OpenSQL(notas,
                  {"SELECT NH.NOTAHABITACION, NH.LISTADOGOBERNANTA", "FROM NOTA_HABITACION NH",
                   "where ((NH.RESERVAHOTEL_ is null and NH.HABITACION_ = :HABITACION_ AND NH.FECHA=:FECHA) OR "
                   "(NH.SERIE_=:SERIE_ AND NH.RESERVAHOTEL_=:RESERVAHOTEL_ AND NH.HABITACION_=:HABITACION_ AND "
                   "NH.FECHA=:FECHA) OR (NH.SERIE_=:SERIE_ AND NH.RESERVAHOTEL_=:RESERVAHOTEL_ AND "
                   "NH.HABITACION_=:HABITACION_ AND NH.TODAESTANCIA='S')) ",
                   "AND NH.LISTADOGOBERNANTA='S'"},
                  {{"HABITACION_", habitacion},
                   {"SERIE_", serie},
                   {"RESERVAHOTEL_", reserva},
                   {"FECHA", SqlTimeStamp{Fecha}}});
          mobile::JSON textos = mobile::JSON::array();
          for (notas.First(); !notas.Eof(); notas.Next()) {
            const std::string texto = notas.FieldByName("NOTAHABITACION").AsString();
            if (!texto.empty()) textos.push_back(mobile::JSON{{"NOTAHABITACION", texto}});
          }
          notas.Close();
          entrada["NOTAS"] = std::move(textos);
          lista.push_back(std::move(entrada));
          q.Next();
        }
        q.Close();
        contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Devueltas un total de " + IntToStr(int64_t(lista.size())) +
                                            " habitaciones a través del listado de gobernanta.");
      });
  return lista;
}

rest::Json TCorvanaSvc::GetListadoCocina(TDateTime FechaInicial, TDateTime FechaFinal, std::string& error) {
  mobile::JSON lista = mobile::JSON::array();
  mobile::EjecutarMarco(contexto_, rest::CurrentSession(), mobile::TextosDe("GetListadoCocina"), error,
                        [&](IModuloDatosSesion& modulo) {
                          TIBQuery& q = modulo.GetQuery();
                          // The meal rows of the bookings not cancelled that have
                          // something to serve on a day of the range.
                          OpenSQL(q,
                                  {"SELECT C.SERIE_, C.RESERVAHOTEL_ AS RESERVA, C.NUMERO_DETALLE_ AS DETALLE, ",
                                   "C.FECHACOMIDA AS FECHA, C.DESAYUNO, C.COMIDA, C.CENA, C.OBS_COMIDA, D.REGIMEN_, ",
                                   "D.FECHAIN_DETALLE, D.FECHAOUT_DETALLE, R.TITULAR,",
                                   "d.TIPOHABITACION_, d.HABITACION_", "FROM RESERVA_HOTEL R",
                                   "JOIN DETALLERESERVA_HOTEL D ON D.SERIE_=R.SERIE_ AND ",
                                   "D.RESERVAHOTEL_=R.RESERVAHOTEL_",
                                   "JOIN  DETALLERESERVA_COMIDA C ON C.SERIE_=D.SERIE_ AND ",
                                   "C.RESERVAHOTEL_=D.RESERVAHOTEL_ AND C.NUMERO_DETALLE_=D.NUMERO_DETALLE_",
                                   "where (D.FECHAIN_DETALLE <= :FECHAFIN AND  D.FECHAOUT_DETALLE>=:FECHAINI) and "
                                   "(r.anulada='N' or r.anulada is null) and (c.desayuno<>0 or c.comida<>0 or "
                                   "c.cena<>0)",
                                   "AND C.FECHACOMIDA BETWEEN :FECHAINI AND :FECHAFIN",
                                   "ORDER BY FECHA ASC, D.HABITACION_ ASC"},
                                  {{"FECHAINI", SqlTimeStamp{FechaInicial}}, {"FECHAFIN", SqlTimeStamp{FechaFinal}}});
                          for (q.First(); !q.Eof(); q.Next()) {
                            mobile::JSON entrada = mobile::JSON::object();
                            entrada["TIPO"] = "R";
                            entrada["RESERVA_"] = q.FieldByName("RESERVA").AsString();
                            entrada["NOMBRECLIENTE"] = q.FieldByName("TITULAR").AsString();
                            entrada["HABITACION_"] = q.FieldByName("HABITACION_").AsString();
                            entrada["FECHA"] = FechaTexto(q.FieldByName("FECHA"));
                            entrada["FECHAIN"] = FechaTexto(q.FieldByName("FECHAIN_DETALLE"));
                            entrada["FECHAOUT"] = FechaTexto(q.FieldByName("FECHAOUT_DETALLE"));
                            entrada["DESAYUNO"] = q.FieldByName("DESAYUNO").AsString();
                            entrada["COMIDA"] = q.FieldByName("COMIDA").AsString();
                            entrada["CENA"] = q.FieldByName("CENA").AsString();
                            entrada["OBSERVACIONES"] = q.FieldByName("OBS_COMIDA").AsString();
                            lista.push_back(std::move(entrada));
                          }
                          q.Close();
                          contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Devueltas un total de " +
                                                              IntToStr(int64_t(lista.size())) + " comidas.");
                        });
  return lista;
}

void RegisterMobileGobernanta(api::ClaseServidor& cls) {
  cls.Method("GetListadoGobernanta", &TCorvanaSvc::GetListadoGobernanta)
      .Method("GetListadoCocina", &TCorvanaSvc::GetListadoCocina);
}
