// Tills against a real embedded database (the CAJA row and what loading it
// fills), and the shift, cash count and movement set that hang on a till:
// what each creates, owns and frees. The seed holds till 9 in series 9,
// warehouse A01.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/articles/almacen.h"
#include "erp/filas.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/conjuntomovimientoscaja.h"
#include "erp/pos/movimientocaja.h"
#include "erp/pos/recuentosaldofinal.h"
#include "erp/pos/turno.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "support/testdb.h"

namespace {

// Writes tills to the CAJA table and reads them back, then checks in memory the objects that hang
// on a till. Llenar gives a till recognisable values and Volcado turns it into one text; both walk
// the list in Textos, so a stored text lost on the way shows as a difference between two dumps.
// The Tills tests read through q and write through s, while the Shifts tests need no database and
// follow ownership from till to shift to movement, and the pointers back up.
class Tills : public PruebaConBase {
 protected:
  // The till's stored texts after its name and account: formats, then accounts.
  static std::vector<std::string*> Textos(TCaja& c) {
    // A stored text added to TCaja has to be added here to be covered. The length counts too: the
    // clearing test expects 20 separators, 18 for these texts and 2 for name and account.
    return {&c.FmtTicket,        &c.FmtTicketBorrador,     &c.FmtTicketRegalo, &c.FmtResumenTicket,
            &c.FmtResumenCierre, &c.FmtResumenCierreTurno, &c.FmtVale,         &c.FmtFactura,
            &c.FmtComanda,       &c.FmtResumenIVA,         &c.FmtCita,         &c.CCContado_Fac,
            &c.CCTarjeta_Fac,    &c.CCContado_Tic,         &c.CCTarjeta_Tic,   &c.CCContado_Ing,
            &c.CCTarjeta_Ing,    &c.CCContado_Ret};
  }

  // A till with a distinct value in every stored column.
  static void Llenar(TCaja& c, int32_t codigo, const std::string& marca) {
    c.SetCodigo(codigo);
    c.GetAlmacen().SetCodigo("A02");
    c.GetSerie().SetSerie(2);
    c.Activo = false;
    c.NumIniCierre = 7;
    c.Nombre = "Caja " + marca;
    c.CtaContable = "570" + marca;
    int n = 0;
    for (std::string* t : Textos(c)) *t = marca + std::to_string(++n);
  }

  // Every stored column of a till, as one text to compare.
  static std::string Volcado(TCaja& c) {
    std::string r = std::to_string(c.GetCodigo()) + "|" + c.GetAlmacen().GetCodigo() + "|" +
                    std::to_string(c.GetSerie().GetSerie()) + "|" + (c.Activo ? "activa" : "inactiva") + "|" +
                    std::to_string(c.NumIniCierre) + "|" + c.Nombre + "|" + c.CtaContable;
    for (const std::string* t : Textos(c)) r += "|" + *t;
    return r;
  }
};

TEST_F(Tills, InsertThenUpdateWriteEveryColumnAndLoadingReadsThemBack) {
  TCaja nueva;
  Llenar(nueva, 5, "a");
  ASSERT_EQ(nueva.Insertar(*s), 1);
  // Inserting ends the new state but does not count as loading; Actualizar below does set the
  // loaded flag, even on a till that was not read first.
  EXPECT_EQ(nueva.GetCargado(), 0);
  EXPECT_EQ(nueva.GetNuevo(), 0);
  EXPECT_EQ(Filas("SELECT ACTIVO FROM CAJA WHERE CAJA_=5"), "0");

  TCaja leida;
  leida.SetCodigo(5);
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(Volcado(leida), Volcado(nueva));
  EXPECT_EQ(leida.GetCargado(), 1);
  EXPECT_EQ(leida.GetNuevo(), 0);
  EXPECT_FALSE(q->Active());

  // A second object with the same code: the update finds the row by that code and needs no earlier
  // load.
  TCaja cambiada;
  Llenar(cambiada, 5, "b");
  cambiada.Activo = true;
  cambiada.GetAlmacen().SetCodigo("A01");
  cambiada.GetSerie().SetSerie(9);
  ASSERT_EQ(cambiada.Actualizar(*s), 1);
  EXPECT_EQ(cambiada.GetCargado(), 1);
  EXPECT_EQ(Filas("SELECT ACTIVO FROM CAJA WHERE CAJA_=5"), "1");
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(Volcado(leida), Volcado(cambiada));
  EXPECT_EQ(leida.GetDescripcion(), "Caja b");
  EXPECT_EQ(leida.GetDescripcionCorta(), "");
}

TEST_F(Tills, TheSeededTillSellsFromItsWarehouseInItsSeries) {
  TCaja c;
  c.SetCodigo(9);
  ASSERT_EQ(c.Consultar(*q), 1);
  EXPECT_EQ(c.GetSerie().GetSerie(), 9);
  EXPECT_EQ(c.GetAlmacen().GetCodigo(), "A01");
  EXPECT_TRUE(c.Activo);
}

TEST_F(Tills, LoadingTakesOnlyTheCodesOfSeriesAndWarehouse) {
  TCaja c;
  // Values put in the nested objects beforehand survive the load. Whoever needs the warehouse's
  // name or the series' surcharge flag must load those objects too; until then they may hold
  // values of another code.
  c.GetAlmacen().Nombre = "sin cargar";
  c.GetSerie().SetConRecargo(true);
  c.SetCodigo(9);
  ASSERT_EQ(c.Consultar(*q), 1);
  EXPECT_EQ(c.GetAlmacen().GetCodigo(), "A01");
  EXPECT_EQ(c.GetAlmacen().Nombre, "sin cargar");
  EXPECT_TRUE(c.GetSerie().GetConRecargo());
}

TEST_F(Tills, AnyPositiveActiveValueIsAnActiveTill) {
  struct Case {
    int activo;
    bool activa;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {5, true}};
  TCaja c;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.activo);
    ExecSQL(*s, {"UPDATE CAJA SET ACTIVO=:A WHERE CAJA_=9"}, {{"A", int32_t(k.activo)}});
    // The till is reused, so the flag first gets the opposite of the expected value; a load that
    // left it alone would then fail.
    c.Activo = !k.activa;
    c.SetCodigo(9);
    ASSERT_EQ(c.Consultar(*q), 1);
    EXPECT_EQ(c.Activo, k.activa);
  }
}

TEST_F(Tills, NextFreeCodeIsTheFirstGapFromOne) {
  struct Case {
    std::vector<int32_t> codes;
    int expected;
  } cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{1, 2, 3}, 4}, {{2, 3}, 1}};
  TCaja c;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.expected);
    // Codes 1 and 2 come in both the second and third case and would clash on the key without
    // this. With 1, 2 and 4 stored the answer is 3, and with 2 and 3 it is 1, so it is not the
    // highest code plus one.
    t.Exec("DELETE FROM CAJA");
    for (int32_t code : k.codes) ExecSQL(*s, {"INSERT INTO CAJA (CAJA_) VALUES (:C)"}, {{"C", code}});
    EXPECT_EQ(c.SiguienteCodigoLibre(*q).AsInteger(), k.expected);
  }
}

TEST_F(Tills, ADuplicateCodeReachesTheCaller) {
  TCaja c;
  Llenar(c, 9, "x");
  // Insertar lets the key error out instead of returning 0, and the row already there keeps its
  // name: "Caja bar", not "Caja x".
  EXPECT_TRUE(ChocaConLaClave([&] { c.Insertar(*s); }));
  EXPECT_EQ(Filas("SELECT NOMBRE FROM CAJA WHERE CAJA_=9"), "Caja bar");
}

TEST_F(Tills, ExistsAndDeleteGoByTheCode) {
  TCaja c;
  c.SetCodigo(9);
  EXPECT_TRUE(c.Existe(*q));
  EXPECT_EQ(c.Eliminar(*s), 1);
  EXPECT_FALSE(c.Existe(*q));
  EXPECT_EQ(c.Consultar(*q), 0);
}

TEST_F(Tills, ClearingMakesANewActiveTillAndKeepsTheClosing) {
  TCaja c;
  Llenar(c, 5, "a");
  c.NumCierre = 4;
  c.FechaCierre = 46000;
  c.ObservacionesCierre = "nota";
  c.Ingresos = 3;
  c.Totales[TCaja::Contado] = 10;
  c.Totales[TCaja::OtrasFP] = 11;
  c.TotalesOrigen[TCaja::ContadoTickets] = 12;
  c.TotalesOrigen[TCaja::OtrasFPTickets] = 13;
  c.TotalesOrigen[TCaja::OtrasFPIngresos] = 14;
  auto fp = t.Query();
  OpenSQL(*fp, {"SELECT * FROM FORMAPAGO WHERE FORMAPAGO_=1"});
  for (int i = 0; i < 4; ++i) c.GetImportesFP(i).AnadirImporte(*fp, 5);
  c.GetTurnos().push_back(std::make_unique<TTurno>());

  c.Limpiar();
  // Code 0, no warehouse, series 0, active and NumIniCierre 1, then 20 bars with nothing between
  // them: one each for name and account and 18 for Textos.
  EXPECT_EQ(Volcado(c), "0||0|activa|1" + std::string(20, '|'));
  EXPECT_EQ(c.GetNuevo(), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.GetImportesFP(i).GetNumElementos(), 0);
    EXPECT_EQ(c.GetImportesFP(i).GetTotal(), 0);
  }
  EXPECT_EQ(c.ObservacionesCierre, "");
  EXPECT_EQ(c.Ingresos, 0);
  // Entries of one array are treated differently: the OtrasFP ones drop to 0, while Contado and
  // ContadoTickets keep 10 and 12. A till reused after Limpiar still carries those figures and its
  // shifts.
  EXPECT_EQ(c.Totales[TCaja::OtrasFP], 0);
  EXPECT_EQ(c.TotalesOrigen[TCaja::OtrasFPTickets], 0);
  EXPECT_EQ(c.TotalesOrigen[TCaja::OtrasFPIngresos], 0);
  // What a closing computed stays.
  EXPECT_EQ(c.NumCierre, 4);
  EXPECT_EQ(c.FechaCierre.Val, 46000);
  EXPECT_EQ(c.Totales[TCaja::Contado], 10);
  EXPECT_EQ(c.TotalesOrigen[TCaja::ContadoTickets], 12);
  EXPECT_EQ(c.GetTurnos().size(), 1u);
}

// ---- shift, count and movement set ----

TEST(Shifts, ANewShiftHoldsANewTillZeroCountsAndItsOwnMovementSet) {
  TTurno turno;
  EXPECT_EQ(turno.GetCodigo(), 0);
  EXPECT_EQ(turno.GetFechaApertura().Val, 0);
  EXPECT_EQ(turno.GetCaja().GetCodigo(), 0);
  EXPECT_EQ(turno.GetCaja().GetNuevo(), 1);
  EXPECT_EQ(turno.GetMovimientos().GetNumElementos(), 0);
  // This back pointer is how a movement finds its shift. The set of the till inside has none,
  // although the shift owns that till.
  EXPECT_EQ(turno.GetMovimientos().Turno, &turno);
  EXPECT_EQ(turno.GetCaja().GetMovimientos().Turno, nullptr);
  for (const TRecuentoSaldoFinal* r : {&turno.GetRecuentoInicial(), &turno.GetRecuentoFinal()})
    for (const auto& c : TRecuentoSaldoFinal::Columnas().Todas())
      EXPECT_EQ(r->*std::get<int32_t TRecuentoSaldoFinal::*>(c.campo), 0) << c.nombre;
}

TEST(Shifts, ClearingACountZeroesEveryDenominationAndTheTrailingValues) {
  using R = TRecuentoSaldoFinal;
  void (R::*setters[])(int32_t) = {&R::SetCant001C, &R::SetCant002C, &R::SetCant005C, &R::SetCant010C, &R::SetCant020C,
                                   &R::SetCant050C, &R::SetCant001E, &R::SetCant002E, &R::SetCant005E, &R::SetCant010E,
                                   &R::SetCant020E, &R::SetCant050E, &R::SetCant100E, &R::SetCant200E, &R::SetCant500E};
  R r;
  int32_t n = 0;
  // The setters receive 1 to 15 in list order, so a column's value tells which setter wrote it:
  // the fourth must read 4, from SetCant010C. The list above therefore has to follow the order of
  // Columnas().
  for (auto set : setters) (r.*set)(++n);
  r.Importe = 1.5;
  r.Extra = 2;
  // Each setter fills its own column, in the order of the columns.
  n = 0;
  for (const auto& c : R::Columnas().Todas()) EXPECT_EQ(r.*std::get<int32_t R::*>(c.campo), ++n) << c.nombre;
  r.Inicializar();
  for (const auto& c : R::Columnas().Todas()) EXPECT_EQ(r.*std::get<int32_t R::*>(c.campo), 0) << c.nombre;
  EXPECT_EQ(r.Importe, 0);
  EXPECT_EQ(r.Extra, 0);
}

TEST(Shifts, ClearingAMovementSetFreesOnlyItsOwnMovements) {
  TTurno turno;
  TConjuntoMovimientosCaja& set = turno.GetMovimientos();
  TMovimientoCaja& propio = set.Agregar(std::make_unique<TMovimientoCaja>());
  EXPECT_EQ(propio.Conjunto, &set);
  EXPECT_EQ(&propio.GetTurno(), &turno);
  auto ajeno = std::make_unique<TMovimientoCaja>();
  ajeno->Descripcion = "sigue vivo";
  set.Vista1.push_back(ajeno.get());
  set.Vista2.push_back(ajeno.get());
  // The views hold plain pointers and may mix own and foreign movements. Limpiar has to empty them
  // as well, since this entry would otherwise point at a freed movement; propio itself must not be
  // used after that call.
  set.Vista2.push_back(&propio);

  set.Limpiar();
  EXPECT_EQ(set.GetNumElementos(), 0);
  EXPECT_TRUE(set.Vista1.empty());
  EXPECT_TRUE(set.Vista2.empty());
  EXPECT_EQ(ajeno->Descripcion, "sigue vivo");
  EXPECT_THROW(set.GetElemento(0), EListError);
}

TEST(Shifts, AMovementOfATillsOwnSetReachesNoTill) {
  TCaja caja;
  TMovimientoCaja& m = caja.GetMovimientos().Agregar(std::make_unique<TMovimientoCaja>());
  // The lookup goes from movement to set to shift. It throws when the set's Turno is null, as
  // here, and when the movement has no set, as below.
  EXPECT_THROW(m.GetTurno(), Exception);
  TMovimientoCaja suelto;
  EXPECT_THROW(suelto.GetTurno(), Exception);
}

TEST(Shifts, ATillFreesItsShiftsWithTheirOwnTillsAndMovements) {
  // Nested ownership: the sanitizer build catches a double free or a leak.
  auto caja = std::make_unique<TCaja>();
  for (int i = 1; i <= 3; ++i) {
    auto turno = std::make_unique<TTurno>();
    turno->SetTurno(i);
    turno->GetVendedorApertura();
    turno->GetMovimientos().Agregar(std::make_unique<TMovimientoCaja>());
    // Each shift's own till gets a shift too, so the final reset goes down through till, shift,
    // till and shift.
    turno->GetCaja().GetTurnos().push_back(std::make_unique<TTurno>());
    caja->GetTurnos().push_back(std::move(turno));
  }
  caja->GetMovimientos().Agregar(std::make_unique<TMovimientoCaja>());
  caja->GetVendedorCierre();
  EXPECT_EQ(caja->GetTurnos()[2]->GetCodigo(), 3);
  caja.reset();
  SUCCEED();
}

}  // namespace
