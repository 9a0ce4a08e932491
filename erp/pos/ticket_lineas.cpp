// The ticket's lines read back (set menus, kits, variants, extras) and its
// payment split.
#include "erp/pos/lineastpv.h"
#include "erp/pos/ticket.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

TDocumentoTPV TTicket::Filas() const {
  return {"TICKET", "TICKET_", "Vto. Ticket: ", Numero, SerieCaja(), CodigoCaja()};
}

void TTicket::CargarLineas(TIBQuery& query) {
  AbrirLineasTPV(query, "LINEAVENTA",
                 "L.CAJA_=V.CAJA_ AND L.SERIE_=V.SERIE_ AND L.TICKET_=V.TICKET_ AND L.NUM_LIN=V.NUM_LIN", Filas());
  LeerLineasTPV(query, *this, TOrigenLineas::Ticket, Format("del ticket %0.4d/%0.7d", SerieCaja(), Numero));
}

int TTicket::CargarLineasReservado(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT DISTINCT L.*, V.*, A.*, AGE.ARTICULO_ AS TIENEEXTRAS",
           "FROM LINEAVENTA_RESERVADO L LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN "
           "ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN VAL_PROP_LINEAVENTA_RESERVADO V ON "
           "(L.TICKET_=V.TICKET_ AND L.NUM_LIN=V.NUM_LIN)",
           "WHERE L.TICKET_ = :TICKET_", "ORDER BY L.NUM_LIN ASC;"},
          {{"TICKET_", Numero}});
  return LeerLineasTPV(query, *this, TOrigenLineas::Reservado, Format("del ticket reservado %0.7d", Numero));
}

int TTicket::CargarFormasPago(TIBQuery& query) { return CargarFormasPagoTPV(query, *FormasPago, Filas()); }

int TTicket::InsertarFormasPago(TIBSQL& sql) { return InsertarFormasPagoTPV(sql, *FormasPago, Filas()); }

int TTicket::EliminarFormasPago(TIBSQL& sql) { return EliminarFormasPagoTPV(sql, Filas()); }
