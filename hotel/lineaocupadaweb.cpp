/*
 * Lists the booking lines that touch a date range, one plain record per row. LeerLineasOcupadas
 * opens the query and hands it to LeerFilasLineasOcupadas, which walks it to the end, reads the
 * columns by name and closes it. The reader serves both generations of tables, so a query must
 * give its columns the names read there.
 */
#include "hotel/lineaocupadaweb.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

std::vector<TLineaOcupadaWeb> LeerFilasLineasOcupadas(TIBQuery& q, bool antigua) {
  auto texto = [&q](const char* columna) { return q.FieldByName(columna).AsString(); };
  std::vector<TLineaOcupadaWeb> lineas;
  for (; !q.Eof(); q.Next()) {
    TLineaOcupadaWeb l;
    l.habitacion = texto("HABITACION_");
    l.tipoHabitacion = texto("TIPOHAB_");
    // The same column name holds a numeric code in the older tables and a composed text otherwise.
    if (antigua) l.reservaNumero = q.FieldByName("RESERVA_").AsInteger();
    else l.reserva = texto("RESERVA_");
    l.cliente = q.FieldByName("CLIENTE_").AsInteger();
    l.nombreCliente = texto("NOMBRECLIENTE");
    l.nombre = texto("NOMCLI");
    l.apellido1 = texto("APE1CLI");
    l.apellido2 = texto("APE2CLI");
    l.facturada = texto("FACTURADA");
    l.habOcupada = texto("HAB_OCUPADA");
    l.fechaIn = q.FieldByName("FECHAIN").AsDateTime();
    l.fechaOut = q.FieldByName("FECHAOUT").AsDateTime();
    l.tipoReserva = texto("TIPORESERVA");
    // The query below does not select these columns, so they are read only for the older tables.
    if (antigua) {
      l.agencia = q.FieldByName("AGENCIA_").AsInteger();
      l.nombreAgencia = texto("NOMAGE");
      l.confirmada = texto("CONFIRMADA");
      l.posible = texto("POSIBLE");
    }
    lineas.push_back(std::move(l));
  }
  q.Close();
  return lineas;
}

std::vector<TLineaOcupadaWeb> LeerLineasOcupadas(TIBQuery& q, TDateTime f1, TDateTime f2) {
  // Both ends count: for the 10th to the 12th, a line from the 8th to the 10th is listed, one from
  // the 7th to the 9th is not. Series 12 and number 345 read "0012/0000345", which fills the 12
  // characters of the cast.
  OpenSQL(q,
          {"SELECT DISTINCT H.HABITACION_, H.tipohabitacion_ as tipohab_, H.EXTENSION, H.num_camas, H.FOTO, ",
           "CAST(LPAD(D.SERIE_,4,'0')||'/'||LPAD(D.RESERVAHOTEL_,7,'0') AS CHAR(12)) AS RESERVA_, R.CLIENTE_, "
           "D.FECHAIN_DETALLE AS FECHAIN, ",
           "D.FECHAOUT_detalle AS FECHAOUT, D.NDIAS_detalle, D.FACTURADA, R.titular AS NOMBRECLIENTE, "
           "C.NOMBREpila AS NOMCLI,",
           "C.APELLIDO1 AS APE1CLI, C.APELLIDO2 AS APE2CLI, D.HAB_OCUPADA, R.ESTADORESERVA_ AS TIPORESERVA ",
           "FROM DETALLERESERVA_HOTEL D LEFT JOIN HABITACION H ON D.HABITACION_=H.HABITACION_ ",
           "LEFT JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND "
           "R.RESERVAHOTEL_=D.RESERVAHOTEL_ ",
           "LEFT OUTER JOIN CLIENTE C ON C.CLIENTE_=R.CLIENTE_ ",
           "WHERE (D.FECHAIN_DETALLE<=:f2 AND D.FECHAOUT_DETALLE>=:f1) and (R.ANULADA='N' or R.ANULADA IS NULL)",
           "ORDER BY H.HABITACION_ ASC, R.ESTADORESERVA_ ASC;"},
          {{"f1", SqlDate{f1}}, {"f2", SqlDate{f2}}});
  return LeerFilasLineasOcupadas(q, false);
}
