// Room types, free rooms and rooms of the booking site, called over HTTPS on
// the real server class, on a database of each schema generation.
//
// Older fixture (seed): DBL rooms 101-104 (104 withdrawn, still a room to the
// older counts), MAXIMO 5; IND rooms 201, 202, no MAXIMO, no children figure;
// SUI room 301. Bookings and a block of the seed lie in early 2026.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/booking_frame.h"
#include "api/booking_habitaciones.h"
#include "api_test_server.h"
#include "hotel/habitacioneslibresv4.h"
#include "platform/formats.h"

namespace {

using api_test::ApiServer;
using api_test::Lines;
using api_test::ResultText;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// A day counted from today, as the REST parameters and SQL literals write it.
std::string Dia(int desdeHoy) { return FormatDateTime("yyyy-mm-dd", Date() + desdeHoy); }
std::string Sql(int desdeHoy) { return '\'' + Dia(desdeHoy) + '\''; }

int Entero(const rest_test::Reply& r) {
  EXPECT_EQ(r.status, 200) << r.body;
  return Json::parse(r.body).at("result").at(0).get<int>();
}

void Ejecutar(TestDb& db, const Strings& sentencias) {
  if (sentencias.empty()) return;
  for (const std::string& s : sentencias) db.Exec(s);
  db.tr.Commit();
}

void ListaIni(TIniFile& ini, const char* seccion, const Strings& claves) {
  ini.EraseSection(seccion);
  for (const std::string& k : claves) ini.WriteString(seccion, k, "");
}

const char* const kLineaDBL = "DBL--Doble--Matrimonio--S--S--S--N--S--N--S--2";
const char* const kLineaSUI = "SUI--Suite--King--S--S--S--S--S--S--S--3";

// ---- Room types, older generation ----------------------------------------------

TEST(BookingRoomTypesOlder, RoomsModeListsEachTypeOnceWhereItsFirstRoomIs) {
  ApiServer api(schema::Kind::HotelV4);
  api.Ini().WriteBool("Reservas", "AsignarHabitacion", true);
  ListaIni(api.Ini(), "NumerosHabitaciones",
           {"102  ( DBL )", "301  ( SUI )", "101  ( DBL )", "103  ( DBL )", "999  ( DBL )", "201 sin codigo"});
  EXPECT_EQ(Lines(api.Get("GetTiposHabitacion")), (Strings{kLineaDBL, kLineaSUI}));

  api.Ini().EraseSection("NumerosHabitaciones");
  EXPECT_EQ(Lines(api.Get("GetTiposHabitacion")), Strings{});
  EXPECT_EQ(ResultText(api.Get("GetTiposHabitacionJSON")), R"({"TIPOS_HABITACIONES":[]})");
}

TEST(BookingRoomTypesOlder, TypesModeFindsTheTypeWhateverTheCaseAndKeepsTheKeysCode) {
  ApiServer api(schema::Kind::HotelV4,
                [](TestDb& db) { Ejecutar(db, {"UPDATE TIPOHAB SET ADMITE_CUNA = NULL WHERE TIPOHAB_ = 'IND'"}); });
  ListaIni(api.Ini(), "TiposHabitaciones", {"dbl  ( Doble )", "IND  ( Individual )", "XXX  ( Nada )"});
  EXPECT_EQ(Lines(api.Get("GetTiposHabitacion")), (Strings{"dbl--Doble--Matrimonio--S--S--S--N--S--N--S--2",
                                                           "IND--Individual--Individual--N--N----N--N--N--N--0"}));
  EXPECT_EQ(
      ResultText(api.Get("GetTiposHabitacionJSON")),
      R"({"TIPOS_HABITACIONES":[{"TIPOHAB_":"dbl","DESCRIPCION":"Doble","TIPO_CAMA":"Matrimonio",)"
      R"("ADMITE_SUPLETORIO":"S","ADMITE_USO_INDIVIDUAL":"S","ADMITE_CUNA":"S","ADMITE_MASCOTA":"N",)"
      R"("ADMITE_TERCER_HUESPED":"S","ADMITE_CUARTO_HUESPED":"N","ADMITE_NINO":"S","ADMITE_MAXIMO_NINOS":"2"},)"
      R"({"TIPOHAB_":"IND","DESCRIPCION":"Individual","TIPO_CAMA":"Individual",)"
      R"("ADMITE_SUPLETORIO":"N","ADMITE_USO_INDIVIDUAL":"N","ADMITE_CUNA":"","ADMITE_MASCOTA":"N",)"
      R"("ADMITE_TERCER_HUESPED":"N","ADMITE_CUARTO_HUESPED":"N","ADMITE_NINO":"N","ADMITE_MAXIMO_NINOS":"0"}]})");
}

TEST(BookingRoomTypesOlder, ADescriptionHoldingTheSeparatorShiftsTheLaterFieldsOfTheTwins) {
  ApiServer api(schema::Kind::HotelV4, [](TestDb& db) {
    Ejecutar(db, {"UPDATE TIPOHAB SET DESCRIPCION = 'Doble--Deluxe' WHERE TIPOHAB_ = 'DBL'"});
  });
  ListaIni(api.Ini(), "TiposHabitaciones", {"DBL  ( Doble )"});
  const std::string desplazado =
      R"("TIPOHAB_":"DBL","DESCRIPCION":"Doble","TIPO_CAMA":"Deluxe","ADMITE_SUPLETORIO":"Matrimonio",)"
      R"("ADMITE_USO_INDIVIDUAL":"S","ADMITE_CUNA":"S","ADMITE_MASCOTA":"S","ADMITE_TERCER_HUESPED":"N",)"
      R"("ADMITE_CUARTO_HUESPED":"S","ADMITE_NINO":"N","ADMITE_MAXIMO_NINOS":"S--2")";
  EXPECT_EQ(ResultText(api.Get("GetTiposHabitacionJSON")), R"({"TIPOS_HABITACIONES":[{)" + desplazado + "}]}");
  // The code, before the first separator, still finds the type's three free
  // rooms in service.
  EXPECT_EQ(ResultText(api.Get("GetTiposHabitacionConLibresJSON/" + Dia(10) + "/" + Dia(12))),
            R"({"TIPOS_HABITACIONES":[{)" + desplazado + R"(,"LIBRES":"3"}]})");
  EXPECT_EQ(ResultText(api.Get("GetTiposHabitacionConLibresJSON/" + Dia(-1) + "/" + Dia(2))),
            R"({"TIPOS_HABITACIONES":[{)" + desplazado + R"(,"LIBRES":"0"}]})");
}

// ---- Room types, business-object generation ------------------------------------

// Supplements named by their one-letter codes (and a lower-case "n" that is not
// "N"); FAM, not sold on the web, admits N (2) and C and has one room that is
// (with a bed type of its own, which is not the type's);
// LOW, sold on the web, has no room and admits only "n". The seed's web types
// DOB and SUI admit none of the letter codes.
void TiposConSuplementos(TestDb& db) {
  Strings s;
  for (const char* c : {"S", "I", "C", "M", "3H", "4H", "N", "n"})
    s.push_back(std::string("INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('") + c + "', 'Sup " + c + "')");
  s.push_back("INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, TIPO_CAMA, MAXIMO, TIPOVENTAENWEB) "
              "VALUES ('FAM', 'Familiar', 'Litera', 0, 'N')");
  s.push_back("INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, TIPO_CAMA, MAXIMO, TIPOVENTAENWEB) "
              "VALUES ('LOW', 'Baja', 'Sofa', 0, 'S')");
  s.push_back("INSERT INTO TIPOHAB_SUPLEMENTOS (TIPOHABITACION_, SUPLEMENTO_, CANTIDAD_MAXIMA) VALUES ('FAM', 'N', 2)");
  s.push_back("INSERT INTO TIPOHAB_SUPLEMENTOS (TIPOHABITACION_, SUPLEMENTO_, CANTIDAD_MAXIMA) VALUES ('FAM', 'C', 1)");
  s.push_back("INSERT INTO TIPOHAB_SUPLEMENTOS (TIPOHABITACION_, SUPLEMENTO_, CANTIDAD_MAXIMA) VALUES ('LOW', 'n', 5)");
  s.push_back("INSERT INTO HABITACION (HABITACION_, TIPOHABITACION_, TIPO_CAMA, HABVENTAENWEB, ESTADOHABITACION_) "
              "VALUES ('F1', 'FAM', 'Futon', 'S', 'LIM')");
  Ejecutar(db, s);
}

void ModoTipos(TestDb& db) {
  Ejecutar(db, {"INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) "
                "VALUES ('CorvanaWS', 'AsignarHabReservasHotelWeb', 'FALSE')"});
}

const char* const kLineaDOB = "DOB--Doble--Individual--N--N--N--N--N--N--N--0";
const char* const kLineaSUIV5 = "SUI--Suite--Matrimonio--N--N--N--N--N--N--N--0";

TEST(BookingRoomTypesBusinessObjects, TheExtrasComeFromTheAllowedSupplementsByExactCode) {
  struct Caso {
    const char* modo;
    bool porTipos;
    Strings lineas;
  } casos[] = {
      // The web's rooms in code order: DOB's, SUI's 301, then F1 (its own flag suffices).
      {"rooms", false, {kLineaDOB, kLineaSUIV5, "FAM--Familiar--Litera--N--N--S--N--N--N--S--2"}},
      // The web's types in code order; LOW's "n" is not "N".
      {"types", true, {kLineaDOB, "LOW--Baja--Sofa--N--N--N--N--N--N--N--0", kLineaSUIV5}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    ApiServer api(schema::Kind::Hotel, [&](TestDb& db) {
      TiposConSuplementos(db);
      if (c.porTipos) ModoTipos(db);
    });
    EXPECT_EQ(Lines(api.Get("GetTiposHabitacion")), c.lineas);
  }
}

TEST(BookingRoomTypesBusinessObjects, TheMaximumQuantityIsAStringByRoomsAndANumberByTypes) {
  for (bool porTipos : {false, true}) {
    SCOPED_TRACE(porTipos ? "types" : "rooms");
    ApiServer api(schema::Kind::Hotel, [&](TestDb& db) {
      TiposConSuplementos(db);
      if (porTipos) ModoTipos(db);
    });
    const rest_test::Reply r = api.Get("GetTiposHabitacionJSON_V5");
    ASSERT_EQ(r.status, 200) << r.body;
    const Json tipos = Json::parse(ResultText(r)).at("TIPOS_HABITACIONES");
    Strings codigos;
    for (const Json& t : tipos) codigos.push_back(t.at("TIPOHAB_").get<std::string>());
    EXPECT_EQ(codigos, porTipos ? (Strings{"DOB", "LOW", "SUI"}) : (Strings{"DOB", "SUI", "FAM"}));

    const Json& sui = tipos.at(porTipos ? 2 : 1);
    EXPECT_EQ(sui.at("DESCRIPCION"), "Suite");
    EXPECT_EQ(sui.at("TIPO_CAMA"), "Matrimonio");
    const Json cantidad2 = porTipos ? Json(2) : Json("2");
    const Json cantidad1 = porTipos ? Json(1) : Json("1");
    EXPECT_EQ(sui.at("SUPLEMENTOS"),
              Json::array({{{"SUPLEMENTO_", "CAMA"}, {"SUPLEMENTO", "Cama supletoria"}, {"CANTIDAD_MAXIMA", cantidad2}},
                           {{"SUPLEMENTO_", "MASC"}, {"SUPLEMENTO", "Mascota"}, {"CANTIDAD_MAXIMA", cantidad1}}}));
    if (!porTipos) {
      EXPECT_EQ(tipos.at(2).at("TIPO_CAMA"), "Litera");
      EXPECT_EQ(tipos.at(2).at("SUPLEMENTOS"),
                Json::array({{{"SUPLEMENTO_", "C"}, {"SUPLEMENTO", "Sup C"}, {"CANTIDAD_MAXIMA", "1"}},
                             {{"SUPLEMENTO_", "N"}, {"SUPLEMENTO", "Sup N"}, {"CANTIDAD_MAXIMA", "2"}}}));
    }
    // Every type carries the same list of web extras.
    for (const Json& t : tipos) {
      EXPECT_TRUE(t.at("GASTOS").is_array()) << t.dump();
      EXPECT_EQ(t.at("GASTOS"), tipos.at(0).at("GASTOS"));
    }
    // The member order is the one the site reads.
    const std::string texto = ResultText(r);
    EXPECT_LT(texto.find("\"TIPO_CAMA\""), texto.find("\"SUPLEMENTOS\""));
    EXPECT_LT(texto.find("\"SUPLEMENTOS\""), texto.find("\"GASTOS\""));
  }
}

// ---- Free rooms, older generation ----------------------------------------------

// A booking with rooms (100 + n) holding `habitacion` (NULL: none) from
// `entra` to `sale` days from today; ANULADA as given.
Strings ReservaConHabitacion(int n, const char* habitacion, int entra, int sale, const char* anulada = "'N'") {
  const std::string r = std::to_string(100 + n);
  const std::string h = habitacion ? std::string("'") + habitacion + "'" : "NULL";
  return {"INSERT INTO RESERVA_CORVANA (RESERVA_, ANULADA) VALUES (" + r + ", " + anulada + ")",
          "INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT) VALUES (" + r + ", " + h +
              ", " + Sql(entra) + ", " + Sql(sale) + ")"};
}

Strings Bloqueo(int n, const char* habitacion, int desde, int hasta) {
  const std::string h = habitacion ? std::string("'") + habitacion + "'" : "NULL";
  return {"INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_INI, FECHA_FIN) VALUES (" +
          std::to_string(100 + n) + ", " + h + ", " + Sql(desde) + ", " + Sql(hasta) + ")"};
}

// A provisional booking (100 + n) with one line of the type without a room.
Strings Provisional(int n, const char* tipo, int entra, int sale) {
  const std::string r = std::to_string(100 + n);
  return {"INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, ANULADA) VALUES (" + r + ", NULL)",
          "INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, NUMERO_, TIPOHAB_, FECHAIN, FECHAOUT) VALUES (" + r +
              ", 1, '" + tipo + "', " + Sql(entra) + ", " + Sql(sale) + ")"};
}

Strings Overbooking(const char* valor) {
  return {std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Reservas', "
                      "'PermitirOverbooking', '") +
          valor + "')"};
}

Strings operator+(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Strings kDeshacer = {"DELETE FROM DETALLERESERVA_CORVANA WHERE RESERVA_ >= 100",
                           "DELETE FROM RESERVA_CORVANA WHERE RESERVA_ >= 100",
                           "DELETE FROM DETALLERESERVA_PROVISIONAL WHERE RESERVAPROV_ >= 100",
                           "DELETE FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_ >= 100",
                           "DELETE FROM BLOQUEO_HABITACION WHERE BLOQUEO_ >= 100",
                           "DELETE FROM CONFIG WHERE OPTIONNAME = 'PermitirOverbooking'",
                           "DELETE FROM HABITACION WHERE HABITACION_ = '105'",
                           "UPDATE TIPOHAB SET MAXIMO = 5 WHERE TIPOHAB_ = 'DBL'"};

TEST(BookingFreeRoomsOlder, ConfirmedLinesBlocksProvisionalLinesOverbookingAndTheWebsRooms) {
  struct Caso {
    const char* nombre;
    Strings datos;
    const char* tipo;
    int entra;  // days from today; the stay is of two nights
    int esperado;
    bool asignar = false;
    Strings web = {};
  } casos[] = {
      // DBL has rooms 101 to 103 in service and 104 withdrawn long ago.
      {"nothing booked: the withdrawn room does not count", {}, "DBL", 10, 3},
      {"arrival today is counted", {}, "DBL", 0, 3},
      {"arrival yesterday gives 0", {}, "DBL", -1, 0},
      {"type that does not exist", {}, "XXX", 10, 0},
      {"booking leaving on the arrival day", ReservaConHabitacion(1, "101", 8, 10), "DBL", 10, 3},
      {"booking leaving the day after the arrival", ReservaConHabitacion(1, "101", 8, 11), "DBL", 10, 2},
      {"booking arriving on the departure day", ReservaConHabitacion(1, "101", 12, 14), "DBL", 10, 3},
      {"cancelled booking", ReservaConHabitacion(1, "101", 9, 13, "'S'"), "DBL", 10, 3},
      {"booking not marked cancelled (NULL)", ReservaConHabitacion(1, "101", 9, 13, "NULL"), "DBL", 10, 2},
      {"block ending on the arrival day", Bloqueo(1, "102", 7, 10), "DBL", 10, 3},
      {"block over the first night", Bloqueo(1, "102", 9, 11), "DBL", 10, 2},
      // Rows without a room hold no room; they must not close the whole type.
      {"confirmed line without a room", ReservaConHabitacion(1, nullptr, 9, 13), "DBL", 10, 3},
      {"block without a room", Bloqueo(1, nullptr, 9, 13), "DBL", 10, 3},
      {"two provisional lines, one free room",
       ReservaConHabitacion(1, "201", 10, 12) + Provisional(1, "IND", 10, 12) + Provisional(2, "IND", 11, 12), "IND",
       10, -1},
      {"provisional line of another type", Provisional(1, "SUI", 10, 12), "DBL", 10, 3},
      // The allowance is MAXIMO less every room of the type, the withdrawn one included.
      {"overbooking: 4 rooms free of 5, MAXIMO 7",
       Overbooking("True") + Strings{"INSERT INTO HABITACION (HABITACION_, TIPOHAB_) VALUES ('105', 'DBL')",
                                     "UPDATE TIPOHAB SET MAXIMO = 7 WHERE TIPOHAB_ = 'DBL'"},
       "DBL", 10, 6},
      {"overbooking: 4 rooms free of 5, MAXIMO NULL",
       Overbooking("yes") + Strings{"INSERT INTO HABITACION (HABITACION_, TIPOHAB_) VALUES ('105', 'DBL')",
                                    "UPDATE TIPOHAB SET MAXIMO = NULL WHERE TIPOHAB_ = 'DBL'"},
       "DBL", 10, -1},
      {"overbooking option '1' reads as off", Overbooking("1"), "DBL", 10, 3},
      {"web assigns rooms: 3 free, 2 listed", {}, "DBL", 10, 2, true, {"101  ( DBL )", "103  ( DBL )", "201  ( IND )"}},
      {"web assigns rooms: the withdrawn room listed is not given",
       {},
       "DBL",
       10,
       1,
       true,
       {"101  ( DBL )", "104  ( DBL )"}},
      {"web does not assign rooms: the list is not a cap", {}, "DBL", 10, 3, false, {"101  ( DBL )"}},
      {"web assigns rooms, none listed", {}, "DBL", 10, 0, true, {}},
  };
  ApiServer api(schema::Kind::HotelV4);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Ejecutar(api.Db(), c.datos);
    api.Ini().WriteBool("Reservas", "AsignarHabitacion", c.asignar);
    ListaIni(api.Ini(), "NumerosHabitaciones", c.web);
    EXPECT_EQ(Entero(api.Get("GetHabitacionesLibresTipo/" + std::string(c.tipo) + "/" + Dia(c.entra) + "/" +
                             Dia(c.entra + 2))),
              c.esperado);
    Ejecutar(api.Db(), kDeshacer);
  }
}

TEST(BookingFreeRoomsOlder, TheTotalSumsTheTypesNegativeCountsIncluded) {
  ApiServer api(schema::Kind::HotelV4, [](TestDb& db) {
    Ejecutar(db,
             ReservaConHabitacion(1, "201", 10, 12) + Provisional(1, "IND", 10, 12) + Provisional(2, "IND", 10, 12));
  });
  ListaIni(api.Ini(), "TiposHabitaciones", {"DBL  ( Doble )", "IND  ( Individual )", "SUI  ( Suite )"});
  EXPECT_EQ(Entero(api.Get("GetHabitacionesLibres/" + Dia(10) + "/" + Dia(12))), 3 - 1 + 1);
  EXPECT_EQ(Entero(api.Get("GetHabitacionesLibres/" + Dia(-1) + "/" + Dia(12))), 0);
  const Json tipos = Json::parse(ResultText(api.Get("GetTiposHabitacionConLibresJSON/" + Dia(10) + "/" + Dia(12))))
                         .at("TIPOS_HABITACIONES");
  Strings libres;
  for (const Json& t : tipos)
    libres.push_back(t.at("TIPOHAB_").get<std::string>() + "=" + t.at("LIBRES").get<std::string>());
  EXPECT_EQ(libres, (Strings{"DBL=3", "IND=-1", "SUI=1"}));
}

// The count the older booking writer calls before each line: a booking being
// changed gets its own lines of the type back, found by its tag and code.
TEST(BookingFreeRoomsOlder, ABookingBeingChangedGetsItsOwnLinesOfTheTypeBack) {
  TestDb db(schema::Kind::HotelV4);
  // IND has rooms 201 and 202: provisional booking 101 waits for one of them,
  // booking 102 holds 201, cancelled booking 103 held 202.
  Ejecutar(db,
           Provisional(1, "IND", 10, 12) + ReservaConHabitacion(2, "201", 10, 12) +
               ReservaConHabitacion(3, "202", 10, 12, "'S'") +
               Strings{"INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, NUMERO_, TIPOHAB_, FECHAIN, FECHAOUT) "
                       "VALUES (101, 2, 'DBL', " +
                       Sql(10) + ", " + Sql(12) + ")"});
  api_test::FixtureContext contexto(db);
  struct Caso {
    const char* nombre;
    bool cambiando;
    const char* etiqueta;
    int32_t reserva;
    int esperado;
  } casos[] = {
      {"a new line: 1 free room less 1 provisional line", false, "SINH", 101, 0},
      {"the provisional booking's own line of the type back", true, "SINH", 101, 1},
      {"the tag is only read for a change", false, "CONH", 102, 0},
      {"the booking with rooms' own line back, its type from its room", true, "CONH", 102, 1},
      {"a cancelled booking gives nothing back", true, "CONH", 103, 0},
      {"the tag names the table: no such provisional booking", true, "SINH", 102, 0},
      {"another tag gives nothing back", true, "sinh", 101, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto con = api::CallContext(contexto, nullptr, "").AbrirConexion();
    EXPECT_EQ(ContarHabitacionesLibresWebV4(con->QueryGeneral, booking::HabitacionesWebV4(contexto), "IND", Date() + 10,
                                            Date() + 12, c.cambiando, c.etiqueta, c.reserva),
              c.esperado);
  }
}

// The room the older booking writer gives a line when the web assigns rooms:
// the first free room listed for the web, else the last free one; none when
// the count for a new line leaves nothing. DBL has rooms 101 to 104.
TEST(BookingFreeRoomsOlder, TheChosenRoomIsTheFirstListedFreeRoomOfTheType) {
  struct Caso {
    const char* nombre;
    Strings filas;
    Strings web;
    int entra;
    const char* esperada;
  } casos[] = {
      {"the first free room listed",
       ReservaConHabitacion(1, "101", 10, 12),
       {"103  ( DBL )", "102  ( DBL )"},
       10,
       "102"},
      {"none listed: the last free room", ReservaConHabitacion(1, "104", 10, 12), {"201  ( IND )"}, 10, "103"},
      {"a line ending on the arrival day frees its room",
       ReservaConHabitacion(1, "101", 8, 10),
       {"101  ( DBL )"},
       10,
       "101"},
      {"a block holds its room", Bloqueo(1, "101", 9, 11), {"101  ( DBL )", "102  ( DBL )"}, 10, "102"},
      {"provisional lines take every free room",
       ReservaConHabitacion(1, "101", 10, 12) + ReservaConHabitacion(2, "102", 10, 12) + Provisional(1, "DBL", 10, 12) +
           Provisional(2, "DBL", 11, 13),
       {"103  ( DBL )"},
       10,
       ""},
      {"an arrival before today", {}, {"101  ( DBL )"}, -1, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb db(schema::Kind::HotelV4);
    Ejecutar(db, c.filas);
    api_test::FixtureContext contexto(db);
    contexto.GetIniServicio()->WriteBool("Reservas", "AsignarHabitacion", true);
    ListaIni(*contexto.GetIniServicio(), "NumerosHabitaciones", c.web);
    auto con = api::CallContext(contexto, nullptr, "").AbrirConexion();
    EXPECT_EQ(BuscarHabitacionLibreWebV4(con->Query, booking::HabitacionesWebV4(contexto), "DBL", Date() + c.entra,
                                         Date() + 12),
              c.esperada);
  }
}

// ---- Free rooms, business-object generation -------------------------------------

// TRI: MAXIMO 0, not sold on the web by its type, three rooms that are; none
// assigned. Bookings 9001.. of series 9 hold lines of TRI without a room.
void TresHabitacionesWeb(TestDb& db) {
  Ejecutar(db, {"INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, MAXIMO, TIPOVENTAENWEB) "
                "VALUES ('TRI', 'Triple', 0, 'N')",
                "INSERT INTO HABITACION (HABITACION_, TIPOHABITACION_, HABVENTAENWEB) VALUES ('T1', 'TRI', 'S')",
                "INSERT INTO HABITACION (HABITACION_, TIPOHABITACION_, HABVENTAENWEB) VALUES ('T2', 'TRI', 'S')",
                "INSERT INTO HABITACION (HABITACION_, TIPOHABITACION_, HABVENTAENWEB) VALUES ('T3', 'TRI', 'S')"});
}

Strings LineaSinHabitacion(int n, int entra, int sale) {
  const std::string r = std::to_string(9000 + n);
  return {"INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA) VALUES (40, 9, " + r + ", 'N')",
          "INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
          "FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 9, " +
              r + ", 0, 'TRI', " + Sql(entra) + ", " + Sql(sale) + ")"};
}

TEST(BookingFreeRoomsBusinessObjects, TheCountIsTheNumberOfRoomsListed) {
  struct Caso {
    const char* nombre;
    Strings datos;
    const char* tipo;
    int esperado;
    int entra = 10;  // days from today; the stay is of two nights
  } casos[] = {
      {"three web rooms, nothing booked", {}, "TRI", 3},
      {"arrival today is counted", {}, "TRI", 3, 0},
      {"arrival yesterday gives 0", {}, "TRI", 0, -1},
      // One line without a room lowers the night's figure to 2: every room is still listed.
      {"one line without a room", LineaSinHabitacion(1, 10, 11), "TRI", 3},
      {"three lines without a room",
       LineaSinHabitacion(1, 10, 12) + LineaSinHabitacion(2, 10, 12) + LineaSinHabitacion(3, 10, 12), "TRI", 0},
      {"three lines over the last night only",
       LineaSinHabitacion(1, 11, 12) + LineaSinHabitacion(2, 11, 13) + LineaSinHabitacion(3, 11, 12), "TRI", 0},
      {"room withdrawn on the departure day",
       {"UPDATE HABITACION SET FECHABAJA = " + Sql(12) + " WHERE HABITACION_ = 'T1'"},
       "TRI",
       3},
      {"room withdrawn the day before the departure",
       {"UPDATE HABITACION SET FECHABAJA = " + Sql(11) + " WHERE HABITACION_ = 'T1'"},
       "TRI",
       2},
      // DOB is sold through its type: 101 and 102, not marked themselves,
      // count; 104 is out of order (DISPONIBLE 'N') and counts once in order.
      {"rooms sold through their type", {}, "DOB", 3},
      {"a room back in order", {"UPDATE HABITACION SET DISPONIBLE = 'S' WHERE HABITACION_ = '104'"}, "DOB", 4},
      {"neither room nor type sold on the web", {}, "IND", 0},
      {"type that does not exist", {}, "XXX", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ApiServer api(schema::Kind::Hotel, [&](TestDb& db) {
      TresHabitacionesWeb(db);
      Ejecutar(db, c.datos);
    });
    EXPECT_EQ(Entero(api.Get("GetHabitacionesLibresTipo/" + std::string(c.tipo) + "/" + Dia(c.entra) + "/" +
                             Dia(c.entra + 2))),
              c.esperado);
  }
}

// The service keeps what the count reads between calls (one short read of
// the database's change counter a call): each committed write, whoever makes
// it, shows in the next call, in both free-room methods.
TEST(BookingFreeRoomsBusinessObjects, EachCommittedWriteShowsInTheNextCall) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    TresHabitacionesWeb(db);
    Ejecutar(db, {"UPDATE TIPOHABITACION SET TIPOVENTAENWEB = 'S' WHERE TIPOHABITACION_ = 'TRI'"});
  });
  const std::string tipo = "GetHabitacionesLibresTipo/TRI/" + Dia(10) + "/" + Dia(12);
  const std::string tipos = "GetTiposHabitacionConLibresJSON/" + Dia(10) + "/" + Dia(12);
  const auto libresTri = [&] {
    const Json lista = Json::parse(ResultText(api.Get(tipos))).at("TIPOS_HABITACIONES");
    for (const Json& t : lista)
      if (t.at("TIPOHAB_") == "TRI") return std::stoi(t.at("LIBRES").get<std::string>());
    return -1;
  };
  const struct {
    const char* nombre;
    Strings sql;
    int libres;
  } pasos[] = {
      {"nothing booked", {}, 3},
      {"a line without a room", LineaSinHabitacion(1, 10, 12), 3},
      {"the last night full", LineaSinHabitacion(2, 10, 12) + LineaSinHabitacion(3, 11, 12), 0},
      {"one cancelled", {"UPDATE RESERVA_HOTEL SET ANULADA = 'S' WHERE RESERVAHOTEL_ = 9002"}, 3},
      {"a block",
       {"INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_INI, FECHA_FIN) VALUES (77, 'T2', " + Sql(9) +
        ", " + Sql(11) + ")"},
       2},
      {"a room out of order", {"UPDATE HABITACION SET DISPONIBLE = 'N' WHERE HABITACION_ = 'T3'"}, 0},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.nombre);
    Ejecutar(api.Db(), p.sql);
    EXPECT_EQ(Entero(api.Get(tipo)), p.libres);
    EXPECT_EQ(libresTri(), p.libres);
  }
}

// ---- Rooms -----------------------------------------------------------------------

// Each room once, its code whole in both lists: a blank, a quote or a comma
// in a code cuts nothing.
TEST(BookingRooms, EveryRoomInCodeOrderOnceAndWhole) {
  struct Caso {
    const char* nombre;
    schema::Kind kind;
    const char* lista;
  } casos[] = {
      {"older", schema::Kind::HotelV4, "\"Q\" 7,101,102,103,104,201,202,301,A,B,SUITE 1"},
      {"business objects", schema::Kind::Hotel, "\"Q\" 7,101,102,103,104,201,202,203,301,A,B,SUITE 1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ApiServer api(c.kind, [&](TestDb& db) {
      const std::string columnas =
          c.kind == schema::Kind::HotelV4 ? "(HABITACION_, TIPOHAB_)" : "(HABITACION_, TIPOHABITACION_)";
      for (const char* codigo : {"'SUITE 1'", "'\"Q\" 7'", "'A,B'"})
        Ejecutar(db, {"INSERT INTO HABITACION " + columnas + " VALUES (" + codigo + ", 'SUI')"});
    });
    EXPECT_EQ(ResultText(api.Get("GetHabitaciones")), c.lista);
    std::vector<std::string> codigos;
    const std::string json = ResultText(api.Get("GetHabitacionesJSON"));
    SCOPED_TRACE(json);
    const Json respuesta = Json::parse(json);
    for (const Json& h : respuesta.at("HABITACIONES")) {
      EXPECT_EQ(h.size(), 1u);
      codigos.push_back(h.at("HABITACION_").get<std::string>());
    }
    // The text list's codes are the JSON's, joined with commas.
    std::string unidos;
    for (const std::string& h : codigos) unidos += (unidos.empty() ? "" : ",") + h;
    EXPECT_EQ(unidos, c.lista);
    ASSERT_FALSE(codigos.empty());
    EXPECT_EQ(codigos.front(), "\"Q\" 7");
    EXPECT_EQ(std::count(codigos.begin(), codigos.end(), "A,B"), 1);
    EXPECT_EQ(codigos.back(), "SUITE 1");

    api.Db().Exec("DELETE FROM HABITACION");
    api.Db().tr.Commit();
    EXPECT_EQ(ResultText(api.Get("GetHabitaciones")), "");
    EXPECT_EQ(ResultText(api.Get("GetHabitacionesJSON")), R"({"HABITACIONES":[]})");
  }
}

TEST(BookingRooms, OccupiedLinesOfTheOlderGenerationInAnInclusiveRangeWithCustomerAndAgency) {
  // The seed: booking 1 (Ana Ruiz, customer 1) holds 101 and 201 from 1 to 4
  // March 2026; cancelled booking 2 holds 102; agency booking 3 holds 301 from
  // 3 to 6 March. Booking 3 also gets a line without a room.
  ApiServer api(schema::Kind::HotelV4, [](TestDb& db) {
    Ejecutar(db, {"INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT) "
                  "VALUES (3, NULL, '2026-03-05', '2026-03-06')"});
  });
  const std::string ana =
      R"("RESERVA_":1,"CLIENTE_":1,"NOMBRECLIENTE":"Ana Ruiz","NOMCLI":"Ana","APE1CLI":"Ruiz","APE2CLI":"G)"
      "\xC3\xB3"
      R"(mez","FACTURADA":"N","HAB_OCUPADA":"N","FECHAIN":"01\/03\/2026","FECHAOUT":"04\/03\/2026",)"
      R"("TIPORESERVA":"R","AGENCIA_":0,"NOMAGE":"","CONFIRMADA":"S","POSIBLE":"")";
  const std::string grupo =
      R"("RESERVA_":3,"CLIENTE_":0,"NOMBRECLIENTE":"Grupo Poniente","NOMCLI":"","APE1CLI":"","APE2CLI":"",)"
      R"("FACTURADA":"","HAB_OCUPADA":"",)";
  const std::string agencia =
      R"("TIPORESERVA":"R","AGENCIA_":1,"NOMAGE":"Viajes Poniente","CONFIRMADA":"","POSIBLE":"S")";
  const std::string lineaSinHabitacion = R"({"HABITACION_":"","TIPOHAB_":"",)" + grupo +
                                         R"("FECHAIN":"05\/03\/2026","FECHAOUT":"06\/03\/2026",)" + agencia + "}";
  const std::string suite = R"({"HABITACION_":"301","TIPOHAB_":"SUI",)" + grupo +
                            R"("FECHAIN":"03\/03\/2026","FECHAOUT":"06\/03\/2026",)" + agencia + "}";

  // 4 March is booking 1's departure day: the range includes its lines.
  EXPECT_EQ(ResultText(api.Get("GetHabitacionesNoLibres/2026-03-04/2026-03-04")),
            R"({"HABITACIONES_NO_LIBRES":[{"HABITACION_":"101","TIPOHAB_":"DBL",)" + ana +
                R"(},{"HABITACION_":"201","TIPOHAB_":"IND",)" + ana + "}," + suite + "]}");
  // 5 March to 5 March: booking 1 has left; the roomless line arrives on the last day.
  EXPECT_EQ(ResultText(api.Get("GetHabitacionesNoLibres/2026-03-05/2026-03-05")),
            R"({"HABITACIONES_NO_LIBRES":[)" + lineaSinHabitacion + "," + suite + "]}");
  EXPECT_EQ(ResultText(api.Get("GetHabitacionesNoLibres/2026-04-01/2026-04-30")), R"({"HABITACIONES_NO_LIBRES":[]})");
}

TEST(BookingRooms, OccupiedLinesOfTheBusinessObjectGenerationNameTheBookingBySeriesAndNumber) {
  // A header of another document type with the same series and number is not
  // the line's booking.
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    Ejecutar(db,
             {"INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, TITULAR, ANULADA, CLIENTE_, ESTADORESERVA_) "
              "VALUES (40, 1, 25, 'Eva Sanz', 'N', NULL, 'CONF')",
              "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, TITULAR, ANULADA, ESTADORESERVA_) "
              "VALUES (41, 1, 25, 'Otro documento', 'N', 'CONF')",
              "INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
              "HABITACION_, FECHAIN_DETALLE, FECHAOUT_DETALLE, FACTURADA, HAB_OCUPADA) "
              "VALUES (40, 1, 25, 0, 'SUI', '301', '2026-05-10', '2026-05-12', 'N', 'S')"});
  });
  EXPECT_EQ(ResultText(api.Get("GetHabitacionesNoLibres/2026-05-12/2026-05-20")),
            R"({"HABITACIONES_NO_LIBRES":[{"HABITACION_":"301","TIPOHAB_":"SUI","RESERVA_":"0001\/0000025",)"
            R"("CLIENTE_":0,"NOMBRECLIENTE":"Eva Sanz","NOMCLI":"","APE1CLI":"","APE2CLI":"","FACTURADA":"N",)"
            R"("HAB_OCUPADA":"S","FECHAIN":"10\/05\/2026","FECHAOUT":"12\/05\/2026","TIPORESERVA":"CONF"}]})");
  EXPECT_EQ(ResultText(api.Get("GetHabitacionesNoLibres/2026-05-13/2026-05-20")), R"({"HABITACIONES_NO_LIBRES":[]})");
}

}  // namespace
