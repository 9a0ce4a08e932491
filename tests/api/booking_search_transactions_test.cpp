// The transactions one booking-site search starts on the server, on the
// seeded hotel: the free room types of a stay, the calendar and the final
// price of every listed type, as the site asks them one after another. The
// calls only read, so they read on their pooled attachments' kept read-only
// transaction and on the settings store's own, both kept from an earlier
// search: a search may start one for each at most.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "platform/db/ibx.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;

const char* const kLlegada = "2027-04-05";
const char* const kSalida = "2027-04-08";

// One search; how many listed types got a price other than nothing.
int Buscar(ApiServer& api) {
  const nlohmann::json tipos =
      nlohmann::json::parse(
          ResultText(api.Get(std::string("GetTiposHabitacionConLibresJSON/") + kLlegada + "/" + kSalida)))
          .at("TIPOS_HABITACIONES");
  EXPECT_EQ(api.Get("GetDatosCalendarioJSON").status, 200);
  int conPrecio = 0;
  for (const auto& t : tipos) {
    std::string ruta =
        "CalcularPrecioFinalDetalle/" + t.at("TIPOHAB_").get<std::string>() + "/SA/" + kLlegada + "/" + kSalida;
    for (int i = 0; i < 7; ++i) ruta += "/N";
    ruta += "/0/0/2/STD/2027-01-01";
    if (ResultText(api.Get(ruta)).rfind("0,00--", 0) != 0) ++conPrecio;
  }
  return conPrecio;
}

TEST(BookingSearchTransactions, ASearchStartsAtMostTwoTransactions) {
  ApiServer api(schema::Kind::Hotel);
  ASSERT_GT(Buscar(api), 0);  // the session, the attachment and the settings store's reader made
  const uint64_t antes = FirebirdTransactionsStarted();
  ASSERT_GT(Buscar(api), 0);
  EXPECT_LE(FirebirdTransactionsStarted() - antes, 2u);
}

}  // namespace
