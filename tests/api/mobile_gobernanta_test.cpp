// The mobile app's housekeeping list of a day and kitchen list of a date
// range over HTTPS, on the seeded March 2027 bookings and a few of the tests'
// own: which lines and notes each day lists, the meal range, and a session
// whose password changed.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/mobile_frame.h"
#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "mobile_test_support.h"

using mobile_test::MobileApi;
using mobile_test::Respuesta;

namespace {

// Bookings of series 1 besides the seeded 1001 (room 101 5-8 March, a line
// without room 5-7 March, whole-stay note), 1002 (cancelled, room 102) and
// 1003 (room 201 8-10 March):
//   2001  room 101  8-10 March, the turnover after 1001; 2 adults, 1 child
//   2002  room 102  7-9 March, CHECKIN NULL
//   2003  room 103  8-9 March, quota booking without check-in, empty counts
//   2004  room 202  8-9 March, quota booking without check-in...
//   2005  room 202  8-9 March  ...whose room a checked-in ordinary booking holds
// and housekeeping notes around room 101 on the 8th and 9th.
void Casa(TestDb& db) {
  struct Linea {
    int reserva;
    const char* porCupo;
    const char* tipo;
    const char* habitacion;
    const char* entrada;
    const char* salida;
    const char* checkin;  // SQL literal
    const char* ninos;
    const char* adultos;
  };
  const Linea lineas[] = {
      {2001, "'N'", "DOB", "101", "2027-03-08", "2027-03-10", "'N'", "1", "2"},
      {2002, "'N'", "DOB", "102", "2027-03-07", "2027-03-09", "NULL", "0", "2"},
      {2003, "'S'", "DOB", "103", "2027-03-08", "2027-03-09", "'N'", "NULL", "NULL"},
      {2004, "'S'", "IND", "202", "2027-03-08", "2027-03-09", "'N'", "0", "1"},
      {2005, "'N'", "IND", "202", "2027-03-08", "2027-03-09", "'S'", "0", "1"},
  };
  for (const Linea& l : lineas) {
    const std::string n = std::to_string(l.reserva);
    db.ExecCommitted("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, "
                     "TITULAR, ANULADA, FORZAR_CUPO, POR_CUPO, CHECKIN) VALUES (40, 1, " +
                     n + ", '2027-02-01 10:00:00', '" + l.entrada + "', '" + l.salida + "', 'Titular " + n +
                     "', 'N', 'N', " + l.porCupo + ", 'N')");
    db.ExecCommitted("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, "
                     "TIPOHABITACION_, HABITACION_, REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN, NUMNINOS, "
                     "NUMADULTOS) VALUES (40, 1, " +
                     n + ", 0, '" + l.tipo + "', '" + l.habitacion + "', 'SA', '" + l.entrada + "', '" + l.salida +
                     "', " + l.checkin + ", " + l.ninos + ", " + l.adultos + ")");
  }
  struct Nota {
    int id;
    const char* fecha;
    const char* habitacion;
    const char* texto;  // SQL literal
    const char* listado;
    const char* reserva;  // "NULL": a note of the room alone
    const char* todaEstancia;
  };
  const Nota notas[] = {
      {20, "2027-03-08", "101", "'Revisar minibar'", "S", "NULL", "N"},
      {21, "2027-03-08", "101", "'Solo recepción'", "N", "2001", "N"},
      {22, "2027-03-08", "101", "''", "S", "2001", "N"},
      {23, "2027-03-08", "101", "NULL", "S", "2001", "N"},
      {24, "2027-03-09", "101", "'Flores'", "S", "2001", "N"},
      {25, "2027-03-08", "102", "'Cambiar cortinas'", "S", "NULL", "N"},
  };
  for (const Nota& n : notas) {
    const bool deReserva = std::string(n.reserva) != "NULL";
    db.ExecCommitted(std::string("INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, "
                                 "LISTADOGOBERNANTA, TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, AUTOMATICA, "
                                 "TODAESTANCIA) VALUES (") +
                     std::to_string(n.id) + ", '" + n.fecha + "', '" + n.habitacion + "', " + n.texto + ", '" +
                     n.listado + "', " + (deReserva ? "40, 1, " : "NULL, NULL, ") + n.reserva + ", " +
                     (deReserva ? "0" : "NULL") + ", 'N', '" + n.todaEstancia + "')");
  }
}

// An entry as "room|booking|notes" (notes joined with ";" in the order given).
std::string Resumen(const nlohmann::ordered_json& e) {
  std::string notas;
  for (const auto& n : e.at("NOTAS")) {
    if (!notas.empty()) notas += ';';
    notas += n.at("NOTAHABITACION").get<std::string>();
  }
  return e.at("HABITACION_").get<std::string>() + "|" + e.at("RESERVAHOTEL_").get<std::string>() + "|" + notas;
}

std::string Gobernanta(const std::string& fecha, const std::string& plantas) {
  return "GetListadoGobernanta/" + fecha + "/" + SegmentoURL(plantas);
}

TEST(MobileGobernanta, DayListByFloorAndRoomWithTheNotesThatApply) {
  MobileApi m(schema::Kind::Hotel, Casa);
  struct Caso {
    const char* fecha;
    const char* plantas;
    std::vector<std::string> entradas;  // in the list's order of floor and room
  };
  const Caso casos[] = {
      // The line without room (no floor) first; the cancelled 1002 and 2002 (CHECKIN NULL) never.
      {"2027-03-07", "", {"|1001|", "101|1001|Cuna en la habitación"}},
      // Turnover of room 101: the leaving and the arriving booking, side by side. The
      // room's own note of the day shows on both; the whole-stay note only on 1001's;
      // 2001's notes kept from the list, empty or without text, do not show. Of the
      // two lines in 202 only the checked-in ordinary one.
      {"2027-03-08",
       "",
       {"101|1001|Cuna en la habitación;Revisar minibar", "101|2001|Revisar minibar", "103|2003|", "201|1003|",
        "202|2005|"}},
      {"2027-03-08", "1", {"101|1001|Cuna en la habitación;Revisar minibar", "101|2001|Revisar minibar", "103|2003|"}},
      {"2027-03-08", "2", {"201|1003|", "202|2005|"}},
      // One value: only a floor named "1,2" would match.
      {"2027-03-08", "1,2", {}},
      {"2027-03-08", "1' OR '1'='1", {}},
      {"2027-03-09", "", {"101|2001|Flores", "103|2003|", "201|1003|", "202|2005|"}},
      {"2027-03-10", "", {"101|2001|", "201|1003|"}},
      {"2027-03-11", "", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.fecha) + " [" + c.plantas + "]");
    const Respuesta r = m.Llamar(Gobernanta(c.fecha, c.plantas));
    EXPECT_EQ(r.error, "");
    ASSERT_TRUE(r.valor.is_array()) << r.valor.dump();
    std::vector<std::string> entradas, habitaciones, esperadas;
    for (const auto& e : r.valor) {
      std::string resumen = Resumen(e);
      // The notes of one entry come in the database's order: compare them sorted.
      const size_t corte = resumen.rfind('|') + 1;
      std::vector<std::string> partes;
      for (size_t i = corte; i <= resumen.size();) {
        const size_t fin = std::min(resumen.find(';', i), resumen.size());
        if (fin > i) partes.push_back(resumen.substr(i, fin - i));
        i = fin + 1;
      }
      std::sort(partes.begin(), partes.end());
      resumen.resize(corte);
      for (size_t i = 0; i < partes.size(); ++i) resumen += (i ? ";" : "") + partes[i];
      entradas.push_back(resumen);
      habitaciones.push_back(e.at("HABITACION_").get<std::string>());
    }
    for (const std::string& e : c.entradas) esperadas.push_back(e.substr(0, e.find('|')));
    // Floor then room exactly; the two lines of one room in either order.
    EXPECT_EQ(habitaciones, esperadas);
    std::vector<std::string> a = entradas, b = c.entradas;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Devueltas un total de " + std::to_string(c.entradas.size()) +
                                     " habitaciones a través del listado de gobernanta."));
  }
}

TEST(MobileGobernanta, EntryShapeEveryValueAString) {
  MobileApi m(schema::Kind::Hotel, Casa);
  Respuesta r = m.Llamar(Gobernanta("2027-03-08", "1"));
  ASSERT_EQ(r.valor.size(), 3u) << r.valor.dump();
  const auto llegada =
      std::find_if(r.valor.begin(), r.valor.end(), [](const auto& e) { return e.at("RESERVAHOTEL_") == "2001"; });
  ASSERT_NE(llegada, r.valor.end());
  EXPECT_EQ(llegada->dump(), nlohmann::ordered_json::parse(R"({"SERIE_":"1","RESERVAHOTEL_":"2001",
      "HABITACION_":"101","DISPONIBLE":"S","PLANTA":"1","TIPO":"DOB","HUESPEDES":"3","FECHALISTADO":"08/03/2027",
      "FECHAIN":"08/03/2027","FECHAOUT":"10/03/2027","NOTAS":[{"NOTAHABITACION":"Revisar minibar"}]})")
                                 .dump());
  EXPECT_EQ(r.valor.at(2).at("HUESPEDES"), "0");  // 2003: both counts empty

  // A line without room: no room, floor or availability.
  r = m.Llamar(Gobernanta("2027-03-07", ""));
  ASSERT_EQ(r.valor.size(), 2u) << r.valor.dump();
  EXPECT_EQ(r.valor.at(0).dump(), nlohmann::ordered_json::parse(R"({"SERIE_":"1","RESERVAHOTEL_":"1001",
      "HABITACION_":"","DISPONIBLE":"","PLANTA":"","TIPO":"DOB","HUESPEDES":"0","FECHALISTADO":"07/03/2027",
      "FECHAIN":"05/03/2027","FECHAOUT":"07/03/2027","NOTAS":[]})")
                                      .dump());
}

// The whole-stay note of 1001 (dated its arrival) shows on every day of the
// stay in its room, departure day included.
TEST(MobileGobernanta, WholeStayNoteOnEveryDayOfTheStay) {
  MobileApi m(schema::Kind::Hotel);
  for (const char* dia : {"2027-03-05", "2027-03-06", "2027-03-07", "2027-03-08"}) {
    SCOPED_TRACE(dia);
    const Respuesta r = m.Llamar(Gobernanta(dia, "1"));
    ASSERT_EQ(r.valor.size(), 1u) << r.valor.dump();
    EXPECT_EQ(Resumen(r.valor.at(0)), "101|1001|Cuna en la habitación");
  }
}

// One meal row as "day|room|booking|breakfasts/lunches/dinners".
std::string Comida(const nlohmann::ordered_json& e) {
  return e.at("FECHA").get<std::string>() + "|" + e.at("HABITACION_").get<std::string>() + "|" +
         e.at("RESERVA_").get<std::string>() + "|" + e.at("DESAYUNO").get<std::string>() + "/" +
         e.at("COMIDA").get<std::string>() + "/" + e.at("CENA").get<std::string>();
}

TEST(MobileCocina, MealDaysWithinTheRangeBothEndsIncluded) {
  // A dinner for 1003 (ANULADA empty) on its arrival day.
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted("INSERT INTO DETALLERESERVA_COMIDA (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHACOMIDA, "
                     "DESAYUNO, COMIDA, CENA, OBS_COMIDA, FIJADO) VALUES (40, 1, 1003, 0, '2027-03-08', 0, 0, 1, "
                     "'Cena fría', 'N')");
  });
  struct Caso {
    const char* desde;
    const char* hasta;
    std::vector<std::string> comidas;
  };
  const Caso casos[] = {
      // The cancelled 1002's meals of the 6th never; the line without room sorts first.
      {"2027-03-06", "2027-03-07", {"06/03/2027||1001|2/0/0", "07/03/2027|101|1001|2/0/0"}},
      {"2027-03-07", "2027-03-07", {"07/03/2027|101|1001|2/0/0"}},
      // 1003's row of the 9th has nothing to serve.
      {"2027-03-08", "2027-03-31", {"08/03/2027|101|1001|2/0/0", "08/03/2027|201|1003|0/0/1"}},
      // The stay overlaps the range, its meal days do not.
      {"2027-03-01", "2027-03-05", {}},
      {"2027-03-09", "2027-03-06", {}},
      // A time of day does not move the bounds off their day.
      {"2027-03-07 12:00:00", "2027-03-07 08:00:00", {"07/03/2027|101|1001|2/0/0"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.desde) + " - " + c.hasta);
    const Respuesta r = m.Llamar("GetListadoCocina/" + SegmentoURL(c.desde) + "/" + SegmentoURL(c.hasta));
    EXPECT_EQ(r.error, "");
    ASSERT_TRUE(r.valor.is_array()) << r.valor.dump();
    std::vector<std::string> comidas;
    for (const auto& e : r.valor) comidas.push_back(Comida(e));
    EXPECT_EQ(comidas, c.comidas);
    EXPECT_TRUE(
        m.LogContiene(0, "Corvana Mobile. Devueltas un total de " + std::to_string(c.comidas.size()) + " comidas."));
  }

  const Respuesta r = m.Llamar("GetListadoCocina/2027-03-08/2027-03-08");
  ASSERT_EQ(r.valor.size(), 2u);
  EXPECT_EQ(r.valor.at(0).dump(), nlohmann::ordered_json::parse(R"({"TIPO":"R","RESERVA_":"1001",
      "NOMBRECLIENTE":"Ana Ruiz","HABITACION_":"101","FECHA":"08/03/2027","FECHAIN":"05/03/2027",
      "FECHAOUT":"08/03/2027","DESAYUNO":"2","COMIDA":"0","CENA":"0","OBSERVACIONES":"Sin lactosa"})")
                                      .dump());
}

// A password changed after the log-in: the housekeeping list answers the
// re-check's text alone, the kitchen list after its own prefix; both log it
// after their work prefix and return an empty list.
TEST(MobileGobernanta, StaleSession) {
  MobileApi m(schema::Kind::Hotel);
  m.Db().ExecCommitted("UPDATE USR SET PASS='otra' WHERE LOGIN='admin'");
  const std::string exp = mobile::kSesionExpirada;
  struct Caso {
    const char* llamada;
    std::string error;
    std::string log;
  };
  const Caso casos[] = {
      {"GetListadoGobernanta/2027-03-08/", exp,
       "Corvana Mobile. Error obteniendo habitaciones del listado de gobernanta: " + exp},
      {"GetListadoCocina/2027-03-01/2027-03-31", "Corvana Mobile. Error obteniendo comidas: " + exp,
       "Corvana Mobile. Error obteniendo comidas: " + exp},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.llamada);
    const Respuesta r = m.Llamar(c.llamada);
    EXPECT_EQ(r.valor, nlohmann::ordered_json::array());
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(m.LogContiene(2, c.log));
  }
}

}  // namespace
