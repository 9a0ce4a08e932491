// The transactions one booking-site search starts on the server, on the
// seeded hotel: the free room types of a stay, the calendar and the final
// price of every listed type, as the site asks them one after another. The
// calls only read, so they read on their pooled attachments' kept read-only
// transaction and on the settings store's own, both kept from an earlier
// search: a search may start one for each at most. The statements each of
// its calls runs once a search has been made: what is kept of the database
// answers them, so a call reads the change counters once at most.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "platform/db/ibx.h"
#include "sentencias_ejecutadas.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;

const char* const kLlegada = "2027-04-05";
const char* const kSalida = "2027-04-08";

// One search; how many listed types got a price other than nothing. `llamar`
// makes each call (the path given), by default a plain GET.
int Buscar(ApiServer& api, const std::function<rest_test::Reply(const std::string&)>& llamar = {}) {
  const auto get = [&](const std::string& ruta) { return llamar ? llamar(ruta) : api.Get(ruta); };
  const nlohmann::json tipos =
      nlohmann::json::parse(ResultText(get(std::string("GetTiposHabitacionConLibresJSON/") + kLlegada + "/" + kSalida)))
          .at("TIPOS_HABITACIONES");
  EXPECT_EQ(get("GetDatosCalendarioJSON").status, 200);
  int conPrecio = 0;
  for (const auto& t : tipos) {
    std::string ruta =
        "CalcularPrecioFinalDetalle/" + t.at("TIPOHAB_").get<std::string>() + "/SA/" + kLlegada + "/" + kSalida;
    for (int i = 0; i < 7; ++i) ruta += "/N";
    ruta += "/0/0/2/STD/2027-01-01";
    if (ResultText(get(ruta)).rfind("0,00--", 0) != 0) ++conPrecio;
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

// A read of a change counter: the schema's or that of what is kept.
bool LeeUnContador(const std::string& texto) {
  return texto.find("CAMBIOS_ESQUEMA") != std::string::npos || texto.find("CALENDARIO_CAMBIOS") != std::string::npos;
}

// With nothing changed since the last search, each call of the next one runs
// one statement that reads a change counter, and nothing else of the
// database but what its own method reads afresh.
TEST(BookingSearchTransactions, EachCallOfASearchReadsTheChangeCountersOnceAtMost) {
  ApiServer api(schema::Kind::Hotel);
  ASSERT_GT(Buscar(api), 0);
  std::vector<std::pair<std::string, std::vector<std::string>>> llamadas;
  ASSERT_GT(Buscar(api,
                   [&](const std::string& ruta) {
                     SentenciasEjecutadas::Empezar();
                     rest_test::Reply r = api.Get(ruta);
                     llamadas.emplace_back(ruta, SentenciasEjecutadas::Terminar());
                     return r;
                   }),
            0);
  ASSERT_GE(llamadas.size(), 3u);
  for (const auto& [ruta, textos] : llamadas) {
    SCOPED_TRACE(ruta);
    int contadores = 0;
    std::string todos;
    for (const std::string& t : textos) {
      contadores += LeeUnContador(t) ? 1 : 0;
      todos += t + "\n";
    }
    EXPECT_LE(contadores, 1) << todos;
  }
}

}  // namespace
