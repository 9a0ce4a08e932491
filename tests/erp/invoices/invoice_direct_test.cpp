// Direct invoices: a delivery note (or goods receipt) and its invoice stored
// together. A note naming a series, customer, supplier or warehouse that does
// not exist is refused before anything is written; an invoice that refuses
// to go keeps its note. The seed holds series 1, customer 1, supplier
// PROV0001 and warehouse A01.
#include <gtest/gtest.h>

#include <string>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/albaranventa.h"
#include "erp/filas.h"
#include "erp/invoices/facturadirectaentrada.h"
#include "erp/invoices/facturadirectasalida.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "foundation/serie.h"
#include "platform/errors.h"

namespace {

// Adds one helper to the database fixture. The tests take Guardado() before and after a call and
// compare the two strings.
class InvoiceDirect : public PruebaConBase {
 protected:
  // Rows of every table a direct invoice writes to.
  std::string Guardado() {
    // RDB$DATABASE is Firebird's one-row system table, so the five counts come back as a single
    // row such as 3/2/5/1/7. Because one string holds all the counts, a single comparison shows a
    // row added to or lost from any of the five tables.
    return Filas(
        "SELECT (SELECT COUNT(*) FROM SALIDAALMACEN) || '/' || (SELECT COUNT(*) FROM ENTRADAALMACEN) || '/' || "
        "(SELECT COUNT(*) FROM FACTURA) || '/' || (SELECT COUNT(*) FROM FACTURACOMPRA) || '/' || "
        "(SELECT COUNT(*) FROM VENCIMIENTO) FROM RDB$DATABASE");
  }
};

// Each case breaks one reference and keeps the others valid, so the message that comes back tells
// which check refused the save.
TEST_F(InvoiceDirect, AnUnknownSeriesPartyOrWarehouseStoresNothing) {
  struct Case {
    bool compra;
    int32_t serie;
    const char* tercero;  // customer number or supplier code
    const char* almacen;
    const char* error;
  };
  const Case cases[] = {
      {true, 1, "PROV9999", "A01",
       "\xC2\xA1"
       "El proveedor indicado no existe!"},
      {false, 1, "999", "A01",
       "\xC2\xA1"
       "El cliente indicado no existe!"},
      {true, 99, "PROV0001", "A01",
       "\xC2\xA1"
       "La serie indicada no existe!"},
      {false, 99, "1", "A01",
       "\xC2\xA1"
       "La serie indicada no existe!"},
      {true, 1, "PROV0001", "Z9",
       "\xC2\xA1"
       "El almac\xC3\xA9n indicado no existe!"},
      {false, 1, "1", "Z9",
       "\xC2\xA1"
       "El almac\xC3\xA9n indicado no existe!"},
  };
  // Taken once before the loop. A row left behind by one case would therefore also fail the cases
  // after it.
  const std::string antes = Guardado();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compra ? "purchase " : "sales ") + c.error);
    TFacturaDirectaEntrada compra;
    TFacturaDirectaSalida venta;
    // Both documents are built on each pass but one is used. The cast gives both arms of the
    // conditional the base type, so directa refers to the chosen object itself and not to a sliced
    // copy.
    TFacturaDirecta& directa = c.compra ? static_cast<TFacturaDirecta&>(compra) : venta;
    if (c.compra) {
      compra.GetAlbaran().GetSerie()->SetSerie(c.serie);
      compra.GetAlbaran().GetProveedor().SetCodigo(c.tercero);
      compra.GetAlbaran().GetAlmacen().SetCodigo(c.almacen);
    } else {
      venta.GetAlbaran().GetSerie()->SetSerie(c.serie);
      // The sales cases must hold digits in tercero, because std::stoi throws on anything else;
      // "999" becomes customer 999.
      venta.GetAlbaran().GetClienteSalida().SetCliente(std::stoi(c.tercero));
      venta.GetAlbaran().GetAlmacen().SetCodigo(c.almacen);
    }
    try {
      directa.Insertar(*s);
      // Unlike FAIL, ADD_FAILURE does not leave the test, so the two state checks below still run
      // for this case.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_EQ(Guardado(), antes);
    // A refused document must still count as new, otherwise a corrected retry would be taken for
    // an update of a row that was never stored.
    EXPECT_EQ(directa.GetNuevo(), 1);
  }
}

// The due date is inserted with COBRADO 'S', and a collected due date is what makes the delete
// refuse.
TEST_F(InvoiceDirect, ARefusedDeleteKeepsTheNote) {
  t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FACTURADO, SERIEFAC_, NUMEROFAC_) "
         "VALUES (10, 1, 601, 1, 'S', 1, 42)");
  t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_) VALUES (1, 42, 1)");
  t.Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (8001, 'C', 100)");
  t.Exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO) "
         "VALUES (8001, 1, 1, 42, 1, 'S')");
  const std::string antes = Guardado();
  TFacturaDirectaSalida directa;
  // The direct document and the invoice inside it each carry a series and number, so both are set
  // to 1/42. The casts give the list a single element type.
  for (TDocumento* d : {static_cast<TDocumento*>(&directa), static_cast<TDocumento*>(&directa.GetFactura())}) {
    d->GetSerie()->SetSerie(1);
    d->SetNumero(42);
  }
  directa.GetAlbaran().SetTipo(10);
  directa.GetAlbaran().GetSerie()->SetSerie(1);
  directa.GetAlbaran().SetNumero(601);
  EXPECT_EQ(directa.Eliminar(*s), 0);
  EXPECT_EQ(Guardado(), antes);
  // Row counts alone would miss a note that was kept but released, so the link columns are read
  // too: 'S', series 1 and number 42 make S1/42.
  EXPECT_EQ(Filas("SELECT FACTURADO || SERIEFAC_ || '/' || NUMEROFAC_ FROM SALIDAALMACEN WHERE NUMEROSALIDA_=601"),
            "S1/42");
}

// Stored once, a direct invoice stays stored: saving it again, and again
// after its totals were worked out, updates its one invoice row; a new one
// stays new through its totals.
TEST_F(InvoiceDirect, SavedAgainItUpdatesItsInvoice) {
  struct Case {
    bool compra;
    bool totales;  // totals worked out before the second save
  };
  const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compra ? "purchase" : "sales") + (c.totales ? ", totals first" : ""));
    const char* libro = c.compra ? "FACTURACOMPRA" : "FACTURA";
    const std::string contar = std::string("SELECT COUNT(*) FROM ") + libro;
    // Counts are compared with this starting value because rows from earlier passes stay. The
    // second sales case starts one row higher than the first.
    const int antes = std::stoi(Filas(contar));
    TFacturaDirectaEntrada compra;
    TFacturaDirectaSalida venta;
    TFacturaDirecta& directa = c.compra ? static_cast<TFacturaDirecta&>(compra) : venta;
    TDocumento& albaran = c.compra ? static_cast<TDocumento&>(compra.GetAlbaran()) : venta.GetAlbaran();
    albaran.GetSerie()->SetSerie(1);
    if (c.compra) {
      compra.GetAlbaran().GetProveedor().SetCodigo("PROV0001");
      compra.GetAlbaran().GetAlmacen().SetCodigo("A01");
    } else {
      venta.GetAlbaran().GetClienteSalida().SetCliente(1);
      venta.GetAlbaran().GetAlmacen().SetCodigo("A01");
    }
    if (c.totales) {
      directa.CalcularTotales(*q);
      EXPECT_EQ(directa.GetFacturaDocumento().GetNuevo(), 1);
    }
    ASSERT_EQ(directa.Insertar(*s), 1);
    EXPECT_EQ(directa.GetNuevo(), 0);
    ASSERT_EQ(std::stoi(Filas(contar)), antes + 1);
    // Working out totals on a stored document must not turn its invoice back to new, since the
    // save below would then insert a second row.
    if (c.totales) {
      directa.CalcularTotales(*q);
      EXPECT_EQ(directa.GetFacturaDocumento().GetNuevo(), 0);
    }
    // The unchanged count after this save is what tells an update from another insert.
    directa.Guardar(*s);
    EXPECT_EQ(std::stoi(Filas(contar)), antes + 1);
    EXPECT_EQ(directa.GetNuevo(), 0);
  }
}

}  // namespace
