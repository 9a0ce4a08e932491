#pragma once
// A customer's invoices on the older schema generation (FACTURA_CORVANA with
// LINEAFACTURA_CORVANA), read as the business-object schema's are
// (erp/invoices/facturascliente.h): the same values, the same order.
//
// Ownership: nothing is kept; runs on the caller's two queries and leaves
// them closed. Database errors reach the caller. Threads: the caller's.
#include <cstdint>

#include "erp/invoices/facturascliente.h"

class TIBQuery;

void LeerFacturasClienteV4(TIBQuery& facturas, TIBQuery& lineas, int32_t cliente, const CadaFacturaCliente& cada);
