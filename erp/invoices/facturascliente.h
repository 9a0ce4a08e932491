#pragma once
// A customer's sales invoices as the booking site lists them: header, the
// customer's details and the lines, read whole into plain values. The
// business-object schema's invoices are FACTURA with the lines of the delivery
// notes they invoice (LeerFacturasCliente); the older generation's reader
// (hotel/v4/facturasclientev4.h) walks its own tables with the same reader.
//
// Ownership: nothing is kept; the readers run on the caller's two queries
// (their database and transaction) and leave them closed; each invoice lives
// during its call of `cada` only. Database errors reach the caller.
// Threads: the caller's, with its queries.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;

struct LineaFacturaCliente {
  int32_t numero = 0;
  std::string concepto;
  double unidades = 0;
  double precio = 0;
  double iva = 0;  // the VAT percentage on the older schema, the VAT amount on the newer one
  double dto = 0;
  double subtotal = 0;
  std::string comentario;
};

struct FacturaCliente {
  std::string serie;
  int32_t numero = 0;
  int32_t cliente = 0;
  std::string dni, nombre, apellido1, apellido2, direccion, poblacion, codpostal, provincia, pais, tlffijo, tlfmovil;
  int32_t entidad = 0;
  int32_t sucursal = 0;
  std::string cuenta;
  TDateTime fecha = 0;
  std::string tarjeta;  // as stored: the caller masks it
  std::string bono;
  int32_t formapago = 0;
  int32_t tarifa = 0;
  double base = 0, iva = 0, dto = 0, total = 0, anticipo = 0;
  std::string pagado;
  int32_t npersonas = 0;
  std::vector<LineaFacturaCliente> lineas;
};

using CadaFacturaCliente = std::function<void(const FacturaCliente&)>;

// Where a generation keeps the invoices: the header's columns beyond those
// every generation names (as the aliases the reader reads), its table as "F",
// and the SELECT of an invoice's lines (:SERIE_, :FACTURA_) in line order.
struct FuenteFacturasCliente {
  const char* columnas;
  const char* tabla;
  const char* lineas;
};

// Calls `cada` with every invoice of the customer in `fuente`, in series and
// number order, with its lines. Customers without a province or a country on
// file still list their invoices.
void LeerFacturasClienteDe(const FuenteFacturasCliente& fuente, TIBQuery& facturas, TIBQuery& lineas, int32_t cliente,
                           const CadaFacturaCliente& cada);

// The business-object schema's invoices (FACTURA, delivery-note lines).
void LeerFacturasCliente(TIBQuery& facturas, TIBQuery& lineas, int32_t cliente, const CadaFacturaCliente& cada);
