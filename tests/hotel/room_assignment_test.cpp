// A line's free room (stored stays, cancelled reservations, blocks, blocks
// without a room, withdrawn rooms, other lines of the same reservation) and
// its number of nights, which whole-stay charges follow.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hotel/detallereservahotel.h"
#include "hotel/gastoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "rooms_fixture.h"

namespace {

class RoomAssignmentTest : public RoomsDbTest {
 protected:
  // The seed's 104 is out of order (DISPONIBLE 'N'); these cases are about
  // stays, blocks and withdrawal, so here it is in order. Rooms out of order
  // have cases of their own.
  RoomAssignmentTest() { db.ExecCommitted("UPDATE HABITACION SET DISPONIBLE='S' WHERE HABITACION_='104'"); }

  // A new line of `reserva` (not yet in its list) for the type and dates.
  std::unique_ptr<TDetalleReservaHotel> Linea(const std::string& tipo, TDateTime in, TDateTime out) {
    auto l = std::make_unique<TDetalleReservaHotel>();
    l->Reserva = &reserva;
    l->TipoHabitacion->SetCodigo(tipo);
    l->SetFechaIn(in);
    l->SetFechaOut(out);
    return l;
  }

  TReservaHotel reserva;

 public:
  void BloquearSuite() { AddBlock(50, "301", 1, 31); }
  void BloqueoSinHabitacion() { AddBlock(51, "", 1, 31); }
  void AveriarDoble102() { db.Exec("UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='102'"); }
};

TEST_F(RoomAssignmentTest, FirstFreeRoom) {
  // Seed: 1001 holds 101 on 5-8 March (and a DOB unit without a room),
  // cancelled 1002 holds 102, 1003 holds 201 on 8-10 March, block 1 holds 202
  // on 10-12 March; 104 is withdrawn from 1 June 2027.
  struct Case {
    const char* name;
    void (RoomAssignmentTest::*preparar)();
    const char* tipo;
    TDateTime in, out;
    int filas;
    const char* habitacion;
  };
  const Case cases[] = {
      {"a cancelled reservation and a line without a room hold nothing", nullptr, "DOB", M(5), M(8), 3, "102"},
      {"a stay leaving on the arrival day holds nothing", nullptr, "IND", M(10), M(11), 2, "201"},
      {"a block ending on the arrival day holds nothing", nullptr, "IND", M(12), M(13), 3, "201"},
      {"a stay and a block", nullptr, "IND", M(9), M(11), 1, "203"},
      {"none free", &RoomAssignmentTest::BloquearSuite, "SUI", M(5), M(7), 0, ""},
      {"NULL block room blocks no room", &RoomAssignmentTest::BloqueoSinHabitacion, "IND", M(13), M(14), 3, "201"},
      {"withdrawn on the departure day: not offered", nullptr, "DOB", D(2027, 5, 30), D(2027, 6, 1), 3, "101"},
      {"withdrawn the day after the departure: offered", nullptr, "DOB", D(2027, 5, 29), D(2027, 5, 31), 4, "101"},
      {"a room out of order is not given", &RoomAssignmentTest::AveriarDoble102, "DOB", M(5), M(8), 2, "103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.preparar) (this->*c.preparar)();
    auto l = Linea(c.tipo, c.in, c.out);
    l->Habitacion->SetCodigo("999");
    EXPECT_EQ(l->AsignarHabitacion(*q), c.filas);
    EXPECT_EQ(l->Habitacion->HABITACION_, c.habitacion);
  }
}

TEST_F(RoomAssignmentTest, LinesOfOneReservationTakeDifferentRooms) {
  auto primera = Linea("DOB", M(5), M(8));
  EXPECT_EQ(primera->AsignarHabitacion(*q), 3);
  EXPECT_EQ(primera->Habitacion->HABITACION_, "102");
  reserva.Detalles.push_back(std::move(primera));
  auto segunda = Linea("DOB", M(6), M(7));
  EXPECT_EQ(segunda->AsignarHabitacion(*q), 3);
  EXPECT_EQ(segunda->Habitacion->HABITACION_, "103");
  reserva.Detalles.push_back(std::move(segunda));
  reserva.Detalles.push_back(Linea("DOB", M(6), M(7)));
  reserva.Detalles.back()->Habitacion->SetCodigo("104");
  // Every free room is held by another line: rows, and still no room.
  auto cuarta = Linea("DOB", M(5), M(6));
  EXPECT_EQ(cuarta->AsignarHabitacion(*q), 3);
  EXPECT_EQ(cuarta->Habitacion->HABITACION_, "");
}

TEST_F(RoomAssignmentTest, Nights) {
  struct Case {
    const char* name;
    TDateTime in, out;
    int noches;
  };
  const Case cases[] = {
      {"times of day are dropped", EncodeDateTime(2027, 6, 10, 14, 0, 0), EncodeDateTime(2027, 6, 12, 11, 0, 0), 2},
      {"departure before arrival", D(2027, 6, 12), D(2027, 6, 10), 0},
      {"same day", EncodeDateTime(2027, 6, 10, 9, 0, 0), EncodeDateTime(2027, 6, 10, 20, 0, 0), 0},
      {"no dates", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDetalleReservaHotel l;
    l.SetFechaIn(c.in);
    l.SetFechaOut(c.out);
    l.Gastos.push_back(std::make_unique<TGastoReserva>());
    l.Gastos.back()->todaestancia = true;
    l.Gastos.back()->facturable = 'N';
    l.Gastos.back()->unidades = 9;
    l.Gastos.push_back(std::make_unique<TGastoReserva>());
    l.Gastos.back()->unidades = 9;
    EXPECT_EQ(l.CalcularDias(), c.noches);
    EXPECT_EQ(l.NDIAS_DETALLE, c.noches);
    // A whole-stay charge (even one not billable) follows the nights; others keep their units.
    EXPECT_EQ(l.Gastos[0]->unidades, c.noches);
    EXPECT_EQ(l.Gastos[1]->unidades, 9);
  }
}

}  // namespace
