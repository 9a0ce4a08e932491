// The bookings of a customer as the booking site lists them (text lines and
// JSON), over HTTPS on the real server class, on both schema generations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"

namespace {

using api_test::ApiServer;
using api_test::Lines;
using api_test::ResultText;
using Strings = std::vector<std::string>;

constexpr int kCliente = 7;

// ---------------------------------------------------------------- older generation

// Provisional bookings: 17 (the documented example), 18 (one line placed,
// with booking and room: not listed), 19 (lines with only one of the two:
// listed with both), 16 of another customer. Bookings with rooms: 5
// (TIPORESERVA P), 6 (ANULADA and TIPORESERVA NULL, one line without
// arrival), 7 (cancelled, TIPORESERVA P), 8 (no lines).
void BookingsV4(TestDb& db) {
  // Tuples are positional after this prefix: in "0, 7, 7, 0" of booking 17 the zeros are the
  // deposit and the cancellation charge, the first 7 is the customer and the second the deadline.
  // A column added here needs a value in all four tuples.
  const std::string prov =
      "INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, TITULAR, TELEFONO, FECHARESERVA, DEPOSITO, CLIENTE_, "
      "PLAZO_ANULACION, IMPORTE_ANULACION, LOCALIZADOR_, ANULADA, FECHAIN, FECHAOUT) VALUES ";
  db.Exec(prov +
          "(17, 'ANA RUIZ', '911', '2024-04-20 10:30:00', 0, 7, 7, 0, 'LOC17', 'N', '2024-05-01', '2024-05-03')");
  db.Exec(prov + "(18, 'ANA RUIZ', '911', '2024-04-21', 0, 7, 7, 0, 'LOC18', 'N', '2024-06-01', '2024-06-03')");
  db.Exec(prov +
          "(19, 'ANA RUIZ', '911', '2024-04-22', 10.5, 7, NULL, 2.25, 'LOC19', 'S', '2024-07-01', '2024-07-02')");
  db.Exec(prov + "(16, 'OTRO', '1', '2024-04-22', 0, 8, 1, 0, 'LOC16', 'N', '2024-07-01', '2024-07-02')");
  const std::string lineaProv =
      "INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, NUMERO_, TIPOHAB_, HABITACION_, RESERVA_, REGIMEN_, "
      "FECHAIN, FECHAOUT, SUPLETORIO, USOINDIVIDUAL, CUNA, MASCOTA, TERCERHUESPED, CUARTOHUESPED, COMENSALES, NINO, "
      "CANT_SUP_NINO, PRECIO, NUMNINOS, NUMADULTOS) VALUES ";
  db.Exec(lineaProv +
          "(17, 1, 'DBL', NULL, NULL, 'AD', '2024-05-01', '2024-05-03', 'N', 'N', 'S', 'N', 'N', 'N', '2', 'N', 0, "
          "180, 0, 2)");
  // Room 101 and booking 3 together make this line placed, and one such line is enough to keep
  // booking 18 out, although its second line has neither.
  db.Exec(
      lineaProv +
      "(18, 1, 'DBL', '101', 3, 'AD', '2024-06-01', '2024-06-03', 'N', 'N', 'N', 'N', 'N', 'N', '2', 'N', 0, 100, 0, 2)");
  db.Exec(
      lineaProv +
      "(18, 2, 'IND', NULL, NULL, 'SA', '2024-06-01', '2024-06-03', 'N', 'N', 'N', 'N', 'N', 'N', '1', 'N', 0, 50, 0, 1)");
  // A room without a booking number does not count as placed. The listing still leaves the room
  // field empty: 102 appears nowhere in the expected line of booking 19.
  db.Exec(lineaProv +
          "(19, 1, 'DBL', '102', NULL, 'MP', '2024-07-01', '2024-07-02', 'S', 'N', 'N', 'N', 'N', 'N', '3', 'S', 2, "
          "12.5, 1, 2)");
  db.Exec(lineaProv +
          "(19, 2, 'SUI', NULL, 4, 'MP', '2024-07-01', '2024-07-02', 'N', 'S', 'N', 'S', 'S', 'S', NULL, 'N', NULL, "
          "NULL, NULL, NULL)");
  const std::string res =
      "INSERT INTO RESERVA_CORVANA (RESERVA_, FECHARESERVA, DEPOSITO, ANULADA, NOMBRECLIENTE, TELEFONO, CLIENTE_, "
      "PLAZO_ANULACION, IMPORTE_ANULACION, LOCALIZADOR_, TIPORESERVA, FECHAIN, FECHAOUT) VALUES ";
  db.Exec(res + "(5, '2024-03-01', 30, 'N', 'ANA RUIZ', '911', 7, 3, 15, 'R5', 'P', '2024-08-01', '2024-08-04')");
  db.Exec(res + "(6, '2024-03-02', 0, NULL, 'ANA RUIZ', '911', 7, NULL, NULL, 'R6', NULL, '2024-09-01', '2024-09-02')");
  // ANULADA 'S' wins over TIPORESERVA 'P': the line of this booking is listed as "A", not "P".
  db.Exec(res + "(7, '2024-03-03', 0, 'S', 'ANA RUIZ', '911', 7, 0, 0, 'R7', 'P', '2024-10-01', '2024-10-02')");
  db.Exec(res + "(8, '2024-03-04', 0, 'N', 'ANA RUIZ', '911', 7, 0, 0, 'R8', NULL, '2024-11-01', '2024-11-02')");
  const std::string linea =
      "INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, REGIMEN_, FECHAIN, FECHAOUT, SUPLETORIO, "
      "USOINDIVIDUAL, CUNA, MASCOTA, TERCERHUESPED, CUARTOHUESPED, COMENSALES, NINO, CANT_SUP_NINO, PRECIO, NUMNINOS, "
      "NUMADULTOS) VALUES ";
  db.Exec(linea + "(5, '101', 'AD', '2024-08-01', '2024-08-04', 'N', 'N', 'N', 'N', 'N', 'N', '2', 'N', 0, 300, 0, 2)");
  // Arrives a day after its header (2 August against 1 August), which shows that a group carries
  // the dates of its own line.
  db.Exec(linea + "(5, '102', 'AD', '2024-08-02', '2024-08-04', 'S', 'N', 'N', 'N', 'N', 'N', '3', 'N', 0, 200, 0, 3)");
  db.Exec(linea + "(6, '103', 'SA', NULL, '2024-09-02', 'N', 'N', 'N', 'N', 'N', 'N', '1', 'N', 0, 80, 0, 1)");
  db.Exec(linea + "(7, '101', 'SA', '2024-10-01', '2024-10-02', 'N', 'N', 'N', 'N', 'N', 'N', '1', 'N', 0, 80, 0, 1)");
  // Other transactions see these rows only once they are committed, so without this the server's
  // reads would find none of them.
  db.tr.Commit();
}

// A header of eleven fields joined by "--", then one bracket of eighteen fields per line. An empty
// field leaves its two separators touching, as in "DBL----AD" for the missing room. The order is
// not that of the table: the diners follow the child supplement count, and the price comes after
// children and adults.
const char* const kEjemplo = "SINH--17--LOC17--ANA RUIZ--911--2024-04-20--2024-05-01--2024-05-03--0,00--7--0,00"
                             "[DBL----AD--2024-05-01--2024-05-03--N--N--S--N--N--N--N--0--2--0--2--180,00--R]";

// Compares the lines unsorted, so their order counts too: provisional 17 and 19 as SINH, then 5 to
// 8 as CONH. Bookings 16 and 18 must be missing, the first because of its customer and the second
// because of its placed line.
TEST(BookingCustomerBookingsOlder, ProvisionalFirstThenBookedWithTheirStatesAndTheDocumentedLineByteForByte) {
  ApiServer api(schema::Kind::HotelV4, BookingsV4);
  const Strings expected{
      kEjemplo,
      // Lines with only a booking number or only a room keep the booking
      // listed; ANULADA 'S' marks every group "A". NULL counts are 0, a NULL
      // deadline an empty field, a NULL price 0,00.
      "SINH--19--LOC19--ANA RUIZ--911--2024-04-22--2024-07-01--2024-07-02--10,50----2,25"
      "[DBL----MP--2024-07-01--2024-07-02--S--N--N--N--N--N--S--2--3--1--2--12,50--A]"
      "[SUI----MP--2024-07-01--2024-07-02--N--S--N--S--S--S--N--0--0--0--0--0,00--A]",
      // With rooms: the room in field 2, the type empty; TIPORESERVA is the state.
      "CONH--5--R5--ANA RUIZ--911--2024-03-01--2024-08-01--2024-08-04--30,00--3--15,00"
      "[--101--AD--2024-08-01--2024-08-04--N--N--N--N--N--N--N--0--2--0--2--300,00--P]"
      "[--102--AD--2024-08-02--2024-08-04--S--N--N--N--N--N--N--0--3--0--3--200,00--P]",
      // No state columns: R; a line without arrival shows day zero.
      "CONH--6--R6--ANA RUIZ--911--2024-03-02--2024-09-01--2024-09-02--0,00----0,00"
      "[--103--SA--1899-12-30--2024-09-02--N--N--N--N--N--N--N--0--1--0--1--80,00--R]",
      "CONH--7--R7--ANA RUIZ--911--2024-03-03--2024-10-01--2024-10-02--0,00--0--0,00"
      "[--101--SA--2024-10-01--2024-10-02--N--N--N--N--N--N--N--0--1--0--1--80,00--A]",
      // Without lines the header comes alone.
      "CONH--8--R8--ANA RUIZ--911--2024-03-04--2024-11-01--2024-11-02--0,00--0--0,00",
  };
  EXPECT_EQ(Lines(api.Get("GetReservasCliente/7")), expected);
  EXPECT_EQ(Lines(api.Get("GetReservasCliente/99")), Strings{});
  EXPECT_EQ(ResultText(api.Get("GetReservasClienteJSON/99")), R"({"RESERVAS":[]})");
}

// Checks the JSON in two ways: the raw text for the key order, which a parsed nlohmann::json
// object loses because it sorts its keys, and the parsed document for single values.
TEST(BookingCustomerBookingsOlder, JsonKeepsTheKeyOrderAndTextValuesAndAHeaderWithoutLinesComesAlone) {
  ApiServer api(schema::Kind::HotelV4, BookingsV4);
  const std::string json = ResultText(api.Get("GetReservasClienteJSON/7"));
  const std::string ejemplo =
      R"([{"NUM_RESERVA_":"17","TIPO_RESERVA":"SINH","LOCALIZADOR":"LOC17","TITULAR":"ANA RUIZ","TELEFONO":"911",)"
      R"("FECHA_RESERVA":"2024-04-20","FECHA_ENTRADA":"2024-05-01","FECHA_SALIDA":"2024-05-03","DEPOSITO":"0,00",)"
      R"("IMPORTE_ANULACION":"0,00","PLAZO_ANULACION":"7"},)"
      R"({"TIPO_HABITACION":"DBL","HABITACION":"","REGIMEN":"AD","FECHA_ENTRADA":"2024-05-01",)"
      R"("FECHA_SALIDA":"2024-05-03","SUPLETORIO":"N","USO_INDIVIDUAL":"N","CUNA":"S","MASCOTA":"N",)"
      R"("TERCER_HUESPED":"N","CUARTO_HUESPED":"N","SUPLEMENTO_NINO":"N","CANTIDAD_SUPLEMENTOS_NINO":"0",)"
      R"("COMENSALES":"2","NUMERO_NINOS":"0","NUMERO_ADULTOS":"2","PRECIO_DETALLE":"180,00","ESTADO":"R"}])";
  // The 14 is the 13 characters of {"RESERVAS":[ plus the comma after the first booking; that
  // comma also proves that another booking follows.
  EXPECT_EQ(json.substr(0, 14 + ejemplo.size()), R"({"RESERVAS":[)" + ejemplo + ",");

  const nlohmann::json doc = nlohmann::json::parse(json);
  const auto& reservas = doc.at("RESERVAS");
  // Bookings 17, 19, 5, 6, 7 and 8 take indexes 0 to 5. In each, element 0 is the header and the
  // lines follow from 1. A wrong count must stop the test before the indexing below.
  ASSERT_EQ(reservas.size(), 6u);
  EXPECT_EQ(reservas[1].size(), 3u);  // header and two room lines
  EXPECT_EQ(reservas[1][2].at("TIPO_HABITACION"), "SUI");
  EXPECT_EQ(reservas[1][2].at("ESTADO"), "A");
  // A TIPORESERVA state reaches the JSON as "R".
  EXPECT_EQ(reservas[2][1].at("ESTADO"), "R");
  EXPECT_EQ(reservas[2][2].at("PRECIO_DETALLE"), "200,00");
  EXPECT_EQ(reservas[4][1].at("ESTADO"), "A");
  // The booking without lines: its header alone, the charge whole.
  ASSERT_EQ(reservas[5].size(), 1u);
  // In the text this charge is followed by the end of the line and not by a bracket, so the header
  // has to be cut correctly with no group to mark its end.
  EXPECT_EQ(reservas[5][0].at("IMPORTE_ANULACION"), "0,00");
  EXPECT_EQ(reservas[5][0].at("PLAZO_ANULACION"), "0");
}

// One bad header fails the listing of all six bookings, in text and JSON alike. A line without
// arrival is treated otherwise: booking 6 is listed, with 1899-12-30.
TEST(BookingCustomerBookingsOlder, AHeaderWithoutArrivalFailsTheCall) {
  ApiServer api(schema::Kind::HotelV4, [](TestDb& db) {
    BookingsV4(db);
    db.Exec("UPDATE RESERVA_CORVANA SET FECHAIN=NULL WHERE RESERVA_=8");
    db.tr.Commit();
  });
  EXPECT_EQ(api.Get("GetReservasCliente/7").status, 500);
  EXPECT_EQ(api.Get("GetReservasClienteJSON/7").status, 500);
}

// Header values are matched to keys by position after cutting the text at "--", so a holder
// containing the separator pushes the later values one key on. The groups start at a bracket and
// keep their keys.
TEST(BookingCustomerBookingsOlder, AHolderWithSeparatorsShiftsTheHeaderKeysButNotTheGroups) {
  ApiServer api(schema::Kind::HotelV4, [](TestDb& db) {
    BookingsV4(db);
    db.Exec("UPDATE RESERVA_PROVISIONAL SET TITULAR='ANA--RUIZ' WHERE RESERVAPROV_=17");
    db.tr.Commit();
  });
  const nlohmann::json doc = nlohmann::json::parse(ResultText(api.Get("GetReservasClienteJSON/7")));
  const auto& cabecera = doc.at("RESERVAS")[0][0];
  EXPECT_EQ(cabecera.at("TITULAR"), "ANA");
  EXPECT_EQ(cabecera.at("TELEFONO"), "RUIZ");
  // The last key takes whatever remains: the deadline 7 and the charge 0,00 stay joined in it,
  // since the header now has one piece more than it has keys.
  EXPECT_EQ(cabecera.at("IMPORTE_ANULACION"), "7--0,00");
  EXPECT_EQ(doc.at("RESERVAS")[0][1].at("TIPO_HABITACION"), "DBL");
}

// ---------------------------------------------------------------- newer generation

// Reservation 2/45 of customer 7 with two lines (the first with "C" and "N"
// x2, the second with none but lower-case "n" and "3h"), and the cancelled
// 1/46 with one line.
void BookingsV5(TestDb& db) {
  db.Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (2, 'Web')");
  // UPDATE OR INSERT with MATCHING overwrites a code that is already there and adds one that is
  // not, so the loop works whatever supplements the database starts with. N and n, like 3H and 3h,
  // are separate codes.
  for (const char* s : {"S", "I", "C", "M", "3H", "4H", "N", "n", "3h"})
    db.Exec(std::string("UPDATE OR INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('") + s + "', '" + s +
            "') MATCHING (SUPLEMENTO_)");
  // The triple 40, 2, 45 is repeated in the lines and supplements below and ties them to this
  // header.
  const std::string cab =
      "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, CLIENTE_, LOCALIZADOR_, TITULAR, TELEFONO, "
      "FECHARESERVA, FECHAIN, FECHAOUT, TOTAL_DEPOSITO, PLAZO_ANULACION, IMPORTEPOSIBLE_ANULACION, ANULADA, "
      "ESTADORESERVA_) VALUES ";
  db.Exec(cab + "(40, 2, 45, 7, 'ABC', 'ANA RUIZ', '911', '2024-04-20 09:00:00', '2024-05-01 12:00:00', "
                "'2024-05-03', 50, 3, 20, 'N', 'CONF')");
  db.Exec(cab + "(40, 1, 46, 7, 'DEF', 'ANA RUIZ', '911', '2024-04-21', '2024-06-01', '2024-06-02', 0, 0, 0, 'S', "
                "'ANUL')");
  // There are no flag columns here: the S and N flags of a group come from the supplement rows,
  // tied to it by the line number, which starts at 0.
  const std::string lin =
      "INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, HABITACION_, "
      "REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, COMENSALES, NUMNINOS, NUMADULTOS, TOTAL) VALUES ";
  db.Exec(lin + "(40, 2, 45, 0, 'DOB', '101', 'AD', '2024-05-01', '2024-05-03', 3, 1, 2, 180)");
  db.Exec(lin + "(40, 2, 45, 1, 'IND', NULL, 'SA', '2024-05-02', '2024-05-03', 1, 0, 1, 45.5)");
  db.Exec(lin + "(40, 1, 46, 0, 'IND', '201', 'SA', '2024-06-01', '2024-06-02', 1, 0, 1, 60)");
  const std::string sup =
      "INSERT INTO DETALLERESERVA_SUPLEMENTO (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, SUPLEMENTO_, CANTIDAD) "
      "VALUES ";
  db.Exec(sup + "(40, 2, 45, 0, 'C', 1)");
  // The quantity matters here: 'N' with 2 gives the child flag S and a child supplement count of
  // 2.
  db.Exec(sup + "(40, 2, 45, 0, 'N', 2)");
  // Codes are matched with their case: 'n' and '3h' leave the second line with its flags at N and
  // a child supplement count of 0.
  db.Exec(sup + "(40, 2, 45, 1, 'n', 1)");
  db.Exec(sup + "(40, 2, 45, 1, '3h', 1)");
  db.tr.Commit();
}

TEST(BookingCustomerBookingsNewer, ReservationsWithSeriesNumberSupplementFlagsAndCancelledState) {
  ApiServer api(schema::Kind::Hotel, BookingsV5);
  Strings lines = Lines(api.Get("GetReservasCliente/7"));
  // The order is not part of this check; sorting puts 0001/0000046 before 0002/0000045, as in the
  // expected list. The series is padded to four digits and the number to seven.
  std::sort(lines.begin(), lines.end());
  const Strings expected{
      "RHV5--0001/0000046--DEF--ANA RUIZ--911--2024-04-21--2024-06-01--2024-06-02--0,00--0--0,00"
      "[IND--201--SA--2024-06-01--2024-06-02--N--N--N--N--N--N--N--0--1--0--1--60,00--A]",
      "RHV5--0002/0000045--ABC--ANA RUIZ--911--2024-04-20--2024-05-01--2024-05-03--50,00--3--20,00"
      "[DOB--101--AD--2024-05-01--2024-05-03--N--N--S--N--N--N--S--2--3--1--2--180,00--R]"
      "[IND----SA--2024-05-02--2024-05-03--N--N--N--N--N--N--N--0--1--0--1--45,50--R]",
  };
  EXPECT_EQ(lines, expected);

  const nlohmann::json doc = nlohmann::json::parse(ResultText(api.Get("GetReservasClienteJSON/7")));
  // The reservation is found by its number, not its position. Without this flag the loop could
  // match nothing and the test would pass with its checks never run.
  bool visto = false;
  for (const auto& r : doc.at("RESERVAS")) {
    if (r[0].at("NUM_RESERVA_") != "0002/0000045") continue;
    visto = true;
    EXPECT_EQ(r[0].at("TIPO_RESERVA"), "RHV5");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].at("CANTIDAD_SUPLEMENTOS_NINO"), "2");
    EXPECT_EQ(r[2].at("HABITACION"), "");
  }
  EXPECT_TRUE(visto);
  EXPECT_EQ(Lines(api.Get("GetReservasCliente/8")), Strings{});
}

}  // namespace
