// The first free code of a table against the client-side first-gap walk, on
// real due-date codes: dense tables, gaps, codes below 1, the limit, and the
// search above a code another writer took.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/codigolibre.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "support/otra_conexion.h"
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
    t.Exec("EXECUTE BLOCK AS DECLARE I INTEGER = " + std::to_string(desde) +
           "; BEGIN WHILE (I <= " + std::to_string(hasta) +
           ") DO BEGIN INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (: I); I = I + 1; END END");
  }
  int32_t Walk(int32_t limite) {
    return PrimerCodigoLibre(*q, {"SELECT VENCIMIENTO_ FROM VENCIMIENTO ORDER BY VENCIMIENTO_"}, {}, limite);
  }
  int32_t WalkSobre(int32_t tomado, int32_t limite) {
    return PrimerCodigoLibre(*q, {"SELECT VENCIMIENTO_ FROM VENCIMIENTO WHERE VENCIMIENTO_>:T ORDER BY VENCIMIENTO_"},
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

// With the removals table the process keeps what it learned of the codes
// between calls: every case above answers as the walk when each call follows
// the ones before it on the same database, first call or not.
TEST_F(CodigoLibreTest, KeptCodesAnswerAsTheWalk) {
  const Caso casos[] = {
      {"dense from 1", {1, 2, 3, 4}, kSinLimite, 5},
      {"a code freed in the middle", {1, 2, 4, 5}, kSinLimite, 3},
      {"filled again", {1, 2, 3, 4, 5}, kSinLimite, 6},
      {"one written above", {1, 2, 3, 4, 5, 6}, kSinLimite, 7},
      {"written above a gap", {1, 2, 3, 4, 5, 6, 9}, kSinLimite, 7},
      {"zero and a negative skip free codes", {-7, 0, 1, 2, 3, 4, 5, 6, 9}, kSinLimite, 10},
      {"1 freed", {2, 3, 4, 5, 6}, kSinLimite, 1},
      {"dense again", {1, 2, 3, 4, 5, 6}, kSinLimite, 7},
      {"limit below the kept codes", {1, 2, 3, 4, 5, 6}, 4, 4},
      {"limit 1", {1, 2, 3, 4, 5, 6}, 1, 1},
      {"no codes", {}, kSinLimite, 1},
  };
  constexpr TCodigosEnUso kConBajas{"VENCIMIENTO", "VENCIMIENTO_", "VENCIMIENTO_BAJAS"};
  for (int vez = 0; vez < 2; ++vez) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(c.nombre) + (vez ? ", again" : ""));
      Guardar(c.codigos);
      t.tr.Commit();
      EXPECT_EQ(PrimerCodigoLibre(*q, kConBajas, c.limite), c.esperado);
      EXPECT_EQ(Walk(c.limite), c.esperado);
      t.tr.Commit();
    }
  }
}

// What the caller's own transaction wrote counts, and what it rolled back
// does not: codes written and freed there, and a delete committed by another
// attachment while the process kept what it learned.
TEST_F(CodigoLibreTest, KeptCodesFollowWritesNotYetCommitted) {
  constexpr TCodigosEnUso kConBajas{"VENCIMIENTO", "VENCIMIENTO_", "VENCIMIENTO_BAJAS"};
  t.Exec("DELETE FROM VENCIMIENTO");
  GuardarTramo(1, 3000);
  t.tr.Commit();
  ASSERT_EQ(PrimerCodigoLibre(*q, kConBajas, kSinLimite), 3001);

  struct Paso {
    const char* nombre;
    const char* sql;  // run in the caller's transaction
    bool deshacer;    // rolled back after the answer
    int32_t esperado;
  };
  const Paso pasos[] = {
      {"own code above", "INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (3001)", true, 3002},
      {"rolled back", nullptr, false, 3001},
      {"own code below 1", "INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (-1)", true, 3002},
      {"own delete", "DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ = 1500", true, 1500},
      {"delete rolled back", nullptr, false, 3001},
      {"own code change", "UPDATE VENCIMIENTO SET VENCIMIENTO_ = 5000 WHERE VENCIMIENTO_ = 7", true, 7},
      {"committed delete of the highest", "DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ = 3000", false, 3000},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.nombre);
    if (p.sql) t.Exec(p.sql);
    EXPECT_EQ(PrimerCodigoLibre(*q, kConBajas, kSinLimite), p.esperado);
    EXPECT_EQ(Walk(kSinLimite), p.esperado);
    if (p.deshacer) t.tr.Rollback();
    else if (t.tr.InTransaction()) t.tr.Commit();
  }

  // Freed by another attachment after this one learned 1 .. 2999.
  TIBDatabase otra;
  otra.DatabaseName = t.path;
  otra.Open();
  TIBTransaction tr(otra);
  TIBSQL borrar(otra, tr);
  ExecSQL(borrar, {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ = 20"}, {});
  tr.Commit();
  EXPECT_EQ(PrimerCodigoLibre(*q, kConBajas, kSinLimite), 20);
  EXPECT_EQ(Walk(kSinLimite), 20);
}

// What a refused insert may leave is looked for among this transaction's
// rows of that code only: another code, a committed row and another
// attachment's row of the code stay.
TEST_F(CodigoLibreTest, RemnantsOfARefusedInsertAreTheTransactionsOwnRowsOfTheCode) {
  t.Exec("DELETE FROM VENCIMIENTO");
  t.Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (1)");
  t.tr.Commit();
  OtraConexion otra(t.path);
  otra.tr.StartTransaction();
  ExecSQL(otra.s, {"INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (3)"});

  t.Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (2)");
  t.Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (4)");
  struct Caso {
    int32_t codigo;
    int quitadas;
  };
  for (const Caso& c : {Caso{1, 0}, Caso{3, 0}, Caso{5, 0}, Caso{2, 1}, Caso{2, 0}}) {
    SCOPED_TRACE("code " + std::to_string(c.codigo));
    EXPECT_EQ(QuitarRestosDeAlta(*q, kCodigos, c.codigo), c.quitadas);
  }
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT LIST(VENCIMIENTO_) FROM (SELECT VENCIMIENTO_ FROM VENCIMIENTO ORDER BY 1)"), "1,4");
  otra.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT LIST(VENCIMIENTO_) FROM (SELECT VENCIMIENTO_ FROM VENCIMIENTO ORDER BY 1)"), "1,3,4");
}

}  // namespace
