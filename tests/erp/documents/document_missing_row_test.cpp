// A document flagged as stored whose header row is missing (stored in a
// transaction that was rolled back, then saved again) against a real
// embedded database: its update touches no row, so it writes nothing else
// (lines, payment split, due dates, the customer's balance, the notes an
// invoice marks) and raises an error that names it. One case per document
// class that writes rows around its header.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/avisos.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/lineaventa.h"
#include "erp/filas.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturatpv.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/tpv.h"
#include "foundation/serie.h"
#include "platform/errors.h"

namespace {

class MissingRow : public PruebaConBase {
 protected:
  void SetUp() override {
    SinDocumentosDeVenta(t);
    for (const char* tabla : {"LINEAENTRADA", "ENTRADAALMACEN", "FACTURACOMPRA"})
      t.Exec(std::string("DELETE FROM ") + tabla);
    // Delivery note 71/1 and goods receipt 7/1, stored and not invoiced.
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, FECHA) VALUES (10, 1, 71, 1, "
           "'A01', '2026-03-04')");
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, FECHA) VALUES (10, 1, 7, "
           "'PROV0001', 'A01', '2026-03-04')");
  }

  // Number 15 of till 1, series 2, customer 1, a line of 2 x 10, 20 on the
  // account and 20 paid by card.
  template <class D>
  std::unique_ptr<TDocumento> DeCaja() {
    auto d = DocumentoDeCaja<D>();
    LineaDeCaja(*d, "REFRESCO", 2, 10);
    d->CUENTA = 20;
    AnadirPago(*d, *q, 2, 20);
    return d;
  }
  // Sales invoice 46/1 of customer 1 over delivery note 71/1.
  std::unique_ptr<TDocumento> FacturaVenta() {
    auto f = std::make_unique<TFacturaSalidaAlmacen>();
    f->GetSerie()->SetSerie(1);
    f->SetNumero(46);
    f->GetClienteDocumento().SetCliente(1);
    auto nota = std::make_unique<TAlbaranVenta>();
    nota->GetSerie()->SetSerie(1);
    nota->SetNumero(71);
    f->GetAlbaranes().push_back(std::move(nota));
    return f;
  }
  // Purchase invoice 12/1 over goods receipt 7/1.
  std::unique_ptr<TDocumento> FacturaCompra() {
    auto f = std::make_unique<TFacturaEntradaAlmacen>();
    TAlbaranCompra recepcion;
    recepcion.GetSerie()->SetSerie(1);
    recepcion.SetNumero(7);
    EXPECT_EQ(recepcion.Cargar(*q), 1);
    EXPECT_EQ(f->AnadirAlbaran(&recepcion, *q), 1);
    f->GetSerie()->SetSerie(1);
    f->SetNumero(12);
    return f;
  }
  // Delivery note or goods receipt 5/1 of the seed's parties with a line of
  // three coffees.
  template <class D>
  std::unique_ptr<TDocumento> DeAlmacen() {
    auto d = std::make_unique<D>();
    d->GetSerie()->SetSerie(1);
    d->SetNumero(5);
    d->GetAlmacen().SetCodigo("A01");
    auto l = std::make_unique<TLineaAlmacen>();
    l->GetArticulo().SetCodigo("CAFE");
    EXPECT_GT(l->GetArticulo().Consultar(*q), 0);
    l->CANTIDAD = 3;
    l->PRECIO = 1.5;
    if constexpr (std::is_same_v<D, TAlbaranCompra>) {
      d->GetProveedor().SetCodigo("PROV0001");
    } else {
      d->GetCliente()->SetCliente(1);
    }
    d->AnadirLinea(std::move(l));
    return d;
  }
  Avisos avisos;
};

TEST_F(MissingRow, AnUpdateThatFindsNoHeaderWritesNothingAndNamesTheDocument) {
  struct Caso {
    const char* nombre;
    std::function<std::unique_ptr<TDocumento>()> crear;
    const char* documento;
    const char* escrito;  // a select of what the update would have written, "0|..." when nothing
  } casos[] = {
      {"ticket", [&] { return DeCaja<TTicket>(); }, "El ticket 0002/0000015",
       "SELECT (SELECT COUNT(*) FROM LINEAVENTA WHERE SERIE_ = 2 AND TICKET_ = 15) + (SELECT COUNT(*) FROM TICKET_FP "
       "WHERE SERIE_ = 2 AND TICKET_ = 15) + (SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE SERIE_ = 2 AND TICKET_ = 15) "
       "FROM RDB$DATABASE"},
      {"point-of-sale invoice", [&] { return DeCaja<TFacturaTPV>(); }, "La factura 0002/0000015",
       "SELECT (SELECT COUNT(*) FROM LINEAFACTURA WHERE SERIE_ = 2 AND FACTURA_ = 15) + (SELECT COUNT(*) FROM "
       "FACTURA_FP WHERE SERIE_ = 2 AND FACTURA_ = 15) + (SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE SERIE_ = 2 AND "
       "FACTURA_ = 15) FROM RDB$DATABASE"},
      {"sales invoice", [&] { return FacturaVenta(); }, "Factura de Venta : 0001/0000046",
       "SELECT COUNT(*) FROM SALIDAALMACEN WHERE NUMEROFAC_ IS NOT NULL OR FACTURADO = 'S'"},
      {"purchase invoice", [&] { return FacturaCompra(); }, "Factura de Compra : 0001/0000012",
       "SELECT COUNT(*) FROM ENTRADAALMACEN WHERE FACTURA_ IS NOT NULL OR FACTURADO = 'S'"},
      {"sales delivery note", [&] { return DeAlmacen<TAlbaranVenta>(); }, "Albar\xC3\xA1n de Venta : 0001/0000005",
       "SELECT COUNT(*) FROM LINEASALIDA"},
      {"goods receipt", [&] { return DeAlmacen<TAlbaranCompra>(); }, "Albar\xC3\xA1n de Compra : 0001/0000005",
       "SELECT COUNT(*) FROM LINEAENTRADA"},
  };
  const std::string saldo = Filas("SELECT DEBE || '/' || HABER FROM CLIENTE WHERE CLIENTE_ = 1");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::unique_ptr<TDocumento> d = c.crear();
    d->MarcarGuardado();
    const std::string mensaje =
        std::string(c.documento) + " no est\xC3\xA1 en la base de datos: no se ha guardado nada";
    try {
      d->Guardar(*s);
      ADD_FAILURE() << "stored";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), mensaje);
    }
    EXPECT_EQ(Filas(c.escrito), "0");
    EXPECT_EQ(Filas("SELECT DEBE || '/' || HABER FROM CLIENTE WHERE CLIENTE_ = 1"), saldo);
  }
}

}  // namespace
