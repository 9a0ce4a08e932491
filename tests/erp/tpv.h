#pragma once
// What the ticket tests share: ticket 57 of till 2, series 1, warehouse A01,
// and the stored rows of its lines written by SQL in the test's transaction.
#include <memory>
#include <string>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documentoventa.h"
#include "erp/documents/lineaventa.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/localizador.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

inline std::unique_ptr<TTicket> TicketDePrueba(int32_t numero = 57) {
  auto k = std::make_unique<TTicket>();
  k->SetNumero(numero);
  TCaja& caja = k->GetTurno().GetCaja();
  caja.SetCodigo(2);
  caja.GetSerie().SetSerie(1);
  caja.GetAlmacen().SetCodigo("A01");
  return k;
}

// Document `numero` of class D (a ticket or a point-of-sale invoice) of till
// 1, series 2 (shift 3, warehouse A01), seller 0001 and customer 1, with no
// lines, no payment split and nothing on account.
template <class D>
std::unique_ptr<D> DocumentoDeCaja(int32_t numero = 15) {
  auto d = std::make_unique<D>();
  d->SetNumero(numero);
  TCaja& caja = d->GetTurno().GetCaja();
  caja.SetCodigo(1);
  caja.GetSerie().SetSerie(2);
  caja.GetAlmacen().SetCodigo("A01");
  d->GetTurno().SetCodigo(3);
  d->GetVendedor().SetVendedor("0001");
  d->GetClienteDocumento().SetCliente(1);
  return d;
}

// Appends a line of `cantidad` x `precio` of article `articulo` (its base
// and total the product) to the document.
inline TLineaVenta& LineaDeCaja(TDocumentoVenta& d, const char* articulo, double cantidad, double precio) {
  TLineaVenta* l = &d.AgregarLinea(std::make_unique<TLineaVenta>());
  l->Propietario = &d;
  l->GetArticulo().SetCodigo(articulo);
  l->SetCantidad(cantidad);
  l->SetPrecio(precio);
  l->SetBase(cantidad * precio);
  l->SetImporteTotal(cantidad * precio);
  return *l;
}

// One row of ticket 57 in `tabla` (LINEAVENTA or LINEAVENTA_RESERVADO, which
// has no series) at NUM_LIN `n`, with the given further columns.
inline void FilaDeLinea(TestDb& t, int n, const std::string& columnas, const std::string& valores,
                        const std::string& tabla = "LINEAVENTA") {
  const bool reservado = tabla == "LINEAVENTA_RESERVADO";
  t.Exec("INSERT INTO " + tabla + " (TICKET_, CAJA_, " + (reservado ? "" : "SERIE_, ") + "NUM_LIN, " + columnas +
         ") VALUES (57, 2, " + (reservado ? "" : "1, ") + std::to_string(n) + ", " + valores + ")");
}

// One property value of the variant of line `n` of ticket 57.
inline void ValorDeLinea(TestDb& t, int n, const std::string& propiedad, const std::string& valor,
                         const std::string& articulo = "CAMISETA") {
  t.Exec("INSERT INTO VAL_PROP_LINEAVENTA (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, "
         "VALOR_LIN) VALUES (2, 1, 57, " +
         std::to_string(n) + ", '" + propiedad + "', 0, '" + articulo + "', '" + valor + "', '" + valor + "')");
}

// Adds an item of payment method `codigo` (as stored) with `importe` to the
// document's split.
inline void AnadirPago(TDocumentoVenta& d, TIBQuery& q, int32_t codigo, double importe) {
  OpenSQL(q, {"SELECT FORMAPAGO_, DESCRIPCION, CTACONTABLE FROM FORMAPAGO WHERE FORMAPAGO_ = :F"}, {{"F", codigo}});
  d.GetFormasPago()->AnadirImporte(q, importe);
  q.Close();
}

// Every stock row of warehouse A01, variants' included, as one text.
inline constexpr const char* kExistenciasA01 =
    "SELECT LIST(R, ' ') FROM (SELECT ARTICULO_ || '=' || CAST(STOCK * 100 AS INTEGER) AS R FROM ARTALMACEN WHERE "
    "ALMACEN_ = 'A01' UNION ALL SELECT ARTICULO_ || '/' || DESGLOSE_ || '=' || CAST(STOCK * 100 AS INTEGER) FROM "
    "DESG_ALMACEN WHERE ALMACEN_ = 'A01' ORDER BY 1)";
