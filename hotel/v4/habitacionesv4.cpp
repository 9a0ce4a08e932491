/*
 * Reads room types, room codes and occupied booking lines, one statement per function. Both type
 * readers select the same columns and hand the open query to LeerTipos, which turns its rows into
 * values and closes it. An unknown room or type gives an empty vector, not an error. The occupied
 * lines are handed to LeerFilasLineasOcupadas instead.
 */
#include "hotel/v4/habitacionesv4.h"

#include "hotel/lineaocupadaweb.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// A statement using this list must give TIPOHAB the alias T. TIPOHAB_ is not in it:
// LeerTiposDeLaHabitacionV4 adds it from H.
const char* const kColumnasTipo =
    "T.DESCRIPCION, T.TIPO_CAMA, T.ADMITE_SUPLETORIO, T.ADMITE_USOIND, T.ADMITE_CUNA, T.ADMITE_MASCOTA, "
    "T.ADMITE_TERCERH, T.ADMITE_CUARTOH, T.ADMITE_NINO, T.ADMITE_MAX_NINOS";

// The rows of the open query, each under its TIPOHAB_ column or under `codigo`.
std::vector<TTipoHabitacionV4> LeerTipos(TIBQuery& q, const std::string* codigo) {
  auto texto = [&q](const char* columna) { return q.FieldByName(columna).AsString(); };
  std::vector<TTipoHabitacionV4> tipos;
  // With `codigo` set, TIPOHAB_ is not read, so that query need not select it. The values fill
  // TTipoHabitacionV4 by position and must keep its field order.
  for (; !q.Eof(); q.Next())
    tipos.push_back({codigo ? *codigo : texto("TIPOHAB_"), texto("DESCRIPCION"), texto("TIPO_CAMA"),
                     texto("ADMITE_SUPLETORIO"), texto("ADMITE_USOIND"), texto("ADMITE_CUNA"), texto("ADMITE_MASCOTA"),
                     texto("ADMITE_TERCERH"), texto("ADMITE_CUARTOH"), texto("ADMITE_NINO"),
                     q.FieldByName("ADMITE_MAX_NINOS").AsInteger()});
  q.Close();
  return tipos;
}

}  // namespace

std::vector<TTipoHabitacionV4> LeerTiposDeLaHabitacionV4(TIBQuery& q, const std::string& habitacion) {
  OpenSQL(
      q,
      {std::string("SELECT H.TIPOHAB_, ") + kColumnasTipo, "FROM HABITACION H JOIN TIPOHAB T ON T.TIPOHAB_=H.TIPOHAB_",
       "WHERE UPPER(H.HABITACION_)=UPPER(:HABITACION_)"},
      {{"HABITACION_", habitacion}});
  return LeerTipos(q, nullptr);
}

std::vector<TTipoHabitacionV4> LeerTipoHabitacionV4(TIBQuery& q, const std::string& tipo) {
  OpenSQL(q, {std::string("SELECT ") + kColumnasTipo, "FROM TIPOHAB T", "WHERE UPPER(T.TIPOHAB_)=UPPER(:TIPOHAB_)"},
          {{"TIPOHAB_", tipo}});
  // Asked for "dbl", a row stored as "DBL" comes back under "dbl".
  return LeerTipos(q, &tipo);
}

std::vector<std::string> LeerCodigosHabitacionV4(TIBQuery& q) {
  OpenSQL(q, {"SELECT HABITACION_ FROM HABITACION ORDER BY HABITACION_ ASC;"});
  std::vector<std::string> codigos;
  for (; !q.Eof(); q.Next()) codigos.push_back(q.FieldByName("HABITACION_").AsString());
  q.Close();
  return codigos;
}

std::vector<TLineaOcupadaWeb> LeerLineasOcupadasV4(TIBQuery& q, TDateTime f1, TDateTime f2) {
  // Both ends count: with f1 on the 10th and f2 on the 12th, a line from the 8th to the 10th and
  // one from the 12th to the 15th are both returned. The left joins keep lines without a matching
  // room, customer or agency; a line without a booking row passes through R.ANULADA IS NULL.
  OpenSQL(q,
          {"SELECT DISTINCT H.HABITACION_, H.TIPOHAB_, H.EXTENSION, H.CAMAS, H.ORIENTACION, H.VISTAS, H.TV, "
           "H.MINUSVALIDOS, H.INTERNET, H.BATH, H.AA, H.MINIBAR, ",
           "H.FOTO, R.RESERVA_, R.CLIENTE_, R.AGENCIA_, D.FECHAIN, D.FECHAOUT, D.NDIAS, R.TIPORESERVA, D.FACTURADA, "
           "R.NOMBRECLIENTE, C.NOMBRE AS NOMCLI, ",
           "C.APELLIDO1 AS APE1CLI, C.APELLIDO2 AS APE2CLI, A.NOMBRE AS NOMAGE, D.HAB_OCUPADA, R.CONFIRMADA, "
           "R.POSIBLE",
           "FROM DETALLERESERVA_CORVANA D LEFT JOIN HABITACION H ON D.HABITACION_=H.HABITACION_ ",
           "LEFT JOIN RESERVA_CORVANA R ON R.RESERVA_=D.RESERVA_ ",
           "LEFT OUTER JOIN CLIENTE C ON C.CLIENTE_=R.CLIENTE_ ", "LEFT OUTER JOIN AGENCIA A ON A.AGENCIA_=R.AGENCIA_",
           "WHERE (D.FECHAIN<=:f2 AND D.FECHAOUT>=:f1) and (R.ANULADA='N' or R.ANULADA IS NULL)",
           "ORDER BY H.HABITACION_ ASC, R.TIPORESERVA ASC;"},
          {{"f1", SqlDate{f1}}, {"f2", SqlDate{f2}}});
  return LeerFilasLineasOcupadas(q, true);
}
