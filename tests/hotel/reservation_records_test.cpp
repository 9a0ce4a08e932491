// Reservation states, origins and types; a line's extra charges and meals;
// the guest register and kinships. On the seeded hotel database: reservation
// 1001 (type 40, series 1) has line 0, which the charges and meals hang from.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "foundation/geografia.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "hotel/comidacorvana.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/huesped.h"
#include "hotel/parentesco.h"
#include "hotel/procedenciareserva.h"
#include "hotel/reservahotel.h"
#include "hotel/tiporeserva.h"
#include "platform/notifier.h"
#include "support/seeded_db_test.h"

namespace {

// Runs the small record classes of a reservation against the seeded database and checks both the
// object and the stored text. The fixture builds a reservation and its line in memory and links
// them by pointer, so a charge or meal reaches its key through Detalle and then Reserva. Tests
// write through sql and read back through q or Scalar. The query q is shared, so each select goes
// through a close and reopen, and later steps of a test often depend on rows that its earlier
// steps stored.
class ReservationRecordsTest : public SeededDbTest {
 protected:
  ReservationRecordsTest() {
    // Just the key is filled in and nothing is loaded. The document type is not set here, yet the
    // stored charges are later found under TIPO_=40, so a new TReservaHotel has to start with that
    // type.
    reserva.GetSerie()->SetSerie(1);
    reserva.SetNumero(1001);
    reserva.SetCliente(&cliente);
    linea.NUMERO_DETALLE_ = 0;
    linea.Reserva = &reserva;
  }

  // Opens `select` on the fixture's query, which is left on its first row.
  void Abrir(const std::string& select) {
    // The query may still be open from an earlier step, so it is closed before its text changes.
    // Without the Clear, Add would append the new select to the old one.
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(select);
    q->Open();
  }

  // Declaration order matters: members are destroyed in reverse, so the line goes before the
  // reservation it points to, and the reservation before the customer whose address it was given.
  TCliente cliente;
  TReservaHotel reserva;
  TDetalleReservaHotel linea;
};

// ---- states, origins, types ----

TEST_F(ReservationRecordsTest, StateListFindsByCodeAndMarkerExactly) {
  TConjuntoEstadosReserva estados;
  ASSERT_EQ(estados.Cargar(*q), 8);  // the seeded states, those of the occupancy roles and the web included
  // A second state marked "A" whose code sorts first wins the marker.
  TEstadoReserva otro;
  otro.SetCodigo("AAA");
  otro.VALORDEFPARA = "A";
  otro.Insertar(*sql);
  // Loading again must replace the list. If the rows of the first load stayed in front, the search
  // for "A" below would find the seeded state before AAA.
  ASSERT_EQ(estados.Cargar(*q), 9);

  struct Case {
    const char* what;
    // Returns a position in the list, or -1. Being a closure, the search runs inside the loop,
    // under the trace of its own case.
    std::function<int32_t()> buscar;
    const char* codigo;  // nullptr: not found
  };
  // The searches compare text in memory, so they are stricter than SQL, where "CONF " with a
  // trailing blank would equal "CONF".
  const Case cases[] = {
      {"cancelled: first of two in code order", [&] { return estados.BuscarPorValorDefecto("A"); }, "AAA"},
      {"channel imports", [&] { return estados.BuscarPorValorDefecto("H"); }, "CHAN"},
      {"marker nobody carries", [&] { return estados.BuscarPorValorDefecto("Z"); }, nullptr},
      {"marker differing in case", [&] { return estados.BuscarPorValorDefecto("h"); }, nullptr},
      {"code", [&] { return estados.BuscarEstado("CONF"); }, "CONF"},
      {"code that begins like another", [&] { return estados.BuscarEstado("CHANNEL"); }, "CHANNEL"},
      {"code differing in case", [&] { return estados.BuscarEstado("conf"); }, nullptr},
      {"code with a trailing blank", [&] { return estados.BuscarEstado("CONF "); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t i = c.buscar();
    if (c.codigo == nullptr) {
      EXPECT_EQ(i, -1);
    } else {
      // Stops the test on -1, which must not reach GetElemento as a position.
      ASSERT_GE(i, 0);
      EXPECT_EQ(estados.GetElemento(i)->ESTADORESERVA_, c.codigo);
    }
  }
}

TEST_F(ReservationRecordsTest, StateStorageRoundTrip) {
  TEstadoReserva e;
  e.Limpiar();
  // These are the values Limpiar gives. The partial row further down relies on them to show that a
  // column absent from the select overwrites nothing.
  EXPECT_EQ(e.COLOR_RESERVA, 16777215);
  EXPECT_EQ(e.COLOR_FUENTE_RESERVA, 1);
  e.SetCodigo("PEND");
  e.ESTADORESERVA = "Pendiente";
  e.COLOR_RESERVA = 123;
  // A marker of blanks does not survive as written: it is stored as NULL and is read back as the
  // empty string.
  e.VALORDEFPARA = "  ";
  ASSERT_EQ(e.Insertar(*sql), 1);
  EXPECT_EQ(Scalar("SELECT VALORDEFPARA FROM ESTADO_RESERVA WHERE ESTADORESERVA_='PEND'"), "<null>");

  TEstadoReserva leido;
  leido.SetCodigo("PEND");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.ESTADORESERVA, "Pendiente");
  EXPECT_EQ(leido.COLOR_RESERVA, 123);
  EXPECT_EQ(leido.VALORDEFPARA, "");
  EXPECT_FALSE(leido.GetNuevo());

  leido.VALORDEFPARA = "P";
  leido.ESTADORESERVA = "Pendiente de pago";
  ASSERT_EQ(leido.Actualizar(*sql), 1);
  // Joining both columns checks them at once. NULL joined to text gives NULL in SQL, so a marker
  // that was not written would turn the whole result into "<null>".
  EXPECT_EQ(Scalar("SELECT ESTADORESERVA || VALORDEFPARA FROM ESTADO_RESERVA WHERE ESTADORESERVA_='PEND'"),
            "Pendiente de pagoP");

  // A row without the colour columns leaves the colours as they were.
  TEstadoReserva parcial;
  parcial.Limpiar();
  Abrir("SELECT ESTADORESERVA_, ESTADORESERVA FROM ESTADO_RESERVA WHERE ESTADORESERVA_='PEND'");
  parcial.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(parcial.COLOR_RESERVA, 16777215);
  EXPECT_EQ(parcial.ESTADORESERVA, "Pendiente de pago");

  ASSERT_EQ(leido.Eliminar(*sql), 1);
  EXPECT_EQ(leido.ESTADORESERVA_, "");
  TEstadoReserva ausente;
  ausente.SetCodigo("NOPE");
  ausente.ESTADORESERVA = "x";
  // Eliminar empties the object even when no row matched: it returns 0, the description is gone
  // and the object counts as new. Callers cannot go on using its fields after a delete that found
  // nothing.
  EXPECT_EQ(ausente.Eliminar(*sql), 0);
  EXPECT_EQ(ausente.ESTADORESERVA, "");
  EXPECT_TRUE(ausente.GetNuevo());
}

TEST_F(ReservationRecordsTest, OriginsAndTypesRoundTrip) {
  TProcedenciaReserva web;
  web.SetCodigo("WEB");
  ASSERT_EQ(web.Consultar(*q), 1);
  EXPECT_EQ(web.GetDescripcion(), "Página Web");

  TProcedenciaReserva p;
  p.SetCodigo("MAIL");
  // The apostrophe would end a quoted SQL literal early, so this text shows that the value passes
  // intact through the insertion, the update and the reading.
  p.SetDescripcion("Correo de O'Neill");
  ASSERT_EQ(p.Insertar(*sql), 1);
  p.OBS_PROCEDENCIA = "notas";
  ASSERT_EQ(p.Actualizar(*sql), 1);
  TProcedenciaReserva leido;
  leido.SetCodigo("MAIL");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.PROCEDENCIA, "Correo de O'Neill");
  EXPECT_EQ(leido.OBS_PROCEDENCIA, "notas");
  ASSERT_EQ(leido.Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA_='MAIL'"), 0);

  TTipoReserva t;
  t.SetCodigo("GRU");
  ASSERT_EQ(t.Consultar(*q), 1);
  EXPECT_EQ(t.TIPORESERVA, "Grupo");
  t.SetCodigo("NOPE");
  EXPECT_EQ(t.Consultar(*q), 0);

  // A row without the code column: 0, flags untouched.
  Abrir("SELECT 1 AS X FROM RDB$DATABASE");
  // RDB$DATABASE is Firebird's one-row system table, so the query does stand on a row. What is
  // tested is a missing code column, not an empty result.
  TTipoReserva sinCodigo;
  EXPECT_EQ(sinCodigo.CargarFila(*q), 0);
  EXPECT_TRUE(sinCodigo.GetNuevo());
  TProcedenciaReserva sinCodigo2;
  EXPECT_EQ(sinCodigo2.CargarFila(*q), 0);
  q->Close();
}

// ---- charges ----

class ChargesTest : public ReservationRecordsTest {
 protected:
  // Builds an unsaved charge of 2 units at 10 with 21% VAT, which gives a base of 20 and a tax of
  // 4.2. The amounts also depend on the customer and series of the fixture at the moment of the
  // call, so a test that changes those must calculate again.
  std::unique_ptr<TGastoReserva> Gasto(const std::string& articulo, TDateTime fecha, char modo = 'S') {
    auto g = std::make_unique<TGastoReserva>();
    g->Detalle = &linea;
    g->Articulo->SetCodigo(articulo);
    g->Articulo->SetNombre("Gasto " + articulo);
    g->Articulo->GetIvaVenta().SetCodigo(1);
    g->Articulo->GetIvaVenta().SetIva(21);
    g->fecha = fecha;
    g->facturable = modo;
    g->precio = 10;
    g->unidades = 2;
    g->CalcularImportes();
    return g;
  }
  // The line's charges as the line reads them, joined to the article.
  void AbrirGastos() {
    // The left joins keep a charge whose article or VAT type is not on file. AFECTA_STOCK comes
    // from the article and is required by the loader. The order by date fixes which charge is read
    // first.
    Abrir("SELECT DRG.*, A.AFECTA_STOCK, A.IVA_, I.IVA FROM DETALLERESERVA_GASTO DRG "
          "LEFT OUTER JOIN ARTICULO A ON DRG.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN IVA I ON I.IVA_=A.IVA_ "
          "WHERE DRG.TIPO_=40 AND DRG.SERIE_=1 AND DRG.RESERVAHOTEL_=1001 AND DRG.NUMERO_DETALLE_=0 "
          "ORDER BY FECHA ASC");
  }
  // Has a time of day and milliseconds, so a key that lost the fraction of the day would be
  // noticed.
  const TDateTime momento = EncodeDateTime(2027, 3, 6, 20, 15, 30, 250);
};

TEST_F(ChargesTest, AmountsFollowDiscountExemptionAndInvoicing) {
  struct Case {
    const char* what;
    std::function<void(TGastoReserva&)> preparar;
    double por_iva, impiva, imprec, base;
  };
  const Case cases[] = {
      {"discount and factor",
       [](TGastoReserva& g) {
         // 10 x 2 x 1.5 is 30, and 10% off leaves a base of 27. VAT is taken after the discount:
         // 21% of 27 is 5.67.
         g.factor = 1.5;
         g.dto = 10;
       },
       21, 5.67, 0, 27},
      {"exempt customer with a code",
       [this](TGastoReserva&) {
         // Both values are needed for the exemption. With the flag alone, as in the next case, the
         // charge still carries 21%.
         cliente.CLIENTE_ = 7;
         cliente.EXENTOIVA = 1;
       },
       0, 0, 0, 20},
      {"exempt flag but no customer code", [this](TGastoReserva&) { cliente.EXENTOIVA = 1; }, 21, 4.2, 0, 20},
      {"surcharge of the series",
       [this](TGastoReserva& g) {
         // The surcharge is worked out on the same base as the VAT and kept apart from it: 5.2% of
         // 20 is 1.04, while impiva stays at 4.2.
         reserva.GetSerie()->SetConRecargo(true);
         g.Articulo->GetIvaVenta().SetRecargo(5.2);
       },
       21, 4.2, 1.04, 20},
      {"invoiced keeps its percentage",
       [](TGastoReserva& g) {
         // The article says 21%, but an invoiced charge keeps its own 10%, so the tax is 2.
         // Recalculating must not move it away from what was invoiced.
         g.facturado = true;
         g.por_iva = 10;
       },
       10, 2, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The customer and the series belong to the fixture and are shared by the cases, so an
    // exemption or surcharge set by one would carry over to the next.
    cliente.CLIENTE_ = 0;
    cliente.EXENTOIVA = 0;
    reserva.GetSerie()->SetConRecargo(false);
    auto g = Gasto("PARKING", momento);
    c.preparar(*g);
    // Gasto has already calculated once, so this run must replace earlier results. In the exempt
    // case the percentage has to go from 21 back to 0.
    g->CalcularImportes();
    EXPECT_DOUBLE_EQ(g->por_iva, c.por_iva);
    EXPECT_NEAR(g->impiva, c.impiva, 1e-9);
    EXPECT_NEAR(g->imprec, c.imprec, 1e-9);
    EXPECT_DOUBLE_EQ(g->base, c.base);
    EXPECT_DOUBLE_EQ(g->importe, c.base);
  }
}

TEST_F(ChargesTest, StoreFindUpdateAndLoadWithAnApostropheInTheArticle) {
  // Set before the insertions because the charge in mode 'A' takes this code as its cli_fac. The
  // one in mode 'S' is stored with NULL although it has the same customer.
  cliente.CLIENTE_ = 7;
  auto raro = Gasto("O'BRIEN", momento, 'A');
  auto normal = Gasto("PARKING", EncodeDate(2027, 3, 5));
  ASSERT_EQ(raro->Insertar(*sql), 1);
  ASSERT_EQ(normal->Insertar(*sql), 1);
  EXPECT_EQ(raro->cli_fac, 7);
  EXPECT_EQ(Scalar("SELECT CLI_FAC FROM DETALLERESERVA_GASTO WHERE ARTICULO_='O''BRIEN'"), "7");
  EXPECT_EQ(Scalar("SELECT CLI_FAC FROM DETALLERESERVA_GASTO WHERE ARTICULO_='PARKING'"), "<null>");

  EXPECT_TRUE(raro->Existe(*q));
  // The key is the exact moment: the same article a millisecond later is
  // another charge.
  auto despues = Gasto("O'BRIEN", momento.Val + 1.0 / 86400000.0);
  // TDateTime counts days, so one millisecond is 1/86400000. Existe must compare the stored moment
  // at that precision.
  EXPECT_FALSE(despues->Existe(*q));

  // Saving an existing charge rewrites only the whole-stay flag.
  raro->todaestancia = true;
  // Changed in memory just to show that it is not written: the row read back below still has the
  // price 10.
  raro->precio = 99;
  ASSERT_EQ(raro->ActualizarTodaEstancia(*sql), 1);

  AbrirGastos();
  TGastoReserva leidos[2];
  for (TGastoReserva& g : leidos) {
    ASSERT_FALSE(q->Eof());
    // Loads the current row without moving on, so the loop advances the query itself.
    ASSERT_EQ(g.CargarDeDataSet(*q), 1);
    q->Next();
  }
  q->Close();
  // By date, PARKING of 5 March is the first row and O'BRIEN of 6 March the second.
  const TGastoReserva& r = leidos[1];
  EXPECT_EQ(r.Articulo->GetCodigo(), "O'BRIEN");
  // The select takes no name from ARTICULO, so this is the name stored with the charge itself.
  EXPECT_EQ(r.Articulo->GetNombre(), "Gasto O'BRIEN");
  EXPECT_DOUBLE_EQ(r.fecha.Val, momento.Val);
  EXPECT_TRUE(r.todaestancia);
  EXPECT_DOUBLE_EQ(r.precio, 10);
  EXPECT_EQ(r.facturable, 'A');
  EXPECT_EQ(r.cli_fac, 7);
  EXPECT_EQ(r.SERIEFAC_, 0);  // the row has no such column
  EXPECT_DOUBLE_EQ(r.Articulo->GetIvaVenta().GetIva(), 21);
  EXPECT_EQ(leidos[0].Articulo->GetCodigo(), "PARKING");
  EXPECT_FALSE(leidos[0].Articulo->GetAfectaStock());

  // The charges go with their line.
  db.Exec("DELETE FROM DETALLERESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0");
  EXPECT_EQ(Count("FROM DETALLERESERVA_GASTO"), 0);
}

TEST_F(ChargesTest, ARowWithoutARequiredColumnIsReportedAndGivesZero) {
  CapturingNotifier avisos;
  // Sends notices to avisos while it is in scope. Declared after avisos, it is destroyed first, so
  // the notifier in use never refers to a dead object.
  ScopedNotifier instalado(avisos);
  auto g = Gasto("PARKING", momento);
  ASSERT_EQ(g->Insertar(*sql), 1);
  Abrir("SELECT * FROM DETALLERESERVA_GASTO");  // no AFECTA_STOCK
  TGastoReserva leido;
  EXPECT_EQ(leido.CargarDeDataSet(*q), 0);
  ASSERT_EQ(avisos.Messages().size(), 1u);
  // Searching backwards from position 0 can match just at the start, so this tests the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(avisos.Messages()[0].text.rfind("Se ha producido una excepción:\r", 0), 0u);
}

// ---- meals ----

TEST_F(ReservationRecordsTest, DuplicateMealReachesTheCallerWithoutABox) {
  CapturingNotifier avisos;
  ScopedNotifier instalado(avisos);
  TComidaCorvana comida;
  comida.Detalle = &linea;
  comida.fechacomida = EncodeDateTime(2027, 3, 6, 13, 30, 0);
  comida.desayuno = 2;
  comida.cena = 1;
  comida.obs_COMIDA = "Sin gluten";
  ASSERT_EQ(comida.Insertar(*sql), 1);
  // The seed has meals of other days of the booking.
  const std::string deEsta = " WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0 AND FECHACOMIDA='2027-03-06'";
  // The 13:30 of the meal is dropped and the day alone is stored. A meal not marked as fixed is
  // written as 'N'.
  EXPECT_EQ(Scalar("SELECT FECHACOMIDA || FIJADO FROM DETALLERESERVA_COMIDA" + deEsta), "2027-03-06N");

  TComidaCorvana otra;
  otra.Detalle = &linea;
  otra.fechacomida = EncodeDate(2027, 3, 6);
  // Midnight of the same day collides with the 13:30 meal, because the key holds the date without
  // the time. The error reaches the caller and no notice is shown.
  EXPECT_THROW(otra.Insertar(*sql), EIBError);
  EXPECT_TRUE(avisos.Messages().empty());

  TComidaCorvana sinLinea;
  // Without a line there is no reservation key to store the meal under, so the insertion throws.
  EXPECT_THROW(sinLinea.Insertar(*sql), Exception);

  // A lower-case 's' is not accepted as yes, so the meal must load as not fixed.
  db.Exec("UPDATE DETALLERESERVA_COMIDA SET FIJADO='s'" + deEsta);
  Abrir("SELECT * FROM DETALLERESERVA_COMIDA" + deEsta);
  TComidaCorvana leida;
  ASSERT_EQ(leida.CargarDeDataSet(*q), 1);
  q->Close();
  EXPECT_FALSE(leida.fijado);
  EXPECT_EQ(leida.desayuno, 2);
  EXPECT_EQ(leida.cena, 1);
  EXPECT_EQ(leida.obs_COMIDA, "Sin gluten");
}

// ---- guests ----

class GuestsTest : public ReservationRecordsTest {
 protected:
  // The second surname is left empty, which is why the description of this guest later ends in a
  // blank: "Ana Ruiz ".
  std::unique_ptr<THuesped> Nuevo(int32_t codigo) {
    auto h = std::make_unique<THuesped>();
    h->SetCodigo(codigo);
    h->SetNombre("Ana");
    h->SetApellido1("Ruiz");
    h->NIF = "12345678Z";
    return h;
  }
  // The column text goes straight into the select, so a case can also pass an expression such as
  // MUNICIPIO_ || MUNICIPIO.
  std::string Columna(const std::string& columna, int32_t codigo) {
    return Scalar("SELECT " + columna + " FROM HUESPED WHERE HUESPED_=" + std::to_string(codigo));
  }
};

TEST_F(GuestsTest, NullRulesOfTheWriters) {
  struct Case {
    const char* what;
    std::function<void(THuesped&)> preparar;
    const char* columna;
    const char* guardado;
  };
  // Codes of 0 and most empty values become NULL, with two exceptions to keep: an empty document
  // number stays empty text, and a birth date of 0 is written as 30/12/1899, day zero of
  // TDateTime. A consent date of 0.5 becomes NULL because its whole-day part is 0.
  const Case cases[] = {
      {"new guest is active", nullptr, "ACTIVO", "S"},
      {"new guest is not synchronised", nullptr, "SINCRONIZADO", "N"},
      {"greeting date left empty", nullptr, "ULT_FELICITACION", "<null>"},
      {"empty sex", nullptr, "SEXO", "<null>"},
      {"sex", [](THuesped& h) { h.SEXO = 'F'; }, "SEXO", "F"},
      {"empty document number stays empty text", [](THuesped& h) { h.NIF.clear(); }, "NIF", ""},
      {"consent off", nullptr, "LOPD_FIRMADO", "<null>"},
      {"consent on", [](THuesped& h) { h.LOPD_FIRMADO = true; }, "LOPD_FIRMADO", "1"},
      {"consent date at noon of day zero", [](THuesped& h) { h.LOPD_FECFIRMA = 0.5; }, "LOPD_FECFIRMA", "<null>"},
      {"municipality code 0", [](THuesped& h) { h.Municipio->SetNombre("X"); }, "MUNICIPIO", "<null>"},
      {"municipality",
       [](THuesped& h) {
         h.Municipio->SetCodigo(28079);
         h.Municipio->SetNombre("Madrid");
       },
       "MUNICIPIO_ || MUNICIPIO", "28079Madrid"},
      {"customer with code 0", [](THuesped& h) { h.Cliente = std::make_unique<TCliente>(); }, "CLIENTE_", "<null>"},
      {"customer",
       [](THuesped& h) {
         h.Cliente = std::make_unique<TCliente>();
         h.Cliente->SetCliente(5);
       },
       "CLIENTE_", "5"},
      {"country code 0", [](THuesped& h) { h.Pais->SetCodigo(0); }, "PAIS_", "<null>"},
      {"province text comes from the province object",
       [](THuesped& h) {
         // PROVINCIA holds different text on purpose: the writer takes the name from the Provincia
         // object and ignores this field.
         h.PROVINCIA = "leída";
         h.Provincia->SetNombre("Sevilla");
       },
       "PROVINCIA", "Sevilla"},
      {"birth date 0 is a date", nullptr, "FECHA_NAC", "30/12/1899"},
  };
  int32_t codigo = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own code, starting at 101, because the guests of earlier cases are still
    // stored.
    auto h = Nuevo(++codigo);
    // An empty std::function throws when called, so cases without preparation are skipped here.
    if (c.preparar) c.preparar(*h);
    ASSERT_EQ(h->Insertar(*sql), 1);
    EXPECT_EQ(Columna(c.columna, codigo), c.guardado);
  }
}

TEST_F(GuestsTest, InsertUpdateRoundTripKeepsTheGreetingDate) {
  auto h = Nuevo(7);
  h->SEXO = "M";
  h->Provincia->SetCodigo(41);
  h->Pais->SetCodigo(724);
  h->PaisNacimiento->SetCodigo(250);
  h->FECHA_NAC = EncodeDate(1980, 2, 29);
  h->EMAIL = "ana@example.com";
  h->IMG_DOC_A = std::string(5000, 'x');
  h->Adulto = false;
  // Precondition of the stamp: Insertar is expected to fill in the registration date of a guest
  // that has none.
  ASSERT_EQ(h->FECHAALTA.Val, 0);
  ASSERT_EQ(h->Insertar(*sql), 1);
  EXPECT_GE(h->FECHAALTA.Val, Date().Val);  // set to now, in the object too
  EXPECT_EQ(Columna("FECHAALTA", 7), Scalar("SELECT CURRENT_DATE FROM RDB$DATABASE"));

  THuesped leido;
  leido.SetCodigo(7);
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.NOMBRE, "Ana");
  EXPECT_EQ(leido.NIF, "12345678Z");
  EXPECT_EQ(leido.SEXO, "M");
  EXPECT_EQ(leido.Provincia->GetCodigo(), 41);
  EXPECT_EQ(leido.Provincia->GetNombre(), "Sevilla");  // from the province lookup
  EXPECT_EQ(leido.Pais->GetCodigo(), 724);
  EXPECT_EQ(leido.PaisNacimiento->GetCodigo(), 250);
  EXPECT_DOUBLE_EQ(leido.FECHA_NAC.Val, EncodeDate(1980, 2, 29).Val);
  EXPECT_EQ(leido.IMG_DOC_A.size(), 5000u);
  EXPECT_FALSE(leido.Adulto);
  EXPECT_EQ(leido.GetDescripcion(), "Ana Ruiz ");
  EXPECT_FALSE(leido.GetNuevo());

  // Whoever sends greetings stamps the date; an update of the guest keeps it.
  db.Exec("UPDATE HUESPED SET ULT_FELICITACION='2026-12-24' WHERE HUESPED_=7");
  // This object was loaded before the greeting date was stamped in the table, so an update that
  // wrote its own copy would erase the stamp.
  leido.NOMBRE = "Ana María";
  leido.FECHAALTA = 0;
  ASSERT_EQ(leido.Actualizar(*sql), 1);
  EXPECT_EQ(Columna("ULT_FELICITACION", 7), "24/12/2026");
  EXPECT_EQ(Columna("NOMBRE", 7), "Ana María");
  EXPECT_EQ(Columna("FECHAALTA", 7), "30/12/1899");  // an update never stamps the date

  // A province the country does not have comes back cleared.
  db.Exec("UPDATE HUESPED SET PROVINCIA_=99 WHERE HUESPED_=7");
  // The object still holds province 41 from the first load. Reading again must clear it, not leave
  // the old code and name beside the new row.
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.Provincia->GetCodigo(), 0);
  EXPECT_EQ(leido.Provincia->GetNombre(), "");

  // A key without a row leaves the object as it was.
  THuesped ausente;
  ausente.SetCodigo(999);
  ausente.NOMBRE = "sigue";
  EXPECT_EQ(ausente.Consultar(*q), 0);
  EXPECT_EQ(ausente.NOMBRE, "sigue");
}

TEST_F(GuestsTest, CustomerLinkOnlyFromRowsOfTheGuestTable) {
  db.Exec("INSERT INTO HUESPED (HUESPED_, NOMBRE, CLIENTE_) VALUES (3, 'Luis', 42)");
  db.Exec("INSERT INTO HUESPED (HUESPED_, NOMBRE, CLIENTE_) VALUES (4, 'Eva', NULL)");
  struct Case {
    const char* what;
    const char* select;
    int resultado;
    int32_t cliente;  // -1: no customer object
  };
  // The NPARTEGC column is what marks a row as a link row. Its CLIENTE_ is still 42 through H.*,
  // but no customer object is made from it. With neither column the load returns 0.
  const Case cases[] = {
      {"guest row with a customer", "SELECT * FROM HUESPED WHERE HUESPED_=3", 1, 42},
      {"guest row without a customer", "SELECT * FROM HUESPED WHERE HUESPED_=4", 1, -1},
      {"link row ignores the customer", "SELECT H.*, 9 AS NPARTEGC FROM HUESPED H WHERE HUESPED_=3", 1, -1},
      {"neither column", "SELECT HUESPED_, NOMBRE FROM HUESPED WHERE HUESPED_=3", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Abrir(c.select);
    // A new guest for each case, so that a customer object from the previous row cannot be
    // mistaken for one made by this load.
    THuesped h;
    EXPECT_EQ(h.CargarFila(*q), c.resultado);
    if (c.cliente < 0) {
      EXPECT_EQ(h.Cliente, nullptr);
    } else {
      ASSERT_NE(h.Cliente, nullptr);
      EXPECT_EQ(h.Cliente->GetCliente(), c.cliente);
    }
  }
  q->Close();
}

TEST_F(GuestsTest, FailedInsertReachesTheCallerWithoutTheDocumentNumber) {
  CapturingNotifier avisos;
  ScopedNotifier instalado(avisos);
  ASSERT_EQ(Nuevo(5)->Insertar(*sql), 1);
  auto repetido = Nuevo(5);
  // Differs from the first guest's number, so finding it in the notice would prove that the text
  // came from the failed insertion.
  repetido->NIF = "X9876543T";
  repetido->SetNombre("Otra");
  // Code 5 is already stored. Unlike a repeated meal, this failure both throws and leaves one
  // notice, and the object still counts as new.
  EXPECT_THROW(repetido->Insertar(*sql), EIBError);
  EXPECT_TRUE(repetido->GetNuevo());
  ASSERT_EQ(avisos.Messages().size(), 1u);
  EXPECT_EQ(avisos.Messages()[0].text.find("X9876543T"), std::string::npos);
}

// ---- kinships ----

TEST_F(ReservationRecordsTest, KinshipLookup) {
  TParentesco p;
  p.PARENTESCO_ = "CY";
  ASSERT_EQ(p.Consultar(*q), 1);
  EXPECT_EQ(p.GetDescripcion(), "Cónyuge");
  EXPECT_EQ(p.GetClave().AsString(), "CY");
  p.PARENTESCO_ = "cy";
  // The lookup tells upper from lower case. A miss returns 0 and leaves the description of the
  // earlier lookup in place, so callers must check the result before using it.
  EXPECT_EQ(p.Consultar(*q), 0);
  EXPECT_EQ(p.PARENTESCO, "Cónyuge");

  Abrir("SELECT PARENTESCO_ FROM PARENTESCO");
  // Here a missing description column throws to the caller, while a charge in the same situation
  // reports it and returns 0.
  EXPECT_THROW(p.CargarDeDataSet(*q), EDatabaseError);
  q->Close();
}

}  // namespace
