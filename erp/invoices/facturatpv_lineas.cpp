// The point-of-sale invoice's lines read back from LINEAFACTURA (set menus,
// kits, variants, extras).
#include <string>

#include "erp/invoices/facturatpv.h"
#include "erp/pos/lineastpv.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"

void TFacturaTPV::CargarLineas(TIBQuery& query) {
  AbrirLineasTPV(query, "LINEAFACTURA", "L.SERIE_=V.SERIE_ AND L.FACTURA_=V.FACTURA_ AND L.NUM_LIN=V.NUM_LIN", Filas());
  LeerLineasTPV(query, *this, TOrigenLineas::Factura, Format("de la factura %0.4d/%0.7d", SerieCaja(), Numero));
}
