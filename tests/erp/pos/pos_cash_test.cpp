// Cash movements and their concepts against a real embedded database: the
// numbering per series with the series counter, the row with its count and
// payment split, the customer, the portfolio movements that settle due
// dates through a movement, and the concept master. Movements here belong
// to shift 3 of till 4 in series 1 (seeded with SIGMOVIMIENTOCAJA 1);
// series 4 has no SERIE row. The seed holds concepts 9001-9003 and payment
// methods 1 (account 5700000000) and 2 (no account).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/documents/movimientocartera.h"
#include "erp/filas.h"
#include "erp/masters/conceptocartera.h"
#include "erp/masters/formapago.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/conceptomovimientocaja.h"
#include "erp/pos/conjuntomovimientoscaja.h"
#include "erp/pos/movimientocaja.h"
#include "erp/pos/recuentosaldofinal.h"
#include "erp/pos/turno.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/serie.h"
#include "platform/datetime.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "support/testdb.h"

namespace {

// A shift of till 4 (warehouse A01) in `serie`.
void PrepararTurno(TTurno& turno, int32_t serie) {
  turno.SetTurno(3);
  // A movement stores the shift's number and opening date and its till's code, warehouse and
  // series. It takes them from the shift it belongs to, so they have to be set before anything is
  // inserted.
  turno.SetFechaApertura(EncodeDateTime(2027, 3, 1, 8, 0, 0));
  turno.GetCaja().SetCodigo(4);
  turno.GetCaja().GetAlmacen().SetCodigo("A01");
  turno.GetCaja().GetSerie().SetSerie(serie);
}

// Movements are reached through `turno`, which is set up for series 1. Tests that need another
// series, or a shift that has read nothing yet, prepare their own.
class Cash : public PruebaConBase {
 protected:
  Cash() { PrepararTurno(turno, 1); }

  // The shift's set takes ownership and the test only gets a reference. Being in the set is what
  // links the movement to its shift and, through it, to the till and the series.
  TMovimientoCaja& Nuevo() { return turno.GetMovimientos().Agregar(std::make_unique<TMovimientoCaja>()); }

  // Stores a bare row with its key and concept. It goes round TMovimientoCaja, so neither the
  // numbering nor the series counter takes part.
  void GuardarFila(int32_t serie, int32_t numero) {
    ExecSQL(*s, {"INSERT INTO MOVIMIENTOCAJA (SERIE_, MOVIMIENTO_, CONCEPTO_) VALUES (:S, :M, 9001)"},
            {{"S", serie}, {"M", numero}});
  }

  // Adds payment method `fp` to the split with `importe`; `cuenta` replaces
  // the method's own account.
  void AnadirFP(TMovimientoCaja& m, int32_t fp, double importe, const char* cuenta) {
    // AnadirImporte reads the payment method from the query's current row, so the row is made up
    // here with `cuenta` in the account column. The CAST gives the parameter a type, which it
    // would otherwise lack in a select list.
    OpenSQL(*q,
            {"SELECT FORMAPAGO_, DESCRIPCION, CAST(:C AS VARCHAR(20)) AS CTACONTABLE FROM FORMAPAGO",
             "WHERE FORMAPAGO_=:F"},
            {{"C", cuenta}, {"F", fp}});
    m.GetImportesFP().AnadirImporte(*q, importe);
    q->Close();
  }

  // A movement with a distinct value in every field it stores.
  TMovimientoCaja& Lleno() {
    TMovimientoCaja& m = Nuevo();
    m.FechaHora = EncodeDateTime(2027, 3, 1, 9, 30, 15);
    // Only the code of the concept is set. Its type, description and account must come from the
    // concept's own row when the movement is read.
    m.GetConcepto().Concepto = 9002;
    m.Descripcion = "Retirada";
    m.Referencia = "R-1";
    m.Importe = 120.5;
    m.Contado = 100.25;
    m.Tarjeta = 20.25;
    m.CtaContable = "5720000009";
    m.Contabilizado = 1;
    m.TpvCecabank = "CECA-1";
    m.TpvRedsys = "RED-1";
    auto cliente = std::make_unique<TCliente>();
    cliente->SetCliente(1);
    m.SetCliente(std::move(cliente));
    // Gives the count's columns the values 1, 2, 3 and so on in the order of the column list, so
    // that two swapped columns would show.
    int32_t n = 0;
    for (const auto& c : TRecuentoSaldoFinal::Columnas().Todas())
      m.GetRecuento().*std::get<int32_t TRecuentoSaldoFinal::*>(c.campo) = ++n;
    // The three accounts cover the cases: one of its own, one of blanks only and an empty one.
    // Method 1 comes twice with different accounts and must stay as two entries; the total is 10 +
    // 20 + 30 = 60.
    AnadirFP(m, 1, 10, "5700000001");
    AnadirFP(m, 2, 20, "  ");
    AnadirFP(m, 1, 30, "");
    return m;
  }

  // Every value a movement reads back, as one text to compare.
  static std::string Volcado(const TMovimientoCaja& m) {
    std::string r = std::to_string(m.Numero) + "|" + FormatDateTime("dd/mm/yyyy hh:nn:ss", m.FechaHora) + "|" +
                    std::to_string(m.GetConcepto().Concepto) + "|" + std::to_string(m.TipoMovimiento) + "|" +
                    m.GetConcepto().Descripcion + "|" + m.GetConcepto().CtaContable + "|" + m.Descripcion + "|" +
                    m.Referencia + "|" + Format("%g|%g|%g", m.Importe, m.Contado, m.Tarjeta) + "|" + m.CtaContable +
                    "|" + std::to_string(m.Contabilizado) + "|" + m.TpvCecabank + "|" + m.TpvRedsys + "|";
    // The customer is optional. Without one, nothing is written between the separators.
    if (const TCliente* c = m.GetCliente()) r += std::to_string(c->GetCliente()) + " " + c->NIF + " " + c->GetNombre();
    for (const auto& c : TRecuentoSaldoFinal::Columnas().Todas())
      r.append("|").append(std::to_string(m.GetRecuento().*std::get<int32_t TRecuentoSaldoFinal::*>(c.campo)));
    const TConjuntoImportesFP& fp = m.GetImportesFP();
    for (int32_t i = 0; i < fp.GetNumElementos(); ++i) {
      const TImporteFP& e = fp.GetElemento(i);
      r += Format("|fp %d %s %s %g", int(e.FormaPago->GetFormaPago()), e.FormaPago->GetDescripcionFormaPago().c_str(),
                  e.FormaPago->GetCtaContable().c_str(), e.Importe);
    }
    return r + Format("|total %g", fp.GetTotal());
  }

  // Owns the movements that Nuevo hands out. Changing its number also changes which stored row an
  // update of those movements looks for.
  TTurno turno;
};

TEST_F(Cash, NumbersArePerSeriesFromOneAndTheCounterFollows) {
  struct Case {
    std::vector<int32_t> stored;
    int32_t expected;
  } cases[] = {{{}, 1}, {{0, 1, 2, 4}, 3}, {{1, 2, 3}, 4}, {{2, 3}, 1}};
  // Another series' numbers never count.
  for (int32_t n : {1, 2, 3, 5}) GuardarFila(9, n);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Only series 1 is emptied, so the rows of series 9 stay in place for every case.
    t.Exec("DELETE FROM MOVIMIENTOCAJA WHERE SERIE_=1");
    for (int32_t n : c.stored) GuardarFila(1, n);
    TMovimientoCaja& m = Nuevo();
    m.GetConcepto().Concepto = 9001;
    EXPECT_EQ(m.SiguienteCodigoLibre(*q).AsInteger(), c.expected);
    ASSERT_EQ(m.Insertar(*s), 1);
    EXPECT_EQ(m.Numero, c.expected);
    // The counter becomes the number just used plus one, even when it goes down or points at a
    // taken number. Over the four cases it reads 2, 4, 5 and 2; in the second, with 0, 1, 2 and 4
    // stored, the movement gets 3 and the counter 4.
    EXPECT_EQ(Filas("SELECT SIGMOVIMIENTOCAJA FROM SERIE WHERE SERIE_=1"), std::to_string(c.expected + 1));
    // The counter held in memory by the till's series has to follow the stored one.
    EXPECT_EQ(turno.GetCaja().GetSerie().GetContador(TSerie::SigMovimientoCaja), c.expected + 1);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_=1 AND MOVIMIENTO_=" + std::to_string(c.expected)),
              "1");
  }
}

TEST_F(Cash, ASeriesWithoutItsRowTakesTheScannedNumberNotTheStaleCounter) {
  TTurno otro;
  PrepararTurno(otro, 4);
  GuardarFila(4, 1);
  GuardarFila(4, 2);
  TSerie& serie = otro.GetCaja().GetSerie();
  // A counter that does not match the rows: with 1 and 2 stored, the insert must take 3, not 7. As
  // there is no SERIE row to update, the 7 stays as it was.
  serie.SetContador(TSerie::SigMovimientoCaja, 7);
  TMovimientoCaja& m = otro.GetMovimientos().Agregar(std::make_unique<TMovimientoCaja>());
  m.GetConcepto().Concepto = 9001;
  ASSERT_EQ(m.Insertar(*s), 1);
  EXPECT_EQ(m.Numero, 3);
  EXPECT_EQ(serie.GetContador(TSerie::SigMovimientoCaja), 7);
  EXPECT_EQ(Filas("SELECT MOVIMIENTO_ FROM MOVIMIENTOCAJA WHERE SERIE_=4 ORDER BY 1"), "1|2|3");
}

TEST_F(Cash, TwoConnectionsTakingOneNumberStoreOneRow) {
  // Series 1 locks its counter row; series 4 has none and meets the key.
  for (int32_t serie : {1, 4}) {
    SCOPED_TRACE(serie);
    TTurno turnoUno, turnoOtro;
    PrepararTurno(turnoUno, serie);
    PrepararTurno(turnoOtro, serie);
    TMovimientoCaja& primero = turnoUno.GetMovimientos().Agregar(std::make_unique<TMovimientoCaja>());
    TMovimientoCaja& segundo = turnoOtro.GetMovimientos().Agregar(std::make_unique<TMovimientoCaja>());
    primero.GetConcepto().Concepto = segundo.GetConcepto().Concepto = 9001;
    // Left uncommitted on purpose, so that the second insert meets a transaction that is still
    // open.
    ASSERT_EQ(primero.Insertar(*s), 1);

    OtraConexion otra(t.path);
    // With nowait the second connection fails at once on a conflict. If it waited, the test would
    // hang, because the first transaction is only committed further down in this same thread.
    for (const char* p : {"read_committed", "rec_version", "nowait"}) otra.tr.Params.Add(p);
    EXPECT_TRUE(ChocaConLaClave([&] { segundo.Insertar(otra.s); }));
    otra.tr.Rollback();
    t.tr.Commit();
    EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_=" + std::to_string(serie)), "1");
  }
}

TEST_F(Cash, AMovementIsReadBackWithEveryColumnItsCountCustomerAndSplit) {
  TMovimientoCaja& m = Lleno();
  ASSERT_EQ(m.Insertar(*s), 1);
  // These columns are not part of Volcado. Till, shift, warehouse and opening date come from the
  // shift, 60 is the total of the split, and SINCRONIZADO is N on a new row.
  EXPECT_EQ(Filas("SELECT CAJA_ || ' ' || TURNO_ || ' ' || ALMACEN_ || ' ' || CAST(OTRASFP AS INTEGER) || ' ' || "
                  "SINCRONIZADO || ' ' || CONTABILIZADO || ' ' || CLIENTE_ || ' ' || "
                  "CAST(FECHA_APERTURA_ AS VARCHAR(30)) FROM MOVIMIENTOCAJA"),
            "4 3 A01 60 N S 1 2027-03-01 08:00:00.0000");
  // The entries are numbered from 0 in the order they were added. Both the blank and the empty
  // account are stored as NULL.
  EXPECT_EQ(Filas("SELECT NUMERO || ' ' || FORMAPAGO_ || ' ' || COALESCE(CTACONTABLEFP, 'NULL') FROM MOVIMIENTOCAJA_FP "
                  "WHERE SERIE_=1 AND MOVIMIENTO_=1 ORDER BY NUMERO"),
            "0 1 5700000001|1 2 NULL|2 1 NULL");

  // A second shift with the same key, so that what is compared has been read from the database and
  // is not left over in the first one.
  TTurno leido;
  PrepararTurno(leido, 1);
  TMovimientoCaja& r = leido.GetMovimientos().Agregar(std::make_unique<TMovimientoCaja>());
  r.Numero = 1;
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_FALSE(q->Active());
  // A blank stored account reads back as the payment method's own.
  EXPECT_EQ(Volcado(r),
            "1|01/03/2027 09:30:15|9002|2|Retirada a banco|5720000009|Retirada|R-1|120,5|100,25|20,25|5720000009|1|"
            "CECA-1|RED-1|1 B12345678 Viajes Aurora S.L.|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15"
            "|fp 1 Contado 5700000001 10|fp 2 Transferencia  20|fp 1 Contado 5700000000 30|total 60");
}

TEST_F(Cash, AnUpdateKeepsTheNumberAndRewritesRowAndSplit) {
  TMovimientoCaja& m = Lleno();
  ASSERT_EQ(m.Insertar(*s), 1);
  // Marks the row as synchronised, so that the N expected below can only come from the update,
  // which sets the mark back.
  t.Exec("UPDATE MOVIMIENTOCAJA SET SINCRONIZADO='S'");
  m.Descripcion = "Cambiada";
  m.Contabilizado = 0;
  m.GetImportesFP().Limpiar();
  AnadirFP(m, 2, 5, "5200000000");
  m.SetTotalFormasPago(5);
  ASSERT_EQ(m.Actualizar(*s), 1);
  EXPECT_EQ(m.Numero, 1);
  EXPECT_EQ(m.GetCargado(), 1);
  EXPECT_EQ(Filas("SELECT MOVIMIENTO_ || ' ' || DESCRIPCION || ' ' || SINCRONIZADO || ' ' || CONTABILIZADO || ' ' || "
                  "CAST(OTRASFP AS INTEGER) FROM MOVIMIENTOCAJA"),
            "1 Cambiada N N 5");
  EXPECT_EQ(Filas("SELECT NUMERO || ' ' || FORMAPAGO_ || ' ' || CTACONTABLEFP FROM MOVIMIENTOCAJA_FP"),
            "0 2 5200000000");
  // A shift that does not hold the row updates nothing and leaves its split.
  turno.SetTurno(8);
  m.GetImportesFP().Limpiar();
  EXPECT_EQ(m.Actualizar(*s), 0);
  EXPECT_EQ(Filas("SELECT NUMERO || ' ' || FORMAPAGO_ FROM MOVIMIENTOCAJA_FP"), "0 2");
}

TEST_F(Cash, WithoutCustomerTheColumnIsNullAndANullLeavesTheCustomerAsItWas) {
  TMovimientoCaja& m = Nuevo();
  m.GetConcepto().Concepto = 9001;
  ASSERT_EQ(m.Insertar(*s), 1);
  // The -1 tells a NULL apart from a stored customer 0.
  EXPECT_EQ(Filas("SELECT COALESCE(CLIENTE_, -1) FROM MOVIMIENTOCAJA"), "-1");

  TMovimientoCaja& r = Nuevo();
  r.Numero = 1;
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_EQ(r.GetCliente(), nullptr);
  auto propio = std::make_unique<TCliente>();
  propio->SetCliente(77);
  // Kept to compare addresses: a read that finds NULL must leave the very same customer object in
  // place, not an equal one. The movement owns it from the next line on.
  TCliente* antes = propio.get();
  r.SetCliente(std::move(propio));
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_EQ(r.GetCliente(), antes);
  EXPECT_EQ(r.GetCliente()->GetCliente(), 77);
}

TEST_F(Cash, ARowWithoutTheCardReferencesLoadsAndKeepsThem) {
  TMovimientoCaja& m = Lleno();
  ASSERT_EQ(m.Insertar(*s), 1);
  // Lists the columns a load uses, with the joined names of concept and customer, but leaves out
  // the two card references. A query without them must still load.
  const std::string columnas =
      "M.MOVIMIENTO_, M.FECHAHORA, M.CONCEPTO_, M.DESCRIPCION, M.REFERENCIA, M.IMPORTE, M.CONTADO, M.TARJETA, "
      "M.CTACONTABLE, M.CONTABILIZADO, M.CLIENTE_, CM.TIPOMOVIMIENTO, CM.DESCRIPCIONCONCEPTO, C.NIF, C.NOMBRE, " +
      TRecuentoSaldoFinal::Columnas().Lista();
  OpenSQL(*q, {"SELECT " + columnas +
               " FROM MOVIMIENTOCAJA M JOIN CONCEPTOMOVIMIENTOCAJA CM ON "
               "CM.CONCEPTO_=M.CONCEPTO_ LEFT JOIN CLIENTE C ON C.CLIENTE_=M.CLIENTE_"});
  TMovimientoCaja& r = Nuevo();
  // Values to be kept: with no such column in the row, the load leaves both fields alone instead
  // of clearing them.
  r.TpvCecabank = "previa";
  r.TpvRedsys = "previa";
  r.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(r.Numero, 1);
  EXPECT_EQ(r.Descripcion, "Retirada");
  EXPECT_EQ(r.TpvCecabank, "previa");
  EXPECT_EQ(r.TpvRedsys, "previa");
}

TEST_F(Cash, ClearingKeepsCashCardCustomerAndSet) {
  TMovimientoCaja& m = Lleno();
  // Lleno does not set the type, so it gets a value here for the 0 below to mean something.
  m.TipoMovimiento = 2;
  m.AgregarMovimientoCartera(std::make_unique<TMovimientoCartera>());
  const double antes = Now().Val;
  m.Limpiar();
  // A cleared movement has number -1, not 0.
  EXPECT_EQ(m.Numero, -1);
  EXPECT_GE(m.FechaHora.Val, antes);
  EXPECT_EQ(m.GetConcepto().Concepto, 0);
  EXPECT_EQ(m.Descripcion + m.Referencia + m.CtaContable + m.TpvCecabank + m.TpvRedsys, "");
  EXPECT_EQ(m.Importe, 0);
  EXPECT_EQ(m.TipoMovimiento, 0);
  EXPECT_EQ(m.Contabilizado, 0);
  EXPECT_EQ(m.GetRecuento().Cant500E, 0);
  EXPECT_TRUE(m.GetMovimientosCartera().empty());
  EXPECT_EQ(m.GetImportesFP().GetNumElementos(), 0);
  EXPECT_EQ(m.GetImportesFP().GetTotal(), 0);
  // The amount is set to 0, but its cash and card parts stay, so whoever reuses a cleared movement
  // must set them again.
  EXPECT_EQ(m.Contado, 100.25);
  EXPECT_EQ(m.Tarjeta, 20.25);
  ASSERT_NE(m.GetCliente(), nullptr);
  EXPECT_EQ(&m.GetTurno(), &turno);
}

// ---- portfolio movements through a cash movement ----

class CashPortfolio : public Cash {
 protected:
  // Gives due dates 31 and 32 one portfolio movement each, number 1 with a debit of 50. The next
  // one on either of them is therefore number 2.
  CashPortfolio() {
    for (int32_t v : {31, 32}) {
      ExecSQL(*s, {"INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE) VALUES (:V, 'T', '2027-01-01', 50)"},
              {{"V", v}});
      ExecSQL(*s,
              {"INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER, FECHA)",
               "VALUES (:V, 1, 'C', 50, 0, '2027-01-01')"},
              {{"V", v}});
    }
  }
};

TEST_F(CashPortfolio, InsertedPortfolioMovementsPointAtTheMovementAndLoadBack) {
  TVencimientoTPV v31, v32;
  v31.Vencimiento = 31;
  v32.Vencimiento = 32;
  TMovimientoCaja& m = Nuevo();
  m.GetConcepto().Concepto = 9003;
  m.Descripcion = "Fondo de caja";
  // Added as 32 and then 31, while the read below returns them in the order of their due dates.
  for (TVencimiento* v : {&v32, &v31}) {
    auto pm = std::make_unique<TMvtoCarteraCobro>();
    pm->Vencimiento = v;
    pm->Haber = 20;
    pm->GetConceptoCartera()->SetConcepto(1);
    m.AgregarMovimientoCartera(std::move(pm));
  }
  // Takes number 1, so the cash movement becomes 2 and its number can be told apart from its
  // series, which is 1.
  GuardarFila(1, 1);
  ASSERT_EQ(m.Insertar(*s), 1);
  ASSERT_EQ(m.Numero, 2);
  EXPECT_EQ(Filas("SELECT VENCIMIENTO_ || ' ' || NUMERO || ' ' || SERIE_MOV_ || ' ' || MOVIMIENTOCAJA_ FROM "
                  "MOVIMIENTOCARTERA WHERE MOVIMIENTOCAJA_ IS NOT NULL ORDER BY 1"),
            "31 2 1 2|32 2 1 2");
  // A movement of the same number in another series is another movement.
  GuardarFila(9, 2);

  TMovimientoCaja& r = Nuevo();
  r.Numero = 2;
  ASSERT_EQ(r.Consultar(*q), 1);
  ASSERT_EQ(r.GetMovimientosCartera().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TMovimientoCartera& pm = *r.GetMovimientosCartera()[i];
    ASSERT_NE(pm.Vencimiento, nullptr);
    EXPECT_EQ(pm.Vencimiento->GetVencimiento(), 31 + int32_t(i));
    EXPECT_EQ(pm.Numero, 2);
    EXPECT_EQ(pm.Haber, 20);
    // Each loaded portfolio movement points back at the cash movement that was read, and also has
    // a due date object of its own.
    EXPECT_EQ(pm.MovimientoCaja, &r);
  }
  EXPECT_EQ(r.LiberarMovimientosCartera(), 2);
  EXPECT_TRUE(r.GetMovimientosCartera().empty());

  // The portfolio movement's own look-up joins its cash movement by series.
  TMvtoCarteraCobro cobro;
  cobro.Vencimiento = &v31;
  cobro.Numero = 2;
  ASSERT_NE(cobro.GetConceptoCartera(), nullptr);
  // Set before the look-up to show that it is kept. The joined cash movement has the description
  // "Fondo de caja", which must not end up here.
  cobro.GetConceptoCartera()->SetDescripcionConcepto("Cobro");
  EXPECT_EQ(cobro.Consultar(*q), 1);
  // The cash movement's DESCRIPCION is not the portfolio concept's.
  EXPECT_EQ(cobro.GetConceptoCartera()->GetDescripcionConcepto(), "Cobro");
}

// A movement is deleted by its series and number with its split; one that
// settles due dates is refused, since their collections would go with it.
TEST_F(CashPortfolio, DeletingAMovementTakesItsRowAndSplitUnlessItSettlesDueDates) {
  struct Caso {
    const char* nombre;
    bool salda;  // settles due date 31
    int filas;
    const char* aviso;
  } casos[] = {
      {"plain", false, 1, ""},
      {"settling a due date", true, 0,
       "No se puede eliminar el movimiento de caja 0001/0000001 ya que cobra o paga vencimientos"},
  };
  TVencimientoTPV v31;
  v31.Vencimiento = 31;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM MOVIMIENTOCAJA");
    // Keeps number 1 of each due date, which the fixture stored, and removes only what an earlier
    // case added.
    t.Exec("DELETE FROM MOVIMIENTOCARTERA WHERE NUMERO > 1");
    // The same number in another series is another movement.
    GuardarFila(9, 1);
    // Collects the notices while `instalado` is in scope. It is declared first so that it outlives
    // the object that installs it.
    CapturingNotifier avisos;
    ScopedNotifier instalado(avisos);
    TMovimientoCaja& m = Lleno();
    if (c.salda) {
      auto pm = std::make_unique<TMvtoCarteraCobro>();
      pm->Vencimiento = &v31;
      pm->Haber = 20;
      pm->GetConceptoCartera()->SetConcepto(1);
      m.AgregarMovimientoCartera(std::move(pm));
    }
    ASSERT_EQ(m.Insertar(*s), 1);
    ASSERT_EQ(m.Numero, 1);
    EXPECT_TRUE(m.Existe(*q));
    // A refusal is not an exception: Eliminar returns 0 and the reason goes to the notifier. The
    // text shows the series with four digits and the number with seven.
    EXPECT_EQ(m.Eliminar(*s), c.filas);
    std::string textos;
    for (const auto& a : avisos.Messages()) textos += a.text;
    EXPECT_EQ(textos, c.aviso);
    const std::string queda = c.filas ? "0" : "1";
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_ = 1"), queda);
    // Lleno stores three payment entries. They go together with the row, or all three stay when
    // the deletion is refused.
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM MOVIMIENTOCAJA_FP WHERE SERIE_ = 1"), c.filas ? "0" : "3");
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_ = 9"), "1");
    EXPECT_EQ(m.Existe(*q), !c.filas);
    // Once gone, there is nothing to delete.
    if (c.filas) {
      EXPECT_EQ(m.Eliminar(*s), 0);
    }
  }
}

// ---- concepts ----

TEST_F(Cash, ConceptsAreWrittenReadUpdatedAndDeletedByCode) {
  TConceptoMovimientoCaja c;
  c.Concepto = 5;
  c.TipoMovimiento = 2;
  c.Descripcion = "Cambio";
  c.CtaContable = "5700000005";
  ASSERT_EQ(c.Insertar(*s), 1);
  // An insert does not mark the concept as loaded, whereas the update further down does.
  EXPECT_EQ(c.GetNuevo() + c.GetCargado(), 0);

  TConceptoMovimientoCaja r;
  r.Concepto = 5;
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_EQ(std::to_string(r.TipoMovimiento) + " " + r.Descripcion + " " + r.CtaContable, "2 Cambio 5700000005");
  EXPECT_EQ(r.GetCargado(), 1);
  EXPECT_EQ(r.GetClave().AsInteger(), 5);
  EXPECT_EQ(r.GetDescripcion(), "Cambio");
  EXPECT_FALSE(q->Active());

  c.TipoMovimiento = 1;
  c.Descripcion = "Cambio de moneda";
  ASSERT_EQ(c.Actualizar(*s), 1);
  EXPECT_EQ(c.GetCargado(), 1);
  ASSERT_EQ(r.Consultar(*q), 1);
  EXPECT_EQ(r.Descripcion, "Cambio de moneda");

  EXPECT_EQ(c.Eliminar(*s), 1);
  EXPECT_EQ(c.GetCargado(), 0);
  r.Concepto = 5;
  EXPECT_EQ(r.Consultar(*q), 0);
  // A read that finds nothing returns 0 and leaves the fields as they were, so callers must check
  // the result and not the contents.
  EXPECT_EQ(r.Descripcion, "Cambio de moneda");
}

TEST_F(Cash, ConceptCodesTakeTheFirstGapFromOne) {
  struct Case {
    std::vector<int32_t> codes;
    int expected;
  } cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{1, 2, 3}, 4}, {{2, 3}, 1}, {{-5, 0, 1}, 2}};
  TConceptoMovimientoCaja c;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.expected);
    // The seeded concepts from 9001 on stay. They show that the code comes from the first gap and
    // not from the highest code, which would give 9004.
    t.Exec("DELETE FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_ < 9000");
    for (int32_t code : k.codes)
      ExecSQL(*s, {"INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_) VALUES (:C)"}, {{"C", code}});
    EXPECT_EQ(c.SiguienteCodigoLibre(*q).AsInteger(), k.expected);
  }
}

TEST_F(Cash, NavigatingConceptsTakesTheCodeFromTheRow) {
  TConceptoMovimientoCaja c;
  OpenSQL(*q, {"SELECT * FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_ > 9000 ORDER BY CONCEPTO_"});
  // Attached once: the object goes on using the same query after it is closed and opened again
  // below.
  c.SetDataSet(q.get());
  ASSERT_TRUE(c.Ultimo());
  EXPECT_EQ(c.Concepto, 9003);
  ASSERT_TRUE(c.Anterior());
  EXPECT_EQ(c.Concepto, 9002);
  ASSERT_TRUE(c.Primero());
  EXPECT_EQ(c.Concepto, 9001);
  q->Close();
  OpenSQL(*q, {"SELECT * FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_ < 0"});
  // On an empty result the move returns false, so the caller must check it before using the code.
  EXPECT_FALSE(c.Primero());
  q->Close();
}

}  // namespace
