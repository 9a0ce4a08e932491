// Rates: storage and save rules of their lists, deep copies, the applicability
// test, day-price look-ups, withdrawn rates and the rate list.
#include <memory>
#include <string>

#include "erp/articles/vendedor.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/regimen.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "rates_fixture.h"

namespace {

// Adds one loader to the rates fixture. Tests hand q to the calls that read and sql to those that
// save or delete, and use db to put rows in place or look at them past the classes under test.
class TarifaTest : public RatesDbTest {
 protected:
  // Rate STD as stored, with its day prices of board AD for 1 to 3 March 2027.
  void LeerStdMarzo(TTarifaCorvana& t) {
    t.SetCodigo("STD");
    // An ASSERT that fails here leaves only this helper, not the calling test, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE to stop there too.
    ASSERT_EQ(t.Consultar(*q), 1);
    TRegimen ad;
    ad.SetCodigo("AD");
    // The final true asks for the check against the rate's withdrawal date, which throws if the
    // interval reaches it. Day conditions are not loaded here; a test that needs them calls
    // CargarCondicionesDia itself.
    t.CargarPreciosDia(*q, D(2027, 3, 1), D(2027, 3, 3), &ad, true);
  }
};

// Builds an unsaved rate. Limpiar runs before the code and name are set, so nothing it resets can
// undo them.
std::unique_ptr<TTarifaCorvana> NuevaTarifa(const std::string& codigo) {
  auto t = std::make_unique<TTarifaCorvana>();
  t->Limpiar();
  t->SetCodigo(codigo);
  t->TARIFAHOTEL = "Tarifa " + codigo;
  return t;
}

// Takes one rate through its whole life. The numeric fields get different values (50, 10, 3, 48,
// 25, 30, 9), so two columns swapped in the insert or in the read would show up as a wrong value.
TEST_F(TarifaTest, InsertReadUpdateDelete) {
  auto t = NuevaTarifa("PRUEBA");
  t->REEMBOLSABLE = true;
  t->OBS_TARIFAHOTEL = "Notas";
  t->SetFechaAlta(0);
  t->IMPORTE_DEPOSITO = 50;
  t->PORCENTAJE_DEPOSITO = 10;
  t->CCAR_DEPOSITO_ = 3;
  t->PLAZO_CANCELACION = 48;
  t->IMPORTE_CANCELACION = 25;
  t->PORCENTAJE_CANCELACION = 30;
  t->ID_CHANNELMANAGER = "77";
  t->IDREST_CHANNEL = 9;
  t->Descripcion_ChannelManager = "Test rate";
  t->DESC_REST_CHANNELMANAGER = "Plan";
  t->RegimenChannel().SetCodigo("MP");
  EXPECT_EQ(t->Insertar(*sql), 1);
  // FECHA_ALTA 0 is saved as today and the object keeps the moment it took.
  EXPECT_EQ(t->FECHA_ALTA.DatePart(), Date());
  // TIPO_CCAR_DEPOSITO is never set by the test: the save stores 'C' along with a non-zero
  // CCAR_DEPOSITO_. ID_CHANNEL was not set either and must reach the table as NULL, not as 0 or an
  // empty text.
  EXPECT_EQ(Count("FROM TARIFA_HOTEL WHERE TARIFAHOTEL_='PRUEBA' AND FECHA_ALTA=CURRENT_DATE AND FECHA_BAJA IS NULL "
                  "AND CCAR_DEPOSITO_=3 AND TIPO_CCAR_DEPOSITO='C' AND ID_CHANNEL IS NULL AND REGIMEN_CHANNEL='MP'"),
            1);
  // A successful insert turns the object from new into loaded, with no need to read it back.
  EXPECT_EQ(t->GetNuevo(), 0);
  EXPECT_EQ(t->GetCargado(), 1);

  // A second object does the reading, so the values checked below can only have come from the
  // table.
  TTarifaCorvana leida;
  leida.SetCodigo("PRUEBA");
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.TARIFAHOTEL, "Tarifa PRUEBA");
  EXPECT_TRUE(leida.REEMBOLSABLE);
  EXPECT_FALSE(leida.VISIBLE_WEB);
  EXPECT_EQ(leida.OBS_TARIFAHOTEL, "Notas");
  // Read back, the date equals Date() with no time of day, unlike the inserted object, which kept
  // the moment. The NULL withdrawal date reads as 0.
  EXPECT_EQ(leida.FECHA_ALTA, Date());
  EXPECT_EQ(leida.FECHA_BAJA, 0.0);
  EXPECT_EQ(leida.IMPORTE_DEPOSITO, 50);
  EXPECT_EQ(leida.PORCENTAJE_DEPOSITO, 10);
  EXPECT_EQ(leida.CCAR_DEPOSITO_, 3);
  EXPECT_EQ(leida.PLAZO_CANCELACION, 48);
  EXPECT_EQ(leida.IMPORTE_CANCELACION, 25);
  EXPECT_EQ(leida.PORCENTAJE_CANCELACION, 30);
  EXPECT_EQ(leida.ID_CHANNELMANAGER, "77");
  EXPECT_EQ(leida.IDREST_CHANNEL, 9);
  EXPECT_EQ(leida.Descripcion_ChannelManager, "Test rate");
  EXPECT_EQ(leida.DESC_REST_CHANNELMANAGER, "Plan");
  EXPECT_EQ(leida.RegimenChannel().GetCodigo(), "MP");
  EXPECT_EQ(leida.RegimenChannel().REGIMEN, "Media pensión");  // joined board
  EXPECT_TRUE(leida.RegimenChannel().CENA);

  // An account of 0 means none: the update must store NULL in both CCAR_DEPOSITO_ and its type
  // column, which held 3 and 'C' until now.
  leida.CCAR_DEPOSITO_ = 0;
  leida.SetFechaBaja(D(2027, 6, 1));
  leida.VISIBLE_WEB = true;
  EXPECT_EQ(leida.Actualizar(*sql), 1);
  EXPECT_EQ(
      Count("FROM TARIFA_HOTEL WHERE TARIFAHOTEL_='PRUEBA' AND FECHA_BAJA='2027-06-01' AND CCAR_DEPOSITO_ IS NULL "
            "AND TIPO_CCAR_DEPOSITO IS NULL AND VISIBLE_WEB='S'"),
      1);

  EXPECT_EQ(leida.Eliminar(*sql), 1);
  // The row is already gone, so the second delete reports 0 rows instead of failing.
  EXPECT_EQ(leida.Eliminar(*sql), 0);
  EXPECT_EQ(leida.TARIFAHOTEL, "Tarifa PRUEBA");  // the object stays as it was
}

// Consultar brings the sellers and offers with the rate, while day prices and conditions stay
// empty until their own load calls. Code that needs prices must therefore call CargarPreciosDia as
// well.
TEST_F(TarifaTest, ConsultarReadsSellersAndOffersButNotDayPrices) {
  TTarifaCorvana t;
  t.SetCodigo("NRF");
  ASSERT_EQ(t.Consultar(*q), 1);
  ASSERT_EQ(t.Vendedores.size(), 1u);
  EXPECT_EQ(t.Vendedores[0]->GetVendedor(), "0001");
  EXPECT_EQ(t.FECHA_BAJA, D(2027, 10, 1));
  EXPECT_TRUE(t.PreciosDiaEstancia.empty());
  EXPECT_TRUE(t.CondicionesDia.empty());

  TTarifaCorvana std;
  std.SetCodigo("STD");
  ASSERT_EQ(std.Consultar(*q), 1);
  ASSERT_EQ(std.Ofertas.size(), 2u);
  EXPECT_EQ(std.Ofertas[0]->OFERTAHOTEL, "Reserva anticipada");
  EXPECT_EQ(std.Ofertas[1]->DTO_XY_X, 3);
  // Each offer points back at the rate object that holds it, so the pointer is good only as long
  // as that object lives.
  EXPECT_EQ(std.Ofertas[1]->Tarifa, &std);
  EXPECT_TRUE(std.Ofertas[0]->TiposHabitacion.empty());  // the offers' lists are left to whoever applies them
  // BuscarOferta takes an offer's number, not its position, and returns the position in Ofertas:
  // number 2 sits at 1, and number 3, which the rate lacks, gives -1.
  EXPECT_EQ(std.BuscarOferta(2), 1);
  EXPECT_EQ(std.BuscarOferta(3), -1);

  // A code with no row returns 0 and leaves the object as it was: the name set beforehand stays
  // and the object still counts as new.
  TTarifaCorvana nada;
  nada.SetCodigo("NADA");
  nada.TARIFAHOTEL = "antes";
  EXPECT_EQ(nada.Consultar(*q), 0);
  EXPECT_EQ(nada.TARIFAHOTEL, "antes");
  EXPECT_EQ(nada.GetNuevo(), 1);
}

// Pins down how stored flags and boards are read. Only a capital 'S' means true; 's', '1' and NULL
// all read as false.
TEST_F(TarifaTest, ReadingRules) {
  struct Case {
    const char* code;
    const char* reembolsable;
    const char* regimen;  // REGIMEN_CHANNEL
    bool expected;
    const char* board;
  } cases[] = {
      {"R1", "'S'", "'AD'", true, "AD"},
      {"R2", "'s'", "'NOPE'", false, ""},  // unknown board: empty channel board
      {"R3", "'1'", "NULL", false, ""},
      {"R4", "NULL", "'SA'", false, "SA"},
  };
  for (const Case& c : cases) {
    // The cases carry their own SQL quotes so that NULL can be passed as a keyword. The same value
    // goes into REEMBOLSABLE and VISIBLE_WEB, which must follow the same rule.
    db.Exec(
        std::string(
            "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, REEMBOLSABLE, VISIBLE_WEB, REGIMEN_CHANNEL) VALUES ('") +
        c.code + "', 'x', " + c.reembolsable + ", " + c.reembolsable + ", " + c.regimen + ")");
    TTarifaCorvana t;
    // Both flags start as the opposite of what is expected and the board starts as ANTES, so a
    // read that skipped a field instead of setting it would fail. For R4 the flags start true and
    // the NULL must turn them false.
    t.REEMBOLSABLE = t.VISIBLE_WEB = !c.expected;
    t.RegimenChannel().SetCodigo("ANTES");
    t.SetCodigo(c.code);
    ASSERT_EQ(t.Consultar(*q), 1) << c.code;
    EXPECT_EQ(t.REEMBOLSABLE, c.expected) << c.code;
    EXPECT_EQ(t.VISIBLE_WEB, c.expected) << c.code;
    EXPECT_EQ(t.RegimenChannel().GetCodigo(), c.board) << c.code;
  }
}

// Follows three ways a price row can leave or change at a save: a stored zero the rate never
// loaded, a record edited to 0, and a record edited to a new price.
TEST_F(TarifaTest, SaveRemovesZeroPricesAndRewritesEditedRecords) {
  TTarifaCorvana t;
  ASSERT_NO_FATAL_FAILURE(LeerStdMarzo(t));
  ASSERT_EQ(t.PreciosDiaEstancia.size(), 9u);  // three types, three days, board AD only

  // A zero-priced row stored by another program goes at any save.
  db.Exec(
      "UPDATE PRECIODIA_ESTANCIA SET PRECIO=0 WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='IND' AND REGIMEN_='MP' AND DIA='2027-05-05'");
  // An edited price is rewritten; an edited price of 0 is deleted.
  TPrecioDiaEstancia& nuevo = *t.PreciosDiaEstancia[size_t(t.BuscarPrecioDiaEstancia(D(2027, 3, 2), "DOB", "AD"))];
  nuevo.PRECIO = 99;
  nuevo.MarcarModificado();
  // The look-up returns an int that is negative when nothing matches, and the cast to size_t would
  // turn that into a huge index. It is fit for use here because the day, type and board were
  // loaded by LeerStdMarzo.
  TPrecioDiaEstancia& cero = *t.PreciosDiaEstancia[size_t(t.BuscarPrecioDiaEstancia(D(2027, 3, 3), "DOB", "AD"))];
  cero.PRECIO = 0;
  cero.MarcarModificado();
  TPrecioDiaSuplemento& supl =
      *t.PreciosDiaSuplemento[size_t(t.BuscarPrecioDiaSuplemento(D(2027, 3, 1), "DOB", "AD", "CAMA"))];
  supl.PRECIO = 0;
  supl.MarcarModificado();

  EXPECT_EQ(t.Actualizar(*sql), 1);
  EXPECT_EQ(Count("FROM PRECIODIA_ESTANCIA WHERE PRECIO=0"), 0);
  // ConsultarPrecioDiaEstancia asks the database and not the held list, so it shows what the save
  // really stored.
  EXPECT_EQ(t.ConsultarPrecioDiaEstancia(*q, D(2027, 3, 2), "DOB", "AD"), 99);
  EXPECT_EQ(
      Count(
          "FROM PRECIODIA_ESTANCIA WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='DOB' AND REGIMEN_='AD' AND DIA='2027-03-03'"),
      0);
  // A deleted row answers 0, the same as a price that never existed. The CUNA price of the same
  // day, type and board must survive, since the delete is per supplement.
  EXPECT_EQ(t.ConsultarPrecioDiaSuplemento(*q, D(2027, 3, 1), "DOB", "AD", "CAMA"), 0);
  EXPECT_EQ(t.ConsultarPrecioDiaSuplemento(*q, D(2027, 3, 1), "DOB", "AD", "CUNA"), 5);
  EXPECT_EQ(t.ConsultarPrecioDiaEstancia(*q, D(2027, 3, 1), "DOB", "AD"), 90);  // untouched rows stay
  // Writing a record clears its edited mark.
  EXPECT_FALSE(nuevo.GetModificado());
  // A full year of STD is 365 days by three room types by three boards, 3285 rows. Two are gone:
  // the zero row of IND/MP on 5 May and the DOB/AD price of 3 March that was edited to 0.
  EXPECT_EQ(Count("FROM PRECIODIA_ESTANCIA WHERE TARIFAHOTEL_='STD'"), 3285 - 2);
  // Sellers and offers are rewritten as held.
  EXPECT_EQ(Count("FROM TARIFAHOTEL_OFERTAS WHERE TARIFAHOTEL_='STD'"), 2);
}

// A save writes the day records marked edited and leaves the others' rows as
// stored, whatever the records hold; a copy of the rate keeps which are which.
TEST_F(TarifaTest, SaveWritesOnlyTheEditedDayRecordsAlsoFromACopy) {
  struct Case {
    const char* name;
    bool editado;
    bool copia;
  };
  const Case cases[] = {
      {"untouched: rows stay", false, false},
      {"edited: rows rewritten", true, false},
      {"untouched, saved from a copy: rows stay", false, true},
      {"edited, saved from a copy: rows rewritten", true, true},
  };
  const std::string estancia =
      "SELECT PRECIO FROM PRECIODIA_ESTANCIA WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='DOB' AND REGIMEN_='AD' "
      "AND DIA='2027-03-02'";
  const std::string suplemento =
      "SELECT PRECIO FROM PRECIODIA_SUPLEMENTO WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='DOB' AND REGIMEN_='AD' "
      "AND SUPLEMENTO_='CAMA' AND DIA='2027-03-01'";
  const std::string condicion =
      "SELECT ESTANCIA_MINIMA FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='DOB' "
      "AND DIA='2027-08-14'";
  // Raised before each case, so the cases use 41, 42, 43 and 44. The database is shared by the
  // four: case two stores 42, and case three must then find 42 still there although its records
  // hold 43. A fixed value would hide a row written by mistake.
  int valor = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTarifaCorvana t;
    ASSERT_NO_FATAL_FAILURE(LeerStdMarzo(t));
    // LeerStdMarzo loads prices only. Without this call CondicionesDia would be empty and the
    // look-up for 14 August would have nothing to find.
    t.CargarCondicionesDia(*q);
    // Reads the stored value with plain SQL, so neither the rate's lists nor its look-ups take
    // part in the comparison.
    const auto leido = [&](const std::string& select) { return std::stod(Scalar(select)); };
    const double antes[] = {leido(estancia), leido(suplemento), leido(condicion)};

    ++valor;
    TPrecioDiaEstancia& e = *t.PreciosDiaEstancia[size_t(t.BuscarPrecioDiaEstancia(D(2027, 3, 2), "DOB", "AD"))];
    TPrecioDiaSuplemento& s =
        *t.PreciosDiaSuplemento[size_t(t.BuscarPrecioDiaSuplemento(D(2027, 3, 1), "DOB", "AD", "CAMA"))];
    TCondicionesDiaTarifa& k = *t.CondicionesDia[size_t(t.BuscarCondicionDia(D(2027, 8, 14), "DOB"))];
    // The values change in every case, marked or not. In the unmarked cases memory and table then
    // differ, which shows that the save goes by the mark and does not compare values.
    e.PRECIO = valor;
    s.PRECIO = valor;
    k.ESTANCIA_MINIMA = valor;
    if (c.editado) {
      e.MarcarModificado();
      s.MarcarModificado();
      k.MarcarModificado();
    }
    if (c.copia) {
      // The copy is a fresh object that was never read from the database, so the edited marks it
      // saves by can only have come through Copiar.
      TTarifaCorvana copia;
      copia.Copiar(t);
      copia.Actualizar(*sql);
    } else {
      t.Actualizar(*sql);
    }
    EXPECT_EQ(leido(estancia), c.editado ? valor : antes[0]);
    EXPECT_EQ(leido(suplemento), c.editado ? valor : antes[1]);
    EXPECT_EQ(leido(condicion), c.editado ? valor : antes[2]);
  }
}

// A condition row that sets no limit is stored by the save that inserts it and removed by the
// following one, so the removal does not touch rows written in the same save.
TEST_F(TarifaTest, ConditionsThatRestrictNothingLastUntilTheNextSave) {
  TTarifaCorvana t;
  t.SetCodigo("STD");
  ASSERT_EQ(t.Consultar(*q), 1);
  // A new record starts open ('A') with all its limits at 0, which is what makes it restrict
  // nothing once type and day are filled in.
  auto c = std::make_unique<TCondicionesDiaTarifa>();
  c->TipoHabitacion().SetCodigo("IND");
  c->DIA = D(2027, 6, 1);
  // Tells the save that this record has no row yet. The list takes ownership with the push_back.
  c->MarcarPorInsertar();
  t.CondicionesDia.push_back(std::move(c));
  t.Actualizar(*sql);
  EXPECT_EQ(Count("FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='IND'"), 1);
  EXPECT_EQ(
      Scalar("SELECT TARIFA_CERRADA FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='IND'"),
      "A");

  t.Actualizar(*sql);
  EXPECT_EQ(Count("FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='IND'"), 0);
  EXPECT_EQ(Count("FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_='STD'"), 3);  // the restricting ones stay
}

// A save replaces the stored sellers with those the object holds. An object given only a code and
// a name holds none, so NRF loses its seller 0001. Call Consultar before Actualizar whenever the
// stored lists are to be kept.
TEST_F(TarifaTest, SavingARateNotReadWithConsultarDropsItsSellersAndOffers) {
  TTarifaCorvana t;
  t.SetCodigo("NRF");
  t.TARIFAHOTEL = "No reembolsable";
  t.Actualizar(*sql);
  EXPECT_EQ(Count("FROM USR_BLOQ_TARIFA WHERE TARIFAHOTEL_='NRF'"), 0);

  TTarifaCorvana std;
  std.SetCodigo("STD");
  // Here the rate is read first, so the seller added below joins what was stored instead of
  // replacing it.
  std.Consultar(*q);
  std.Vendedores.push_back(std::make_unique<TVendedor>());
  std.Vendedores.back()->SetVendedor("0001");
  std.Actualizar(*sql);
  EXPECT_EQ(Count("FROM USR_BLOQ_TARIFA WHERE TARIFAHOTEL_='STD' AND VENDEDOR_='0001'"), 1);
}

// The code alone is enough to delete a rate with all its dependent rows; nothing has to be read
// first.
TEST_F(TarifaTest, DeletingARateTakesItsRowsAlong) {
  TTarifaCorvana t;
  t.SetCodigo("STD");
  EXPECT_EQ(t.Eliminar(*sql), 1);
  for (const char* table :
       {"PRECIODIA_ESTANCIA", "PRECIODIA_SUPLEMENTO", "CONDICIONESDIA_TARIFA", "TARIFAHOTEL_OFERTAS"})
    EXPECT_EQ(Count(std::string("FROM ") + table + " WHERE TARIFAHOTEL_='STD'"), 0) << table;
  EXPECT_EQ(Count("FROM OFERTA_HOTEL"), 2);  // the offers themselves stay
}

// A hotel database made by another program may name its day indexes
// otherwise: the day prices read the same, in the same order.
TEST_F(TarifaTest, DayPricesReadTheSameWhereTheDayIndexesHaveOtherNames) {
  // Loads three days for every board and writes the records to one string in list order, so
  // comparing two strings checks both content and order. It uses EXPECT because a failing ASSERT
  // returns without a value, which a lambda returning a string cannot do.
  const auto leer = [](TestDb& base) {
    auto consulta = base.Query();
    TTarifaCorvana t;
    t.SetCodigo("STD");
    EXPECT_EQ(t.Consultar(*consulta), 1);
    t.CargarPreciosDia(*consulta, D(2027, 3, 1), D(2027, 3, 3), nullptr, true);
    std::string r;
    for (const auto& p : t.PreciosDiaEstancia)
      r += FormatDateTime("yyyy-mm-dd", p->DIA) + " " + p->TipoHabitacion().TIPOHABITACION_ + " " +
           p->Regimen().REGIMEN_ + " " + FloatToStr(p->PRECIO) + "; ";
    for (const auto& p : t.PreciosDiaSuplemento)
      r +=
          FormatDateTime("yyyy-mm-dd", p->DIA) + " " + p->Suplemento().SUPLEMENTO_ + " " + FloatToStr(p->PRECIO) + "; ";
    // Loading must leave the caller's query closed, ready for its next use.
    EXPECT_FALSE(consulta->Active());
    return r;
  };
  const std::string nuestra = leer(db);
  // Guards the comparison below: two empty or partial strings would also be equal, so the text
  // must first be seen to hold both stay prices (SUI) and supplement prices (CUNA).
  ASSERT_NE(nuestra.find("SUI"), std::string::npos);
  ASSERT_NE(nuestra.find("CUNA"), std::string::npos);
  TestDb otra;
  // The replacement indexes cover the rate and day columns under other names, so a read that
  // insists on the usual index names cannot work here and has to manage without them.
  for (const char* ddl : {"DROP INDEX IX_PRECIODIA_ESTANCIA_DIA", "DROP INDEX IX_PRECIODIA_SUPL_DIA",
                          "CREATE INDEX PRECIO_DIA_IDX ON PRECIODIA_ESTANCIA (TARIFAHOTEL_, DIA)",
                          "CREATE INDEX SUPLEMENTO_DIA_IDX ON PRECIODIA_SUPLEMENTO (TARIFAHOTEL_, DIA)"})
    otra.ExecCommitted(ddl);
  EXPECT_EQ(leer(otra), nuestra);
  EXPECT_EQ(leer(otra), nuestra);  // and again, once that database is known to take no plan
}

// Copies a rate with all its lists filled, then destroys the source. Whatever the copy still
// shared with it would now dangle.
TEST_F(TarifaTest, CopiarIsDeepAndIndependent) {
  auto origen = std::make_unique<TTarifaCorvana>();
  origen->SetCodigo("STD");
  ASSERT_EQ(origen->Consultar(*q), 1);
  origen->CargarPreciosDia(*q, D(2027, 3, 1), D(2027, 3, 2), nullptr, true);
  origen->CargarCondicionesDia(*q);
  // STD has no seller of its own, so one is added; otherwise the copy of that list would go
  // untested.
  origen->Vendedores.push_back(std::make_unique<TVendedor>());
  origen->Vendedores.back()->SetVendedor("0001");
  const size_t nPrecios = origen->PreciosDiaEstancia.size();
  const size_t nSupl = origen->PreciosDiaSuplemento.size();
  // Each day has nine stay prices (three room types by three boards) and four supplement prices,
  // so two days give 18 and 8.
  ASSERT_EQ(nPrecios, 2u * 9u);
  ASSERT_EQ(nSupl, 2u * 4u);

  TTarifaCorvana copia;
  // Marked as new before the copy, so that taking over the flag of the source, which was read from
  // the database, would show.
  copia.MarcarNuevo();
  copia.Copiar(*origen);
  origen.reset();

  EXPECT_EQ(copia.GetCodigo(), "STD");
  EXPECT_EQ(copia.TARIFAHOTEL, "Tarifa estándar");
  EXPECT_EQ(copia.GetNuevo(), 1);  // flags are not copied
  EXPECT_EQ(copia.RegimenChannel().GetCodigo(), "AD");
  EXPECT_EQ(copia.PORCENTAJE_CANCELACION, 50);
  ASSERT_EQ(copia.PreciosDiaEstancia.size(), nPrecios);
  ASSERT_EQ(copia.PreciosDiaSuplemento.size(), nSupl);
  ASSERT_EQ(copia.CondicionesDia.size(), 3u);
  ASSERT_EQ(copia.Ofertas.size(), 2u);
  ASSERT_EQ(copia.Vendedores.size(), 1u);
  EXPECT_EQ(copia.Vendedores[0]->GetVendedor(), "0001");
  // The records must point at the copy that now owns them. A pointer carried over as it was would
  // lead to the destroyed source.
  for (const auto& p : copia.PreciosDiaEstancia) EXPECT_EQ(p->Tarifa, &copia);
  for (const auto& c : copia.CondicionesDia) EXPECT_EQ(c->Tarifa, &copia);
  for (const auto& o : copia.Ofertas) EXPECT_EQ(o->Tarifa, &copia);
  EXPECT_EQ(copia.GetPrecioDiaEstancia(D(2027, 3, 2), "SUI", "MP"), 195);
  EXPECT_EQ(copia.GetPrecioDiaSuplemento(D(2027, 3, 1), "DOB", "SA", "CUNA"), 5);
  EXPECT_EQ(copia.PreciosDiaSuplemento[0]->Suplemento().SUPLEMENTO, "Cama supletoria");

  // A copy that emptied its own lists before reading the source would lose everything when both
  // are the same object.
  copia.Copiar(copia);  // copying onto itself keeps everything
  EXPECT_EQ(copia.PreciosDiaEstancia.size(), nPrecios);
}

TEST_F(TarifaTest, DayPriceLookUps) {
  TTarifaCorvana t;
  t.SetCodigo("STD");
  // The result counts stay and supplement prices together: 18 and 8 for two days, 26 in all.
  EXPECT_EQ(t.CargarPreciosDia(*q, D(2027, 7, 1), D(2027, 7, 2), nullptr, true), 2 * 9 + 2 * 4);
  struct Case {
    TDateTime dia;
    const char* tipo;
    const char* regimen;
    double precio;
  } cases[] = {
      {D(2027, 7, 1), "DOB", "AD", 110},     {D(2027, 7, 2), "SUI", "SA", 170},
      {D(2027, 7, 1) + 0.5, "DOB", "AD", 0},  // a day with a time of day matches nothing
      {D(2027, 7, 1), "dob", "AD", 0},        // codes are case-sensitive
      {D(2027, 7, 3), "DOB", "AD", 0},        // outside the loaded interval
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.GetPrecioDiaEstancia(c.dia, c.tipo, c.regimen), c.precio) << c.tipo << DateTimeToStr(c.dia);
    // Position and price must agree. A price of 0 can stand for not found here because none of the
    // loaded prices looked up is 0.
    EXPECT_EQ(t.BuscarPrecioDiaEstancia(c.dia, c.tipo, c.regimen) >= 0, c.precio != 0);
  }
  EXPECT_EQ(t.GetPrecioDiaSuplemento(D(2027, 7, 2), "DOB", "AD", "CAMA"), 20);
  // This supplement is priced for DOB with board AD but not with MP, so the look-up must match the
  // board too.
  EXPECT_EQ(t.GetPrecioDiaSuplemento(D(2027, 7, 2), "DOB", "MP", "CAMA"), 0);
  // Only 1 and 2 July are loaded, yet 20 August has a price: the Consultar variant goes to the
  // database, and gives 0 where no row exists, as in 2028.
  EXPECT_EQ(t.ConsultarPrecioDiaEstancia(*q, D(2027, 8, 20), "IND", "MP"), 95);
  EXPECT_EQ(t.ConsultarPrecioDiaEstancia(*q, D(2028, 1, 1), "IND", "MP"), 0);

  // The records come with complete room type and board.
  const TPrecioDiaEstancia& p = *t.PreciosDiaEstancia[size_t(t.BuscarPrecioDiaEstancia(D(2027, 7, 1), "DOB", "AD"))];
  EXPECT_EQ(p.TipoHabitacion().TIPOHABITACION, "Doble");
  EXPECT_TRUE(p.Regimen().DESAYUNO);
  EXPECT_EQ(p.Tarifa, &t);
}

// Loading adds to what is held and never overwrites it, so intervals can be loaded piece by piece
// without losing unsaved edits.
TEST_F(TarifaTest, PriceLoadingIsIncrementalAndHeldValuesWin) {
  TTarifaCorvana t;
  t.SetCodigo("STD");
  TRegimen sa;
  sa.SetCodigo("SA");
  // One day with board SA has a stay price for each of the three room types and two supplement
  // prices.
  EXPECT_EQ(t.CargarPreciosDia(*q, D(2027, 3, 1), D(2027, 3, 1), &sa, true), 3 + 2);
  t.PreciosDiaEstancia[0]->PRECIO = 1;
  // The result is again 5 although nothing is added: it counts the prices the interval has, not
  // the records appended. The price changed to 1 must survive.
  EXPECT_EQ(t.CargarPreciosDia(*q, D(2027, 3, 1), D(2027, 3, 1), &sa, true), 3 + 2);
  EXPECT_EQ(t.PreciosDiaEstancia.size(), 3u);
  EXPECT_EQ(t.PreciosDiaSuplemento.size(), 2u);
  EXPECT_EQ(t.PreciosDiaEstancia[0]->PRECIO, 1);

  // An open end reads every price from the start on.
  EXPECT_EQ(t.CargarPreciosDia(*q, D(2027, 12, 30), 0, nullptr, true), 2 * 9 + 2 * 4);
  // STD's prices end on 31 December, so the open interval from the 30th covers two days, 18 stay
  // prices on top of the 3 held.
  EXPECT_EQ(t.PreciosDiaEstancia.size(), 3u + 2 * 9);

  t.LimpiarPreciosDia();
  EXPECT_TRUE(t.PreciosDiaEstancia.empty());
  EXPECT_TRUE(t.PreciosDiaSuplemento.empty());
}

TEST_F(TarifaTest, WithdrawnRateRefusesPricesOnOrAfterItsWithdrawal) {
  TTarifaCorvana t;
  t.SetCodigo("NRF");  // withdrawn from 2027-10-01; FECHA_BAJA not read yet
  try {
    // The interval ends on the withdrawal day itself, which is enough to refuse it; ending on 30
    // September is accepted further down.
    t.CargarPreciosDia(*q, D(2027, 9, 28), D(2027, 10, 1), nullptr, true);
    FAIL() << "expected the withdrawal error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "¡La tarifa no es aplicable a todo el intervalo. Su fecha de baja es 01/10/2027!");
  }
  EXPECT_TRUE(t.PreciosDiaEstancia.empty());
  // The check read the withdrawal date from the database and left it in the object, though the
  // load itself was refused and added no price.
  EXPECT_EQ(t.FECHA_BAJA, D(2027, 10, 1));

  EXPECT_EQ(t.CargarPreciosDia(*q, D(2027, 9, 28), D(2027, 9, 30), nullptr, true), 6);
  // Without the check the interval is read as it is.
  EXPECT_EQ(t.CargarPreciosDia(*q, D(2027, 9, 28), D(2027, 10, 2), nullptr, false), 6);

  // Unlike the price load, which throws, the condition load reports a withdrawn rate as a warning
  // through the notifier and returns 0. The capturing notifier collects that message so that its
  // kind and text can be checked.
  CapturingNotifier avisos;
  ScopedNotifier scope(avisos);
  db.Exec(
      "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, ESTANCIA_MINIMA) VALUES ('NRF', 'DOB', '2027-09-29', 2)");
  EXPECT_EQ(t.CargarCondicionesDiaIntervalo(*q, D(2027, 9, 28), D(2027, 10, 1), true), 0);
  EXPECT_TRUE(t.CondicionesDia.empty());
  ASSERT_EQ(avisos.Messages().size(), 1u);
  EXPECT_EQ(avisos.Messages()[0].kind, MsgKind::Warning);
  EXPECT_EQ(avisos.Messages()[0].text,
            "¡La tarifa no es aplicable a todo el intervalo. Su fecha de baja es 01/10/2027!");
  EXPECT_EQ(t.CargarCondicionesDiaIntervalo(*q, D(2027, 9, 28), D(2027, 9, 30), true), 1);
  // As with prices, a repeated load still returns 1 while the list keeps its single record.
  EXPECT_EQ(t.CargarCondicionesDiaIntervalo(*q, D(2027, 9, 28), D(2027, 9, 30), true), 1);
  EXPECT_EQ(t.CondicionesDia.size(), 1u);  // no duplicates
}

TEST_F(TarifaTest, ConditionsReadNullClosedFlagAsOpen) {
  db.Exec(
      "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, ESTANCIA_MINIMA, TARIFA_CERRADA) VALUES ('STD', 'IND', '2027-05-10', 2, NULL)");
  TTarifaCorvana t;
  t.SetCodigo("STD");
  // The three seeded conditions of STD and the one inserted above.
  EXPECT_EQ(t.CargarCondicionesDia(*q), 4);
  const int i = t.BuscarCondicionDia(D(2027, 5, 10), "IND");
  ASSERT_GE(i, 0);
  // NULL is kept as '\0', apart from the 'A' of a new record, so that a save can write NULL back
  // instead of turning it into an explicit value.
  EXPECT_EQ(t.CondicionesDia[size_t(i)]->TARIFA_CERRADA, '\0');
  EXPECT_EQ(t.CondicionesDia[size_t(i)]->ESTANCIA_MINIMA, 2);
  EXPECT_EQ(t.CondicionesDia[size_t(i)]->TipoHabitacion().TIPOHABITACION_, "IND");

  // Written back, it stays NULL and so still reads as open.
  t.CondicionesDia[size_t(i)]->MarcarModificado();
  t.Actualizar(*sql);
  EXPECT_EQ(Count("FROM CONDICIONESDIA_TARIFA WHERE TIPOHABITACION_='IND' AND TARIFA_CERRADA IS NULL"), 1);

  TCondicionesDiaTarifa nueva;
  EXPECT_EQ(nueva.TARIFA_CERRADA, 'A');
  EXPECT_EQ(nueva.ESTANCIA_MINIMA + nueva.ESTANCIA_MAXIMA + nueva.ANTELACION_RESERVA, 0);
}

// Tries EsAplicable at the edges of each rule: advance booking, shortest and longest stay, closed
// nights and withdrawal. Nights run from arrival up to but not including departure. From 10 May,
// leaving on the 12th is accepted though the 12th is closed; leaving on the 13th sleeps that night
// and is refused.
TEST_F(TarifaTest, Applicability) {
  // STD/DOB: 2027-04-01 book 7 days ahead; 2027-08-14 3..10 nights;
  // 2027-12-31 closed. Added: 2027-05-10 a 1-night minimum with 2027-05-12
  // closed.
  db.Exec(
      "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, ESTANCIA_MINIMA, TARIFA_CERRADA) VALUES ('STD', 'DOB', '2027-05-10', 1, 'A')");
  db.Exec(
      "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, TARIFA_CERRADA) VALUES ('STD', 'DOB', '2027-05-12', 'C')");
  db.Exec(
      "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, TARIFA_CERRADA) VALUES ('STD', 'DOB', '2027-06-02', 'C')");

  TTipoHabitacion dob, ind;
  dob.SetCodigo("DOB");
  ind.SetCodigo("IND");
  // Far enough ahead of every stay below that the 7-day advance rule plays no part, except in the
  // two cases that set their own booking moment. There, 25 March at noon leaves 6.5 days before 1
  // April, which is too few.
  const TDateTime reserva = D(2027, 1, 1);
  struct Case {
    const char* what;
    const char* rate;
    TDateTime booked, in, out;
    // Passed on as its own argument and not worked out from the dates: 14 to 25 August is refused
    // with 11 nights but accepted when the caller says 5.
    int nights;
    const TTipoHabitacion* type;
    bool expected;
  } cases[] = {
      {"no condition at all for the type", "STD", reserva, D(2027, 12, 31), D(2028, 1, 2), 2, &ind, true},
      {"no condition on the arrival day, later night closed", "STD", reserva, D(2027, 6, 1), D(2027, 6, 4), 3, &dob,
       false},
      {"no condition on the arrival day, last night closed", "STD", reserva, D(2027, 12, 30), D(2028, 1, 1), 2, &dob,
       false},
      {"no condition on the arrival day, closed on the departure", "STD", reserva, D(2027, 12, 29), D(2027, 12, 31), 2,
       &dob, true},
      {"booked exactly 7 days ahead", "STD", D(2027, 3, 25), D(2027, 4, 1), D(2027, 4, 2), 1, &dob, true},
      {"booked 6 days and 12 hours ahead", "STD", D(2027, 3, 25) + 0.5, D(2027, 4, 1), D(2027, 4, 2), 1, &dob, false},
      {"below the minimum stay", "STD", reserva, D(2027, 8, 14), D(2027, 8, 16), 2, &dob, false},
      {"exactly the minimum stay", "STD", reserva, D(2027, 8, 14), D(2027, 8, 17), 3, &dob, true},
      {"exactly the maximum stay", "STD", reserva, D(2027, 8, 14), D(2027, 8, 24), 10, &dob, true},
      {"above the maximum stay", "STD", reserva, D(2027, 8, 14), D(2027, 8, 25), 11, &dob, false},
      {"nights are the caller's figure", "STD", reserva, D(2027, 8, 14), D(2027, 8, 25), 5, &dob, true},
      {"closed arrival day", "STD", reserva, D(2027, 12, 31), D(2028, 1, 1), 1, &dob, false},
      {"closed night inside the stay", "STD", reserva, D(2027, 5, 10), D(2027, 5, 13), 3, &dob, false},
      {"closed departure day", "STD", reserva, D(2027, 5, 10), D(2027, 5, 12), 2, &dob, true},
      {"leaves the day before the withdrawal", "NRF", reserva, D(2027, 9, 28), D(2027, 9, 30), 2, &dob, true},
      {"leaves on the withdrawal day", "NRF", reserva, D(2027, 9, 28), D(2027, 10, 1), 3, &dob, false},
  };
  CapturingNotifier avisos;
  ScopedNotifier scope(avisos);
  for (const Case& c : cases) {
    // A fresh rate for each case, so no condition or withdrawal date held from an earlier case can
    // decide the next. The withdrawal differs from a closed day: NRF refuses a departure on 1
    // October itself, though the last night is 30 September.
    TTarifaCorvana t;
    t.SetCodigo(c.rate);
    EXPECT_EQ(t.EsAplicable(*q, c.booked, c.in, c.out, c.nights, *c.type), c.expected) << c.what;
  }

  // The held withdrawal date alone already refuses the stay.
  TTarifaCorvana held;
  held.SetCodigo("STD");
  // Set in memory only, never saved. The stored STD has no withdrawal date, so the refusal can
  // come only from the held value.
  held.SetFechaBaja(D(2027, 3, 1));
  EXPECT_FALSE(held.EsAplicable(*q, reserva, D(2027, 3, 5), D(2027, 3, 6), 1, dob));
  // 0 means not withdrawn, and the same stay is accepted again.
  held.SetFechaBaja(0);
  EXPECT_TRUE(held.EsAplicable(*q, reserva, D(2027, 3, 5), D(2027, 3, 6), 1, dob));
}

// The four added rates cover the edges of the web list: withdrawn today, withdrawn tomorrow, a
// lower-case flag and a NULL flag.
TEST_F(TarifaTest, ListOfRatesAndWebRates) {
  db.Exec(
      "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB, FECHA_BAJA) VALUES ('HOY', 'Hoy', 'S', CURRENT_DATE)");
  db.Exec(
      "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB, FECHA_BAJA) VALUES ('MANANA', 'Mañana', 'S', CURRENT_DATE + 1)");
  db.Exec("INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB) VALUES ('MINUS', 'Minúscula', 's')");
  db.Exec("INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB) VALUES ('NULA', 'Nula', NULL)");
  // The seeded NRF is withdrawn from 2027-10-01: on the web until then.
  const bool nrfVigente = Date().Val < D(2027, 10, 1).Val;

  TConjuntoTarifasCorvana lista;
  EXPECT_EQ(lista.Cargar(*q), 6);
  // A second load replaces the list rather than adding to it, so the count stays at the two seeded
  // and four added rates.
  EXPECT_EQ(lista.Cargar(*q), 6);
  ASSERT_EQ(lista.GetNumElementos(), 6);
  // The list is in code order: HOY, MANANA, MINUS, NRF, NULA, STD. The positions used below rest
  // on that order.
  EXPECT_EQ(lista.GetElemento(0)->GetCodigo(), "HOY");
  EXPECT_EQ(lista.GetElemento(3)->GetCodigo(), "NRF");
  EXPECT_EQ(lista.GetElemento(3)->RegimenChannel().REGIMEN, "Solo alojamiento");
  EXPECT_EQ(lista.GetElemento(2)->RegimenChannel().GetCodigo(), "");  // NULL channel board
  EXPECT_TRUE(lista.GetElemento(0)->PreciosDiaEstancia.empty());

  // Reloads the same object with the web rates only, dropping the six held before.
  const int web = lista.CargarWeb(*q);
  ASSERT_EQ(web, lista.GetNumElementos());
  std::string codes;
  for (int i = 0; i < web; ++i) codes += lista.GetElemento(i)->GetCodigo() + " ";
  // HOY is out because a rate no longer counts on its withdrawal day, while MANANA still has
  // today. MINUS and NULA lack the capital 'S'. Whether NRF appears depends on the day the test
  // runs.
  EXPECT_EQ(codes, nrfVigente ? "MANANA NRF STD " : "MANANA STD ");
}

}  // namespace
