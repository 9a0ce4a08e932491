// Business-object base: next free code, generic look-up / existence / delete
// with bound keys, failure reporting, navigation, and the defaults a class
// gets from its column table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/columnas.h"
#include "foundation/conexionbd.h"
#include "foundation/objetogestion.h"
#include "platform/db/ibx.h"
#include "platform/notifier.h"
#include "support/testdb.h"

namespace {

// A minimal entity over a test table.
class TPrueba : public TObjetoGestion {
 public:
  TPrueba(const std::string& tabla, const std::string& clave, bool numerico, uint16_t longitud)
      : TObjetoGestion({tabla.c_str(), clave.c_str(), "Prueba", "", numerico ? uint16_t(0) : longitud}) {}
  void Limpiar() override {
    clave = Variant();
    nombre.clear();
  }
  void CargarDeDataSet(TDataSet& ds) override {
    clave = ds.FieldByName(CampoClave).AsVariant();
    ReadIfPresent(ds, "NOMBRE", nombre);
    MarcarLeido();
  }
  Variant GetClave() const override { return clave; }
  void SetClave(const Variant& v) override { clave = v; }

  Variant clave;
  std::string nombre;
};

// An entity written only with its column table: every default is the base's.
class TConTabla : public TObjetoGestion {
 public:
  TConTabla() : TObjetoGestion({"TCOL", "ID_", "Con tabla", ""}) {}
  Variant GetClave() const override { return Variant(id); }
  void SetClave(const Variant& v) override { id = v.IsEmpty() ? 0 : v.AsInteger(); }
  using TObjetoGestion::CopiarColumnas;

  int32_t id = 0;
  std::string nombre;
  uint8_t activo = 0;

 protected:
  const TColumnasBase* TablaColumnas() const override {
    using namespace columnas;
    static const TColumnas<TConTabla> columnas{{"ID_", &TConTabla::id, kFila | kClave},
                                               {"NOMBRE", &TConTabla::nombre, kFila, "sin nombre"},
                                               {"ACTIVO", &TConTabla::activo, kFila, 1.0}};
    return &columnas;
  }
};

class FoundationObjetoGestion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new TestDb();
    db_->db.ExecuteScript(
        "CREATE TABLE TXT (CODIGO_ VARCHAR(20) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40));\n"
        "CREATE TABLE TNUM (ID_ INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40));\n"
        "CREATE TABLE TCOL (ID_ INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40), ACTIVO CHAR(1));\n");
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  void SetUp() override { notifier_ = std::make_unique<ScopedNotifier>(capt_); }
  void TearDown() override {
    if (db_->tr.InTransaction()) db_->tr.Rollback();
  }

  void Fill(const std::string& table, const std::vector<std::string>& codes) {
    db_->Exec("DELETE FROM " + table);
    for (const auto& c : codes) {
      if (table == "TNUM") db_->Exec("INSERT INTO TNUM (ID_) VALUES (" + c + ")");
      else
        db_->Exec("INSERT INTO " + table + " (" + (table == "ARTICULO" ? "ARTICULO_" : "CODIGO_") + ") VALUES ('" + c +
                  "')");
    }
  }
  long RowCount(const std::string& table) {
    auto q = db_->Query();
    q->SQL.Add("SELECT COUNT(*) FROM " + table);
    q->Open();
    return q->Fields(0).AsInteger();
  }

  static TestDb* db_;
  CapturingNotifier capt_;
  std::unique_ptr<ScopedNotifier> notifier_;
};
TestDb* FoundationObjetoGestion::db_ = nullptr;

// The worked examples of text codes (code length 10), one per path of the search.
TEST_F(FoundationObjetoGestion, TextCodesFollowEveryPathOfTheSearch) {
  struct Case {
    const char* key;
    std::vector<std::string> codes;
    const char* expected;
  } cases[] = {
      {"CLI0007", {"CLI0001", "CLI0002", "CLI0004", "CLI0007"}, "CLI0003"},  // prefix, gap inside
      {"CLI", {"CLI1"}, "CLI2"},                                             // prefix, candidate taken, 2nd attempt
      {"0042", {"0042", "0043", "0044", "0046"}, "0045"},                    // number with leading zero
      {"", {"1", "2", "3", "10"}, "4"},                                      // number code "0"
      {"25", {"25", "26", "28"}, "27"},                                      // other number code
      {"CLI0001", {}, "CLI0001"},                                            // empty table: first candidate
      {"", {}, "1"},
      {"  CLI0007  ", {"CLI0001"}, "CLI0002"},                             // the key is trimmed
      {"X12", {"X11", "X12"}, "X01"},                                      // hex-readable with X: prefix
      {"ABCDEFGHIJ7", {"1", "2", "4"}, "3"},                               // prefix as long as the code
      {"A\xC3\x91O01", {"A\xC3\x91O01", "A\xC3\x91O02"}, "A\xC3\x91O03"},  // lengths count characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("key '") + c.key + "'");
    Fill("TXT", c.codes);
    TPrueba obj("TXT", "CODIGO_", false, 10);
    obj.SetClave(Variant(std::string(c.key)));
    auto q = db_->Query();
    Variant r = obj.SiguienteCodigoLibre(*q);
    ASSERT_EQ(r.kind(), Variant::Kind::Text);
    EXPECT_EQ(r.AsString(), c.expected);
    EXPECT_FALSE(q->Active());
  }
  EXPECT_TRUE(capt_.Messages().empty());
}

TEST_F(FoundationObjetoGestion, TextCodesGiveUpAfterFourTakenCandidates) {
  // Each attempt's candidate overflows into a longer code that is taken:
  // CLI1, CLI10, CLI100 and CLI1000.
  db_->Exec("DELETE FROM TXT");
  for (int width : {1, 2, 3})
    db_->Exec("INSERT INTO TXT (CODIGO_) WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL "
              "SELECT I + 1 FROM N WHERE I < " +
              std::to_string(width == 1   ? 9
                             : width == 2 ? 99
                                          : 999) +
              ") SELECT 'CLI' || LPAD(I, " + std::to_string(width) + ", '0') FROM N");
  db_->Exec("INSERT INTO TXT (CODIGO_) VALUES ('CLI1000')");
  TPrueba obj("TXT", "CODIGO_", false, 10);
  obj.SetClave(Variant("CLI"));
  auto q = db_->Query();
  Variant r = obj.SiguienteCodigoLibre(*q);
  ASSERT_EQ(r.kind(), Variant::Kind::Text);
  EXPECT_EQ(r.AsString(), "");

  // One code fewer and the fourth candidate is free.
  db_->Exec("DELETE FROM TXT WHERE CODIGO_='CLI1000'");
  EXPECT_EQ(obj.SiguienteCodigoLibre(*q).AsString(), "CLI1000");
}

TEST_F(FoundationObjetoGestion, IntegerCodesTakeTheFirstGapFromOne) {
  struct Case {
    std::vector<std::string> codes;
    int expected;
  } cases[] = {
      {{"1", "2", "3", "5"}, 4}, {{"1", "2", "3"}, 4}, {{}, 1},
      {{"0", "1", "2"}, 1},  // the walk stops at the first row
      {{"2", "3"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.codes));
    Fill("TNUM", c.codes);
    TPrueba obj("TNUM", "ID_", true, 0);
    auto q = db_->Query();
    Variant r = obj.SiguienteCodigoLibre(*q);
    ASSERT_EQ(r.kind(), Variant::Kind::Int);
    EXPECT_EQ(r.AsInteger(), c.expected);
  }
}

TEST_F(FoundationObjetoGestion, PacksMenusAndVouchersNumberInTheArticleTable) {
  Fill("ARTICULO", {"1", "2", "3", "7"});
  for (const char* table : {"PACK", "MENU", "BONO"}) {
    SCOPED_TRACE(table);
    // Neither the table nor the key column exists: only ARTICULO is searched.
    TPrueba obj(table, std::string(table) + "_", false, 10);
    obj.SetClave(Variant(""));
    auto q = db_->Query();
    EXPECT_EQ(obj.SiguienteCodigoLibre(*q).AsString(), "4");
  }
}

TEST_F(FoundationObjetoGestion, KeyOfSeveralColumnsHasNoNextCode) {
  TPrueba obj("TXT", "CODIGO_;NOMBRE", false, 10);
  auto q = db_->Query();
  q->SQL.Add("SELECT 1 FROM RDB$DATABASE");
  Variant r = obj.SiguienteCodigoLibre(*q);
  EXPECT_TRUE(r.IsNull());
  ASSERT_EQ(q->SQL.Count(), 1);
  EXPECT_EQ(q->SQL[0], "SELECT 1 FROM RDB$DATABASE");
}

// Keys are bound, not spliced: a quote inside a key is just a character, and
// an integer key still matches an integer column.
TEST_F(FoundationObjetoGestion, GenericStatementsBindTheKey) {
  struct Case {
    const char* table;
    const char* key;
    bool numeric;
    Variant value;
  } cases[] = {
      {"TXT", "CODIGO_", false, Variant("O'BRIEN")},
      {"TXT", "CODIGO_", false, Variant("A' OR '1'='1")},
      {"TNUM", "ID_", true, Variant(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.AsString());
    db_->Exec(std::string("DELETE FROM ") + c.table);
    auto ins = db_->Sql();
    ins->SQL.Add(std::string("INSERT INTO ") + c.table + " (" + c.key + ", NOMBRE) VALUES (:K, 'uno')");
    ins->ParamByName("K").SetVariant(c.value);
    ins->ExecQuery();
    db_->Exec(std::string("INSERT INTO ") + c.table + " (" + c.key + ", NOMBRE) VALUES (" + (c.numeric ? "4" : "'B'") +
              ", 'otro')");

    TPrueba obj(c.table, c.key, c.numeric, 20);
    auto q = db_->Query();
    auto s = db_->Sql();
    obj.SetClave(c.value);
    EXPECT_TRUE(obj.Existe(*q));
    EXPECT_EQ(obj.Consultar(*q), 1);
    EXPECT_EQ(obj.nombre, "uno");
    EXPECT_EQ(obj.GetNuevo(), 0);
    EXPECT_EQ(obj.Eliminar(*s), 1);
    EXPECT_EQ(obj.GetCargado(), 0);
    EXPECT_FALSE(obj.Existe(*q));
    EXPECT_EQ(RowCount(c.table), 1);  // the other row is untouched
  }
  EXPECT_TRUE(capt_.Messages().empty());
}

// A class that only hands the base its column table is cleared, written,
// read back, changed and copied by the base's defaults.
TEST_F(FoundationObjetoGestion, TheColumnTableDrivesTheDefaults) {
  db_->Exec("DELETE FROM TCOL");
  auto q = db_->Query();
  auto s = db_->Sql();
  // The stored row of code 7, in the test's transaction.
  auto fila = [&] {
    auto r = db_->Query();
    r->SQL.Add("SELECT NOMBRE || '/' || ACTIVO FROM TCOL WHERE ID_ = 7");
    r->Open();
    return r->Eof() ? std::string() : r->Fields(0).AsString();
  };
  TConTabla o;
  o.id = 9;
  o.nombre = "viejo";
  o.MarcarLeido();
  o.Limpiar();
  EXPECT_EQ(o.id, 0);
  EXPECT_EQ(o.nombre, "sin nombre");
  EXPECT_EQ(o.activo, 1);
  EXPECT_EQ(o.GetNuevo(), 1);
  EXPECT_EQ(o.GetCargado(), 0);

  o.id = 7;
  o.nombre = "uno";
  EXPECT_EQ(o.Insertar(*s), 1);
  EXPECT_EQ(o.GetNuevo(), 0);
  EXPECT_EQ(fila(), "uno/S");

  o.nombre = "dos";
  o.activo = 0;
  EXPECT_EQ(o.Actualizar(*s), 1);
  EXPECT_EQ(fila(), "dos/N");

  TConTabla leida;
  leida.SetClave(Variant(7));
  EXPECT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.nombre, "dos");
  EXPECT_EQ(leida.activo, 0);
  EXPECT_EQ(leida.GetNuevo(), 0);

  TConTabla copia;
  copia.CopiarColumnas(leida);
  EXPECT_EQ(copia.id, 7);
  EXPECT_EQ(copia.nombre, "dos");
  EXPECT_EQ(copia.GetNuevo(), 1);  // copying moves no row state
  EXPECT_TRUE(capt_.Messages().empty());
}

// Without a column table there is nothing to clear or read by default, and
// the default insert and update write nothing.
TEST_F(FoundationObjetoGestion, WithoutAColumnTableTheDefaultsDoNothingOrRaise) {
  class TSinTabla : public TObjetoGestion {
   public:
    TSinTabla() : TObjetoGestion({"TCOL", "", "", "", TFichaObjeto::kSinCodigo}) {}
  } o;
  auto q = db_->Query();
  auto s = db_->Sql();
  EXPECT_THROW(o.Limpiar(), std::logic_error);
  q->SQL.Add("SELECT * FROM TCOL");
  q->Open();
  EXPECT_THROW(o.CargarDeDataSet(*q), std::logic_error);
  q->Close();
  EXPECT_EQ(o.Insertar(*s), 0);
  EXPECT_EQ(o.Actualizar(*s), 0);
}

TEST_F(FoundationObjetoGestion, ConsultarOfAMissingKeyChangesNothing) {
  Fill("TXT", {"A"});
  TPrueba obj("TXT", "CODIGO_", false, 10);
  obj.SetClave(Variant("Z"));
  obj.nombre = "kept";
  auto q = db_->Query();
  EXPECT_EQ(obj.Consultar(*q), 0);
  EXPECT_EQ(obj.nombre, "kept");
  EXPECT_EQ(obj.GetNuevo(), 1);
  EXPECT_EQ(obj.GetCargado(), 0);
}

// Database errors are reported to the notifier (never waiting) and give the
// failure value; the flags stay as they were.
TEST_F(FoundationObjetoGestion, DatabaseErrorsAreReportedAndGiveTheFailureValue) {
  TPrueba obj("NO_SUCH_TABLE", "CODIGO_", false, 10);
  obj.SetClave(Variant("A"));
  auto q = db_->Query();
  auto s = db_->Sql();

  struct Case {
    const char* prefix;
    bool withMessage;
    std::function<int()> run;
  } cases[] = {
      {"Existe - Prueba\n\n", false, [&] { return obj.Existe(*q) ? 1 : 0; }},
      {"Consulta - Prueba\n\n", false, [&] { return obj.Consultar(*q); }},
      {"Eliminar - Prueba\n\n", true, [&] { return obj.Eliminar(*s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    capt_.Clear();
    EXPECT_EQ(c.run(), 0);
    auto shown = capt_.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].kind, MsgKind::Error);
    EXPECT_EQ(shown[0].text.rfind(c.prefix, 0), 0u) << shown[0].text;
    if (c.withMessage) EXPECT_GT(shown[0].text.size(), std::string(c.prefix).size());
    else EXPECT_EQ(shown[0].text, c.prefix);
    EXPECT_EQ(obj.GetNuevo(), 1);
  }
}

// A lost connection is no error of the look-up: it reaches the caller (whose
// call counts it in the outage) and nothing is reported.
TEST_F(FoundationObjetoGestion, ALostConnectionIsRaisedAgainNotReported) {
  constexpr long kLecturaDeRedFallida = 335544726;  // isc_net_read_err
  // A database of its own: the one the others share is never taken for lost.
  TestDb perdida;
  perdida.db.ExecuteScript("CREATE TABLE TXT (CODIGO_ VARCHAR(20) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40));\n");
  TPrueba obj("TXT", "CODIGO_", false, 10);
  obj.SetClave(Variant("A"));
  auto q = perdida.Query();
  auto s = perdida.Sql();
  struct Case {
    const char* name;
    std::function<int()> run;
  } cases[] = {
      {"Existe", [&] { return obj.Existe(*q) ? 1 : 0; }},
      {"Consultar", [&] { return obj.Consultar(*q); }},
      {"Eliminar", [&] { return obj.Eliminar(*s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    capt_.Clear();
    FailNextStatementForTesting(perdida.path, kLecturaDeRedFallida);
    try {
      c.run();
      ADD_FAILURE() << "no error";
    } catch (const EIBError& e) {
      EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    }
    EXPECT_TRUE(capt_.Messages().empty());
  }
}

TEST_F(FoundationObjetoGestion, NavigationMovesTheKeyOnly) {
  Fill("TXT", {"A", "B", "C"});
  TPrueba obj("TXT", "CODIGO_", false, 10);
  auto q = db_->Query();
  q->SQL.Add("SELECT CODIGO_ FROM TXT WHERE CODIGO_ > :DESDE ORDER BY CODIGO_");

  // Empty dataset: Primero fails and keeps the key.
  q->ParamByName("DESDE").SetString("Z");
  q->Open();
  obj.SetDataSet(q.get());
  obj.SetClave(Variant("K"));
  EXPECT_FALSE(obj.Primero());
  EXPECT_FALSE(obj.Ultimo());
  EXPECT_FALSE(obj.BuscarPrimero());
  EXPECT_EQ(obj.GetClave().AsString(), "K");
  q->Close();

  q->ParamByName("DESDE").SetString("");
  q->Open();
  EXPECT_TRUE(obj.Primero());
  EXPECT_EQ(obj.GetClave().AsString(), "A");
  EXPECT_TRUE(obj.Siguiente());
  EXPECT_EQ(obj.GetClave().AsString(), "B");
  EXPECT_TRUE(obj.Siguiente());
  EXPECT_EQ(obj.GetClave().AsString(), "C");
  EXPECT_TRUE(obj.Anterior());
  EXPECT_EQ(obj.GetClave().AsString(), "B");
  EXPECT_TRUE(obj.Ultimo());
  EXPECT_EQ(obj.GetClave().AsString(), "C");
  EXPECT_EQ(obj.GetCargado(), 0);  // moving does not load
  EXPECT_TRUE(obj.BuscarPrimero());
  EXPECT_EQ(obj.GetClave().AsString(), "A");
  EXPECT_EQ(obj.GetCargado(), 1);
}

TEST(FoundationConjuntoBase, IndexOutsideTheListRaisesTheListError) {
  TConjuntoConexiones lista;
  EXPECT_EQ(lista.GetNumElementos(), 0);
  EXPECT_THROW(lista.GetElemento(0), EListError);
  EXPECT_THROW(lista.GetElemento(-1), EListError);
}

}  // namespace
