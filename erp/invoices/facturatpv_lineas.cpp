// The point-of-sale invoice's lines: reading them back from LINEAFACTURA
// (set menus, kits, variants, extras) and the stock they move.
#include <string>

#include "erp/invoices/facturatpv.h"
#include "erp/pos/lineastpv.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"

void TFacturaTPV::CargarLineas(TIBQuery& query) {
  AbrirLineasTPV(query, "LINEAFACTURA", "L.SERIE_=V.SERIE_ AND L.FACTURA_=V.FACTURA_ AND L.NUM_LIN=V.NUM_LIN", Filas());
  LeerLineasTPV(query, *this, TOrigenLineas::Factura, Format("de la factura %0.4d/%0.7d", SerieCaja(), Numero));
}

// ---------------------------------------------------------------- stock

void TFacturaTPV::AplicarStock(TIBSQL& sql) { MoverStock(sql, 1); }

void TFacturaTPV::RevertirStock(TIBSQL& sql) { MoverStock(sql, -1); }

void TFacturaTPV::MoverStock(TIBSQL& sql, double signo) {
  MoverStockTPV(sql, *this, signo);
  if (OnCambio) OnCambio(*this);
}
