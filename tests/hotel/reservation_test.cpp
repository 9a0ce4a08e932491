// The hotel reservation record: what a new reservation holds, and its totals
// (line numbering, header discounts handed to the lines, rounded line bases,
// the upward rounding and its restoration when a line fails).
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "customers/subcuenta.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/huesped.h"
#include "hotel/nota.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/procedenciareserva.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "hotel/tiporeserva.h"
#include "platform/db/ibx.h"
#include "support/seeded_db_test.h"

namespace {

// The constructor reads the clock itself, so the two readings taken around it give the only bounds
// the arrival time can be checked against.
TEST(ReservationRecordTest, NewReservationArrivesNowAndLeavesADayLater) {
  const TDateTime antes = Now();
  TReservaHotel r;
  const TDateTime despues = Now();
  EXPECT_GE(r.FECHAIN.Val, antes.Val);
  EXPECT_LE(r.FECHAIN.Val, despues.Val);
  // TDateTime counts in days, so a difference of 1.0 is exactly one day and agrees with NDIAS
  // being 1.
  EXPECT_DOUBLE_EQ(r.FECHAOUT.Val - r.FECHAIN.Val, 1.0);
  EXPECT_GE(r.GetFecha().Val, antes.Val);
  EXPECT_EQ(r.NDIAS, 1);
  EXPECT_EQ(r.COD_RETORNO_MIR, -1);
  EXPECT_EQ(r.ORDEN_MIR, 1);
  EXPECT_EQ(r.GetTipo(), 40);
  EXPECT_EQ(r.GetNuevo(), 1);
  // Every related object exists with a blank code.
  ASSERT_NE(r.GetCliente(), nullptr);
  EXPECT_EQ(r.GetCliente()->CLIENTE_, 0);
  EXPECT_EQ(r.Subcuenta->GetNumero(), 0);
  EXPECT_EQ(r.Subcuenta->GetReserva(), &r);
  EXPECT_TRUE(r.Procedencia->PROCEDENCIA_.empty());
  EXPECT_TRUE(r.EstadoReserva->ESTADORESERVA_.empty());
  EXPECT_TRUE(r.TipoReserva->GetCodigo().empty());
  EXPECT_TRUE(r.Tarifa->GetCodigo().empty());
  EXPECT_NE(r.GetFicheros(), nullptr);
  EXPECT_TRUE(r.Detalles.empty());
  EXPECT_TRUE(r.Depositos.empty());
  EXPECT_EQ(r.ReservaOrigen, nullptr);
  EXPECT_EQ(r.DatosSesion, nullptr);
  // The description pads the series to four digits and the number to seven, so 12 and 345 give
  // 0012/0000345.
  r.GetSerie()->SetSerie(12);
  r.SetNumero(345);
  EXPECT_EQ(r.GetDescripcion(), "Reserva : 0012/0000345");
}

class Decimales : public ISesionDatos {
 public:
  explicit Decimales(std::string n) : n_(std::move(n)) {}
  std::string GetAjusteSesion(const std::string& nombre) const override { return nombre == "NDecimales" ? n_ : ""; }

 private:
  std::string n_;
};

// A line priced by its nights; an invoiced line keeps its VAT percentage and
// reads nothing, the others read the stay VAT (code 10 of the seed: 10%).
struct Linea {
  std::vector<double> noches;
  bool facturada = false;
  double poriva = 0;
  double dtoEstancia = 0, dtoGastos = 0;
  // Starting number of the line. The totals overwrite it with the line's position, so a case may
  // begin with any value.
  int numero = -1;
};

// Filled by position in the cases below, so the order of the fields matters: inputs first, then
// the expected totals, then one expected discount per line, in line order.
struct CasoTotales {
  const char* nombre;
  std::vector<Linea> lineas;
  double dtoEstancia = 0, dtoGastos = 0;
  const char* decimales = "";  // session setting; "" leaves the global default 2
  double baseEstancia, impDto, impIva;
  std::vector<double> dtoEstanciaLineas, dtoGastosLineas;
};

class ReservationTotalsTest : public SeededDbTest {
 protected:
  // Builds the line in memory, with one price record per night, and hands ownership to the caller,
  // who moves it into Detalles.
  static std::unique_ptr<TDetalleReservaHotel> Crear(const Linea& l) {
    auto d = std::make_unique<TDetalleReservaHotel>();
    for (double precio : l.noches) {
      d->PreciosDiaEstancia.push_back(std::make_unique<TPrecioDiaEstanciaDetalle>());
      d->PreciosDiaEstancia.back()->PRECIO = precio;
    }
    d->FACTURADA = l.facturada;
    d->PORIVA_ESTANCIA = l.poriva;
    d->DTO_ESTANCIA = l.dtoEstancia;
    d->DTO_GASTOS = l.dtoGastos;
    d->NUMERO_DETALLE_ = l.numero;
    return d;
  }
};

TEST_F(ReservationTotalsTest, SumsRoundedLineBasesAndHandsDiscountsDown) {
  // First case: 10.126 becomes 10.13 and 20.004 becomes 20.00, so the base is 30.13 and the 10%
  // VAT of 3.013 keeps its third decimal. With no decimals the same lines give 10 + 20. In the
  // third case the first line keeps its own 5% (95), the second inherits 10% (90) and the invoiced
  // one stays at 100; the discounts add up to 5 + 10 = 15, and VAT is 10% of 95 + 90 = 18.5
  // because the invoiced line carries a 0 rate.
  const std::vector<CasoTotales> casos = {
      {"line bases rounded to 2 decimals, VAT summed as it is",
       {{{10.126}, true, 10}, {{20.004}, true, 10}},
       0,
       0,
       "",
       30.13,
       0,
       3.013,
       {0, 0},
       {0, 0}},
      {"session with no decimals", {{{10.126}, true}, {{20.004}, true}}, 0, 0, "0", 30, 0, 0, {0, 0}, {0, 0}},
      {"a line's own discount wins; an invoiced line takes only the charges discount",
       {{{100}, false, 0, 5, 0, 7}, {{100}, false, 0, 0, 0, 3}, {{100}, true, 0, 0, 0, 9}},
       10,
       4,
       "",
       95 + 90 + 100,
       15,
       18.5,
       {5, 10, 0},
       {4, 4, 4}},
      {"no lines", {}, 10, 4, "", 0, 0, 0, {}, {}},
  };
  for (const CasoTotales& c : casos) {
    SCOPED_TRACE(c.nombre);
    TReservaHotel r;
    Decimales sesion(c.decimales);
    // With no setting in the case the session pointer stays null, which exercises the fallback to
    // the global default.
    if (*c.decimales) r.DatosSesion = &sesion;
    r.DTO_ESTANCIA = c.dtoEstancia;
    r.DTO_GASTOS = c.dtoGastos;
    for (const Linea& l : c.lineas) r.Detalles.push_back(Crear(l));
    int antes = 0, despues = 0;
    // Runs from inside CalcularTotales, the only point where the test can see that the upward
    // direction is already in force before the lines are computed.
    r.OnAntesCalcular = [&](TDocumento&) {
      ++antes;
      EXPECT_EQ(std::fegetround(), FE_UPWARD);
    };
    r.OnCambio = [&](TDocumento&) { ++despues; };

    r.CalcularTotales(*q);

    EXPECT_EQ(antes, 1);
    EXPECT_EQ(despues, 1);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    // The sums run under upward rounding, so their last bits can differ from the literals; hence a
    // tolerance instead of equality.
    EXPECT_NEAR(r.BASE_ESTANCIA, c.baseEstancia, 1e-9);
    // These lines have nights and no charges, so the total base equals the stay base.
    EXPECT_NEAR(r.TOTALBASE, c.baseEstancia, 1e-9);
    EXPECT_NEAR(r.IMPDTO_ESTANCIA, c.impDto, 1e-9);
    EXPECT_NEAR(r.TOTALIVA, c.impIva, 1e-9);
    EXPECT_NEAR(r.GetTotal(), c.baseEstancia + c.impIva, 1e-9);
    for (size_t i = 0; i < r.Detalles.size(); ++i) {
      SCOPED_TRACE(i);
      // Numbers follow the position in the vector, not the old values: 7, 3, 9 become 0, 1, 2
      // without reordering the lines.
      EXPECT_EQ(r.Detalles[i]->NUMERO_DETALLE_, static_cast<int>(i));
      EXPECT_EQ(r.Detalles[i]->DTO_ESTANCIA, c.dtoEstanciaLineas[i]);
      EXPECT_EQ(r.Detalles[i]->DTO_GASTOS, c.dtoGastosLineas[i]);
    }
  }
}

// A line whose VAT rate cannot be read fails the computation: the error
// reaches the caller and the direction in force before the call is back.
TEST_F(ReservationTotalsTest, FailingLineRestoresPreviousDirection) {
  TIBDatabase sinConexion;
  TIBTransaction tr(sinConexion);
  TIBQuery rota(sinConexion, tr);
  TReservaHotel r;
  // The line is not invoiced, so it has to query its VAT rate and hits the unconnected database;
  // an invoiced line would read nothing and the call would not fail.
  r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
  bool cambio = false;
  r.OnCambio = [&](TDocumento&) { cambio = true; };
  // Toward zero differs both from the upward mode used inside and from the usual nearest mode, so
  // a restoration to a fixed default would not pass.
  ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
  EXPECT_ANY_THROW(r.CalcularTotales(rota));
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  // The change notification belongs to a completed computation and must not fire when a line
  // throws.
  EXPECT_FALSE(cambio);
  // The rounding direction outlives the test, so it is put back to keep later tests in this
  // process unaffected.
  std::fesetround(FE_TONEAREST);
}

}  // namespace

namespace {

// Reservation 1001 of the seed: lines 0 (room 101, with a note) and 1, and
// deposit 1 of 50.00 collected with concept 1.
class ReservationLoadTest : public SeededDbTest {
 protected:
  // Sets the key that Cargar looks up, so it has to run before it. The document type, 40, already
  // comes from the constructor.
  void Clave(TReservaHotel& r, int numero) {
    r.GetSerie()->SetSerie(1);
    r.SetNumero(numero);
  }
};

TEST_F(ReservationLoadTest, ReadsLinesGuestsAndOneDepositPerDueDate) {
  db.Exec("INSERT INTO HUESPED (HUESPED_, NOMBRE) VALUES (7, 'Eva')");
  db.Exec("INSERT INTO DETALLERESERVA_HUESPED (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, HUESPED_) "
          "VALUES (40, 1, 1001, 1, 7)");
  // A later settlement movement must not repeat the deposit.
  db.Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, HABER, "
          "CONTABILIZADO, CONTRAPARTIDA, SUBTIPO, USADO) "
          "VALUES (1, 3, '2027-01-20', 'C', 2, 'Aplicado', 0, 0, 'N', NULL, 'F', 0)");
  TReservaHotel r;
  Clave(r, 1001);
  // Cargar returns 1 when the reservation is found. The assertion stops the test here because the
  // checks below index into the loaded lines and deposits.
  ASSERT_EQ(r.Cargar(*q), 1);
  EXPECT_EQ(r.TITULAR, "Ana Ruiz");
  EXPECT_EQ(r.FECHAIN.Val, D(2027, 3, 5).Val);
  EXPECT_EQ(r.GetNuevo(), 0);
  ASSERT_EQ(r.Detalles.size(), 2u);
  EXPECT_EQ(r.Detalles[0]->NUMERO_DETALLE_, 0);
  EXPECT_EQ(r.Detalles[0]->Reserva, &r);
  EXPECT_EQ(r.Detalles[0]->Notas.size(), 1u);
  EXPECT_TRUE(r.Detalles[0]->Huespedes.empty());
  ASSERT_EQ(r.Detalles[1]->Huespedes.size(), 1u);
  EXPECT_EQ(r.Detalles[1]->Huespedes[0]->NOMBRE, "Eva");
  ASSERT_EQ(r.Depositos.size(), 1u);
  const TVtoAnticipoCobro& d = *r.Depositos[0];
  EXPECT_EQ(d.Vencimiento, 1);
  EXPECT_DOUBLE_EQ(d.Importe, 50);
  EXPECT_EQ(d.ConceptoCartera, 1);
  // The added movement is counted here, yet the due date still yields one deposit, with the amount
  // and concept of the collection rather than the 0 and 2 of the later row.
  EXPECT_EQ(d.Movimientos.size(), 3u);
  EXPECT_EQ(d.Reserva, &r);
}

TEST_F(ReservationLoadTest, MissingReservationLeavesTheObjectAsItWas) {
  TReservaHotel r;
  Clave(r, 4242);
  // A marker value: if a failed load cleared or overwrote fields, it would be lost.
  r.TITULAR = "sin tocar";
  EXPECT_EQ(r.Cargar(*q), 0);
  EXPECT_EQ(r.TITULAR, "sin tocar");
  EXPECT_EQ(r.GetNuevo(), 1);
  EXPECT_TRUE(r.Detalles.empty());
}

TEST_F(ReservationLoadTest, RemovedMiddleLineLeavesTheOthersInOrder) {
  db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
          "REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN) "
          "VALUES (40, 1, 1001, 2, 'IND', 'AD', '2027-03-06', '2027-03-08', 'N')");
  db.Exec("DELETE FROM DETALLERESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=1");
  TReservaHotel r;
  Clave(r, 1001);
  ASSERT_EQ(r.Cargar(*q), 1);
  ASSERT_EQ(r.Detalles.size(), 2u);
  EXPECT_EQ(r.Detalles[0]->NUMERO_DETALLE_, 0);
  EXPECT_EQ(r.Detalles[1]->NUMERO_DETALLE_, 2);
  EXPECT_EQ(r.Detalles[1]->TipoHabitacion->TIPOHABITACION_, "IND");
}

}  // namespace

namespace {

TEST(ReservationDatesTest, StayCoversEveryLine) {
  TReservaHotel r;
  // Without lines there is nothing to derive the dates from, and the call reports no change.
  EXPECT_FALSE(r.CalcularFechas());
  // The earliest arrival (10) comes from the second line and the latest departure (15) from the
  // first, so neither line alone gives the expected stay of 15 - 10 = 5 days.
  for (auto [in, out] : {std::pair{11, 15}, std::pair{10, 12}}) {
    r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    r.Detalles.back()->FECHAIN_DETALLE = EncodeDate(2027, 3, in);
    r.Detalles.back()->FECHAOUT_DETALLE = EncodeDate(2027, 3, out);
  }
  EXPECT_TRUE(r.CalcularFechas());
  EXPECT_EQ(r.FECHAIN.Val, EncodeDate(2027, 3, 10).Val);
  EXPECT_EQ(r.FECHAOUT.Val, EncodeDate(2027, 3, 15).Val);
  EXPECT_EQ(r.NDIAS, 5);
  // The result tells whether the dates changed; a second call over the same lines finds them
  // already right.
  EXPECT_FALSE(r.CalcularFechas());
}

}  // namespace
