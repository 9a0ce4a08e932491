// The point-of-sale invoice's lines: reading them back from LINEAFACTURA
// (set menus, kits, variants, extras) and the stock they move.
#include <string>

#include "erp/invoices/facturatpv.h"
#include "erp/pos/lineastpv.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

void TFacturaTPV::CargarLineas(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT DISTINCT L.*, V.*, A.*, M.*, AGE.ARTICULO_ AS TIENEEXTRAS, EMP.NOMBRE AS NOMVENDEDOR, O.TIPO_ AS "
           "TIPO_OFERTA",
           "FROM LINEAFACTURA L ", "LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ ",
           "LEFT OUTER JOIN MAGNITUD M ON M.MAGNITUD_=A.MAGNITUD_ ",
           "LEFT OUTER JOIN ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_ ",
           "LEFT OUTER JOIN VAL_PROP_LINEAFACTURA V ON (L.SERIE_=V.SERIE_ AND L.FACTURA_=V.FACTURA_ AND "
           "L.NUM_LIN=V.NUM_LIN)",
           "LEFT OUTER JOIN VENDEDOR EMP ON L.VENDEDOR_=EMP.VENDEDOR_", "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
           "WHERE L.FACTURA_ = :FACTURA_ AND L.SERIE_ = :SERIE_", "ORDER BY L.NUM_LIN ASC;"},
          {{"FACTURA_", Numero}, {"SERIE_", SerieCaja()}});
  LeerLineasTPV(query, *this, TOrigenLineas::Factura, Format("de la factura %0.4d/%0.7d", SerieCaja(), Numero));
}

// ---------------------------------------------------------------- stock

void TFacturaTPV::AplicarStock(TIBSQL& sql) { MoverStock(sql, 1); }

void TFacturaTPV::RevertirStock(TIBSQL& sql) { MoverStock(sql, -1); }

void TFacturaTPV::MoverStock(TIBSQL& sql, double signo) {
  MoverStockTPV(sql, *this, signo);
  if (OnCambio) OnCambio(*this);
}
