// The ticket's lines read back (set menus, kits, variants, extras) from its
// row and its parked and reserved copies.
#include "erp/pos/lineastpv.h"
#include "erp/pos/ticket.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

// Built afresh on each call from Numero and the till's current series and code, so changing those
// redirects the next statement to another stored row.
TDocumentoTPV TTicket::Filas() const {
  return {"TICKET", "TICKET_", "Vto. Ticket: ", Numero, SerieCaja(), CodigoCaja(), "el", "ticket"};
}

namespace {

// A line's property values in VAL_PROP_ of its line table.
constexpr const char* kEnlaceValores =
    "L.CAJA_=V.CAJA_ AND L.SERIE_=V.SERIE_ AND L.TICKET_=V.TICKET_ AND L.NUM_LIN=V.NUM_LIN";

}  // namespace

void TTicket::CargarLineas(TIBQuery& query) {
  AbrirLineasTPV(query, "LINEAVENTA", kEnlaceValores, Filas());
  // The text names the document in messages: series 3 and number 125 give "del ticket
  // 0003/0000125".
  LeerLineasTPV(query, *this, TOrigenLineas::Ticket, Format("del ticket %0.4d/%0.7d", SerieCaja(), Numero));
}

void TTicket::CargarLineasAparcado(TIBQuery& query) {
  TDocumentoTPV aparcado = Filas();
  // Number and series are swapped for the parked key, which LeerAparcado sets before calling; the
  // till code stays the one Filas gave.
  aparcado.numero = TICKET_APARCADO;
  aparcado.serie = SERIE_APARCADO;
  AbrirLineasTPV(query, "LINEAVENTA_APARCADO", kEnlaceValores, aparcado);
  LeerLineasTPV(query, *this, TOrigenLineas::Aparcado,
                Format("del ticket aparcado %0.4d/%0.7d", SERIE_APARCADO, TICKET_APARCADO));
}

int TTicket::CargarLineasReservado(TIBQuery& query) {
  // An article in three extra groups joins three times, but only its code is taken from there, so
  // DISTINCT folds the copies into one. Series and till are left out of the joins because the
  // number alone identifies a reserved ticket.
  OpenSQL(query,
          {"SELECT DISTINCT L.*, V.*, A.*, AGE.ARTICULO_ AS TIENEEXTRAS",
           "FROM LINEAVENTA_RESERVADO L LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN "
           "ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN VAL_PROP_LINEAVENTA_RESERVADO V ON "
           "(L.TICKET_=V.TICKET_ AND L.NUM_LIN=V.NUM_LIN)",
           "WHERE L.TICKET_ = :TICKET_", "ORDER BY L.NUM_LIN ASC;"},
          {{"TICKET_", Numero}});
  return LeerLineasTPV(query, *this, TOrigenLineas::Reservado, Format("del ticket reservado %0.7d", Numero));
}
