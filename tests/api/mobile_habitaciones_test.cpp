// The mobile app's rooms over HTTPS: the housekeeping room list, the
// occupancy grid (season colours, the colours of each line's role, blocks),
// the blocks of a range, a room's availability flag and the free rooms of a
// stay, also for a line being edited.
//
// Fixture (schema/hotel/seed): DOB rooms 101-104, IND 201-203, SUI 301
// (MAXIMO 2); booking 1001 holds 101 and a DOB line without a room on
// 2027-03-05..08, 1002 (cancelled) 102, 1003 holds 201 on 03-08..10; block 1
// is room 202 on 03-10..12; every day of March 2027 is in season BAJA.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "foundation/serie.h"
#include "hotel/conjuntoreservashotel.h"
#include "hotel/detallereservahotel.h"
#include "hotel/reservahotel.h"
#include "mobile_test_support.h"
#include "platform/db/ibx.h"

using mobile_test::MobileApi;
using mobile_test::Respuesta;
using Json = nlohmann::ordered_json;

namespace {

// A key's values over an array of objects, in order.
std::vector<std::string> Valores(const Json& lista, const char* clave) {
  std::vector<std::string> v;
  for (const Json& o : lista) v.push_back(o.at(clave).get<std::string>());
  return v;
}

// Every value of the object, nested ones too, is a JSON string, except the
// keys listed.
void SoloTextos(const Json& j, const std::vector<std::string>& excepto, const std::string& ruta = "") {
  if (j.is_array()) {
    for (const Json& e : j) SoloTextos(e, excepto, ruta + "[]");
    return;
  }
  ASSERT_TRUE(j.is_object()) << ruta;
  for (const auto& [k, v] : j.items()) {
    if (v.is_object() || v.is_array()) {
      SoloTextos(v, excepto, ruta + "/" + k);
    } else if (std::find(excepto.begin(), excepto.end(), k) == excepto.end()) {
      EXPECT_TRUE(v.is_string()) << ruta << "/" << k << " = " << v.dump();
    }
  }
}

// ---------------------------------------------------------------- occupancy

// Bookings of every role, all touching 2027-03-05..08: booking 2001 (state
// CHAN) has one line per role and a line far outside the range; 2002 is an
// allotment booking with a checked-in line. 1001 and 1003 get state CONF.
void PrepararOcupacion(TestDb& db) {
  db.Exec("UPDATE RESERVA_HOTEL SET ESTADORESERVA_='CONF' WHERE RESERVAHOTEL_ IN (1001, 1003)");
  db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, TITULAR, ANULADA, "
          "POR_CUPO, ESTADORESERVA_) VALUES (40, 1, 2001, '2027-02-01', '2027-03-06', '2027-03-22', 'Roles', 'N', "
          "'N', 'CHAN')");
  struct Linea {
    int numero;
    const char* habitacion;
    const char* entrada;
    const char* salida;
    const char* facturada;
    const char* checkin;
    const char* checkout;
  };
  const Linea lineas[] = {
      {0, "102", "2027-03-06", "2027-03-07", "S", "S", "S"},  // F
      {1, "103", "2027-03-06", "2027-03-07", "N", "S", "S"},  // O
      {2, "104", "2027-03-06", "2027-03-07", "N", "S", "N"},  // I
      {3, "202", "2027-03-06", "2027-03-07", "S", "N", "N"},  // invoiced only: the booking's state
      {4, "203", "2027-03-20", "2027-03-22", "N", "N", "N"},  // outside the range
  };
  for (const Linea& l : lineas)
    db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
            "HABITACION_, REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, FACTURADA, CHECKIN, CHECKOUT) VALUES (40, 1, "
            "2001, " +
            std::to_string(l.numero) + ", (SELECT TIPOHABITACION_ FROM HABITACION WHERE HABITACION_='" + l.habitacion +
            "'), '" + l.habitacion + "', 'AD', '" + l.entrada + "', '" + l.salida + "', '" + l.facturada + "', '" +
            l.checkin + "', '" + l.checkout + "')");
  // Reals of the grid are written with '.'.
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET DTO_ESTANCIA=12.5 WHERE RESERVAHOTEL_=2001 AND NUMERO_DETALLE_=0");
  db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, TITULAR, ANULADA, "
          "POR_CUPO, ESTADORESERVA_) VALUES (40, 1, 2002, '2027-02-01', '2027-03-05', '2027-03-06', 'Cupo', 'N', 'S', "
          "'CHAN')");
  db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
          "HABITACION_, REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN) VALUES (40, 1, 2002, 0, 'SUI', '301', "
          "'AD', '2027-03-05', '2027-03-06', 'S')");
  // Day 03-06 in two seasons: the lower code (ALTA) gives its colour.
  db.Exec("INSERT INTO TEMPORADA_DIA (DIA_, TEMPORADA_) VALUES ('2027-03-06', 'ALTA')");
  // A block starting inside the range, and one ending on its first day (its
  // last night is the 4th, so it does not touch the range).
  db.Exec("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, NDIAS, "
          "OBS_BLOQUEO) VALUES (2, '203', '2027-02-01', '2027-03-07', '2027-03-09', 2, 'Humedad')");
  db.Exec("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, NDIAS, "
          "OBS_BLOQUEO) VALUES (3, '203', '2027-02-01', '2027-03-03', '2027-03-05', 2, 'Antes')");
  db.tr.Commit();
}

TEST(MobileHabitaciones, OccupancyPaintsEachLineInTheColoursOfItsRole) {
  MobileApi m(schema::Kind::Hotel, PrepararOcupacion);
  const Respuesta r = m.Llamar("GetHabitacionesOcupadasJSON/2027-03-05/2027-03-08");
  EXPECT_EQ(r.error, "");
  std::vector<std::string> claves;
  for (const auto& [k, v] : r.valor.items()) claves.push_back(k);
  EXPECT_EQ(claves, (std::vector<std::string>{"JSONDIAS", "JSONRESERVAS", "JSONBLOQUEOS"}));

  // Days: the 8th is not included; COLOR is a JSON number.
  EXPECT_EQ(r.valor.at("JSONDIAS"), Json::parse(R"([{"DIA":"05/03/2027","COLOR":16711680},
                                                    {"DIA":"06/03/2027","COLOR":255},
                                                    {"DIA":"07/03/2027","COLOR":16711680}])"));

  struct Caso {
    const char* reserva;
    const char* habitacion;
    const char* color;
    const char* colorTexto;
  };
  const Caso casos[] = {
      {"1001", "101", "65280", "1"},  // no flags: its booking's state (CONF)
      {"1001", "", "65280", "1"},
      {"1003", "201", "65280", "1"},            // arrives on the range's last day
      {"2001", "102", "8421504", "16777215"},   // invoiced and checked out: "F" (FACT)
      {"2001", "103", "16711680", "16777215"},  // checked out: "O" (ENTR)
      {"2001", "104", "16744448", "0"},         // checked in: "I" (ALOJ)
      {"2001", "202", "16776960", "1"},         // invoiced alone: the booking's state (CHAN)
      {"2001", "203", "16776960", "1"},         // outside the range, brought by its booking
      {"2002", "301", "65280", "1"},            // checked in, allotment booking: "P" (CONF)
  };
  const Json& lineas = r.valor.at("JSONRESERVAS");
  ASSERT_EQ(lineas.size(), std::size(casos)) << lineas.dump();
  for (size_t i = 0; i < lineas.size(); ++i) {
    const Caso& c = casos[i];
    SCOPED_TRACE(std::string(c.reserva) + " " + c.habitacion);
    const Json& l = lineas[i];
    EXPECT_EQ(l.at("RESERVA_"), c.reserva);
    EXPECT_EQ(l.at("HABITACION_"), c.habitacion);
    EXPECT_EQ(l.at("COLOR"), c.color);
    EXPECT_EQ(l.at("COLORTEXTO"), c.colorTexto);
  }
  EXPECT_EQ(lineas[3].at("DTO_ESTANCIA"), "12.5");
  // The line's room notes come along.
  ASSERT_EQ(lineas[0].at("NOTAS").size(), 1u);
  EXPECT_EQ(lineas[0].at("NOTAS")[0].at("NOTAHABITACION"), "Cuna en la habitación");

  EXPECT_EQ(Valores(r.valor.at("JSONBLOQUEOS"), "BLOQUEO_"), (std::vector<std::string>{"2"}));
  // Apart from the days' colours, every value is text.
  SoloTextos(r.valor.at("JSONRESERVAS"), {"AUTOMATICA"});
  SoloTextos(r.valor.at("JSONBLOQUEOS"), {});
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Devueltas 4 reservas."));
}

// A role that no state carries fails the call after the days were added.
TEST(MobileHabitaciones, OccupancyWithoutAStateForARoleFailsAfterTheDays) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    PrepararOcupacion(db);
    db.ExecCommitted("UPDATE ESTADO_RESERVA SET VALORDEFPARA=NULL WHERE VALORDEFPARA='F'");
  });
  const Respuesta r = m.Llamar("GetHabitacionesOcupadasJSON/2027-03-05/2027-03-08");
  EXPECT_NE(r.error, "");
  EXPECT_TRUE(r.valor.contains("JSONDIAS"));
  EXPECT_FALSE(r.valor.contains("JSONRESERVAS"));
  EXPECT_TRUE(m.LogContiene(2, "Corvana Mobile. Error obteniendo habitaciones ocupadas:\n" + r.error));
}

// On top of PrepararOcupacion, what a line of the grid shows from its whole
// booking: 1001 gets the customer, a deposit total (the seed has its deposit),
// totals, two supplements with their day prices (both on the same days,
// stored in the order opposite to their codes), stay day prices and a charge;
// and 40 more bookings (more than one statement's batch) of one line each,
// half of them with a note and day prices, touching the range.
void PrepararOcupacionCompleta(TestDb& db) {
  PrepararOcupacion(db);
  db.ExecCommitted("UPDATE RESERVA_HOTEL SET CLIENTE_=1, TOTAL_DEPOSITO=50, TOTALBASE=200, TOTALIVA=20, TOTAL=220 "
                   "WHERE RESERVAHOTEL_=1001");
  for (const char* sup : {"CUNA", "CAMA"}) {
    db.ExecCommitted(std::string("INSERT INTO DETALLERESERVA_SUPLEMENTO (TIPO_, SERIE_, RESERVAHOTEL_, "
                                 "NUMERO_DETALLE_, SUPLEMENTO_, CANTIDAD) VALUES (40, 1, 1001, 0, '") +
                     sup + "', 1)");
    for (const char* dia : {"2027-03-06", "2027-03-05"})
      db.ExecCommitted(
          std::string("INSERT INTO DETALLERESERVA_PRECIODIASUPL (TIPO_, SERIE_, RESERVAHOTEL_, "
                      "NUMERO_DETALLE_, SUPLEMENTO_, DIA, PRECIO, CANTIDAD_DIA) VALUES (40, 1, 1001, 0, '") +
          sup + "', '" + dia + "', 12.5, 1)");
  }
  db.ExecCommitted("INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, "
                   "TARIFA_APLICADA_, PRECIO) SELECT 40, 1, 1001, 0, DATEADD(DAY, N, DATE '2027-03-05'), NULL, 80 + N "
                   "FROM (SELECT 0 AS N FROM RDB$DATABASE UNION ALL SELECT 1 FROM RDB$DATABASE UNION ALL "
                   "SELECT 2 FROM RDB$DATABASE)");
  db.ExecCommitted("INSERT INTO DETALLERESERVA_GASTO (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHA, ARTICULO_, "
                   "UNIDADES, PRECIO) VALUES (40, 1, 2001, 2, '2027-03-06 10:00', 'CAFE', 2, 1.5)");
  const char* const numeros =
      "WITH RECURSIVE K (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM K WHERE N < 39) ";
  db.ExecCommitted(std::string("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, "
                               "FECHAOUT, TITULAR, ANULADA, POR_CUPO, ESTADORESERVA_) ") +
                   numeros +
                   "SELECT 40, 1, 3000 + N, DATE '2027-02-01', DATE '2027-03-04' + MOD(N, 3), "
                   "DATE '2027-03-09', 'Grupo ' || N, 'N', 'N', 'CONF' FROM K");
  db.ExecCommitted(std::string("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, "
                               "TIPOHABITACION_, HABITACION_, REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE) ") +
                   numeros +
                   "SELECT 40, 1, 3000 + N, 0, 'IND', IIF(MOD(N, 4) = 0, NULL, '20' || (1 + MOD(N, 3))), "
                   "'AD', DATE '2027-03-04' + MOD(N, 3), DATE '2027-03-09' FROM K");
  db.ExecCommitted(std::string("INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, "
                               "LISTADOGOBERNANTA, TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, AUTOMATICA, "
                               "TODAESTANCIA) ") +
                   numeros +
                   "SELECT 5000 + N, DATE '2027-03-06', '201', 'Nota ' || N, 'S', 40, 1, 3000 + N, 0, 'N', "
                   "'N' FROM K WHERE MOD(N, 2) = 0");
  db.ExecCommitted(std::string("INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, "
                               "NUMERO_DETALLE_, DIA, PRECIO) ") +
                   numeros + "SELECT 40, 1, 3000 + N, 0, DATE '2027-03-07', 50 + N FROM K WHERE MOD(N, 2) = 1");
}

// Every line of the grid is the line of its booking read whole, one booking
// at a time, with its notes: the bookings the range lists, each with all its
// lines in order. The colours (the line's role) are the previous tests'.
TEST(MobileHabitaciones, OccupancyLinesShowTheirBookingsReadWhole) {
  MobileApi m(schema::Kind::Hotel, PrepararOcupacionCompleta);
  const Respuesta r = m.Llamar("GetHabitacionesOcupadasJSON/2027-03-05/2027-03-08");
  ASSERT_EQ(r.error, "");

  TestDb& db = m.Db();
  TIBTransaction tr(db.db);
  tr.StartTransaction();
  TIBQuery q(db.db, tr);
  TConjuntoReservasHotel lista;
  lista.CargarIntervalo(q, EncodeDate(2027, 3, 5), EncodeDate(2027, 3, 8));
  Json esperadas = Json::array();
  for (const auto& resumen : lista.Reservas) {
    TReservaHotel reserva;
    reserva.SetTipo(resumen->GetTipo());
    reserva.GetSerie()->SetSerie(resumen->GetSerie()->GetSerie());
    reserva.SetNumero(resumen->GetNumero());
    ASSERT_EQ(reserva.Cargar(q), 1);
    for (const auto& linea : reserva.Detalles) {
      linea->CargarNotas(q);
      esperadas.push_back(mobile::DetalleReservaAJSON(*linea, nullptr, mobile::FormatoPunto()));
    }
  }
  tr.Rollback();

  Json lineas = r.valor.at("JSONRESERVAS");
  ASSERT_EQ(lineas.size(), esperadas.size());
  ASSERT_GT(lineas.size(), 45u);
  for (size_t i = 0; i < lineas.size(); ++i) {
    SCOPED_TRACE(esperadas[i].at("RESERVA_").get<std::string>() + " " +
                 esperadas[i].at("HABITACION_").get<std::string>());
    for (const char* color : {"COLOR", "COLORTEXTO"}) {
      lineas[i].erase(color);
      esperadas[i].erase(color);
    }
    EXPECT_EQ(lineas[i], esperadas[i]);
  }
  // What the fixture put in is there to compare.
  const Json& primera = lineas[0];
  EXPECT_EQ(primera.at("NOMCLI"), "Viajes Aurora S.L.");
  EXPECT_EQ(primera.at("DEPOSITOS").size(), 1u);
  EXPECT_EQ(primera.at("SUPLEMENTOS").size(), 2u);
  EXPECT_EQ(primera.at("PRECIOS_DIA_SUPL_DETALLE").size(), 4u);
  EXPECT_EQ(primera.at("PRECIOS_DIA_ESTANCIA_DETALLE").size(), 3u);
}

// Ranges: a single day still brings what touches it; a range given backwards
// has no days; a date that does not read never reaches the method.
TEST(MobileHabitaciones, OccupancyAndBlocksOfOddRanges) {
  MobileApi m(schema::Kind::Hotel, PrepararOcupacion);
  struct Caso {
    const char* rango;
    size_t dias;
    std::vector<std::string> reservas;  // RESERVA_ of each line
    std::vector<std::string> bloqueos;  // of the occupancy grid and of the blocks method
  };
  // Booking 2001 stays from the 6th to the 22nd: its five lines come with every range it touches.
  const std::vector<std::string> r2001(5, "2001");
  auto mas = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Caso casos[] = {
      {"2027-03-07/2027-03-07", 0, mas({"1001", "1001"}, r2001), {"2"}},
      {"2027-03-10/2027-03-10", 0, r2001, {"1"}},                      // 1003 leaves on the 10th
      {"2027-03-11/2027-03-11", 0, r2001, {"1"}},                      // block 1 covers the night of the 11th
      {"2027-03-12/2027-03-12", 0, r2001, {}},                         // its end day is free
      {"2027-03-08/2027-03-10", 2, mas({"1003"}, r2001), {"1", "2"}},  // block 1 starts on the last day
      {"2027-03-08/2027-03-05", 0, mas({"1003"}, r2001), {"2"}},       // backwards: no days
      {"2027-03-23/2027-03-25", 2, {}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.rango);
    const Respuesta r = m.Llamar(std::string("GetHabitacionesOcupadasJSON/") + c.rango);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.valor.at("JSONDIAS").size(), c.dias);
    EXPECT_EQ(Valores(r.valor.at("JSONRESERVAS"), "RESERVA_"), c.reservas);
    EXPECT_EQ(Valores(r.valor.at("JSONBLOQUEOS"), "BLOQUEO_"), c.bloqueos);
    const Respuesta b = m.Llamar(std::string("GetBloqueosHabitacionJSON/") + c.rango);
    EXPECT_EQ(b.error, "");
    EXPECT_EQ(Valores(b.valor, "BLOQUEO_"), c.bloqueos);
    EXPECT_TRUE(m.LogContiene(
        0, "Corvana Mobile. Devueltas " + std::to_string(c.bloqueos.size()) + " habitaciones bloqueadas."));
  }
  const Respuesta b = m.Llamar("GetBloqueosHabitacionJSON/2027-03-10/2027-03-10");
  EXPECT_EQ(b.valor, Json::parse(R"([{"BLOQUEO_":"1","HABITACION_":"202","FECHAINI":"10/03/2027",
                                      "FECHAFIN":"12/03/2027","NUMDIAS":"2","OBS":"Pintura"}])"));

  for (const char* malo : {"GetHabitacionesOcupadasJSON/2027-02-30/2027-03-05", "GetBloqueosHabitacionJSON/x/y"}) {
    SCOPED_TRACE(malo);
    const size_t lineas = m.Api().Log().Lines().size();
    EXPECT_NE(m.Api().Get(malo, {mobile_test::kBasicMobile}).status, 200);
    for (size_t i = lineas; i < m.Api().Log().Lines().size(); ++i)
      EXPECT_EQ(m.Api().Log().Lines()[i].second.find("Devueltas"), std::string::npos);
  }
}

// ---------------------------------------------------------------- room list, availability

TEST(MobileHabitaciones, HousekeepingListsEveryRoomWithItsTypesLists) {
  MobileApi m(schema::Kind::Hotel);
  const Respuesta r = m.Llamar("GetHabitacionesGobernantaJSON");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Valores(r.valor, "HABITACION_"),
            (std::vector<std::string>{"101", "102", "103", "104", "201", "202", "203", "301"}));
  const Json& suite = r.valor[7];
  EXPECT_EQ(Valores(suite.at("TIPO_HABITACION").at("CARACTERISTICAS"), "CARACTERISTICA_"),
            (std::vector<std::string>{"TER", "VMAR"}));
  EXPECT_EQ(suite.at("SUPLEMENTOSDISP"), Json::parse(R"([{"SUPLEMENTO_":"CAMA","SUPLEMENTO":"Cama supletoria",
                                                          "MAXCANTIDAD":"2"},
                                                         {"SUPLEMENTO_":"MASC","SUPLEMENTO":"Mascota",
                                                          "MAXCANTIDAD":"1"}])"));
  EXPECT_EQ(r.valor[3].at("DISPONIBLE"), "N");  // 104, withdrawn later, listed too
  SoloTextos(r.valor, {});
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Devueltas 8 habitaciones"));
}

TEST(MobileHabitaciones, AvailabilityFlagIsSIfAndOnlyIfTheTextIsS) {
  MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* habitacion;
    const char* disponible;
    const char* guardado;  // DISPONIBLE of room 101 afterwards
  };
  const Caso casos[] = {
      {"101", "N", "N"},
      {"101", "S", "S"},
      {"101", "s", "N"},  // compared as written
      {"101", "", "N"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.habitacion) + " " + c.disponible);
    const Respuesta r = m.Enviar("CambiarDisponibilidad", Json{{"_parameters", {c.habitacion, c.disponible}}}.dump());
    EXPECT_EQ(r.valor, true);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(m.Db().Valor("SELECT DISPONIBLE FROM HABITACION WHERE HABITACION_='101'"), c.guardado);
    EXPECT_TRUE(m.LogContiene(0, std::string("Corvana Mobile. Cambiada a ") + c.disponible +
                                     " la disponibilidad de la habitación " + c.habitacion));
  }

  // A room code that names no room fails, naming it; no success is logged.
  const Respuesta ninguna = m.Llamar("CambiarDisponibilidad/999/S");
  EXPECT_EQ(ninguna.valor, false);
  EXPECT_EQ(ninguna.error, "La habitación 999 no existe.");
  EXPECT_TRUE(m.LogContiene(2, "Corvana Mobile. Error cambiando disponibilidad de la habitación 999:\n"
                               "La habitación 999 no existe."));
  EXPECT_FALSE(m.LogContiene(0, "Corvana Mobile. Cambiada a S la disponibilidad de la habitación 999"));

  // A code longer than the column fails in the database: rolled back, false,
  // the room code in the logged text.
  const Respuesta r = m.Llamar("CambiarDisponibilidad/HAB-DEMASIADO-LARGA/S");
  EXPECT_EQ(r.valor, false);
  EXPECT_NE(r.error, "");
  EXPECT_TRUE(m.LogContiene(
      2, "Corvana Mobile. Error cambiando disponibilidad de la habitación HAB-DEMASIADO-LARGA:\n" + r.error));
}

// ---------------------------------------------------------------- free rooms

// The seed's 104 is out of order (DISPONIBLE 'N'); the free-room cases below
// are about stays, blocks, units and withdrawal, so there it is in order.
void HabitacionesEnServicio(TestDb& db) {
  db.Exec("UPDATE HABITACION SET DISPONIBLE='S' WHERE HABITACION_='104'");
  db.tr.Commit();
}

// Two SUI lines without a room fill the suite's units on 2027-03-21.
void PrepararLibres(TestDb& db) {
  HabitacionesEnServicio(db);
  db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, TITULAR, ANULADA) "
          "VALUES (40, 1, 2101, '2027-02-01', '2027-03-21', '2027-03-22', 'Suites', 'N')");
  for (int n : {0, 1})
    db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
            "REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 1, 2101, " +
            std::to_string(n) + ", 'SUI', 'AD', '2027-03-21', '2027-03-22')");
  db.tr.Commit();
}

TEST(MobileHabitaciones, FreeRoomsCountTheTightestNightAndListTheRoomsNothingHolds) {
  MobileApi m(schema::Kind::Hotel, PrepararLibres);
  struct Caso {
    const char* nombre;
    int maximoDOB;
    const char* tipo;
    const char* entrada;
    const char* salida;
    const char* cantidad;
    std::vector<std::string> habitaciones;
  };
  const std::vector<std::string> ninguna;
  const Caso casos[] = {
      {"DOB around booking 1001", 0, "DOB", "2027-03-05", "2027-03-08", "2", {"102", "103", "104"}},
      {"every type", 0, "Todos", "2027-03-05", "2027-03-08", "7", {"102", "103", "104", "201", "202", "203", "301"}},
      {"SUI: MAXIMO above its rooms", 0, "SUI", "2027-03-05", "2027-03-08", "2", {"301"}},
      {"DOB free", 0, "DOB", "2027-04-01", "2027-04-03", "4", {"101", "102", "103", "104"}},
      {"DOB MAXIMO 3 caps the count", 3, "DOB", "2027-04-01", "2027-04-03", "3", {"101", "102", "103", "104"}},
      {"DOB MAXIMO 6", 6, "DOB", "2027-04-01", "2027-04-03", "6", {"101", "102", "103", "104"}},
      {"DOB after 104 is withdrawn", 0, "DOB", "2027-06-01", "2027-06-03", "3", {"101", "102", "103"}},
      {"IND: a block takes its room", 0, "IND", "2027-03-10", "2027-03-12", "2", {"201", "203"}},
      {"last night full", 0, "SUI", "2027-03-19", "2027-03-22", "0", ninguna},
      {"before the full night", 0, "SUI", "2027-03-19", "2027-03-21", "2", {"301"}},
      {"type that does not exist", 0, "XXX", "2027-04-01", "2027-04-03", "0", ninguna},
      {"type code in another case", 0, "dob", "2027-04-01", "2027-04-03", "0", ninguna},
      {"departure on the arrival day", 0, "DOB", "2027-04-01", "2027-04-01", "0", ninguna},
      {"departure before the arrival", 0, "Todos", "2027-04-03", "2027-04-01", "0", ninguna},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    m.Db().ExecCommitted("UPDATE TIPOHABITACION SET MAXIMO=" + std::to_string(c.maximoDOB) +
                         " WHERE TIPOHABITACION_='DOB'");
    const Respuesta r =
        m.Llamar(std::string("GetHabitacionesDetalleLibres/") + c.entrada + "/" + c.salida + "/" + c.tipo);
    EXPECT_EQ(r.error, "");
    std::vector<std::string> claves;
    for (const auto& [k, v] : r.valor.items()) claves.push_back(k);
    EXPECT_EQ(claves, (std::vector<std::string>{"CANT_HABS_LIBRES", "HABITACIONES"}));
    EXPECT_EQ(r.valor.at("CANT_HABS_LIBRES"), c.cantidad);
    EXPECT_EQ(Valores(r.valor.at("HABITACIONES"), "HABITACION_"), c.habitaciones);
    for (const Json& h : r.valor.at("HABITACIONES")) {
      EXPECT_EQ(h.at("HABS_LIBRES"), std::stoi(c.cantidad));  // a JSON number
      EXPECT_EQ(h.at("TIPO_HABITACION").at("CARACTERISTICAS"), Json::array());
    }
    SoloTextos(r.valor, {"HABS_LIBRES"});
    const std::string dias = std::string(c.entrada).substr(8, 2) + "/" + std::string(c.entrada).substr(5, 2) +
                             "/2027 y " + std::string(c.salida).substr(8, 2) + "/" +
                             std::string(c.salida).substr(5, 2) + "/2027";
    EXPECT_TRUE(
        m.LogContiene(0, "Devueltas " + std::to_string(c.habitaciones.size()) + " habitaciones libres entre " + dias));
  }
}

// A room out of order (state Averiada, DISPONIBLE 'N') is neither offered nor
// counted, whether it is free or held.
TEST(MobileHabitaciones, RoomsOutOfOrderAreNeitherOfferedNorCounted) {
  MobileApi m(schema::Kind::Hotel, PrepararLibres);
  struct Caso {
    const char* nombre;
    const char* averiada;
    const char* entrada;
    const char* salida;
    const char* cantidad;
    std::vector<std::string> habitaciones;
  };
  const Caso casos[] = {
      {"a free room", "102", "2027-04-01", "2027-04-03", "3", {"101", "103", "104"}},
      {"a room a stay holds", "101", "2027-03-05", "2027-03-08", "2", {"102", "103", "104"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    m.Db().ExecCommitted("UPDATE HABITACION SET DISPONIBLE=IIF(HABITACION_='" + std::string(c.averiada) +
                         "', 'N', 'S')");
    const Respuesta r = m.Llamar(std::string("GetHabitacionesDetalleLibres/") + c.entrada + "/" + c.salida + "/DOB");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.valor.at("CANT_HABS_LIBRES"), c.cantidad);
    EXPECT_EQ(Valores(r.valor.at("HABITACIONES"), "HABITACION_"), c.habitaciones);
  }
}

// Booking 1001 as the app holds it while line 0 (room 101) is edited.
Json Edicion(const char* habitacionLinea1 = nullptr) {
  auto linea = [](int n, const char* habitacion, const char* salida) {
    Json l = {{"NUMERODETALLE", std::to_string(n)},
              {"TIPOHAB_", "DOB"},
              {"REGIMEN_", "AD"},
              {"FECHA_ENTRADA", "2027-03-05"},
              {"FECHA_SALIDA", salida},
              {"SUPLEMENTOS", Json::array()},
              {"PRECIOS_DIA_ESTANCIA_DETALLE", Json::array()},
              {"PRECIOS_DIA_SUPL_DETALLE", Json::array()}};
    if (habitacion) l["HABITACION_"] = habitacion;
    return l;
  };
  Json reserva = {{"SERIE_", "1"},
                  {"RESERVA_", "1001"},
                  {"FECHAIN", "2027-03-05"},
                  {"FECHAOUT", "2027-03-08"},
                  {"TITULAR", "Ana Ruiz"},
                  {"DETALLES", Json::array({linea(0, "101", "2027-03-08"), linea(1, habitacionLinea1, "2027-03-07")})}};
  return {{"RESERVA", reserva}, {"DETALLE", linea(0, "101", "2027-03-08")}};
}

TEST(MobileHabitaciones, EditedLineKeepsItsRoomByTypeButNotWithTodos) {
  MobileApi m(schema::Kind::Hotel, HabitacionesEnServicio);
  Json sinReserva = Edicion();
  sinReserva.erase("RESERVA");
  struct Caso {
    const char* nombre;
    const char* tipo;
    Json edicion;
    const char* cantidad;
    std::vector<std::string> habitaciones;
    std::string error;
  };
  const std::string lapso = "Error obteniendo habitaciones libres entre 05/03/2027 y 08/03/2027: ";
  const Caso casos[] = {
      // The booking's stored lines give way to its lines in memory: line 1 (no room) takes one unit on two nights.
      {"by type", "DOB", Edicion(), "3", {"101", "102", "103", "104"}, ""},
      // Another line of the booking in memory carries 102: not offered.
      {"by type, other line on 102", "DOB", Edicion("102"), "3", {"101", "103", "104"}, ""},
      {"Todos: the booking's rooms count as held",
       "Todos",
       Edicion(),
       "7",
       {"102", "103", "104", "201", "202", "203", "301"},
       ""},
      {"no line", "DOB", nullptr, "2", {"102", "103", "104"}, ""},
      {"no RESERVA", "DOB", sinReserva, nullptr, {}, lapso + "JSONDetalleEdicion sin \"RESERVA\""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = m.Enviar(std::string("GetHabitacionesDetalleLibresEdicion/2027-03-05/2027-03-08/") + c.tipo,
                                 c.edicion.is_null() ? "null" : c.edicion.dump());
    EXPECT_EQ(r.error, c.error);
    if (!c.cantidad) {
      EXPECT_EQ(r.valor, Json::object());
      EXPECT_TRUE(m.LogContiene(2, c.error));
      continue;
    }
    EXPECT_EQ(r.valor.at("CANT_HABS_LIBRES"), c.cantidad);
    EXPECT_EQ(Valores(r.valor.at("HABITACIONES"), "HABITACION_"), c.habitaciones);
    for (const Json& h : r.valor.at("HABITACIONES")) EXPECT_FALSE(h.contains("HABS_LIBRES"));
    SoloTextos(r.valor, {});
  }
}

// ---------------------------------------------------------------- stale session

TEST(MobileHabitaciones, PasswordChangedAfterLogInFailsEveryMethod) {
  MobileApi m(schema::Kind::Hotel);
  m.Db().ExecCommitted("UPDATE USR SET PASS='otra' WHERE LOGIN='admin'");
  const std::string exp = mobile::kSesionExpirada;
  const std::string libres = "Error obteniendo habitaciones libres entre 05/03/2027 y 08/03/2027: " + exp;
  struct Caso {
    std::string llamada;
    const char* vacio;
    std::string error;
    std::string log;
  };
  const Caso casos[] = {
      {"GetHabitacionesGobernantaJSON", "[]", exp, "Corvana Mobile. Error obteniendo habitaciones:\n" + exp},
      {"GetHabitacionesOcupadasJSON/2027-03-05/2027-03-08", "{}", exp,
       "Corvana Mobile. Error obteniendo habitaciones ocupadas:\n" + exp},
      {"GetBloqueosHabitacionJSON/2027-03-05/2027-03-08", "[]", exp,
       "Corvana Mobile. Error obteniendo habitaciones bloqueadas:\n" + exp},
      {"CambiarDisponibilidad/101/N", "false", exp,
       "Corvana Mobile. Error cambiando disponibilidad de la habitación 101:\n" + exp},
      {"GetHabitacionesDetalleLibres/2027-03-05/2027-03-08/DOB", "{}", libres, libres},
      {"GetHabitacionesDetalleLibresEdicion/2027-03-05/2027-03-08/DOB/null", "{}", libres, libres},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.llamada);
    const Respuesta r = m.Llamar(c.llamada);
    EXPECT_EQ(r.valor, Json::parse(c.vacio));
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(m.LogContiene(2, c.log));
  }
  EXPECT_EQ(m.Db().Valor("SELECT DISPONIBLE FROM HABITACION WHERE HABITACION_='101'"), "S");
}

}  // namespace
