/*
 * Passes the older tables' SQL texts to the shared invoice reader, which does the reading.
 */
#include "hotel/v4/facturasclientev4.h"

namespace {

// The column list uses the alias c, which the FROM text does not define, so the reader must join
// it.
const FuenteFacturasCliente kFacturasV4{
    "f.fecha, f.numerobono, f.formapago_, f.tarifa_, f.iva, f.dto, f.anticipo, f.pagado, f.npersonas, c.dni, "
    "c.nombre, c.codpostal, c.ntarjeta",
    "FROM FACTURA_CORVANA F",
    "SELECT LINEAF_, CONCEPTO, UNIDADES, PRECIO, IVA, DTO_LIN, SUBTOTAL, COMENTARIO FROM LINEAFACTURA_CORVANA L "
    "WHERE L.SERIE_=:SERIE_ AND L.FACTURA_=:FACTURA_ ORDER BY LINEAF_ ASC;"};

}  // namespace

void LeerFacturasClienteV4(TIBQuery& facturas, TIBQuery& lineas, int32_t cliente, const CadaFacturaCliente& cada) {
  LeerFacturasClienteDe(kFacturasV4, facturas, lineas, cliente, cada);
}
