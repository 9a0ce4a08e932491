// Receivables against the bare client, over a hotel database that already
// holds 50,000 due dates (codes 1 .. 50000, each with its movements):
//
//  1. Deposits: 1,000 reservation deposits stored one transaction each,
//     through GuardarDepositoReserva (which numbers each due date with the
//     first-gap walk over every code in use) against the same statements
//     run bare with the codes 50001, 50002 ... known in advance. Each side
//     starts from its own copy of the 50,000-due-date database. To show
//     where the time goes, the bare side once more with the walk added (100
//     deposits: the figure compared is per deposit).
//  2. Portfolio: one customer's portfolio (2,000 invoice due dates with an
//     opening and a collection movement each, advances and point-of-sale
//     due dates) loaded through TCarteraCobros::CargarMovimientos against
//     its three SELECTs run bare, every column of every row read.
//
// Prints both ratios (ours / bare) with the absolute times and the load
// average of the machine around each measurement.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bare_fbclient.h"
#include "customers/cliente.h"
#include "erp/documents/documento.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/invoices/cartera.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"

namespace {

using bench::BareConnection;
using bench::BareStatement;

constexpr int kDueDates = 50000;  // due dates stored before the deposits
constexpr int kDeposits = 1000;
constexpr int kWalkDeposits = 100;  // the bare side with the walk, for the breakdown
constexpr int kPortfolioLoads = 10;
constexpr int32_t kClienteCartera = 7;   // the customer whose portfolio is loaded
constexpr int32_t kClienteReservas = 1;  // the customer of the reservations
constexpr int32_t kSerieReservas = 1;
constexpr int32_t kPrimeraReserva = 1001;  // deposit k belongs to reservation 1001 + k
constexpr int32_t kConceptoDefecto = 1;    // the default collection concept (customer side)

// Codes 1 .. 50000: every 25th a sales-invoice due date of customer 7 (2,000,
// each with its invoice, opening movement and collection movement); codes
// 1 and 2 modulo 2,500 an advance (half reservation deposits, half held by
// delivery notes) and a point-of-sale due date (half tickets, half
// point-of-sale invoices) of customer 7, 20 each, with their movements; the
// rest sales-invoice due dates of customers 100 .. 1099 with their invoice
// and opening movement.
const char* const kData = R"SQL(
INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA)
  VALUES (1, 'C', 'Cobro en efectivo', 'H', '5700000000');
INSERT INTO SERIE (SERIE_, DESCRIPCION, RECTIFICATIVA) VALUES (1, 'General', 'N');
INSERT INTO SERIE (SERIE_, DESCRIPCION, RECTIFICATIVA) VALUES (2, 'TPV', 'N');
INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE, CTACONANTICIPOS) VALUES (1, 'Reservas', '4300000001', '4380000001');
INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE, CTACONANTICIPOS) VALUES (7, 'Cartera', '4300000007', '4380000007');
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 100;
  DECLARE C INTEGER;
  DECLARE F DATE;
  DECLARE IMP DOUBLE PRECISION;
  DECLARE TXT VARCHAR(100);
BEGIN
  WHILE (I < 1100) DO BEGIN
    INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE, CTACONANTICIPOS)
      VALUES (:I, 'Cliente ' || :I, '43' || LPAD(:I, 8, '0'), '438' || LPAD(:I, 7, '0'));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 50000) DO BEGIN
    F = DATE '2026-01-01' + MOD(I, 365);
    IMP = 100 + MOD(I, 50);
    IF (MOD(I, 2500) = 1) THEN BEGIN
      TXT = 'Anticipo ' || I;
      INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE, ESTADO, REMESADO, TIPOPAGO, CONTABILIZADO,
        REFERENCIA, DEVUELTO) VALUES (:I, 'A', :F, :TXT, :IMP, 'N', 'N', '', 'N', '', 'N');
      INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, HABER,
        CONTABILIZADO, SUBTIPO, USADO) VALUES (:I, 1, :F, 'C', NULL, :TXT, :IMP, 0, 'N', 'A', 0);
      INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, HABER,
        CONTABILIZADO, CONTRAPARTIDA, SUBTIPO, USADO) VALUES (:I, 2, :F, 'C', 1, :TXT, 0, :IMP, 'N', '5700000000', 'A', 0);
      IF (MOD(I, 5000) = 1) THEN
        INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO)
          VALUES (:I, 7, 1, :I, 40, 1);
      ELSE BEGIN
        INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA) VALUES (10, 1, :I, 7, :F);
        INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO)
          VALUES (:I, 7, 1, :I, 10, 1);
      END
    END ELSE IF (MOD(I, 2500) = 2) THEN BEGIN
      TXT = 'TPV ' || I;
      INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE, ESTADO, REMESADO, TIPOPAGO, CONTABILIZADO,
        REFERENCIA, DEVUELTO) VALUES (:I, 'T', :F, :TXT, :IMP, 'N', 'N', 'TJ', 'N', '', 'N');
      INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, HABER,
        CONTABILIZADO, SUBTIPO, USADO) VALUES (:I, 1, :F, 'C', NULL, :TXT, :IMP, 0, 'N', 'T', 0);
      IF (MOD(I, 5000) = 2) THEN BEGIN
        INSERT INTO TICKET (CAJA_, SERIE_, TICKET_, CLIENTE_, FECHA_APERTURA) VALUES (1, 2, :I, 7, :F);
        INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, FACTURA_, TICKET_, NUMERO, COBRADO)
          VALUES (:I, 7, 2, 1, NULL, :I, 1, 'N');
      END ELSE BEGIN
        INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_, FECHA_APERTURA) VALUES (2, :I, 1, :F);
        INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, FACTURA_, TICKET_, NUMERO, COBRADO)
          VALUES (:I, 7, 2, 1, :I, NULL, 1, 'N');
      END
    END ELSE BEGIN
      C = IIF(MOD(I, 25) = 0, 7, 100 + MOD(I, 1000));
      TXT = 'Factura 0001/' || LPAD(:I, 7, '0');
      INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA) VALUES (1, :I, :F);
      INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE, ESTADO, REMESADO, TIPOPAGO, CONTABILIZADO,
        REFERENCIA, DEVUELTO) VALUES (:I, 'C', :F, :TXT, :IMP, 'N', 'N', 'EF', 'N', '', 'N');
      INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO)
        VALUES (:I, :C, 1, :I, 1, IIF(:C = 7, 'S', 'N'));
      INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, HABER,
        CONTABILIZADO) VALUES (:I, 1, :F, 'C', NULL, :TXT, :IMP, 0, 'N');
      IF (C = 7) THEN
        INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, HABER,
          CONTABILIZADO, CONTRAPARTIDA) VALUES (:I, 2, :F + 30, 'C', 1, :TXT, 0, :IMP, 'N', '5700000000');
    END
    I = I + 1;
  END
END^
SET TERM ; ^
)SQL";

// The database above, built once, and a copy of it for each side of the
// deposits so that both start from the same 50,000 due dates.
struct Fixture {
  bench::BenchDir dir;
  std::string base = dir.path + "/receivables.fdb";
  std::string oursCopy = dir.path + "/deposits-ours.fdb";
  std::string bareCopy = dir.path + "/deposits-bare.fdb";
  std::string walkCopy = dir.path + "/deposits-bare-walk.fdb";
  Fixture() {
    bench::BuildHotelDatabase(base, kData);
    std::filesystem::copy_file(base, oursCopy);
    std::filesystem::copy_file(base, bareCopy);
    std::filesystem::copy_file(base, walkCopy);
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double LoadAverage() {
  double l[1] = {0};
  return getloadavg(l, 1) == 1 ? l[0] : -1;
}

struct Figure {
  double ns = 0;          // per deposit or per load
  double loadBefore = 0;  // 1-minute load average around the measurement
  double loadAfter = 0;
};
Figure g_depOurs, g_depBare, g_depBareWalk, g_carOurs, g_carBare;

// Times one side: `body` sets up what it needs and calls the timer it is
// given with the work of one iteration; the figure gets the time per unit
// (of `units` per iteration) and the load average before and after. An
// error ends the benchmark with its message.
template <class Body>
void Measure(benchmark::State& state, Figure& f, int units, Body body) {
  f.loadBefore = LoadAverage();
  double totalNs = 0;
  auto timer = [&](auto&& iteration) {
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      iteration();
      totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
  };
  try {
    body(timer);
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  f.loadAfter = LoadAverage();
  f.ns = totalNs / double(state.iterations()) / units;
}
std::string g_depOursCheck, g_depBareCheck;
int g_carOursRows = -1, g_carBareRows = -2;

// What the deposits left behind, to tell that both sides wrote the same.
std::string DepositCheck(const std::string& path) {
  TIBDatabase db;
  db.DatabaseName = path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  q.SQL.Add(
      "SELECT (SELECT COUNT(*) FROM VENCIMIENTO) AS N, (SELECT MIN(VENCIMIENTO_) FROM VTOANTICOBRO WHERE "
      "VENCIMIENTO_>50000) AS LO, (SELECT MAX(CONCEPTO) FROM VENCIMIENTO WHERE VENCIMIENTO_>50000) AS T, (SELECT MAX(VENCIMIENTO_) FROM VENCIMIENTO) AS HI, (SELECT COUNT(*) FROM "
      "MOVIMIENTOCARTERA WHERE VENCIMIENTO_>50000) AS M, (SELECT SUM(HABER) FROM MOVIMIENTOCARTERA WHERE "
      "VENCIMIENTO_>50000 AND NUMERO=2 AND SUBTIPO='A' AND CONCEPTO_=1) AS H FROM RDB$DATABASE");
  q.Open();
  std::string s = "due dates " + q.FieldByName("N").AsString() + ", deposit codes " + q.FieldByName("LO").AsString() +
                  ".." + q.FieldByName("HI").AsString() + ", movements " + q.FieldByName("M").AsString() +
                  ", collected " + q.FieldByName("H").AsString() + ", last text " + q.FieldByName("T").AsString();
  q.Close();
  tr.Commit();
  return s;
}

double Importe(int k) { return 50 + k % 7; }
TDateTime FechaDeposito() { return EncodeDate(2027, 3, 1); }

// ---- 1. deposits ----

// A hotel reservation as the deposit sees it: type 40, series, number and
// customer.
class Reserva final : public TDocumento {
 public:
  Reserva(int32_t numero, TCliente* cliente) {
    Tipo = 40;
    Serie->SetSerie(kSerieReservas);
    Numero = numero;
    Cliente = cliente;
  }
  int Eliminar(TIBSQL&) override { return 0; }
  int Actualizar(TIBSQL&) override { return 0; }
  int Insertar(TIBSQL&) override { return 0; }
  int Cargar(TIBQuery&) override { return 0; }
  void LimpiarLineas() override {}
  std::string GetDescripcion() override { return "Reserva"; }
};

void BM_DepositsObjects(benchmark::State& state) {
  const std::string& path = Data().oursCopy;
  Measure(state, g_depOurs, kDeposits, [&](auto timer) {
    TIBDatabase db;
    db.DatabaseName = path;
    db.Open();
    TIBTransaction tr(db);
    TIBSQL sql(db, tr);
    TCliente cliente;
    cliente.SetCliente(kClienteReservas);
    timer([&] {
      for (int k = 0; k < kDeposits; ++k) {
        Reserva reserva(kPrimeraReserva + k, &cliente);
        TVtoAnticipoCobro deposito;
        deposito.Reserva = &reserva;
        deposito.SetFecha(FechaDeposito());
        deposito.Importe = Importe(k);
        deposito.Numero = 1;
        if (!GuardarDepositoReserva(sql, deposito, kConceptoDefecto)) throw std::runtime_error("deposit not stored");
        tr.Commit();
      }
    });
  });
  if (g_depOurs.ns > 0) g_depOursCheck = DepositCheck(path);
  state.counters["ms_per_deposit"] = g_depOurs.ns / 1e6;
}
BENCHMARK(BM_DepositsObjects)->Iterations(1)->Unit(benchmark::kMillisecond);

// The statements GuardarDepositoReserva runs, as the business code writes
// them (lines joined with line breaks), less the numbering: the used-amount
// and concept look-ups, the due date, its opening movement, the advance row
// and the collection movement.
const char* const kUsado = "SELECT SUM(IMPORTE_REF) AS SUMA_USADO \n"
                           "FROM REFERENCIASVTO WHERE \n"
                           "VENCIMIENTO_=:VENCIMIENTO_ AND SERIE_REF=:SERIEDOC AND ES=:ES ";
const char* const kConcepto = "SELECT concepto_,tipo_,descripcion,partida,contrapartida\n"
                              "FROM CONCEPTOCARTERA\n"
                              "WHERE concepto_=:concepto_ AND tipo_=:tipo_";
const char* const kInsVencimiento =
    "INSERT INTO VENCIMIENTO (VENCIMIENTO_,TIPO,FECHA,CONCEPTO,IMPORTE,ESTADO,REMESADO,TIPOPAGO,"
    "CONTABILIZADO,REFERENCIA,DEVUELTO, VENDEDOR_) VALUES (:VENCIMIENTO_,:TIPO,:FECHA,:CONCEPTO,"
    ":IMPORTE,:ESTADO,:REMESADO,:TIPOPAGO,:CONTABILIZADO,:REFERENCIA,:DEVUELTO, :VENDEDOR_)";
const char* const kInsMovimiento =
    "INSERT INTO MOVIMIENTOCARTERA (FECHA,TIPO_,CONCEPTO_,VENCIMIENTO_,NUMERO,CONCEPTO,DEBE,HABER,"
    "CONTABILIZADO,CONTRAPARTIDA, SUBTIPO, USADO, VTO_REF, NUM_REF, VENDEDOR_, \n"
    "serie_mov_, MOVIMIENTOCAJA_, REMESA_)\n"
    " VALUES (:FECHA,:TIPO_,:CONCEPTO_,:VENCIMIENTO_,:NUMERO,:CONCEPTO,:DEBE,:HABER,:CONTABILIZADO,"
    ":CONTRAPARTIDA,:SUBTIPO,:USADO, :VTO_REF, :NUM_REF, :VENDEDOR_, \n"
    ":serie_mov_, :MOVIMIENTOCAJA_, :REMESA_)";
const char* const kInsAnticipo =
    "INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO\n"
    ") \n"
    "VALUES (:VENCIMIENTO_, :CLIENTE_, :SERIE_, :NUMEROSALIDA_, :TIPO_, :NUMERO\n"
    ")";

// One movement of a deposit: the opening one (DEBE, no concept) or the
// collection one (HABER, the concept and its counterpart account).
void BindMovimiento(BareStatement& s, int32_t codigo, int32_t numero, const std::string& texto, double importe,
                    const std::string& contrapartida) {
  s.SetDate("FECHA", FechaDeposito());
  s.SetText("TIPO_", "C");
  if (numero == 1) s.SetNull("CONCEPTO_");
  else s.SetInteger("CONCEPTO_", kConceptoDefecto);
  s.SetInteger("VENCIMIENTO_", codigo);
  s.SetInteger("NUMERO", numero);
  s.SetText("CONCEPTO", texto);
  s.SetDouble("DEBE", numero == 1 ? importe : 0.0);
  s.SetDouble("HABER", numero == 1 ? 0.0 : importe);
  s.SetText("CONTABILIZADO", "N");
  if (contrapartida.empty()) s.SetNull("CONTRAPARTIDA");
  else s.SetText("CONTRAPARTIDA", contrapartida);
  s.SetText("SUBTIPO", "A");
  s.SetDouble("USADO", 0.0);
  for (const char* n : {"VTO_REF", "NUM_REF", "VENDEDOR_", "SERIE_MOV_", "MOVIMIENTOCAJA_", "REMESA_"}) s.SetNull(n);
}

// The first-gap walk of the business code, bare: every code in order until
// the first one above the count.
const char* const kCodigos = "SELECT vencimiento_ FROM vencimiento ORDER BY vencimiento_ ASC;";

int32_t PrimerHueco(BareStatement& codigos) {
  int32_t n = 1;
  codigos.Execute();
  while (codigos.Fetch() && codigos.Integer(0) <= n) ++n;
  codigos.Close();
  return n;
}

// `deposits` deposits, bare; with `walk` each code comes from the bare
// first-gap walk, else it is known in advance (50001, 50002 ...).
void DepositsBare(benchmark::State& state, const std::string& path, Figure& f, int deposits, bool walk) {
  Measure(state, f, deposits, [&](auto timer) {
    BareConnection c(path);
    c.Start();
    BareStatement usado(c, kUsado), concepto(c, kConcepto), vencimiento(c, kInsVencimiento),
        movimiento(c, kInsMovimiento), anticipo(c, kInsAnticipo), codigos(c, kCodigos);
    c.Commit();
    timer([&] {
      for (int k = 0; k < deposits; ++k) {
        const int32_t reserva = kPrimeraReserva + k;
        const double importe = Importe(k);
        char texto[64];
        std::snprintf(texto, sizeof texto, "Depósito Reserva %04d/%07d", kSerieReservas, reserva);
        c.Start();
        const int32_t codigo = walk ? PrimerHueco(codigos) : kDueDates + 1 + k;
        // A new deposit has no code yet: nothing has used it.
        usado.SetInteger("VENCIMIENTO_", 0);
        usado.SetInteger("SERIEDOC", kSerieReservas);
        usado.SetText("ES", "S");
        usado.Execute();
        const bool usadoLeido = usado.Fetch();
        const double yaUsado = usadoLeido && !usado.IsNull(0) ? usado.Double(0) : 0.0;
        usado.Close();
        if (yaUsado != 0) throw std::runtime_error("a new deposit reads as used");

        concepto.SetInteger("CONCEPTO_", kConceptoDefecto);
        concepto.SetText("TIPO_", "C");
        concepto.Execute();
        if (!concepto.Fetch()) throw std::runtime_error("the default concept is missing");
        const std::string contrapartida = concepto.Text(concepto.Column("CONTRAPARTIDA"));
        concepto.Close();

        vencimiento.SetInteger("VENCIMIENTO_", codigo);
        vencimiento.SetText("TIPO", "A");
        vencimiento.SetDate("FECHA", FechaDeposito());
        vencimiento.SetText("CONCEPTO", texto);
        vencimiento.SetDouble("IMPORTE", importe);
        vencimiento.SetText("ESTADO", "N");
        vencimiento.SetText("REMESADO", "N");
        vencimiento.SetText("TIPOPAGO", "");
        vencimiento.SetText("CONTABILIZADO", "N");
        vencimiento.SetText("REFERENCIA", "");
        vencimiento.SetText("DEVUELTO", "N");
        vencimiento.SetNull("VENDEDOR_");
        vencimiento.Execute();

        BindMovimiento(movimiento, codigo, 1, texto, importe, "");
        movimiento.Execute();

        anticipo.SetInteger("VENCIMIENTO_", codigo);
        anticipo.SetInteger("CLIENTE_", kClienteReservas);
        anticipo.SetInteger("SERIE_", kSerieReservas);
        anticipo.SetInteger("NUMEROSALIDA_", reserva);
        anticipo.SetInteger("TIPO_", 40);
        anticipo.SetInteger("NUMERO", 1);
        anticipo.Execute();

        BindMovimiento(movimiento, codigo, 2, texto, importe, contrapartida);
        movimiento.Execute();
        c.Commit();
      }
    });
  });
  state.counters["ms_per_deposit"] = f.ns / 1e6;
}

void BM_DepositsBare(benchmark::State& state) {
  DepositsBare(state, Data().bareCopy, g_depBare, kDeposits, false);
  if (g_depBare.ns > 0) g_depBareCheck = DepositCheck(Data().bareCopy);
}
BENCHMARK(BM_DepositsBare)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where the time of ours goes: the bare side with the walk added, over
// fewer deposits (the figure is per deposit).
void BM_DepositsBareWithWalk(benchmark::State& state) {
  DepositsBare(state, Data().walkCopy, g_depBareWalk, kWalkDeposits, true);
}
BENCHMARK(BM_DepositsBareWithWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- 2. portfolio ----

void BM_PortfolioObjects(benchmark::State& state) {
  Measure(state, g_carOurs, 1, [&](auto timer) {
    TIBDatabase db;
    db.DatabaseName = Data().base;
    db.Open();
    TIBTransaction tr(db);
    TIBQuery q(db, tr);
    TCliente cliente;
    cliente.SetCliente(kClienteCartera);
    TCarteraCobros cartera(cliente);
    timer([&] {
      cartera.CargarMovimientos(q, false);
      g_carOursRows = cartera.GetNumMovimientos();
    });
    if (tr.InTransaction()) tr.Commit();
  });
  state.counters["movements"] = g_carOursRows;
}
BENCHMARK(BM_PortfolioObjects)->Iterations(kPortfolioLoads)->Unit(benchmark::kMillisecond);

// The portfolio loader's three statements for one customer with every
// movement (not only the pending ones), lines joined with line breaks.
const char* const kCarteraFacturas =
    "SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, M.CONCEPTO, DEBE, HABER, M.CONTABILIZADO, "
    "M.CONTRAPARTIDA, V.CLIENTE_, V.SERIE_, V.FACTURA_, V.NUMERO, VTO.IMPORTE, \n"
    "V.COBRADO, V.REMESA_, C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, F.SERIEFRA_RECTIFICADA_, "
    "F.NUMFRA_RECTIFICADA_, F2.SERIE_ AS SERIEFRA_RECTIFICATIVA, \n"
    "F2.FACTURA_ AS NUMFRA_RECTIFICATIVA, S.RECTIFICATIVA AS SERIE_RECTIFICATIVA, M.SUBTIPO, CAST (NULL AS INTEGER) "
    "AS CAJA_,CAST (NULL AS INTEGER) AS TICKET_, M.USADO, M.VTO_REF, M.NUM_REF, \n"
    "M.VENDEDOR_, VTO.TIPOPAGO, VTO.REMESADO, VTO.DEVUELTO, F.FECHA_APERTURA\n"
    "FROM (MOVIMIENTOCARTERA M JOIN VENCIMIENTOCOBRO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ JOIN VENCIMIENTO VTO ON "
    "VTO.VENCIMIENTO_=V.VENCIMIENTO_) \n"
    "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_\n"
    "LEFT OUTER JOIN SERIE S ON S.SERIE_=V.SERIE_ \n"
    "LEFT OUTER JOIN FACTURA F ON V.SERIE_=F.SERIE_ AND V.FACTURA_=F.FACTURA_ \n"
    "LEFT OUTER JOIN FACTURA F2 ON F.SERIE_=F2.SERIEFRA_RECTIFICADA_ AND F.FACTURA_=F2.NUMFRA_RECTIFICADA_ \n"
    "WHERE V.CLIENTE_=:CLIENTE_\n"
    "ORDER BY M.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC";
const char* const kCarteraAnticipos =
    "SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, \n"
    "M.CONCEPTO, M.DEBE, M.HABER, M.CONTABILIZADO, M.CONTRAPARTIDA,SUBTIPO,USADO,VTO_REF,NUM_REF, \n"
    "V.CLIENTE_, CAST(V.CLIENTE_ AS VARCHAR(10)) AS TERCERO, CAST(CL.NOMBRE AS VARCHAR(80)) AS NOMTERCERO, \n"
    "CL.CTACONANTICIPOS AS CTACON, V.SERIE_, v.numerosalida_, v.tipo_ as tipodoc, V.NUMERO, VTO.IMPORTE,\n"
    "C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, M.SUBTIPO, M.USADO, M.VTO_REF,M.NUM_REF, M.VENDEDOR_, \n"
    "S.FECHA AS FECHA_DOC\n"
    "FROM ((MOVIMIENTOCARTERA M JOIN VTOANTICOBRO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ \n"
    "JOIN VENCIMIENTO VTO ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) \n"
    "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_) \n"
    "LEFT OUTER JOIN CLIENTE CL ON CL.CLIENTE_=V.CLIENTE_\n"
    "LEFT OUTER JOIN SALIDAALMACEN S ON S.TIPO_=V.TIPO_ AND S.SERIE_=V.SERIE_ AND S.NUMEROSALIDA_=V.NUMEROSALIDA_\n"
    "WHERE M.NUMERO>1\n"
    " and V.CLIENTE_=:CLIENTE_\n"
    "ORDER BY M.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC";
const char* const kCarteraTPV =
    "SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, M.CONCEPTO, DEBE, HABER, M.CONTABILIZADO, "
    "M.CONTRAPARTIDA, V.CLIENTE_, V.SERIE_, V.FACTURA_, V.NUMERO, VTO.IMPORTE, V.COBRADO, \n"
    "CAST(NULL AS INTEGER) AS REMESA_, C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, \n"
    "CAST(NULL AS INTEGER) AS SERIEFRA_RECTIFICADA_, CAST(NULL AS INTEGER) AS NUMFRA_RECTIFICADA_, \n"
    "CAST(NULL AS INTEGER) AS SERIEFRA_RECTIFICATIVA, CAST(NULL AS INTEGER) AS NUMFRA_RECTIFICATIVA, CAST(NULL AS "
    "CHAR) AS SERIE_RECTIFICATIVA, \n"
    "M.SUBTIPO,V.CAJA_,V.TICKET_, M.USADO, M.VTO_REF,M.NUM_REF, M.VENDEDOR_, F.FECHA_APERTURA AS FECHA_FACTURA, "
    "T.FECHA_APERTURA AS FECHA_TICKET\n"
    "FROM (MOVIMIENTOCARTERA M JOIN VENCIMIENTOTPV V ON M.VENCIMIENTO_=V.VENCIMIENTO_ JOIN VENCIMIENTO VTO ON "
    "VTO.VENCIMIENTO_=V.VENCIMIENTO_) \n"
    "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_\n"
    "LEFT OUTER JOIN SERIE S ON S.SERIE_=V.SERIE_ LEFT OUTER JOIN FACTURA F ON V.CAJA_=F.CAJA_ AND "
    "V.SERIE_=F.SERIE_ AND V.FACTURA_=F.FACTURA_ \n"
    "LEFT OUTER JOIN TICKET T ON T.CAJA_=V.CAJA_ AND T.SERIE_=V.SERIE_ AND T.TICKET_=V.TICKET_ \n"
    "WHERE V.CLIENTE_=:CLIENTE_\n"
    "ORDER BY V.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC";

void BM_PortfolioBare(benchmark::State& state) {
  uint64_t checksum = 0;
  Measure(state, g_carBare, 1, [&](auto timer) {
    BareConnection c(Data().base);
    c.Start();
    BareStatement facturas(c, kCarteraFacturas), anticipos(c, kCarteraAnticipos), tpv(c, kCarteraTPV);
    timer([&] {
      int rows = 0;
      for (BareStatement* s : {&facturas, &anticipos, &tpv}) {
        s->SetInteger("CLIENTE_", kClienteCartera);
        s->Execute();
        while (s->Fetch()) {
          checksum += s->TouchRow();
          ++rows;
        }
        s->Close();
      }
      g_carBareRows = rows;
    });
    c.Commit();
  });
  benchmark::DoNotOptimize(checksum);
  state.counters["movements"] = g_carBareRows;
}
BENCHMARK(BM_PortfolioBare)->Iterations(kPortfolioLoads)->Unit(benchmark::kMillisecond);

void PrintRatio(const char* what, const char* unit, const Figure& ours, const Figure& bare) {
  if (ours.ns <= 0 || bare.ns <= 0) return;
  std::printf("%s: ours / bare = %.3f ms / %.3f ms per %s = %.2fx (load average %.1f..%.1f / %.1f..%.1f)\n", what,
              ours.ns / 1e6, bare.ns / 1e6, unit, ours.ns / bare.ns, ours.loadBefore, ours.loadAfter, bare.loadBefore,
              bare.loadAfter);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  PrintRatio("deposits over 50,000 due dates", "deposit", g_depOurs, g_depBare);
  if (g_depOurs.ns > 0 && g_depBare.ns > 0) {
    std::printf("  ours: %s\n  bare: %s\n", g_depOursCheck.c_str(), g_depBareCheck.c_str());
    if (g_depOursCheck != g_depBareCheck) std::printf("warning: the two sides stored different deposits\n");
  }
  PrintRatio("deposits, bare side with the same first-gap walk (100 deposits)", "deposit", g_depOurs, g_depBareWalk);
  PrintRatio("portfolio of 2,000 invoice due dates", "load", g_carOurs, g_carBare);
  if (g_carOurs.ns > 0 && g_carBare.ns > 0 && g_carOursRows != g_carBareRows)
    std::printf("warning: the portfolio loads disagree (%d movements / %d rows)\n", g_carOursRows, g_carBareRows);
  bench::Shutdown();
  return 0;
}
