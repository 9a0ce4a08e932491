// Cancelling a stored reservation: the fee a late cancellation would charge
// (and the refusal, before any write, when there is one), the stored row the
// cancellation writes, and the move of a reservation to another series and
// number.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "support/seeded_db_test.h"

namespace {

constexpr const char* kMensajeGastos =
    "No es posible anular reservas desde Corv@na Mobile que generen gastos de anulación.";

// Reservation 1001 of the seed (series 1): not cancelled, arriving in 2027.
class ReservationCancelTest : public SeededDbTest {
 protected:
  static void Clave(TReservaHotel& r, int numero = 1001) {
    r.GetSerie()->SetSerie(1);
    r.SetNumero(numero);
  }
  std::string Columna(const std::string& columna, int numero = 1001) {
    return Scalar("SELECT " + columna +
                  " FROM RESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=" + std::to_string(numero));
  }
};

struct Gasto {
  double importe, impiva, imprec;
  bool facturado, tpv;
};
struct LineaFee {
  bool facturada;
  double totalEstancia;
  std::vector<Gasto> gastos;
};
struct CasoFee {
  const char* nombre;
  double posible;
  int plazo;
  double diasHastaLlegada;  // from now; negative: arrival already past
  int facturada;
  double porcentaje;  // the rate's cancellation percentage
  std::vector<LineaFee> lineas;
  double cuota;           // the fee computed
  double posibleDespues;  // IMPORTEPOSIBLE_ANULACION afterwards (as it was when refused)
  bool rechazada;
};

TEST_F(ReservationCancelTest, FeeFollowsDeadlineAndInvoicing) {
  const std::vector<CasoFee> casos = {
      {"no possible fee: nothing to charge whatever the deadline", 0, 3, 1, 0, 0, {}, 0, 0, false},
      {"no deadline: the possible fee is always charged", 50, 0, 30, 0, 0, {}, 50, 50, true},
      {"in time: arrival in 5 days, deadline 3", 50, 3, 5, 0, 0, {}, 0, 50, false},
      {"in time: 3 days and an hour left, deadline 3", 50, 3, 3 + 1.0 / 24, 0, 0, {}, 0, 50, false},
      {"late: 2 days and 23 hours count as 2", 50, 3, 2 + 23.0 / 24, 0, 0, {}, 50, 50, true},
      {"arrival already past is always late", 50, 3, -2, 0, 0, {}, 50, 50, true},
      {"late but fully invoiced, p 50: no fee", 50, 3, 1, 1, 50, {{true, 120, {}}}, 0, 50, false},
      {"late but fully invoiced, p 0: no fee", 50, 3, 1, 1, 0, {{true, 10, {}}}, 0, 50, false},
      {"late, invoicing state other than 1 and 2: the possible fee", 50, 3, 1, 3, 0, {{true, 120, {}}}, 50, 50, true},
      {"partly invoiced, p 0: the invoiced line's whole stay, charges nothing",
       100,
       3,
       1,
       2,
       0,
       {{true, 120, {{10, 1, 0, true, false}}}, {false, 80, {}}},
       -20,
       -20,
       false},
      {"partly invoiced, p 50: 100 - 60 - 5.5 leaves 34.5",
       100,
       3,
       1,
       2,
       50,
       {{true, 120, {{10, 1, 0, true, false}}}},
       34.5,
       100,
       true},
      {"partly invoiced, p 50: charges of lines not invoiced count, point-of-sale and unbilled ones do not",
       100,
       3,
       1,
       2,
       50,
       {{true, 200, {}}, {false, 500, {{20, 2, 0, true, false}, {100, 0, 0, true, true}, {50, 0, 0, false, false}}}},
       -11,
       -11,
       false},
  };
  for (const CasoFee& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("UPDATE RESERVA_HOTEL SET ANULADA='N', IMPORTEFINAL_ANULACION=NULL WHERE SERIE_=1 AND RESERVAHOTEL_=1001");
    TReservaHotel r;
    Clave(r);
    r.IMPORTEPOSIBLE_ANULACION = c.posible;
    r.PLAZO_ANULACION = c.plazo;
    r.FECHAIN = Now().Val + c.diasHastaLlegada;
    r.FACTURADA = c.facturada;
    r.Tarifa->PORCENTAJE_CANCELACION = c.porcentaje;
    for (const LineaFee& l : c.lineas) {
      r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
      r.Detalles.back()->FACTURADA = l.facturada;
      r.Detalles.back()->TOTAL_ESTANCIA = l.totalEstancia;
      for (const Gasto& g : l.gastos) {
        auto gasto = std::make_unique<TGastoReserva>();
        gasto->importe = g.importe;
        gasto->impiva = g.impiva;
        gasto->imprec = g.imprec;
        gasto->facturado = g.facturado;
        gasto->TPV = g.tpv;
        r.Detalles.back()->Gastos.push_back(std::move(gasto));
      }
    }
    const TDateTime antes = Now();

    if (c.rechazada) {
      // Asked twice: a refusal leaves the object as it was, so the second
      // answer is the first one (no reduction applied twice).
      for (int vez = 0; vez < 2; ++vez) {
        try {
          r.Anular(*sql);
          ADD_FAILURE() << "a cancellation with a fee was accepted";
        } catch (const Exception& e) {
          EXPECT_EQ(std::string(e.what()), kMensajeGastos);
        }
      }
      // Nothing was written, and the object is as it was.
      EXPECT_EQ(Columna("ANULADA"), "N");
      EXPECT_EQ(Columna("IMPORTEFINAL_ANULACION"), "<null>");
      EXPECT_FALSE(r.ANULADA);
      EXPECT_EQ(r.IMPORTEFINAL_ANULACION, 0);
      EXPECT_EQ(r.FECHA_ANULACION.Val, 0);
    } else {
      EXPECT_EQ(r.Anular(*sql), 1);
      EXPECT_EQ(Columna("ANULADA"), "S");
      EXPECT_NEAR(std::stod(Columna("IMPORTEFINAL_ANULACION")), c.cuota, 1e-4);
      EXPECT_TRUE(r.ANULADA);
      EXPECT_NEAR(r.IMPORTEFINAL_ANULACION, c.cuota, 1e-9);
      EXPECT_GE(r.FECHA_ANULACION.Val, antes.Val);
    }
    EXPECT_NEAR(r.IMPORTEPOSIBLE_ANULACION, c.posibleDespues, 1e-9);
  }
}

// The stored row gets the cancelled flag, the day, fee, reason, notes and the
// state marked "A" (NULL when no state has the mark); the object keeps the
// state it had.
TEST_F(ReservationCancelTest, WritesTheStoredRowAndLeavesTheObjectsState) {
  struct Caso {
    const char* nombre;
    bool sinMarca;
    const char* estado;
  };
  for (const Caso& c :
       {Caso{"a state marked for cancellations", false, "ANUL"}, Caso{"no state marked", true, "<null>"}}) {
    SCOPED_TRACE(c.nombre);
    db.Exec("UPDATE RESERVA_HOTEL SET ANULADA='N', ESTADORESERVA_='CONF' WHERE SERIE_=1 AND RESERVAHOTEL_=1001");
    db.Exec(std::string("UPDATE ESTADO_RESERVA SET VALORDEFPARA=") + (c.sinMarca ? "NULL" : "'A'") +
            " WHERE ESTADORESERVA_='ANUL'");
    TReservaHotel r;
    Clave(r);
    r.EstadoReserva->SetCodigo("CONF");
    r.MOTIVO_ANULACION = "El cliente no viaja";
    r.OBS_RESERVAHOTEL = "Avisado por teléfono";

    EXPECT_EQ(r.Anular(*sql), 1);

    EXPECT_EQ(Columna("ANULADA"), "S");
    EXPECT_EQ(Columna("ESTADORESERVA_"), c.estado);
    EXPECT_EQ(Columna("MOTIVO_ANULACION"), "El cliente no viaja");
    EXPECT_EQ(Columna("OBS_RESERVAHOTEL"), "Avisado por teléfono");
    EXPECT_EQ(std::stod(Columna("IMPORTEFINAL_ANULACION")), 0.0);
    // The day of the cancellation, stored without its time.
    EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE SERIE_=1 AND RESERVAHOTEL_=1001 AND FECHA_ANULACION=CURRENT_DATE"), 1);
    EXPECT_EQ(r.EstadoReserva->ESTADORESERVA_, "CONF");
  }
}

// A reservation the channel manager sent, and one not yet cancelled with a
// line checked in, are refused before anything changes; the channel
// manager's own cancellation of its reservation goes through.
TEST_F(ReservationCancelTest, ChannelAndCheckedInReservationsAreRefusedUnlessTheChannelOrdersIt) {
  using Origen = TReservaHotel::OrigenAnulacion;
  const std::string kChannel = "No se pueden cancelar/recuperar reservas procedentes del channel manager!";
  const std::string kCheckIn = "No se pueden cancelar reservas con detalles en estado check-in!";
  struct Caso {
    const char* nombre;
    const char* idChannel;
    bool lineaCheckIn;
    bool yaAnulada;
    Origen origen;
    std::string rechazo;  // "" accepted
  };
  const Caso casos[] = {
      {"from the channel manager", "BK-77", false, false, Origen::Hotel, kChannel},
      {"from the channel manager, checked in too: the channel's text", "BK-77", true, false, Origen::Hotel, kChannel},
      {"a line checked in", "", true, false, Origen::Hotel, kCheckIn},
      {"a line checked in of a cancelled reservation", "", true, true, Origen::Hotel, ""},
      {"no line checked in", "", false, false, Origen::Hotel, ""},
      {"ordered by the channel manager", "BK-77", true, false, Origen::ChannelManager, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("UPDATE RESERVA_HOTEL SET ANULADA='N', IMPORTEFINAL_ANULACION=NULL WHERE SERIE_=1 AND "
            "RESERVAHOTEL_=1001");
    TReservaHotel r;
    Clave(r);
    r.SetIdReservaChannel(c.idChannel);
    r.ANULADA = c.yaAnulada;
    for (bool checkIn : {false, c.lineaCheckIn}) {
      r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
      r.Detalles.back()->SetCheckIn(checkIn);
    }
    if (c.rechazo.empty()) {
      EXPECT_EQ(r.Anular(*sql, c.origen), 1);
      EXPECT_EQ(Columna("ANULADA"), "S");
      continue;
    }
    try {
      r.Anular(*sql, c.origen);
      ADD_FAILURE() << "the cancellation was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.rechazo);
    }
    EXPECT_EQ(Columna("ANULADA"), "N");
    EXPECT_EQ(r.ANULADA, c.yaAnulada);  // the object is left as it was too
  }
}

TEST_F(ReservationCancelTest, ReservationNotStoredUpdatesNothing) {
  TReservaHotel r;
  Clave(r, 4242);
  EXPECT_EQ(r.Anular(*sql), 0);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE ANULADA='S'"), 1);  // the seed's 1002 only
}

// Reservation 1001 of the seed has one deposit (due date 1) stored under its
// key. The deposits move with the header whether or not the object holds
// them, so that the next reservation given 1001 finds none to take as its
// own; the lines always follow.
TEST_F(ReservationCancelTest, RenumberingMovesHeaderLinesAndDeposits) {
  for (bool cargada : {false, true}) {
    SCOPED_TRACE(cargada ? "deposits loaded" : "no deposits held");
    TReservaHotel r;
    Clave(r);
    if (cargada) {
      ASSERT_EQ(r.Cargar(*q), 1);
    }
    ASSERT_EQ(r.Depositos.empty(), !cargada);
    r.GetSerie()->SetSerie(2);
    r.SetNumero(77);
    r.MarcarPorInsertar();

    EXPECT_EQ(r.ActualizarNumeracion(*sql, 1, 1001), 1);

    EXPECT_EQ(r.GetNuevo(), 0);
    EXPECT_EQ(r.GetModificado(), 0);
    EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=2 AND RESERVAHOTEL_=77"), 1);
    EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=1001"), 0);
    EXPECT_EQ(Count("FROM DETALLERESERVA_HOTEL WHERE SERIE_=2 AND RESERVAHOTEL_=77"), 2);
    EXPECT_EQ(Count("FROM VTOANTICOBRO WHERE TIPO_=40 AND SERIE_=2 AND NUMEROSALIDA_=77"), 1);
    EXPECT_EQ(Count("FROM VTOANTICOBRO WHERE TIPO_=40 AND SERIE_=1 AND NUMEROSALIDA_=1001"), 0);

    // A new reservation under the freed number clears its unused deposits:
    // the moved one is not among them.
    TReservaHotel nueva;
    Clave(nueva);
    nueva.EliminarDepositosNoUsados(*sql);
    EXPECT_EQ(Count("FROM VENCIMIENTO WHERE VENCIMIENTO_=1"), 1);
    db.tr.Rollback();
  }
}

// Moving onto a key that another reservation holds fails in the database: the
// error reaches the caller (who rolls back) instead of a quiet 0.
TEST_F(ReservationCancelTest, RenumberingOntoAStoredKeyRaises) {
  TReservaHotel r;
  Clave(r, 1002);
  EXPECT_THROW(r.ActualizarNumeracion(*sql, 1, 1001), EIBError);
}

// Seed: 1001 ANULADA 'N', 1002 'S', 1003 NULL.
TEST_F(ReservationCancelTest, CancelledFlagReadsOnlyAnSAsTrue) {
  struct Caso {
    int numero;
    bool antes, despues;
  };
  for (const Caso& c :
       {Caso{1001, true, false}, Caso{1002, false, true}, Caso{1003, true, false}, Caso{4242, true, true}}) {
    SCOPED_TRACE(c.numero);
    TReservaHotel r;
    Clave(r, c.numero);
    r.ANULADA = c.antes;
    r.ConsultarAnulada(*q);
    EXPECT_EQ(r.ANULADA, c.despues);
  }
}

TEST_F(ReservationCancelTest, LocatorLookupTakesTheLowestSeriesAndNumber) {
  // Stored in the reverse of the order the look-up must answer.
  db.Exec("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='RX1' WHERE SERIE_=1 AND RESERVAHOTEL_=1003");
  db.Exec("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='RX1' WHERE SERIE_=1 AND RESERVAHOTEL_=1002");
  db.Exec(
      "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, LOCALIZADOR_, ANULADA) VALUES (40, 2, 5, 'RX1', 'N')");
  TReservaHotel r;
  r.SetLocalizador("RX1");
  EXPECT_EQ(r.CargarPorLocalizador(*q), 3);
  EXPECT_EQ(r.GetSerie()->GetSerie(), 1);
  EXPECT_EQ(r.GetNumero(), 1002);
  EXPECT_TRUE(r.ANULADA);
}

TEST_F(ReservationCancelTest, UnknownLocatorOrChannelIdChangesNothing) {
  TReservaHotel r;
  Clave(r, 1001);
  r.ANULADA = true;
  r.TITULAR = "sin tocar";
  r.SetLocalizador("NO-EXISTE");
  r.SetIdReservaChannel("NO-EXISTE");
  EXPECT_EQ(r.CargarPorLocalizador(*q), 0);
  EXPECT_FALSE(r.CargarPorIdReservaChannel(*q));
  EXPECT_EQ(r.GetSerie()->GetSerie(), 1);
  EXPECT_EQ(r.GetNumero(), 1001);
  EXPECT_TRUE(r.ANULADA);
  EXPECT_EQ(r.TITULAR, "sin tocar");
}

TEST_F(ReservationCancelTest, ChannelIdLookupTakesKeyAndCancelledFlag) {
  db.Exec("UPDATE RESERVA_HOTEL SET ID_RESERVA_CHANNEL='WB-77' WHERE SERIE_=1 AND RESERVAHOTEL_=1002");
  TReservaHotel r;
  r.TITULAR = "sin tocar";
  r.SetIdReservaChannel("WB-77");
  EXPECT_TRUE(r.CargarPorIdReservaChannel(*q));
  EXPECT_EQ(r.GetSerie()->GetSerie(), 1);
  EXPECT_EQ(r.GetNumero(), 1002);
  EXPECT_TRUE(r.ANULADA);
  // Nothing else of the row is read.
  EXPECT_EQ(r.TITULAR, "sin tocar");
}

}  // namespace
