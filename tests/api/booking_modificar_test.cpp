// Changing a web booking of the older generation over HTTPS: holder,
// telephone, deposit and the whole set of lines in one transaction, only for
// the booking that carries the locator.
//
// Fixture: provisional booking 50 ("SINH", one IND line) and booking with
// rooms 60 ("CONH", room 101), both for days 10 to 12 from today; booking 61
// holds room 103 on the same days. Older seed: DBL rooms 101-104 (104
// withdrawn long ago), IND 201-202, SUI 301.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "older_bookings_fixture.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using namespace older_bookings;

// The answer to a refused change, compared whole. A header that does not convert is a different
// outcome: it ends the call with status 500 instead of this text.
const char* const kError = "ERROR. NO SE PUDO MODIFICAR LA RESERVA";
// Both locators are repeated as literals in the INSERT statements of Reservas, so a change here
// has to be made there too. A successful change answers the locator it was called with.
const char* const kLocSinH = "P202405010000050";
const char* const kLocConH = "R202405010000060";
// Fields are parted by "--", and the deposit has a decimal comma: "50,5" is read back from the
// database as 50.5. The 3 does not end up in NDIAS: with this same header one test expects 3
// nights stored and another 2, following the dates of the lines.
const char* const kCabecera = "Eva Sol--600111222--2024-05-01--50,5--3--20";

// Seeds each server before its first call. Bookings 60 and 61 lie in the same tables on the same
// nights, 10 and 11, so room 103 is taken for any line of booking 60 that touches them, while 102
// stays free. Booking 61 carries no locator, as no test changes it.
void Reservas(TestDb& db) {
  Ejecutar(
      db,
      {"INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, TITULAR, TELEFONO, DEPOSITO, LOCALIZADOR_, FECHAIN, FECHAOUT, "
       "NDIAS) VALUES (50, 'Ana', '1', 10, 'P202405010000050', " +
           Sql(10) + ", " + Sql(12) + ", 2)",
       "INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, NUMERO_, TIPOHAB_, FECHAIN, FECHAOUT, NDIAS) "
       "VALUES (50, 1, 'IND', " +
           Sql(10) + ", " + Sql(12) + ", 2)",
       "INSERT INTO RESERVA_CORVANA (RESERVA_, NOMBRECLIENTE, TELEFONO, DEPOSITO, LOCALIZADOR_, FECHAIN, FECHAOUT, "
       "NDIAS) VALUES (60, 'Luis', '2', 20, 'R202405010000060', " +
           Sql(10) + ", " + Sql(12) + ", 2)",
       "INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT, NDIAS) "
       "VALUES (60, '101', " +
           Sql(10) + ", " + Sql(12) + ", 2)",
       "INSERT INTO RESERVA_CORVANA (RESERVA_, NOMBRECLIENTE) VALUES (61, 'Otra')",
       "INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT, NDIAS) "
       "VALUES (61, '103', " +
           Sql(10) + ", " + Sql(12) + ", 2)"});
}

// The code goes into the path as a plain number and the four texts through SegmentoURL, since the
// lines and the header bring characters of their own. It returns the text of the answer only; a
// test that needs the status calls api.Get itself.
std::string Modificar(ApiServer& api, int codigo, const std::string& localizador, const std::string& tipo,
                      const std::string& cabecera, const std::string& lineas) {
  return ResultText(api.Get("ModificarReserva/" + std::to_string(codigo) + "/" + SegmentoURL(localizador) + "/" +
                            SegmentoURL(tipo) + "/" + SegmentoURL(cabecera) + "/" + SegmentoURL(lineas)));
}

// Both bookings as stored: header and lines.
Strings Estado(TestDb& db) {
  // The rows of the four queries are joined in a fixed order, so two snapshots can be compared as
  // plain vectors. Both bookings are read whichever one the call names, so a change written to the
  // wrong generation of tables shows as well. A column absent from these queries is not compared.
  Strings e = FilasConfirmadas(db, "SELECT RESERVAPROV_, TITULAR, TELEFONO, DEPOSITO, FECHAIN, FECHAOUT, NDIAS FROM "
                                   "RESERVA_PROVISIONAL WHERE RESERVAPROV_=50");
  for (const std::string& s : FilasConfirmadas(
           db, "SELECT NUMERO_, TIPOHAB_, FECHAIN, FECHAOUT FROM DETALLERESERVA_PROVISIONAL WHERE RESERVAPROV_=50 "
               "ORDER BY NUMERO_"))
    e.push_back(s);
  for (const std::string& s :
       FilasConfirmadas(db, "SELECT RESERVA_, NOMBRECLIENTE, TELEFONO, DEPOSITO, FECHAIN, FECHAOUT FROM "
                            "RESERVA_CORVANA WHERE RESERVA_=60"))
    e.push_back(s);
  for (const std::string& s :
       FilasConfirmadas(db, "SELECT HABITACION_, FECHAIN, FECHAOUT FROM DETALLERESERVA_CORVANA WHERE RESERVA_=60"))
    e.push_back(s);
  return e;
}

// The old booking ran from day 10 to 12. The new lines run 10 to 13 and 11 to 12, so the header
// must take the earliest arrival and the latest departure, 10 to 13, which makes 3 nights.
TEST(OlderChangeBooking, AProvisionalBookingGetsItsHeaderAndNewLinesNumberedFromOne) {
  ApiServer api(schema::Kind::HotelV4, Reservas);
  Linea ind{.campo1 = "IND", .entra = 10, .sale = 13};
  Linea dbl{.campo1 = "DBL", .entra = 11, .sale = 12};
  EXPECT_EQ(Modificar(api, 50, kLocSinH, "SINH", kCabecera, Lineas({ind, dbl})), kLocSinH);
  EXPECT_EQ(FilasConfirmadas(api.Db(),
                             "SELECT TITULAR, TELEFONO, DEPOSITO, FECHAIN, FECHAOUT, NDIAS FROM RESERVA_PROVISIONAL "
                             "WHERE RESERVAPROV_=50"),
            Strings{"Eva Sol|600111222|50.5|" + F(10) + "|" + F(13) + "|3"});
  EXPECT_EQ(FilasConfirmadas(
                api.Db(), "SELECT NUMERO_, TIPOHAB_, FECHAIN, FECHAOUT, NDIAS, PRECIO FROM DETALLERESERVA_PROVISIONAL "
                          "WHERE RESERVAPROV_=50 ORDER BY NUMERO_"),
            (Strings{"1|IND|" + F(10) + "|" + F(13) + "|3|100", "2|DBL|" + F(11) + "|" + F(12) + "|1|300"}));
}

// A line of a booking with rooms names its room; it is counted over that
// room's type, and a narrower stay leaves the header's dates.
TEST(OlderChangeBooking, ABookingWithRoomsStoresTheNamedRoomAndKeepsAWiderStay) {
  ApiServer api(schema::Kind::HotelV4, Reservas);
  // The line covers only night 10, inside the stored stay of nights 10 and 11. The header must
  // therefore keep departure day 12 and its 2 nights, while the line itself is stored with
  // departure day 11.
  EXPECT_EQ(Modificar(api, 60, kLocConH, "CONH", kCabecera, Linea{.campo1 = "102", .entra = 10, .sale = 11}.Texto()),
            kLocConH);
  EXPECT_EQ(FilasConfirmadas(api.Db(),
                             "SELECT NOMBRECLIENTE, TELEFONO, DEPOSITO, FECHAIN, FECHAOUT, NDIAS FROM RESERVA_CORVANA "
                             "WHERE RESERVA_=60"),
            Strings{"Eva Sol|600111222|50.5|" + F(10) + "|" + F(12) + "|2"});
  EXPECT_EQ(
      FilasConfirmadas(api.Db(), "SELECT HABITACION_, FECHAIN, FECHAOUT FROM DETALLERESERVA_CORVANA WHERE RESERVA_=60"),
      Strings{"102|" + F(10) + "|" + F(11)});
}

TEST(OlderChangeBooking, ARefusedOrFailedChangeLeavesTheBookingAsItWas) {
  // Both suites need night 11 and the hotel has one SUI room, 301. The first line fits and the
  // second does not, so the count has to include lines accepted earlier in the same call, and the
  // refusal has to undo them.
  const Linea sui1{.campo1 = "SUI", .entra = 10, .sale = 12};
  const Linea sui2{.campo1 = "SUI", .entra = 11, .sale = 13};
  const Linea ind{.campo1 = "IND", .entra = 10, .sale = 12};
  // Each case breaks one thing. The tag "sinh" sends code 50 to the bookings with rooms, where no
  // such booking exists. Room 103 is asked for night 11 alone, which is enough to clash with
  // booking 61, although room 102 of the same type is free.
  struct Caso {
    const char* nombre;
    int codigo;
    std::string localizador;
    const char* tipo;
    std::string lineas;
    bool lineaNivel2;         // the failure is logged at level 2
    std::string nivel0 = "";  // a level-0 line that says why, when one does
  } casos[] = {
      {"the locator of another booking", 50, kLocConH, "SINH", ind.Texto(), true},
      {"a code that names no booking", 99, kLocSinH, "SINH", ind.Texto(), true},
      {"a tag other than SINH, exactly, names the bookings with rooms", 50, kLocSinH, "sinh", ind.Texto(), true},
      {"no lines", 50, kLocSinH, "SINH", "", false},
      {"the second of three lines finds no room", 50, kLocSinH, "SINH", Lineas({sui1, sui2, ind}), false,
       "No quedan habitaciones de tipo SUI entre las fechas " + F(11) + " y " + F(13)},
      {"the named room is held by another booking, though its type has another free", 60, kLocConH, "CONH",
       Linea{.campo1 = "103", .entra = 11, .sale = 12}.Texto(), false,
       "La habitación 103 no está libre entre las fechas " + F(11) + " y " + F(12)},
      {"a line without nights", 50, kLocSinH, "SINH", Linea{.campo1 = "IND", .entra = 12, .sale = 12}.Texto(), true},
      {"a line without its closing bracket", 50, kLocSinH, "SINH", ind.Texto() + "[IND--AD", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new server and database for each case, so that the log counts below start from nothing and
    // no case sees what another one wrote.
    ApiServer api(schema::Kind::HotelV4, Reservas);
    const Strings antes = Estado(api.Db());
    EXPECT_EQ(Modificar(api, c.codigo, c.localizador, c.tipo, kCabecera, c.lineas), kError);
    EXPECT_EQ(Estado(api.Db()), antes);
    int nivel2 = 0;
    for (const auto& [nivel, texto] : api.Log().Lines())
      if (nivel == 2) ++nivel2;
    // The count is exact both ways: a failure must be logged once and not twice, and a plain
    // refusal such as a full room type must leave no level-2 line at all.
    EXPECT_EQ(nivel2, c.lineaNivel2 ? 1 : 0);
    // Cases without a level-0 text skip this check, so they say nothing about what is logged at
    // that level.
    if (!c.nivel0.empty()) {
      int porque = 0;
      for (const auto& [nivel, texto] : api.Log().Lines())
        if (nivel == 0 && texto == c.nivel0) ++porque;
      EXPECT_EQ(porque, 1);
    }
  }
}

// A line of a booking with rooms names a room: the room itself must exist,
// be in service on every night of the line and be free; anything else is
// refused with nothing written and a level-0 line saying why.
TEST(OlderChangeBooking, TheNamedRoomMustBeARealRoomInServiceAndFree) {
  // The line sleeps on nights 10 and 11 and leaves on day 12. A withdrawal on day 11 or 9
  // therefore refuses the change, and one on day 12 does not, the room being in service on both
  // nights. Room 101 shows that the booking's own old line does not block it.
  struct Caso {
    const char* nombre;
    const char* habitacion;
    const char* fechaBaja;  // FECHABAJA of room 102, in days from today ("" leaves it empty)
    std::string porque;     // "" when the change is made
  } casos[] = {
      {"a room type code as the room", "DBL", "", "No existe la habitación DBL"},
      {"an unknown room", "999", "", "No existe la habitación 999"},
      {"a withdrawn room", "104", "", "La habitación 104 está de baja entre las fechas " + F(10) + " y " + F(12)},
      {"a room held by another booking", "103", "",
       "La habitación 103 no está libre entre las fechas " + F(10) + " y " + F(12)},
      {"a room withdrawn on the line's last night", "102", "11",
       "La habitación 102 está de baja entre las fechas " + F(10) + " y " + F(12)},
      {"a room withdrawn before the line's first night", "102", "9",
       "La habitación 102 está de baja entre las fechas " + F(10) + " y " + F(12)},
      {"a room withdrawn on the departure day", "102", "12", ""},
      {"a good room", "102", "", ""},
      {"the booking's own room", "101", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The withdrawal date is written while seeding, after Reservas and before the first call. An
    // empty text starts with the terminating zero, so the condition is false and room 102 keeps
    // its seeded date.
    ApiServer api(schema::Kind::HotelV4, [&c](TestDb& db) {
      Reservas(db);
      if (*c.fechaBaja)
        Ejecutar(db, {"UPDATE HABITACION SET FECHABAJA=" + Sql(std::stoi(c.fechaBaja)) + " WHERE HABITACION_='102'"});
    });
    const Strings antes = Estado(api.Db());
    const std::string respuesta =
        Modificar(api, 60, kLocConH, "CONH", kCabecera, Linea{.campo1 = c.habitacion, .entra = 10, .sale = 12}.Texto());
    int porque = 0;
    // The comparison adds 1 for each matching line. The total is looked at only in the refused
    // branch, where the expected text is not empty.
    for (const auto& [nivel, texto] : api.Log().Lines()) porque += nivel == 0 && texto == c.porque;
    if (c.porque.empty()) {
      EXPECT_EQ(respuesta, kLocConH);
      EXPECT_EQ(FilasConfirmadas(api.Db(),
                                 "SELECT HABITACION_, FECHAIN, FECHAOUT FROM DETALLERESERVA_CORVANA WHERE RESERVA_=60"),
                Strings{std::string(c.habitacion) + "|" + F(10) + "|" + F(12)});
    } else {
      EXPECT_EQ(respuesta, kError);
      EXPECT_EQ(Estado(api.Db()), antes);
      EXPECT_EQ(porque, 1);
    }
  }
}

// An empty header is answered with the locator, like a success, yet the lines are not stored
// either: the line sent here leaves on day 11 and the stored one on day 12, so a write would show.
TEST(OlderChangeBooking, AnEmptyHeaderChangesNothingAndAHeaderThatDoesNotConvertFailsTheCall) {
  ApiServer api(schema::Kind::HotelV4, Reservas);
  const Strings antes = Estado(api.Db());
  const std::string lineas = Linea{.campo1 = "IND", .entra = 10, .sale = 11}.Texto();
  EXPECT_EQ(Modificar(api, 50, kLocSinH, "SINH", "", lineas), kLocSinH);
  // Each header has one bad field and is otherwise good: a day that February does not have, a
  // deposit in words, and a last field in words. The lines are valid, so the 500 can come only
  // from the header.
  for (const char* cabecera : {"Eva--1--2024-02-30--50,5--3--20", "Eva--1--2024-05-01--cincuenta--3--20",
                               "Eva--1--2024-05-01--50,5--3--veinte"}) {
    SCOPED_TRACE(cabecera);
    EXPECT_EQ(api.Get("ModificarReserva/50/" + std::string(kLocSinH) + "/SINH/" + SegmentoURL(cabecera) + "/" +
                      SegmentoURL(lineas))
                  .status,
              500);
  }
  // One comparison closes all four calls, since none of them may write anything.
  EXPECT_EQ(Estado(api.Db()), antes);
}

}  // namespace
