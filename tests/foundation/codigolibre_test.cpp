// The first free code of a table against the client-side first-gap walk, on
// real due-date codes: dense tables, gaps, codes below 1, the limit, and the
// search above a code another writer took.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/codigolibre.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

constexpr TCodigosEnUso kCodigos{"VENCIMIENTO", "VENCIMIENTO_"};
constexpr int32_t kSinLimite = std::numeric_limits<int32_t>::max();

struct Caso {
  const char* nombre;
  std::vector<int32_t> codigos;
  int32_t limite;
  int32_t esperado;  // the walk's answer over every code
};

class CodigoLibreTest : public ::testing::Test {
 protected:
  void Guardar(const std::vector<int32_t>& codigos) {
    t.Exec("DELETE FROM VENCIMIENTO");
    for (int32_t c : codigos) t.Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (" + std::to_string(c) + ")");
  }
  // Dense runs of codes, from `desde` to `hasta` both included, in one
  // statement (": I" is the block's variable, not a parameter).
  void GuardarTramo(int32_t desde, int32_t hasta) {
    t.Exec("EXECUTE BLOCK AS DECLARE I INTEGER = " + std::to_string(desde) + "; BEGIN WHILE (I <= " +
           std::to_string(hasta) + ") DO BEGIN INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (: I); I = I + 1; END END");
  }
  int32_t Walk(int32_t limite) {
    return FirstFreeNumber(*q, {"SELECT VENCIMIENTO_ FROM VENCIMIENTO ORDER BY VENCIMIENTO_"}, {}, limite);
  }
  int32_t WalkSobre(int32_t tomado, int32_t limite) {
    return FirstFreeNumber(*q,
                           {"SELECT VENCIMIENTO_ FROM VENCIMIENTO WHERE VENCIMIENTO_>:T ORDER BY VENCIMIENTO_"},
                           {{"T", tomado}}, limite, tomado + 1);
  }

  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
};

TEST_F(CodigoLibreTest, AnswersAsTheWalkOverEveryCode) {
  const Caso casos[] = {
      {"no codes", {}, kSinLimite, 1},
      {"dense from 1", {1, 2, 3, 4}, kSinLimite, 5},
      {"1 free", {2, 3, 4}, kSinLimite, 1},
      {"gap in the middle", {1, 2, 4, 5}, kSinLimite, 3},
      {"gap after the first", {1, 3}, kSinLimite, 2},
      {"zero counts as a code", {0, 1, 2}, kSinLimite, 4},
      {"zero and a negative skip the free 3 and 4", {-7, 0, 1, 2, 5}, kSinLimite, 6},
      {"negatives only", {-3, -2}, kSinLimite, 3},
      {"negatives past a high code", {-2, -1, 0, 9}, kSinLimite, 4},
      {"limit stops a dense table", {1, 2, 3, 4}, 3, 3},
      {"limit stops the walk before the gap", {1, 2, 3, 4, 6}, 2, 2},
      {"limit above the gap", {1, 2, 4}, 10, 3},
      {"limit 1", {1, 2}, 1, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Guardar(c.codigos);
    EXPECT_EQ(Walk(c.limite), c.esperado);
    EXPECT_EQ(PrimerCodigoLibre(*q, kCodigos, c.limite), c.esperado);
  }
}

TEST_F(CodigoLibreTest, AnswersAsTheWalkAboveATakenCode) {
  struct CasoSobre {
    const char* nombre;
    std::vector<int32_t> codigos;
    int32_t tomado, limite, esperado;
  };
  const CasoSobre casos[] = {
      {"nothing above", {1, 2, 3}, 3, kSinLimite, 4},
      {"dense above", {1, 2, 3, 4, 5}, 2, kSinLimite, 6},
      {"gap above", {1, 2, 3, 5, 6}, 2, kSinLimite, 4},
      {"free right above", {1, 2, 5}, 2, kSinLimite, 3},
      {"codes below are not read", {-5, 0, 1, 3, 4}, 2, kSinLimite, 5},
      {"limit", {1, 2, 3, 4, 5}, 2, 4, 4},
  };
  for (const CasoSobre& c : casos) {
    SCOPED_TRACE(c.nombre);
    Guardar(c.codigos);
    EXPECT_EQ(WalkSobre(c.tomado, c.limite), c.esperado);
    EXPECT_EQ(PrimerCodigoLibreSobre(*q, kCodigos, c.tomado, c.limite), c.esperado);
  }
}

// Thousands of codes, where the count and the engine's walk take over from
// the client: a dense table, and gaps near the start, the middle and the end.
TEST_F(CodigoLibreTest, LargeTablesAnswerAsTheWalk) {
  struct Tramos {
    const char* nombre;
    std::vector<std::pair<int32_t, int32_t>> tramos;
    int32_t esperado;
  };
  const Tramos casos[] = {
      {"dense 5,000", {{1, 5000}}, 5001},
      {"gap at 2", {{1, 1}, {3, 5000}}, 2},
      {"gap at 2,500", {{1, 2499}, {2501, 5000}}, 2500},
      {"gap at 4,999", {{1, 4998}, {5000, 5000}}, 4999},
      {"codes below 1 push past the gap", {{-100, 4000}, {4200, 5000}}, 4102},
  };
  for (const Tramos& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM VENCIMIENTO");
    for (const auto& [desde, hasta] : c.tramos) GuardarTramo(desde, hasta);
    EXPECT_EQ(Walk(kSinLimite), c.esperado);
    EXPECT_EQ(PrimerCodigoLibre(*q, kCodigos, kSinLimite), c.esperado);
    EXPECT_EQ(PrimerCodigoLibreSobre(*q, kCodigos, 1000, kSinLimite), WalkSobre(1000, kSinLimite));
  }
}

}  // namespace
