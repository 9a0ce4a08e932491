// A customer's invoices on the older schema generation, read into the values
// the business-object schema's reader gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hotel/v4/facturasclientev4.h"
#include "support/testdb.h"

namespace {

// Seeded: customer 1 with invoice 98 (two lines) and invoice 99 (a fee, one line).
TEST(FacturasClienteV4Test, TheOlderTablesGiveTheSameValues) {
  TestDb db(schema::Kind::HotelV4);
  std::vector<std::string> leidas;
  LeerFacturasClienteV4(*db.Query(), *db.Query(), 1, [&](const FacturaCliente& f) {
    leidas.push_back(f.serie + "/" + std::to_string(f.numero) + ":" + std::to_string(f.lineas.size()));
  });
  EXPECT_EQ(leidas, (std::vector<std::string>{"1/98:2", "1/99:1"}));
}

}  // namespace
