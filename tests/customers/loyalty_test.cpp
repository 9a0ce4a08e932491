// Loyalty cards, card types and their detail rules: which rule applies to a
// sale line, what a type stores, how a card is written to its customer's row,
// and what an error leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "customers/cliente.h"
#include "customers/tarjetafidelizacion.h"
#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/marca.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "support/seeded_db_test.h"

namespace {

using LoyaltyTest = SeededDbTest;

// Puts the rule straight into Detalles without giving it a type. The amount is fixed at 1, so a
// test tells its rules apart by their points. The reference is to the heap object that the list
// owns, so it stays good when later calls grow the list.
TDetalleTjtaFidelizacion& AddRule(TTipoTarjetaFidelizacion& tipo, int32_t puntos) {
  auto& d = *tipo.Detalles.emplace_back(std::make_unique<TDetalleTjtaFidelizacion>());
  d.SetPuntos(puntos);
  d.SetImporte(1);
  return d;
}

// ---------------------------------------------------------------- applicable rule

// Rules of type 7, each told apart by its points. Windows are whole days.
void InsertRankingRules(TestDb& db) {
  // Only A1, M1 and S1 get a master row here. The rules below also name codes such as A5 and M4
  // that this function gives no name, so a search has to find a rule by its code even where no
  // name is added for it.
  db.Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A1', 'Agua')");
  db.Exec("INSERT INTO MARCA (MARCA_, MARCA) VALUES ('M1', 'Marca uno')");
  db.Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('S1', 'Refrescos')");
  // The values run in the order of the INSERT below: type, article, subfamily, brand, first day,
  // last day, points. NULL means that the rule does not look at that code or has no such date. The
  // amount of 1 is added by the INSERT.
  const char* rules[] = {
      "7, 'A1', NULL, NULL, '2027-06-01', '2027-06-30', 1",   // article, windowed
      "7, NULL, NULL, 'M1', '2027-06-01', '2027-06-30', 2",   // brand, windowed
      "7, NULL, 'S1', NULL, '2027-06-10', '2027-06-20', 3",   // subfamily, windowed
      "7, 'A1', NULL, NULL, NULL, NULL, 4",                   // article, no window
      "7, NULL, 'S1', NULL, NULL, NULL, 5",                   // subfamily, no window
      "7, NULL, NULL, 'M1', NULL, NULL, 6",                   // brand, no window
      "7, 'A2', NULL, NULL, '2027-01-01', NULL, 7",           // start only
      "7, 'A3', NULL, NULL, NULL, '2027-12-31', 8",           // end only
      "8, 'A6', NULL, NULL, NULL, NULL, 9",                   // another type
      "7, NULL, NULL, 'M2', '2027-07-01', '2027-07-31', 10",  // starts the next day
      "7, 'A4', NULL, 'M4', NULL, NULL, 11",                  // article and brand
      "7, 'A5', NULL, NULL, NULL, NULL, 12",                  // article, no window
  };
  for (const char* r : rules)
    db.Exec(std::string("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, "
                        "FIDE_TT_SUBFAMILIA_, FIDE_TT_MARCA_, FIDE_TT_INICIO, FIDE_TT_FIN, FIDE_TT_PTOS_ACUM, "
                        "FIDE_TT_IMP_ACUM) VALUES (") +
            r + ", 1)");
}

// The codes, brand and moment of one sale line. An empty code stands for a line that has none.
struct RankCase {
  const char* name;
  const char* articulo;
  const char* subfamilia;
  const char* marca;
  TDateTime fecha;
  int32_t puntos;  // of the rule expected; 0 = none applies
};

// The order checked is windowed article, windowed brand, windowed subfamily, then windowless
// article, subfamily and brand. Brand and subfamily change places between the two halves: for A9,
// S1 and M1 the brand's rule 2 wins in June, but in August the subfamily's rule 5 wins over the
// brand's rule 6.
TEST_F(LoyaltyTest, ApplicableRuleFollowsThePriorityTable) {
  InsertRankingRules(db);
  // Noon on 15 June is inside the windows of A1, M1 and S1 at once, so those rules compete. On 1
  // August every window that has both dates is over, which leaves the windowless rules.
  const TDateTime junio15 = EncodeDateTime(2027, 6, 15, 12, 0, 0);
  const TDateTime agosto = D(2027, 8, 1);
  // Windows compare days, not moments: 30 June at 23:30 is later than the stored last day at
  // midnight, yet rule 1 must still win over rule 4. A window with one date missing is neither
  // open-ended nor windowless: the rules of A2 and A3 never apply.
  const RankCase cases[] = {
      {"windowed article beats everything", "A1", "S1", "M1", junio15, 1},
      {"window includes its first day", "A1", "", "", D(2027, 6, 1), 1},
      {"window includes its last day, any hour", "A1", "", "", EncodeDateTime(2027, 6, 30, 23, 30, 0), 1},
      {"after the window the windowless article", "A1", "", "", D(2027, 7, 1), 4},
      {"windowed brand beats windowed subfamily", "A9", "S1", "M1", junio15, 2},
      {"windowed subfamily", "A9", "S1", "M9", junio15, 3},
      {"windowless article loses to windowed brand", "A5", "", "M1", junio15, 2},
      {"windowless article loses to windowed subfamily", "A5", "S1", "", junio15, 3},
      {"windowless subfamily beats windowless brand", "A9", "S1", "M1", agosto, 5},
      {"windowless brand", "A9", "", "M1", agosto, 6},
      {"windowless article beats windowless subfamily", "A5", "S1", "M1", agosto, 12},
      {"window starting the next day does not apply", "", "", "M2", D(2027, 6, 30), 0},
      {"window with a start only never applies", "A2", "", "", junio15, 0},
      {"window with an end only never applies", "A3", "", "", junio15, 0},
      {"rules of another type are ignored", "A6", "", "", junio15, 0},
      {"empty codes match nothing", "", "", "", junio15, 0},
      {"rule with article and brand matches once", "A4", "", "M4", junio15, 11},
  };
  // The type is neither stored nor loaded. Its code is enough, as the search reads the rules from
  // the table and not from Detalles, which is empty here.
  TTipoTarjetaFidelizacion tipo;
  tipo.FIDE_TT_TIPO_ = 7;
  for (const RankCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto regla = tipo.BuscarDetalleAplicable(*q, c.articulo, c.subfamilia, c.marca, c.fecha);
    // The search has to close the query whether it finds a rule or not, as the same query serves
    // the next case.
    EXPECT_FALSE(q->Active());
    if (c.puntos == 0) {
      EXPECT_EQ(regla, nullptr);
      continue;
    }
    // A fatal check, as the lines below read through the pointer. A failure here ends the test,
    // and the remaining cases do not run.
    ASSERT_NE(regla, nullptr);
    EXPECT_EQ(regla->FIDE_TT_PTOS_ACUM, c.puntos);
    EXPECT_EQ(regla->Tipo, nullptr);  // the caller's, in no type's list
  }
}

// A rule that is found brings an object, with code and name, for the column it is set on. The
// columns that are NULL give a null pointer, so a caller has to test each getter before using it.
TEST_F(LoyaltyTest, ApplicableRuleCarriesItsNamesAndWindow) {
  InsertRankingRules(db);
  TTipoTarjetaFidelizacion tipo;
  tipo.FIDE_TT_TIPO_ = 7;
  auto articulo = tipo.BuscarDetalleAplicable(*q, "A1", "", "", D(2027, 6, 2));
  ASSERT_NE(articulo, nullptr);
  ASSERT_NE(articulo->GetArticulo(), nullptr);
  EXPECT_EQ(articulo->GetArticulo()->GetCodigo(), "A1");
  EXPECT_EQ(articulo->GetArticulo()->GetNombre(), "Agua");
  EXPECT_EQ(articulo->GetSubFamilia(), nullptr);
  EXPECT_EQ(articulo->GetMarca(), nullptr);
  EXPECT_EQ(articulo->FIDE_TT_INICIO, D(2027, 6, 1));
  EXPECT_EQ(articulo->FIDE_TT_FIN, D(2027, 6, 30));

  // On 2 June the brand's window is open and the subfamily's, from 10 June, is not, so rule 2
  // answers although both codes are given.
  auto marca = tipo.BuscarDetalleAplicable(*q, "", "S1", "M1", D(2027, 6, 2));
  ASSERT_NE(marca, nullptr);
  ASSERT_NE(marca->GetMarca(), nullptr);
  EXPECT_EQ(marca->GetMarca()->GetNombre(), "Marca uno");
  // Without a brand, and on a day inside 10 to 20 June, the same subfamily now gets its windowed
  // rule 3.
  auto subf = tipo.BuscarDetalleAplicable(*q, "", "S1", "", D(2027, 6, 12));
  ASSERT_NE(subf, nullptr);
  ASSERT_NE(subf->GetSubFamilia(), nullptr);
  EXPECT_EQ(subf->GetSubFamilia()->GetNombre(), "Refrescos");
}

// ---------------------------------------------------------------- card types

TEST_F(LoyaltyTest, TypeStoresNullForBlankTextsAndNumbersNotAboveZero) {
  // Both ways of writing a type must store the same values, so one set of expectations serves the
  // insert and the update.
  for (const bool actualizar : {false, true}) {
    SCOPED_TRACE(actualizar ? "update" : "insert");
    TTipoTarjetaFidelizacion tipo;
    tipo.FIDE_TT_TIPO_ = 20;
    if (actualizar) {
      // The old row holds a text and two nines in columns that must end as NULL. An update that
      // merely skipped blank or zero values would leave them there and fail.
      db.Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_DESCRIPCION, FIDE_TT_PUNTOS_ACUM, "
              "FIDE_TT_IMP_MIN_VENTA) VALUES (20, 'antes', 9, 9)");
    }
    // Blanks count only for deciding whether a text is empty: three blanks are stored as NULL,
    // while the account below keeps the blanks around its digits.
    tipo.FIDE_TT_DESCRIPCION = "   ";
    tipo.FIDE_TT_CTA_CONTABLE = " 4380001 ";
    tipo.FIDE_TT_OBSERVACIONES = "";
    // Zero and negative numbers alike are stored as NULL, so a reader of the table cannot tell a
    // zero from a value that was never set.
    tipo.FIDE_TT_PUNTOS_ACUM = 0;
    tipo.FIDE_TT_PUNTOS_META = -5;
    tipo.FIDE_TT_PUNTOS_DTO = 100;
    tipo.FIDE_TT_IMPORTE_ACUM = 0;
    tipo.FIDE_TT_IMP_DTO = -1.5;
    tipo.FIDE_TT_IMP_MIN_VENTA = 0;
    tipo.FIDE_TT_EQUIV_IMPORTE = 2.5;
    EXPECT_EQ(actualizar ? tipo.Actualizar(*sql) : tipo.Insertar(*sql), 1);

    // FIDE_TT_EQUIV_PUNTOS, FIDE_TT_SINCRONIZADO and FIDE_TT_TODOS_ART are not set above. Their
    // rows check what a type writes for fields that nobody touched.
    const struct {
      const char* column;
      const char* stored;
    } expected[] = {
        {"FIDE_TT_DESCRIPCION", "<null>"},  {"FIDE_TT_CTA_CONTABLE", " 4380001 "}, {"FIDE_TT_OBSERVACIONES", "<null>"},
        {"FIDE_TT_PUNTOS_ACUM", "<null>"},  {"FIDE_TT_PUNTOS_META", "<null>"},     {"FIDE_TT_PUNTOS_DTO", "100"},
        {"FIDE_TT_IMPORTE_ACUM", "<null>"}, {"FIDE_TT_IMP_DTO", "<null>"},         {"FIDE_TT_IMP_MIN_VENTA", "<null>"},
        {"FIDE_TT_EQUIV_IMPORTE", "2.5"},   {"FIDE_TT_EQUIV_PUNTOS", "<null>"},    {"FIDE_TT_SINCRONIZADO", "N"},
        {"FIDE_TT_TODOS_ART", "S"},
    };
    for (const auto& e : expected) {
      SCOPED_TRACE(e.column);
      EXPECT_EQ(Scalar(std::string("SELECT ") + e.column + " FROM FIDE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=20"), e.stored);
    }
    // The update pass adds its own old row under code 20, so the row of the insert pass has to go
    // first.
    db.Exec("DELETE FROM FIDE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=20");
  }
}

// A new object and a cleared one are not the same: FIDE_TT_CANJE_ART starts as S but is N after
// Limpiar. Code that reuses an object by clearing it therefore stores another flag than code that
// makes a new one.
TEST_F(LoyaltyTest, RedeemArticlesIsSetOnANewTypeAndClearedByLimpiar) {
  const struct {
    const char* name;
    bool limpiar;
    const char* canjeArt;
  } cases[] = {{"new", false, "S"}, {"cleared", true, "N"}};
  int32_t codigo = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTipoTarjetaFidelizacion tipo;
    if (c.limpiar) tipo.Limpiar();
    // Set after the clearing, so that the code stored is this one in both cases.
    tipo.FIDE_TT_TIPO_ = codigo;
    ASSERT_EQ(tipo.Insertar(*sql), 1);
    // The text takes the code before it is raised, so the first case reads row 30 and the second
    // one writes and reads row 31.
    const std::string where = " FROM FIDE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=" + std::to_string(codigo++);
    EXPECT_EQ(Scalar("SELECT FIDE_TT_CANJE_ART" + where), c.canjeArt);
    // The other flags are the same in both.
    EXPECT_EQ(Scalar("SELECT FIDE_TT_TODOS_ART || FIDE_TT_CANJE_DTO || FIDE_TT_SUP_SALDO_CANJE || "
                     "FIDE_TT_TODOS_ART_CANJ || FIDE_TT_APLI_COSTE_ART || FIDE_TT_SINCRONIZADO" +
                     where),
              "SSSNSN");
  }
}

TEST_F(LoyaltyTest, TypeStoresItsRulesAndReadsThemBack) {
  // A leftover rule under code 40, for which no type is stored here. Insertar has to remove it
  // before writing its own three, or the count below would be 4.
  db.Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_) VALUES (40, 'VIEJA')");
  TTipoTarjetaFidelizacion tipo;
  tipo.FIDE_TT_TIPO_ = 40;
  tipo.FIDE_TT_DESCRIPCION = "Oro";
  // The opposite of what an untouched type stores, so reading false back shows that the value came
  // from the row.
  tipo.FIDE_TT_TODOS_ART = false;
  auto& art = AddRule(tipo, 2);
  // The rule takes ownership of the article. Only its code is set, so the name seen after reading
  // back cannot have come from this object.
  art.SetArticulo(std::make_unique<TArticulo>());
  art.GetArticulo()->SetCodigo("CAFE");
  art.SetInicio(D(2027, 1, 1));
  art.SetFin(EncodeDateTime(2027, 3, 31, 18, 0, 0));  // stored as the day
  auto& subf = AddRule(tipo, 3);
  subf.SetSubFamilia(std::make_unique<TSubFamilia>());
  subf.GetSubFamilia()->SetCodigo("BEB");
  // The whole part of a TDateTime is the day and the fraction the time. 0.5 is noon with no day,
  // so both dates are stored as NULL and the rule counts as windowless.
  subf.SetInicio(0.5);  // a time of day only: no window
  subf.SetFin(0.75);
  auto& marca = AddRule(tipo, 4);
  marca.SetMarca(std::make_unique<TMarca>());
  marca.GetMarca()->SetCodigo("CASA");

  ASSERT_EQ(tipo.Insertar(*sql), 1);
  EXPECT_EQ(tipo.GetNuevo(), 0);
  // The rule stored before under the same code is gone.
  EXPECT_EQ(Count("FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=40"), 3);
  EXPECT_EQ(Count("FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=40 AND FIDE_TT_SUBFAMILIA_='BEB' "
                  "AND FIDE_TT_INICIO IS NULL AND FIDE_TT_FIN IS NULL AND FIDE_TT_ARTICULO_ IS NULL"),
            1);

  // Only the code is given: Consultar fills in the type's own fields and also loads its rules,
  // each pointing back to this object.
  TTipoTarjetaFidelizacion leido;
  leido.FIDE_TT_TIPO_ = 40;
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(leido.FIDE_TT_DESCRIPCION, "Oro");
  EXPECT_FALSE(leido.FIDE_TT_TODOS_ART);
  ASSERT_EQ(leido.Detalles.size(), 3u);
  // The rules are recognised by their points, since no order is promised for the list. The
  // subfamily's rule, with 3 points, was already checked in the table above.
  for (const auto& d : leido.Detalles) {
    EXPECT_EQ(d->Tipo, &leido);
    if (d->FIDE_TT_PTOS_ACUM == 2) {
      ASSERT_NE(d->GetArticulo(), nullptr);
      EXPECT_EQ(d->GetArticulo()->GetNombre(), "Café");  // from the seeded article
      EXPECT_EQ(d->FIDE_TT_FIN, D(2027, 3, 31));
    } else if (d->FIDE_TT_PTOS_ACUM == 4) {
      ASSERT_NE(d->GetMarca(), nullptr);
      EXPECT_EQ(d->GetMarca()->GetNombre(), "Café de la Casa");
    }
  }

  // Copied rules have no type; inserting the copy stores them under its code.
  TTipoTarjetaFidelizacion copia;
  // The copy gets its own rule objects. It needs another code before it is inserted, because
  // Insertar replaces whatever rules are stored under the type's code.
  copia.Copiar(leido);
  ASSERT_EQ(copia.Detalles.size(), 3u);
  EXPECT_EQ(copia.Detalles[0]->Tipo, nullptr);
  copia.FIDE_TT_TIPO_ = 41;
  ASSERT_EQ(copia.Insertar(*sql), 1);
  EXPECT_EQ(Count("FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=41"), 3);
  EXPECT_EQ(Count("FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=40"), 3);

  // Deleting a type leaves its rules.
  EXPECT_EQ(leido.Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM FIDE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=40"), 0);
  // The rules outlive their type, which is why Insertar clears the code first: a type made again
  // under 40 would otherwise take over these three.
  EXPECT_EQ(Count("FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=40"), 3);
}

// Insertar writes the type and then its rules in list order. The first rule goes in, the second
// fails on its 40-character code and the third is not reached, hence the count of 1 before the
// rollback.
TEST_F(LoyaltyTest, AFailingRuleReachesTheCallerWhoRollsBack) {
  TTipoTarjetaFidelizacion tipo;
  tipo.FIDE_TT_TIPO_ = 50;
  AddRule(tipo, 1).SetArticulo(std::make_unique<TArticulo>());
  tipo.Detalles[0]->GetArticulo()->SetCodigo("BIEN");
  AddRule(tipo, 2).SetArticulo(std::make_unique<TArticulo>());
  tipo.Detalles[1]->GetArticulo()->SetCodigo(std::string(40, 'X'));  // longer than the column
  AddRule(tipo, 3);
  // Marked beforehand so that the check below means something: a failed insert must leave both the
  // new and the modified mark, so the object still counts as unsaved.
  tipo.MarcarModificado();

  EXPECT_THROW(tipo.Insertar(*sql), EDatabaseError);
  EXPECT_EQ(tipo.GetNuevo(), 1);
  EXPECT_EQ(tipo.GetModificado(), 1);
  // Half written until the caller rolls back.
  EXPECT_EQ(Count("FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=50"), 1);
  // Insertar does not undo its own work. The rollback removes the type's row together with the one
  // rule that was written.
  db.tr.Rollback();
  EXPECT_EQ(Count("FROM FIDE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=50"), 0);
  EXPECT_EQ(Count("FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=50"), 0);
}

TEST_F(LoyaltyTest, ARuleWithoutTypeIsNotStored) {
  // Made on its own and in no type's list, so there is no type code to store it under.
  TDetalleTjtaFidelizacion regla;
  regla.SetPuntos(1);
  EXPECT_THROW(regla.Insertar(*sql), Exception);
  EXPECT_EQ(Count("FROM FIDE_DETALLE_TIPO_TARJETA"), 3);  // the seeded rules
}

// ---------------------------------------------------------------- cards

// Customer 60 holds card "T-60" of the seeded type 1.
void InsertCardHolder(TestDb& db) {
  // The row starts as synchronised, so any write to the card shows by turning SINCRONIZADO to N.
  // The two balances differ, 120 and 100, so that swapping them would be noticed.
  db.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, SINCRONIZADO, TFIDE_NUMERO_, TFIDE_TIPO_, TFIDE_SALDO, "
          "TFIDE_SALDO_CONSOL, TFIDE_FECHA_CONSOL, TFIDE_ACTIVA) "
          "VALUES (60, 'Ana', 'S', 'T-60', 1, 120, 100, '2027-01-31 10:00:00', NULL)");
}

// The number alone finds the customer's row. The same call then loads the card's type and its
// rules, so the caller needs no second look-up.
TEST_F(LoyaltyTest, CardLooksUpItsCustomerRowWithTypeAndRules) {
  InsertCardHolder(db);
  TTarjetaFidelizacion t;
  t.SetNumero("T-60");
  ASSERT_EQ(t.Consultar(*q), 1);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(t.CLIENTE_, 60);
  EXPECT_EQ(t.TFIDE_SALDO, 120);
  EXPECT_EQ(t.TFIDE_SALDO_CONSOL, 100);
  EXPECT_EQ(t.TFIDE_FECHA_CONSOL, EncodeDateTime(2027, 1, 31, 10, 0, 0));
  EXPECT_FALSE(t.TFIDE_ACTIVA);  // NULL reads as inactive
  EXPECT_EQ(t.GetNuevo(), 0);
  EXPECT_EQ(t.GetTipoTarjeta().FIDE_TT_TIPO_, 1);
  EXPECT_EQ(t.GetTipoTarjeta().FIDE_TT_DESCRIPCION, "Cliente habitual");
  EXPECT_EQ(t.GetTipoTarjeta().Detalles.size(), 3u);

  // A number that nobody holds gives 0 and leaves the object as it was, still new and with its
  // balance. The caller has to look at the result, not at the fields.
  TTarjetaFidelizacion otra;
  otra.SetNumero("NO-EXISTE");
  otra.TFIDE_SALDO = 5;
  EXPECT_EQ(otra.Consultar(*q), 0);
  EXPECT_EQ(otra.TFIDE_SALDO, 5);
  EXPECT_EQ(otra.GetNuevo(), 1);
}

// CargarFila reads the current row of a query that the caller opened, whatever columns it selects.
// A missing type column leaves the type alone, while one that is there but NULL sets the code to
// 0.
TEST_F(LoyaltyTest, CardRowWithoutTypeColumnLeavesTheType) {
  InsertCardHolder(db);
  db.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, TFIDE_NUMERO_) VALUES (61, 'Eva', 'T-61')");
  const struct {
    const char* name;
    const char* select;
    int32_t tipo;
  } cases[] = {
      {"no TFIDE_TIPO_ column", "SELECT CLIENTE_, TFIDE_NUMERO_ FROM CLIENTE WHERE CLIENTE_=60", 9},
      {"TFIDE_TIPO_ NULL", "SELECT CLIENTE_, TFIDE_NUMERO_, TFIDE_TIPO_ FROM CLIENTE WHERE CLIENTE_=61", 0},
      {"TFIDE_TIPO_ set", "SELECT CLIENTE_, TFIDE_NUMERO_, TFIDE_TIPO_ FROM CLIENTE WHERE CLIENTE_=60", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTarjetaFidelizacion t;
    // Neither row holds 9, so finding it afterwards means that the type was not touched.
    t.GetTipoTarjeta().FIDE_TT_TIPO_ = 9;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(c.select);
    q->Open();
    EXPECT_EQ(t.CargarFila(*q), 1);
    EXPECT_EQ(t.GetTipoTarjeta().FIDE_TT_TIPO_, c.tipo);
  }
}

// The update reaches the customer's row only if that row still carries the card's number. A card
// object whose number no longer matches cannot overwrite the card that the customer holds now.
TEST_F(LoyaltyTest, CardUpdateWritesOnlyWhileTheRowHoldsItsNumber) {
  InsertCardHolder(db);
  TCliente cliente;
  cliente.SetCliente(60);
  // The case that writes nothing has to come first: it compares with the row as inserted, which
  // the later cases overwrite. 0.75 is 18:00 with no day and, like 0, is stored as NULL.
  const struct {
    const char* name;
    const char* numero;
    TDateTime fecha;
    int filas;
    const char* fechaGuardada;
  } cases[] = {
      {"another number changes nothing", "T-99", D(2027, 5, 1), 0, "31/01/2027 10:00:00"},
      {"no date is NULL", "T-60", 0, 1, "<null>"},
      {"a time of day only is NULL", "T-60", 0.75, 1, "<null>"},
      {"a date and time", "T-60", EncodeDateTime(2027, 5, 1, 9, 30, 0), 1, "01/05/2027 09:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTarjetaFidelizacion t;
    t.SetCliente(&cliente);
    t.SetNumero(c.numero);
    t.GetTipoTarjeta().FIDE_TT_TIPO_ = 2;
    t.TFIDE_SALDO = 7;
    t.TFIDE_SALDO_CONSOL = 6;
    t.TFIDE_FECHA_CONSOL = c.fecha;
    t.TFIDE_ACTIVA = true;
    t.MarcarModificado();
    EXPECT_EQ(t.Actualizar(*sql), c.filas);
    // The mark is cleared even when no row matched, so only the returned count tells the caller
    // that nothing was written.
    EXPECT_EQ(t.GetModificado(), 0);
    EXPECT_EQ(Scalar("SELECT TFIDE_FECHA_CONSOL FROM CLIENTE WHERE CLIENTE_=60"), c.fechaGuardada);
    // A write replaces type, balances and state together and turns SINCRONIZADO to N. With another
    // number the whole row stays as inserted, S included.
    const std::string fila = c.filas ? "T-60|2|7|6|S|N" : "T-60|1|120|100|NULL|S";
    EXPECT_EQ(Scalar("SELECT TFIDE_NUMERO_ || '|' || TFIDE_TIPO_ || '|' || TFIDE_SALDO || '|' || "
                     "TFIDE_SALDO_CONSOL || '|' || TRIM(COALESCE(TFIDE_ACTIVA, 'NULL')) || '|' || SINCRONIZADO "
                     "FROM CLIENTE WHERE CLIENTE_=60"),
              fila);
  }
}

// A card has no row of its own: removing it is an update of its customer's row, which also marks
// that row as not synchronised.
TEST_F(LoyaltyTest, CardRemovalEmptiesTheSixColumnsAndKeepsTheRow) {
  InsertCardHolder(db);
  TCliente cliente;
  cliente.SetCliente(60);
  TTarjetaFidelizacion t;
  t.SetCliente(&cliente);
  t.SetNumero("T-60");
  t.TFIDE_SALDO = 120;
  EXPECT_EQ(t.Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM CLIENTE WHERE CLIENTE_=60 AND TFIDE_NUMERO_ IS NULL AND TFIDE_TIPO_ IS NULL AND "
                  "TFIDE_SALDO IS NULL AND TFIDE_SALDO_CONSOL IS NULL AND TFIDE_FECHA_CONSOL IS NULL AND "
                  "TFIDE_ACTIVA IS NULL AND SINCRONIZADO='N' AND NOMBRE='Ana'"),
            1);
  EXPECT_EQ(t.GetNumero(), "T-60");  // the object keeps its values
  EXPECT_EQ(t.TFIDE_SALDO, 120);
}

TEST_F(LoyaltyTest, CardWithoutCustomerRaisesAndWritesNothing) {
  InsertCardHolder(db);
  // Pointers to the two methods, so that both go through the same checks.
  const struct {
    const char* name;
    int (TTarjetaFidelizacion::*op)(TIBSQL&);
  } cases[] = {{"update", &TTarjetaFidelizacion::Actualizar}, {"remove", &TTarjetaFidelizacion::Eliminar}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTarjetaFidelizacion t;
    t.SetNumero("T-60");
    t.CLIENTE_ = 60;  // read from a row, but not held by a customer object
    t.TFIDE_SALDO = 1;
    t.MarcarModificado();
    EXPECT_THROW((t.*c.op)(*sql), Exception);
    // Unlike an update that matches no row, a raised error leaves the modified mark in place.
    EXPECT_EQ(t.GetModificado(), 1);
    EXPECT_EQ(Scalar("SELECT TFIDE_NUMERO_ || '|' || TFIDE_SALDO || '|' || SINCRONIZADO FROM CLIENTE "
                     "WHERE CLIENTE_=60"),
              "T-60|120|S");
  }
}

TEST_F(LoyaltyTest, CardCopyAndClear) {
  TCliente cliente;
  TTarjetaFidelizacion origen;
  origen.SetNumero("T-1");
  origen.TFIDE_SALDO = 3;
  // A cleared card is active, so false here shows that the copy really took over the value.
  origen.TFIDE_ACTIVA = false;
  origen.CLIENTE_ = 4;
  origen.SetCliente(&cliente);
  origen.GetTipoTarjeta().FIDE_TT_TIPO_ = 2;
  AddRule(origen.GetTipoTarjeta(), 5);

  TTarjetaFidelizacion copia;
  copia.Copiar(origen);
  EXPECT_EQ(copia.GetNumero(), "T-1");
  EXPECT_EQ(copia.TFIDE_SALDO, 3);
  EXPECT_FALSE(copia.TFIDE_ACTIVA);
  EXPECT_EQ(copia.CLIENTE_, 4);
  EXPECT_EQ(copia.GetCliente(), nullptr);  // the holder is not copied
  EXPECT_EQ(copia.GetTipoTarjeta().FIDE_TT_TIPO_, 2);
  ASSERT_EQ(copia.GetTipoTarjeta().Detalles.size(), 1u);
  // The copy owns rules of its own, so changing or clearing one card's type leaves the other's
  // rules alone.
  EXPECT_NE(copia.GetTipoTarjeta().Detalles[0].get(), origen.GetTipoTarjeta().Detalles[0].get());

  // Clearing reaches into the card's type too: its code goes back to 0 and its rules are dropped.
  // The card becomes active again, not inactive.
  origen.Limpiar();
  EXPECT_EQ(origen.GetNumero(), "");
  EXPECT_TRUE(origen.TFIDE_ACTIVA);
  EXPECT_EQ(origen.CLIENTE_, 0);
  EXPECT_EQ(origen.GetCliente(), &cliente);  // clearing keeps the holder
  EXPECT_EQ(origen.GetTipoTarjeta().FIDE_TT_TIPO_, 0);
  EXPECT_TRUE(origen.GetTipoTarjeta().Detalles.empty());
  EXPECT_EQ(origen.GetNuevo(), 1);
}

}  // namespace
