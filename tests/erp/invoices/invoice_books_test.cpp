// The single-column updates of the invoices over notes and of the direct
// invoices: each writes its TicketBAI id and its validation on the row of its
// own book (FACTURA for sales, FACTURACOMPRA for purchases), by its series
// and number, and leaves the row of the same key in the other book alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "erp/filas.h"
#include "erp/invoices/facturadirectaentrada.h"
#include "erp/invoices/facturadirectasalida.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturasalidarectificativa.h"
#include "foundation/serie.h"

namespace {

class InvoiceBooks : public PruebaConBase {
 protected:
  // TICKETBAI_ID (0 when NULL) and VALIDADO of the row of `numero`, series
  // 1, in the sales book, then in the purchase book.
  std::string Libros(int numero) {
    const std::string n = std::to_string(numero);
    return Filas("SELECT COALESCE(TICKETBAI_ID, 0) || VALIDADO FROM FACTURA WHERE SERIE_ = 1 AND FACTURA_ = " + n) +
           " " +
           Filas("SELECT COALESCE(TICKETBAI_ID, 0) || VALIDADO FROM FACTURACOMPRA WHERE SERIEFAC_ = 1 AND FACTURA_ = " +
                 n);
  }
};

TEST_F(InvoiceBooks, EachInvoiceWritesOnTheRowOfItsOwnBook) {
  struct Case {
    const char* nombre;
    std::function<std::unique_ptr<TDocumento>()> crear;
    const char* libros;  // a direct invoice has no validation of its own
  };
  const Case cases[] = {
      {"sales", [] { return std::make_unique<TFacturaSalidaAlmacen>(); }, "55S 0N"},
      {"corrective", [] { return std::make_unique<TFacturaSalidaRectificativa>(); }, "55S 0N"},
      {"purchase", [] { return std::make_unique<TFacturaEntradaAlmacen>(); }, "0N 55S"},
      {"direct sales", [] { return std::make_unique<TFacturaDirectaSalida>(); }, "55N 0N"},
      {"direct purchase", [] { return std::make_unique<TFacturaDirectaEntrada>(); }, "0N 55N"},
  };
  int numero = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    ++numero;
    const std::string n = std::to_string(numero);
    t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (1, " + n + ")");
    t.Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (1, " + n + ")");
    std::unique_ptr<TDocumento> f = c.crear();
    f->GetSerie()->SetSerie(1);
    f->SetNumero(numero);
    f->SetTicketBaiId(55);
    f->MarcarValidado();
    EXPECT_EQ(f->GuardarTicketBaiId(*s), 1);
    f->SetValidado(*s);
    EXPECT_EQ(Libros(numero), c.libros);
  }
}

TEST_F(InvoiceBooks, TheDescriptionNamesTheInvoiceSeriesAndNumber) {
  struct Case {
    std::function<std::unique_ptr<TDocumento>()> crear;
    const char* descripcion;
  };
  const Case cases[] = {
      {[] { return std::make_unique<TFacturaSalidaAlmacen>(); }, "Factura de Venta : 0003/0000042"},
      {[] { return std::make_unique<TFacturaSalidaRectificativa>(); }, "Factura de Venta : 0003/0000042"},
      {[] { return std::make_unique<TFacturaEntradaAlmacen>(); }, "Factura de Compra : 0003/0000042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descripcion);
    std::unique_ptr<TDocumento> f = c.crear();
    f->GetSerie()->SetSerie(3);
    f->SetNumero(42);
    EXPECT_EQ(f->GetDescripcion(), c.descripcion);
  }
}

}  // namespace
