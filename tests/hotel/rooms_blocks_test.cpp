// Room blocks, their list for the room plan, and the occupancy check that the
// mobile app runs before it saves a block or gives a room to a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/serie.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadohabitacion.h"
#include "hotel/habitacion.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "rooms_fixture.h"

namespace {

using BloqueoHabitacionTest = RoomsDbTest;

// Keeps the collection's own order, so comparing the result with a vector checks the order of the
// list as well as its members.
std::vector<int> Ids(const TConjuntoBloqueosHabitaciones& c) {
  std::vector<int> ids;
  for (int i = 0; i < c.GetNumElementos(); ++i) ids.push_back(c.GetElemento(i)->BLOQUEO_);
  return ids;
}

TEST_F(BloqueoHabitacionTest, RoundTripWithTheRoomAndBlankRoomStoredNull) {
  TBloqueoHabitacion b;
  b.Limpiar();
  EXPECT_EQ(b.SiguienteCodigoLibre(*q).AsInteger(), 2);  // the seed holds block 1
  b.SetCodigo(2);
  b.Habitacion->SetCodigo("301");
  // The time of day matters here: from 15:00 on the 10th to midnight on the 12th is 1.375 days,
  // yet NDIAS must come out as 2, and the date must read back as midnight.
  b.SetFechaIni(EncodeDateTime(2027, 4, 10, 15, 0, 0));
  b.SetFechaFin(D(2027, 4, 12));
  b.SetObservaciones("Moqueta");
  b.CalcularDias();
  EXPECT_EQ(b.Insertar(*sql), 1);
  EXPECT_FALSE(b.GetCargado());

  TBloqueoHabitacion leido;
  leido.SetCodigo(2);
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.FECHA_INI.Val, D(2027, 4, 10).Val);  // stored without time of day
  EXPECT_EQ(leido.NDIAS, 2);
  EXPECT_EQ(leido.OBS_BLOQUEO, "Moqueta");
  EXPECT_EQ(leido.Habitacion->HABITACION, "Suite 301");
  EXPECT_EQ(leido.Habitacion->TipoHabitacion->TIPOHABITACION, "Suite");
  EXPECT_EQ(leido.Habitacion->EstadoHabitacion->ESTADOHABITACION, "Limpia");

  // The copy has to stand apart from its source: leido is cleared below, while copia still carries
  // code 2 for the deletes at the end.
  TBloqueoHabitacion copia;
  copia.Copiar(leido);
  EXPECT_EQ(copia.Habitacion->HABITACION_, "301");
  EXPECT_EQ(copia.NDIAS, 2);

  // Limpiar keeps the days until they are computed again.
  leido.Limpiar();
  EXPECT_EQ(leido.NDIAS, 2);
  // The cleared dates lie one day apart while NDIAS still says 2, so the two disagree until
  // CalcularDias runs again.
  EXPECT_EQ(leido.FECHA_FIN.Val - leido.FECHA_INI.Val, 1.0);

  // A blank room is stored as NULL by Insertar, as a blank text by Actualizar.
  TBloqueoHabitacion sinHab;
  sinHab.Limpiar();
  sinHab.SetCodigo(3);
  sinHab.Habitacion->SetCodigo("  ");
  EXPECT_EQ(sinHab.Insertar(*sql), 1);
  EXPECT_EQ(Scalar("SELECT HABITACION_ FROM BLOQUEO_HABITACION WHERE BLOQUEO_=3"), "<null>");
  EXPECT_EQ(sinHab.Actualizar(*sql), 1);
  // The brackets make the two blanks visible, and they tell blank from NULL too, since joining
  // text to NULL in SQL gives NULL.
  EXPECT_EQ(Scalar("SELECT '[' || HABITACION_ || ']' FROM BLOQUEO_HABITACION WHERE BLOQUEO_=3"), "[  ]");

  TConjuntoBloqueosHabitaciones todos;
  // By now block 3 holds two blanks instead of NULL, so this shows that a blank room keeps a block
  // out of the list.
  EXPECT_EQ(todos.Cargar(*q), 2);  // blocks 1 and 2, not the one without a room
  EXPECT_EQ(Ids(todos), (std::vector<int>{1, 2}));

  // The result counts the rows deleted: the second call finds block 2 already gone and returns 0
  // instead of failing.
  EXPECT_EQ(copia.Eliminar(*sql), 1);
  EXPECT_EQ(copia.Eliminar(*sql), 0);
}

TEST_F(BloqueoHabitacionTest, DaysAreWholeDaysBetweenTheDates) {
  struct Case {
    TDateTime ini, fin;
    int dias;
  };
  // Days are counted between calendar dates, not in spans of 24 hours: 23:00 on the 10th to 01:00
  // on the 12th is 26 hours but 2 days. Reversed dates give 0, never a negative number, and the
  // last case crosses a year end.
  const Case cases[] = {
      {M(10), M(12), 2},
      {M(12), M(10), 0},
      {M(10), M(10), 0},
      {EncodeDateTime(2027, 3, 10, 23, 0, 0), EncodeDateTime(2027, 3, 12, 1, 0, 0), 2},
      {D(2026, 12, 30), D(2027, 1, 2), 3},
  };
  for (const Case& c : cases) {
    TBloqueoHabitacion b;
    b.SetFechaIni(c.ini);
    b.SetFechaFin(c.fin);
    b.CalcularDias();
    EXPECT_EQ(b.NDIAS, c.dias) << c.ini.Val << " " << c.fin.Val;
  }
}

// A block is listed if it starts from the 10th to the 15th, both included, or if it starts earlier
// and ends after the 10th. The seed's block 1 (10th to 12th) therefore joins blocks 10 and 11.
TEST_F(BloqueoHabitacionTest, IntervalListsBlocksCoveringTheStartOrStartingWithin) {
  AddBlock(10, "101", 5, 11);   // covers the night of the 10th
  AddBlock(11, "103", 15, 20);  // starts on the last day
  AddBlock(12, "201", 5, 10);   // ends on the start: its nights are over
  AddBlock(13, "", 10, 12);     // no room: not listed
  AddBlock(14, "203", 16, 18);  // starts after the end
  TConjuntoBloqueosHabitaciones c;
  EXPECT_EQ(c.CargarIntervalo(*q, M(10), M(15)), 3);
  // This is the order of the block codes; by room it would be 10, 11, 1, and by start date 10, 1,
  // 11.
  EXPECT_EQ(Ids(c), (std::vector<int>{1, 10, 11}));
  // Rooms come with their own columns; their state only with its code.
  EXPECT_EQ(c.GetElemento(1)->Habitacion->HABITACION, "Doble 101");
  EXPECT_EQ(c.GetElemento(1)->Habitacion->EstadoHabitacion->ESTADOHABITACION_, "LIM");
}

TEST_F(BloqueoHabitacionTest, RoomListsItsBlocksTouchingTheNights) {
  AddBlock(10, "202", 1, 3);
  THabitacion h;
  h.SetCodigo("202");
  auto bloqueos = h.CargarBloqueos(*q, M(2), M(11));
  ASSERT_EQ(bloqueos.size(), 2u);
  std::vector<int> ids{bloqueos[0]->BLOQUEO_, bloqueos[1]->BLOQUEO_};
  // Sorted because the order in which a room returns its blocks is not part of what is checked
  // here.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 10}));
  // Block 10 ends on the 3rd and block 1 starts on the 10th, so neither takes a night of this
  // stay. Unlike CargarIntervalo, a block starting on the last day is left out.
  EXPECT_TRUE(h.CargarBloqueos(*q, M(3), M(10)).empty());
}

// ---- the occupancy check ----

// A reservation held in memory with one line that wants a room.
struct Solicitud {
  std::unique_ptr<TReservaHotel> reserva = std::make_unique<TReservaHotel>();
  // Points into a line owned by reserva, so it must not outlive this object. It stays valid when a
  // case adds more lines, because the vector moves its unique_ptrs and not the lines they own.
  TDetalleReservaHotel* linea = nullptr;

  explicit Solicitud(int numero) {
    reserva->GetSerie()->SetSerie(1);
    reserva->SetNumero(numero);
    reserva->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    linea = reserva->Detalles.back().get();
    // EstaOcupada receives just the line, so this link leads it to the reservation's number, quota
    // flags and other lines.
    linea->Reserva = reserva.get();
  }
};

class BloqueoOcupadaTest : public RoomsDbTest {
 protected:
  BloqueoOcupadaTest() {
    // Quota reservation 3000 holds 103 on the 20th-22nd; 3001, drawn from
    // it, holds 103 on the 24th-26th.
    AddReserva(3000, "N", "S");
    // CHECKIN is left at its default 'N', which the force-quota case relies on: it skips quota
    // stays that are not checked in.
    AddLine(3000, 0, "DOB", "103", 20, 22);
    AddReserva(3001, "N", "N", 1, 3000);
    AddLine(3001, 0, "DOB", "103", 24, 26);
  }

  bool Ocupada(const std::string& habitacion, TDateTime desde, TDateTime hasta, TDetalleReservaHotel* linea,
               TBloqueoHabitacion* bloqueo) {
    THabitacion h;
    h.SetCodigo(habitacion);
    // EXPECT rather than ASSERT because gtest's fatal assertions need a void function; with an
    // unknown room the test fails but the check below still runs.
    EXPECT_EQ(h.Consultar(*q), 1);
    return h.EstaOcupada(*q, desde, hasta, linea, bloqueo);
  }
};

TEST_F(BloqueoOcupadaTest, StaysWithdrawalsAndBlocks) {
  TBloqueoHabitacion otro;
  // A code is enough to tell the blocks apart: 99 is not stored, while 1 is the seed's block on
  // 202, which must not collide with itself when it is saved again.
  otro.SetCodigo(99);
  TBloqueoHabitacion mismo;
  mismo.SetCodigo(1);
  struct Case {
    const char* name;
    const char* habitacion;
    TDateTime desde, hasta;
    TBloqueoHabitacion* bloqueo;
    bool ocupada;
  };
  // Both ends follow the nights: 101 is held from the 5th to the 8th, so a stay may end on the 5th
  // or begin on the 8th. Likewise 104, withdrawn on 1 June, is free for a stay leaving that day
  // but not for one leaving on the 2nd. AsignarHabitacion is stricter and does not offer it for a
  // departure on 1 June.
  const Case cases[] = {
      {"overlapping stay", "101", M(7), M(8), nullptr, true},
      {"stay leaving on from", "101", M(8), M(10), nullptr, false},
      {"stay arriving on to", "101", M(1), M(5), nullptr, false},
      {"cancelled reservation", "102", M(5), M(8), nullptr, false},
      {"reservation with ANULADA null", "201", M(9), M(10), nullptr, true},
      {"block not consulted without line or block", "202", M(10), M(12), nullptr, false},
      {"block consulted for another block", "202", M(11), M(13), &otro, true},
      {"block ending on from", "202", M(12), M(14), &otro, false},
      {"stay arriving on the block's end", "202", M(12), M(13), &otro, false},
      {"a block does not collide with itself", "202", M(10), M(12), &mismo, false},
      {"withdrawn on to", "104", D(2027, 5, 25), D(2027, 6, 1), nullptr, false},
      {"withdrawn the day before to", "104", D(2027, 5, 25), D(2027, 6, 2), nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ocupada(c.habitacion, c.desde, c.hasta, nullptr, c.bloqueo), c.ocupada);
  }
}

TEST_F(BloqueoOcupadaTest, LinesQuotaReservationsAndBlockOverride) {
  struct Case {
    const char* name;
    const char* habitacion;
    int desde, hasta;
    // Changes the request in memory after it is built; the stored reservations are the same for
    // every case.
    std::function<void(Solicitud&)> preparar;
    bool ocupada;
  };
  const Case cases[] = {
      {"a line consults blocks", "202", 10, 11, [](Solicitud&) {}, true},
      {"a line overriding blocks", "202", 10, 11, [](Solicitud& s) { s.linea->IgnorarBloqueos = true; }, false},
      {"stored quota stay counts for an ordinary reservation", "103", 20, 22, [](Solicitud&) {}, true},
      {"force-quota skips quota stays not checked in", "103", 20, 22,
       [](Solicitud& s) { s.reserva->FORZAR_CUPO = true; }, false},
      {"stays drawn from this quota reservation do not count", "103", 24, 26,
       [](Solicitud& s) {
         // Takes the number of the stored quota reservation, so that 3001, whose origin is 3000,
         // counts as drawn from the one asking.
         s.reserva->SetNumero(3000);
         s.reserva->POR_CUPO = true;
       },
       false},
      {"a checked-in quota line does not skip them", "103", 24, 26,
       [](Solicitud& s) {
         s.reserva->SetNumero(3000);
         s.reserva->POR_CUPO = true;
         s.linea->CHECKIN = true;
       },
       true},
      {"the origin's stays do not count for a checked-in quota line", "103", 20, 22,
       [](Solicitud& s) {
         s.reserva->POR_CUPO = true;
         s.linea->CHECKIN = true;
         // The origin is identified by series and number, so both are set; here they match stored
         // reservation 3000, whose stay on 103 is then passed over.
         s.reserva->ReservaOrigen = std::make_unique<TReservaHotel>();
         s.reserva->ReservaOrigen->GetSerie()->SetSerie(1);
         s.reserva->ReservaOrigen->SetNumero(3000);
       },
       false},
      {"another line of the reservation holds the room, whatever its dates", "301", 1, 2,
       [](Solicitud& s) {
         s.reserva->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
         // The blanks check that codes are compared trimmed. The dates, 20th to 21st, do not meet
         // the 1st to 2nd asked for, yet the room counts as taken; the next case shows that
         // nothing stored holds it.
         s.reserva->Detalles.back()->Habitacion->SetCodigo(" 301 ");
         s.reserva->Detalles.back()->SetFechaIn(M(20));
         s.reserva->Detalles.back()->SetFechaOut(M(21));
       },
       true},
      {"unless that line is being assigned", "301", 1, 2,
       [](Solicitud& s) {
         s.reserva->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
         s.reserva->Detalles.back()->Habitacion->SetCodigo("301");
         s.reserva->Detalles.back()->AsignandoHabitacion = true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 2000 is none of the stored reservations 1001-1003, 3000 and 3001, so unless a case changes
    // the number, no stored stay is the request's own. A new request per case keeps the flags of
    // one from reaching the next.
    Solicitud s(2000);
    c.preparar(s);
    EXPECT_EQ(Ocupada(c.habitacion, M(c.desde), M(c.hasta), s.linea, nullptr), c.ocupada);
  }
}

TEST_F(BloqueoOcupadaTest, OwnStoredStaysDoNotCountButOwnLinesInMemoryDo) {
  TReservaHotel r;
  r.GetSerie()->SetSerie(1);
  r.SetNumero(1001);
  ASSERT_EQ(r.Cargar(*q), 1);
  ASSERT_EQ(r.Detalles.size(), 2u);
  TDetalleReservaHotel& sinHabitacion = *r.Detalles[1];
  ASSERT_EQ(r.Detalles[0]->Habitacion->HABITACION_, "101");

  // 101 is held by line 0 of the same reservation (in memory).
  EXPECT_TRUE(Ocupada("101", M(5), M(7), &sinHabitacion, nullptr));
  r.Detalles[0]->AsignandoHabitacion = true;
  EXPECT_FALSE(Ocupada("101", M(5), M(7), &sinHabitacion, nullptr));
  // The line that holds it finds it occupied too.
  r.Detalles[0]->AsignandoHabitacion = false;
  EXPECT_TRUE(Ocupada("101", M(5), M(8), r.Detalles[0].get(), nullptr));
}

}  // namespace
