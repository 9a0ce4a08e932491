// A customer's invoices as the booking site lists them, on the
// business-object schema: the invoice with its customer, and the lines of
// every delivery note it invoices, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erp/invoices/facturascliente.h"
#include "support/seeded_db_test.h"

namespace {

// Customer invoices are read back as short text and compared whole, so one comparison checks both
// the order of the invoices and their content. The fixture's constructor adds rows to the seeded
// database, deliberately out of order. LeerFacturasCliente then hands the invoices of one customer
// to a callback, which flattens them with Resumen: a heading first, then one entry per line.
std::vector<std::string> Resumen(const FacturaCliente& f) {
  // std::to_string writes a double with six decimals, so a total of 110 appears as 110.000000. An
  // empty province leaves two spaces in a row, which the expected texts must keep.
  std::vector<std::string> r{f.serie + "/" + std::to_string(f.numero) + " " + f.nombre + " " + f.provincia + " " +
                             f.tarjeta + " " + std::to_string(f.total) + " " + f.pagado};
  for (const LineaFacturaCliente& l : f.lineas)
    r.push_back(std::to_string(l.numero) + " " + l.concepto + " " + std::to_string(l.subtotal));
  return r;
}

class FacturasClienteTest : public SeededDbTest {
 protected:
  FacturasClienteTest() {
    // The NULL province has to arrive as an empty string, since Resumen concatenates it.
    db.Exec("UPDATE CLIENTE SET NOMBREPILA='Eva', PROVINCIA_=NULL, NUM_TJTA_CREDITO='4000001234564242' "
            "WHERE CLIENTE_=1");
    // Invoice 7 goes in before invoice 5, so the expected order 5, 7 cannot come from insertion
    // order.
    db.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA, CLIENTE_, BASE, CUANTIAIVA, IMPORTEDTO, "
            "IMPORTETOTAL, ANTICIPOTOTAL, COBRADO) VALUES (1, 7, '2027-02-03 10:20:00', 1, 100, 10, 0, 110, 20, 'S')");
    // With no delivery note attached, this invoice must still be reported, with a heading and no
    // lines.
    db.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA, CLIENTE_, IMPORTETOTAL, COBRADO) VALUES "
            "(1, 5, '2027-01-03 10:20:00', 1, 0, 'N')");
    // Two delivery notes of invoice 7, read in type, series, number and line order.
    db.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, SERIEFAC_, NUMEROFAC_) "
            "VALUES (3, 1, 901, 1, 1, 7)");
    // Note 900 is stored after 901 but its lines must come first.
    db.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, SERIEFAC_, NUMEROFAC_) "
            "VALUES (3, 1, 900, 1, 1, 7)");
    for (const char* linea :
         {"(3, 1, 901, 1, 'Cena', 30)", "(3, 1, 900, 2, 'Parking', 8)", "(3, 1, 900, 1, 'Desayuno', 10)"})
      db.Exec(std::string("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CONCEPTO, BASE) VALUES ") + linea);
  }
};

TEST_F(FacturasClienteTest, InvoicesInNumberOrderWithTheirDeliveryNotesLines) {
  std::vector<std::vector<std::string>> leidas;
  LeerFacturasCliente(*q, *db.Query(), 1, [&](const FacturaCliente& f) { leidas.push_back(Resumen(f)); });
  EXPECT_EQ(leidas,
            (std::vector<std::vector<std::string>>{{"1/5 Eva  4000001234564242 0.000000 N"},
                                                   {"1/7 Eva  4000001234564242 110.000000 S", "1 Desayuno 10.000000",
                                                    "2 Parking 8.000000", "1 Cena 30.000000"}}));
  // Customer 2 gets no invoice from the fixture, so the callback must never run for it.
  int otras = 0;
  LeerFacturasCliente(*q, *db.Query(), 2, [&](const FacturaCliente&) { ++otras; });
  EXPECT_EQ(otras, 0);
}

}  // namespace
