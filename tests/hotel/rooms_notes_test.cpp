// Housekeeping notes: their rows, their room, and their link to a
// reservation line (loaded by the note itself or by the line).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "rooms_fixture.h"

namespace {

using HabitacionNotaTest = RoomsDbTest;

// Each value is moved off its starting state before Limpiar, so the checks after it tell what is
// reset from what survives: LISTADOGOBERNANTA starts true and stays at the false set here, while
// the room, the whole-stay flag and the line go.
TEST_F(HabitacionNotaTest, ConstructionAndLimpiar) {
  TNota n;
  EXPECT_TRUE(n.LISTADOGOBERNANTA);
  EXPECT_EQ(n.GetLinea(), nullptr);
  n.SetListadoGobernanta(false);
  n.SetTodaEstancia(true);
  n.Habitacion->SetCodigo("101");
  // GetLinea starts out null, so without this line the null expected after Limpiar would prove
  // nothing.
  n.CrearLineaPropia();
  n.Limpiar();
  EXPECT_FALSE(n.LISTADOGOBERNANTA);  // kept by Limpiar
  EXPECT_FALSE(n.TODAESTANCIA);
  EXPECT_EQ(n.Habitacion->HABITACION_, "");
  EXPECT_EQ(n.GetLinea(), nullptr);
  EXPECT_TRUE(n.GetNuevo());
}

TEST_F(HabitacionNotaTest, NoteOfALoadsItsLineKeysAndRoom) {
  TNota n;
  n.SetCodigo(1);
  ASSERT_EQ(n.Consultar(*q), 1);
  EXPECT_EQ(n.GetDescripcion(), "Cuna en la habitación");
  EXPECT_EQ(n.FECHA.Val, M(5).Val);
  EXPECT_TRUE(n.TODAESTANCIA);
  EXPECT_EQ(n.Habitacion->HABITACION, "Doble 101");
  // Asserted, not just expected, because the checks below dereference the line and its
  // reservation.
  ASSERT_NE(n.GetLinea(), nullptr);
  ASSERT_NE(n.GetLinea()->Reserva, nullptr);
  EXPECT_EQ(n.GetLinea()->Reserva->GetTipo(), 40);
  EXPECT_EQ(n.GetLinea()->Reserva->GetSerie()->GetSerie(), 1);
  EXPECT_EQ(n.GetLinea()->Reserva->GetNumero(), 1001);
  EXPECT_EQ(n.GetLinea()->NUMERO_DETALLE_, 0);
  EXPECT_EQ(n.GetLinea()->TipoHabitacion->TIPOHABITACION_, "DOB");

  // A row without a reservation frees the line the note held.
  n.SetCodigo(2);
  ASSERT_EQ(n.Consultar(*q), 1);
  EXPECT_EQ(n.GetLinea(), nullptr);
  EXPECT_FALSE(n.LISTADOGOBERNANTA);
  EXPECT_EQ(n.Habitacion->HABITACION_, "202");

  TNota falta;
  falta.SetCodigo(99);
  EXPECT_EQ(falta.Consultar(*q), 0);
  // GetNuevo is false even though no row was found, so the returned count is what tells whether
  // the note exists.
  EXPECT_FALSE(falta.GetNuevo());
}

// Insertar takes the room from the linked line, while Actualizar takes it from the note. A line
// with no room and a note with room 103 make the two sources distinguishable.
TEST_F(HabitacionNotaTest, StoredRoomDependsOnTheLineAndTheOperation) {
  TReservaHotel r;
  r.GetSerie()->SetSerie(1);
  r.SetNumero(1001);
  ASSERT_EQ(r.Cargar(*q), 1);
  // The line belongs to r, which is declared before n and so outlives the note that points to the
  // line.
  TDetalleReservaHotel& sinHabitacion = *r.Detalles[1];  // line 1 has no room

  TNota n;
  n.SetCodigo(n.SiguienteCodigoLibre(*q).AsInteger());
  // Notes 1 and 2 are taken, so the next free key is 3, which the queries below use literally.
  EXPECT_EQ(n.NOTAHABITACION_, 3);
  n.SetFecha(EncodeDateTime(2027, 3, 6, 9, 30, 0));
  n.SetNota("Almohada extra");
  n.Habitacion->SetCodigo("103");
  n.SetLinea(&sinHabitacion);
  EXPECT_EQ(n.Insertar(*sql), 1);
  // The line has no room, so none is stored; the line's key is.
  EXPECT_EQ(Scalar("SELECT HABITACION_ FROM NOTA_HABITACION WHERE NOTAHABITACION_=3"), "<null>");
  // In SQL, joining with a NULL gives NULL, so this one comparison fails if any of the four key
  // parts was not stored.
  EXPECT_EQ(Scalar("SELECT TIPO_ || '.' || SERIE_ || '.' || RESERVAHOTEL_ || '.' || NUMERO_DETALLE_ "
                   "FROM NOTA_HABITACION WHERE NOTAHABITACION_=3"),
            "40.1.1001.1");
  // The note was given 9:30 on 6 March; only the date comes back, day first.
  EXPECT_EQ(Scalar("SELECT FECHA FROM NOTA_HABITACION WHERE NOTAHABITACION_=3"), "06/03/2027");

  // Actualizar stores the note's own room.
  EXPECT_EQ(n.Actualizar(*sql), 1);
  EXPECT_EQ(Scalar("SELECT HABITACION_ FROM NOTA_HABITACION WHERE NOTAHABITACION_=3"), "103");

  // Without a line, the link is NULL and an empty room too.
  TNota suelta;
  suelta.SetCodigo(4);
  EXPECT_EQ(suelta.Insertar(*sql), 1);
  EXPECT_EQ(Count("FROM NOTA_HABITACION WHERE NOTAHABITACION_=4 AND TIPO_ IS NULL AND SERIE_ IS NULL AND "
                  "RESERVAHOTEL_ IS NULL AND NUMERO_DETALLE_ IS NULL AND HABITACION_ IS NULL"),
            1);
  EXPECT_EQ(
      Scalar("SELECT LISTADOGOBERNANTA || AUTOMATICA || TODAESTANCIA FROM NOTA_HABITACION WHERE NOTAHABITACION_=4"),
      "SNN");

  // The base's delete.
  EXPECT_EQ(suelta.Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM NOTA_HABITACION WHERE NOTAHABITACION_=4"), 0);
}

TEST_F(HabitacionNotaTest, LineLoadsItsNotesAndOwnsThem) {
  db.Exec("UPDATE NOTA_HABITACION SET LISTADOGOBERNANTA='s' WHERE NOTAHABITACION_=1");
  TReservaHotel r;
  r.GetSerie()->SetSerie(1);
  r.SetNumero(1001);
  ASSERT_EQ(r.Cargar(*q), 1);
  TDetalleReservaHotel& linea = *r.Detalles[0];
  // The line finds its notes by its own key, and each loaded note points back to that same line
  // object.
  ASSERT_EQ(linea.CargarNotas(*q), 1);
  TNota& n = *linea.Notas[0];
  EXPECT_EQ(n.GetLinea(), &linea);
  EXPECT_EQ(n.GetDescripcion(), "Cuna en la habitación");
  EXPECT_FALSE(n.LISTADOGOBERNANTA);  // "s" is not "S"
  EXPECT_EQ(n.Habitacion->HABITACION_, "101");
  EXPECT_EQ(r.Detalles[1]->CargarNotas(*q), 0);
}

TEST_F(HabitacionNotaTest, DeletingTheReservationDeletesItsLinesAndTheirNotes) {
  TReservaHotel r;
  r.GetSerie()->SetSerie(1);
  r.SetNumero(1001);
  // The result counts the reservation alone, not the line and note rows deleted with it. Note 2
  // has no reservation, so it must remain.
  EXPECT_EQ(r.Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), 0);
  EXPECT_EQ(Count("FROM NOTA_HABITACION WHERE NOTAHABITACION_=1"), 0);
  EXPECT_EQ(Count("FROM NOTA_HABITACION WHERE NOTAHABITACION_=2"), 1);
  EXPECT_EQ(r.Eliminar(*sql), 0);
  // The text still comes from the key held in the object after the row is gone: series 1 is padded
  // to four digits, number 1001 to seven.
  EXPECT_EQ(r.GetDescripcion(), "Reserva : 0001/0001001");
}

}  // namespace

namespace {

// The notes of a day: those written for it, and the whole-stay notes of the
// lines staying then (arrival and departure included) of reservations not
// cancelled.
TEST_F(RoomsDbTest, NotesOfADay) {
  AddReserva(950, "S");
  // This stay covers days 5 to 8, like those asked for below, so only the cancellation can keep
  // note 903 out.
  AddLine(950, 0, "DOB", "103", 5, 8);
  const char* insertar =
      "INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, TIPO_, "
      "SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TODAESTANCIA, AUTOMATICA) VALUES ";
  db.Exec(std::string(insertar) + "(901, '2027-03-20', '101', 'Pintar', 'S', NULL, NULL, NULL, NULL, 'N', 'N')");
  // Dated in January, so it can appear on a March day only through its line's stay. Note 904 has
  // the same line and date but is not for the whole stay, so no day below returns it.
  db.Exec(std::string(insertar) + "(902, '2027-01-01', '101', 'Cuna', 'S', 40, 1, 1001, 0, 'S', 'N')");
  db.Exec(std::string(insertar) + "(903, '2027-01-01', '103', 'Anulada', 'S', 40, 1, 950, 0, 'S', 'N')");
  db.Exec(std::string(insertar) + "(904, '2027-01-01', '101', 'Un dia', 'S', 40, 1, 1001, 0, 'N', 'N')");
  struct Caso {
    int dia;
    std::vector<std::string> notas;  // among 901 to 904
  };
  // Days 5 and 8 are the arrival and departure of the line of note 902, and day 9 is the first one
  // past it.
  for (const Caso& c : {Caso{20, {"901"}}, Caso{5, {"902"}}, Caso{8, {"902"}}, Caso{9, {}}}) {
    SCOPED_TRACE(c.dia);
    std::vector<std::string> notas;
    // Other notes can fall on these days, such as note 1 on day 5, so only the keys added here are
    // kept. They are compared as text, which works as they all have three digits.
    for (const TNotaTextos& n : NotasDelDia(*q, M(c.dia)))
      if (n.front().second >= "901" && n.front().second <= "904") notas.push_back(n.front().second);
    EXPECT_EQ(notas, c.notas);
  }
  const std::vector<TNotaTextos> dia20 = NotasDelDia(*q, M(20));
  ASSERT_EQ(dia20.size(), 1u);
  // The key must come first, since the filter above reads it with front(). NULL columns come out
  // as empty texts.
  const TNotaTextos esperada = {{"NOTAHABITACION_", "901"},
                                {"NOTAHABITACION", "Pintar"},
                                {"HABITACION_", "101"},
                                {"LISTADOGOBERNANTA", "S"},
                                {"TIPO_", ""},
                                {"SERIE_", ""},
                                {"RESERVAHOTEL_", ""},
                                {"NUMERO_DETALLE_", ""},
                                {"TODAESTANCIA", "N"},
                                {"AUTOMATICA", "N"}};
  EXPECT_EQ(dia20[0], esperada);
}

// Deleting a note by its key: the rows deleted, 0 when none had it.
TEST_F(RoomsDbTest, DeletingANoteByItsKey) {
  db.Exec("INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION) VALUES "
          "(905, '2027-03-20', '101', 'Pintar')");
  // The note is never loaded: Eliminar needs only the key.
  TNota nota;
  nota.SetCodigo(905);
  EXPECT_EQ(nota.Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM NOTA_HABITACION WHERE NOTAHABITACION_=905"), 0);
  EXPECT_EQ(nota.Eliminar(*sql), 0);
}

}  // namespace
