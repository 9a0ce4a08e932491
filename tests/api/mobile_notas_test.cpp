// The mobile app's room notes and blocks over HTTPS: the notes of a day, the
// blocks of a period, saving (first free keys, availability, the booking write
// lock, the commit) and deleting, and the answers to refused sessions.
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/mobile_frame.h"
#include "hotel/bloqueoreservas.h"
#include "mobile_test_support.h"
#include "payment_test_support.h"
#include "platform/db/ibx.h"

using mobile_test::MobileApi;
using mobile_test::Respuesta;
using payment_test::One;
using payment_test::Path;
using payment_test::Rows;

namespace {

using Json = nlohmann::ordered_json;

// Refusals are expected as this text followed by the reason. The tests look for the same full text
// in the answer's error and in the level-2 log, so a change of wording breaks both checks.
constexpr const char* kErrorNota = "Corvana Mobile. Error guardando nota de habitación: ";
constexpr const char* kErrorBloqueo = "Corvana Mobile. Error guardando bloqueo de habitación: ";
// One text covers three causes: a withdrawn room, a booked one and a blocked one. The availability
// cases therefore tell the causes apart by their dates and rooms, not by the message.
constexpr const char* kOcupada =
    "La habitación se ha dado de baja, está ocupada o bloqueada en las fechas seleccionadas.";

// A saver's call: the JSON text and the (empty) error as the body's parameters.
Respuesta Guardar(MobileApi& m, const std::string& metodo, const std::string& datos) {
  // The data travels as a JSON string inside the body's JSON, so dump() escapes its quotes and
  // line breaks. That is how malformed texts can be sent without breaking the body itself. dump()
  // throws on invalid UTF-8, so `datos` has to be valid UTF-8.
  return m.Enviar(metodo, Json{{"_parameters", Json::array({datos, ""})}}.dump());
}

// Comparing the dumped texts also pins the order of the fields, which ordered_json keeps, and
// their types: "1" and 1 give different texts.
std::string Texto(const Json& j) { return j.dump(); }

// Notes the day lists exercise: whole-stay notes tied to a booking whose
// ANULADA is NULL (1003) and to a cancelled one (1002), and a note of one day
// tied to booking 1001, beside the seed's whole-stay note 1 of booking 1001.
void NotasDelDia(TestDb& db) {
  // The four columns from TIPO_ to NUMERO_DETALLE_ tie the note to a booking line. The last two
  // values of each row are AUTOMATICA and then TODAESTANCIA, so 'S', 'N' and 'N', 'S' mean
  // opposite things.
  const char* cols =
      "INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, TIPO_, "
      "SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, AUTOMATICA, TODAESTANCIA) VALUES ";
  // This note is expected on 03-08, its own FECHA, and not on 03-09, although it is marked as
  // whole-stay.
  db.ExecCommitted(std::string(cols) + "(10, '2027-03-08', '201', 'Toallas extra', 'S', 40, 1, 1003, 0, 'N', 'S')");
  db.ExecCommitted(std::string(cols) + "(11, '2027-03-05', '102', 'Anulada', 'N', 40, 1, 1002, 0, 'S', 'S')");
  db.ExecCommitted(std::string(cols) + "(12, '2027-03-06', '101', 'Flores', 'S', 40, 1, 1001, 0, 'N', 'N')");
}

TEST(MobileNotas, TheNotesOfADayAreThoseOfThatDayAndTheWholeStayNotesOfTheBookingsStaying) {
  MobileApi m(schema::Kind::Hotel, NotasDelDia);
  struct Caso {
    const char* dia;
    std::vector<std::string> claves;
  };
  // Note 1 belongs to booking 1001, which stays from 03-05 to 03-08, so it is listed on all four
  // days. Note 12 is tied to the same booking, but its TODAESTANCIA is 'N', so it shows on 03-06
  // and is gone on 03-07.
  const Caso casos[] = {
      // Note 11's booking is cancelled: only its own day lists it.
      {"2027-03-05", {"1", "11"}},
      {"2027-03-06", {"1", "12"}},
      {"2027-03-07", {"1"}},
      // Departure day included; note 10 on its own day.
      {"2027-03-08", {"1", "10"}},
      // Booking 1003's ANULADA is NULL: its whole-stay note stays off the other days.
      {"2027-03-09", {}},
      {"2027-05-03", {"8", "9"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.dia);
    const Respuesta r = m.Llamar(std::string("GetNotasFecha/") + c.dia);
    EXPECT_EQ(r.error, "");
    std::vector<std::string> claves;
    // The keys arrive as texts and are sorted as texts, so the order of the answer does not matter
    // here. The expected lists must be in text order too, where "10" comes before "2".
    for (const Json& n : r.valor) claves.push_back(n.at("NOTAHABITACION_").get<std::string>());
    std::sort(claves.begin(), claves.end());
    EXPECT_EQ(claves, c.claves);
  }
  // The two notes are 1 and 12 of the 2027-03-06 case. The route takes the day as yyyy-mm-dd,
  // while the log writes it as dd/mm/yyyy.
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Devueltas un total de 2 notas de habitaciones del día 06/03/2027"));

  // Every value a text, null columns empty, FECHA the day asked for.
  const Respuesta r = m.Llamar("GetNotasFecha/2027-03-07");
  // An ASSERT, because the next check reads element 0, which must exist.
  ASSERT_EQ(r.valor.size(), 1u);
  EXPECT_EQ(Texto(r.valor[0]), Texto(Json::parse(R"({"NOTAHABITACION_":"1","FECHA":"07/03/2027",
      "NOTAHABITACION":"Cuna en la habitación","HABITACION_":"101","LISTADOGOBERNANTA":"S","TIPO_":"40","SERIE_":"1",
      "RESERVAHOTEL_":"1001","NUMERO_DETALLE_":"0","TODAESTANCIA":"S","AUTOMATICA":"N"})")));
  const Respuesta sinHabitacion = m.Llamar("GetNotasFecha/2027-05-03");
  // Only note 9 is examined, for its missing room and booking. That the day lists it at all is
  // established by the 2027-05-03 case above.
  for (const Json& n : sinHabitacion.valor)
    if (n.at("NOTAHABITACION_") == "9") {
      EXPECT_EQ(n.at("HABITACION_"), "");
      EXPECT_EQ(n.at("RESERVAHOTEL_"), "");
    }
}

// The cases share one database and depend on their order. The seed has notes 1, 2, 8 and 9, so the
// three new notes take keys 3, 4 and 5 in turn; moving or adding a case shifts the keys expected
// after it.
TEST(MobileNotas, SavesNewAndStoredNotes) {
  MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* nombre;
    Json datos;
    bool resultado;
    std::string error;
    std::string log;   // level-0 line expected, or ""
    int clave;         // the row to read back (-1 none)
    std::string fila;  // FECHA|HABITACION_|NOTAHABITACION|LISTADOGOBERNANTA|tie|AUTOMATICA|TODAESTANCIA
  };
  // A negative key asks for a new note, -1 and -7 alike. Key 2 updates the stored row, and a
  // missing key counts as 0, which is taken as an update of a row that does not exist and so fails
  // instead of inserting.
  const Caso casos[] = {
      {"new, without room nor list flag: first gap, on the list",
       {{"NOTAHABITACION_", "-1"}, {"FECHA", "2027-04-02"}, {"NOTAHABITACION", "Ventana rota"}},
       true,
       "",
       "Corvana Mobile. Nota con código 3 creada correctamente.",
       3,
       "02/04/2027|<null>|Ventana rota|S|<null>|N|N"},
      {"new, a bare LF turns into CR LF, a CR LF stays",
       {{"NOTAHABITACION_", "-1"},
        {"FECHA", "2027-04-02"},
        {"HABITACION_", "203"},
        {"NOTAHABITACION", "uno\ndos\r\ntres"},
        {"LISTADOGOBERNANTA", "false"}},
       true,
       "",
       "Corvana Mobile. Nota con código 4 creada correctamente.",
       4,
       "02/04/2027|203|uno\r\ndos\r\ntres|N|<null>|N|N"},
      {"new, tied to the booking line holding the room that day, whole stay",
       {{"NOTAHABITACION_", "-7"},
        {"FECHA", "2027-03-06"},
        {"HABITACION_", "101"},
        {"NOTAHABITACION", "Cuna"},
        {"VINCULAR_RESERVA", "true"},
        {"TODAESTANCIA", "true"}},
       true,
       "",
       "Corvana Mobile. Nota con código 5 creada correctamente.",
       5,
       "06/03/2027|101|Cuna|S|1001.0|N|S"},
      {"stored note updated, no list flag given: back on the list",
       {{"NOTAHABITACION_", "2"}, {"FECHA", "2027-03-11"}, {"HABITACION_", "202"}, {"NOTAHABITACION", "Pintada"}},
       true,
       "",
       "Corvana Mobile. Nota con código 2 actualizada correctamente.",
       2,
       "11/03/2027|202|Pintada|S|<null>|N|N"},
      {"no key: the row with key 0, which there is not",
       {{"FECHA", "2027-04-02"}, {"NOTAHABITACION", "Sin clave"}},
       false,
       std::string(kErrorNota) + "No ha sido posible actualizar la nota 0",
       "",
       -1,
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = Guardar(m, "GuardarNota", c.datos.dump());
    EXPECT_EQ(r.valor, c.resultado);
    EXPECT_EQ(r.error, c.error);
    if (!c.log.empty()) {
      EXPECT_TRUE(m.LogContiene(0, c.log));
    }
    if (!c.resultado) {
      EXPECT_TRUE(m.LogContiene(2, c.error));
    }
    if (c.clave >= 0) {
      // The row is read back as one text with its columns joined by "|". The tie is built in SQL
      // as booking.line, for example 1001.0, and a NULL in either part makes the whole tie NULL,
      // which shows as <null>.
      EXPECT_EQ(One(m.Db(), "SELECT FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, "
                            "RESERVAHOTEL_ || '.' || NUMERO_DETALLE_, AUTOMATICA, TODAESTANCIA "
                            "FROM NOTA_HABITACION WHERE NOTAHABITACION_=" +
                                std::to_string(c.clave)),
                c.fila);
    }
  }
  // The four seed notes plus the three new ones. Neither the update nor the refused save may add a
  // row.
  EXPECT_EQ(Rows(m.Db(), "SELECT COUNT(*) FROM NOTA_HABITACION")[0], "7");
}

// Texts that are not a JSON object save nothing and say so; an object nested
// deeper than client data may be is refused like text that is not JSON.
TEST(MobileNotas, TextsThatAreNotAJsonObjectAreRefused) {
  MobileApi m(schema::Kind::Hotel);
  // The brackets are balanced, so the text is well-formed JSON and only its 600 levels of nesting
  // can cause the refusal. The string has to outlive `casos`, whose `datos` keeps a bare pointer
  // to its characters.
  const std::string profundo = "{\"NOTAHABITACION_\":" + std::string(600, '[') + std::string(600, ']') + "}";
  struct Caso {
    const char* metodo;
    const char* datos;
    std::string error;
  };
  // Three kinds of refusal share one message: text that does not parse, valid JSON whose top level
  // is an array or a string, and the object that is nested too deep.
  const Caso casos[] = {
      {"GuardarNota", "{\"NOTAHABITACION_\":\"-1\"", std::string(kErrorNota) + "JSON malformado"},
      {"GuardarNota", "no es JSON", std::string(kErrorNota) + "JSON malformado"},
      {"GuardarNota", "[{\"NOTAHABITACION_\":\"-1\"}]", std::string(kErrorNota) + "JSON malformado"},
      {"GuardarNota", profundo.c_str(), std::string(kErrorNota) + "JSON malformado"},
      {"GuardarBloqueo", "{\"BLOQUEO_\":\"-1\",", std::string(kErrorBloqueo) + "JSON malformado"},
      {"GuardarBloqueo", "\"texto\"", std::string(kErrorBloqueo) + "JSON malformado"},
  };
  for (const Caso& c : casos) {
    // The cut to 40 characters keeps the nested text, over 1,200 characters long, out of the
    // failure trace.
    SCOPED_TRACE(std::string(c.metodo) + " " + std::string(c.datos).substr(0, 40));
    const Respuesta r = Guardar(m, c.metodo, c.datos);
    EXPECT_EQ(r.valor, false);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(m.LogContiene(2, c.error));
  }
  // Still the seed's four notes and one block.
  EXPECT_EQ(Rows(m.Db(), "SELECT COUNT(*) FROM NOTA_HABITACION")[0], "4");
  EXPECT_EQ(Rows(m.Db(), "SELECT COUNT(*) FROM BLOQUEO_HABITACION")[0], "1");
}

// New notes and blocks take the first gap in the run of positive keys; keys
// of 0 or below, which other programs may have stored, are not in the run.
TEST(MobileNotas, NewKeysTakeTheFirstGapOfThePositiveKeys) {
  MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* tabla;
    std::vector<int> claves;
    int esperada;
  };
  // With keys 1, 2 and 4 the answer is 3, not 5, so the highest key plus one would be wrong. With
  // -2 and 2 it is 1: the negative key is passed over and the gap lies before the first positive
  // key. An empty table also gives 1.
  const Caso casos[] = {
      {"NOTA_HABITACION", {1, 2, 4}, 3},  {"NOTA_HABITACION", {0, 1, 2}, 3},     {"NOTA_HABITACION", {-5, 0}, 1},
      {"NOTA_HABITACION", {}, 1},         {"NOTA_HABITACION", {-1, 1, 2, 3}, 4}, {"BLOQUEO_HABITACION", {0, 1}, 2},
      {"BLOQUEO_HABITACION", {-2, 2}, 1}, {"BLOQUEO_HABITACION", {1, 2, 3}, 4},
  };
  for (const Caso& c : casos) {
    const bool nota = std::string(c.tabla) == "NOTA_HABITACION";
    SCOPED_TRACE(std::string(c.tabla) + " " + testing::PrintToString(c.claves));
    // Clears the seed rows or the previous case's rows, the saved one included, so that the table
    // holds exactly the keys listed in `claves`.
    m.Db().ExecCommitted(std::string("DELETE FROM ") + c.tabla);
    // Rows far from the saved one: room 203 in 2030.
    for (int k : c.claves)
      m.Db().ExecCommitted(
          nota ? "INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, NOTAHABITACION, LISTADOGOBERNANTA, AUTOMATICA, "
                 "TODAESTANCIA) VALUES (" +
                     std::to_string(k) + ", '2030-01-01', 'x', 'N', 'N', 'N')"
               : "INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, NDIAS, "
                 "OBS_BLOQUEO) VALUES (" +
                     std::to_string(k) + ", '203', '2030-01-01', '2030-01-01', '2030-01-02', 1, 'x')");
    const Respuesta r =
        nota ? Guardar(m, "GuardarNota", R"({"NOTAHABITACION_":"-1","FECHA":"2027-04-02","NOTAHABITACION":"Nueva"})")
             : Guardar(m, "GuardarBloqueo",
                       R"({"BLOQUEO_":"-1","HABITACION_":"301","FECHAINI":"2027-04-02","FECHAFIN":"2027-04-04"})");
    EXPECT_EQ(r.valor, true) << r.error;
    const std::string clave = nota ? "NOTAHABITACION_" : "BLOQUEO_";
    // The saved row is found by its text or its start date, since its key is the value under test.
    // The filler rows have the text 'x' and dates in 2030, so they cannot match.
    EXPECT_EQ(One(m.Db(), "SELECT " + clave + " FROM " + c.tabla + " WHERE " +
                              (nota ? "NOTAHABITACION='Nueva'" : "FECHA_INI='2027-04-02'")),
              std::to_string(c.esperada));
  }
}

// Seed: booking 1001 holds room 101 from 03-05 to 03-08, cancelled booking
// 1002 room 102 on the same days, block 1 room 202 from 03-10 to 03-12, and
// room 104 is withdrawn from 2027-06-01.
TEST(MobileNotas, ABlockNeedsItsRoomFreeFromItsFirstDayToItsEnd) {
  MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* nombre;
    Json datos;
    std::string error;  // "" saved
  };
  const std::string ocupada = std::string(kErrorBloqueo) + kOcupada;
  // An empty `habitacion` leaves HABITACION_ out of the object altogether, which is how the "no
  // room" case is built.
  const auto bloqueo = [](const char* clave, const char* habitacion, const char* ini, const char* fin) {
    Json b{{"BLOQUEO_", clave}, {"FECHAINI", ini}, {"FECHAFIN", fin}, {"OBS", "Obras"}};
    if (*habitacion) b["HABITACION_"] = habitacion;
    return b;
  };
  // A stay or a block takes the nights from its first day up to, but not including, its end day.
  // Booking 1001 (03-05 to 03-08) leaves a block from 03-08 free but clashes with 03-07 to 03-09
  // on the night of the 7th. The withdrawal on 06-01 likewise allows a block ending that day and
  // refuses one ending on 06-02. Block 1 may be lengthened because its own stored row does not
  // count against it.
  const Caso casos[] = {
      {"the line departs on the block's first day", bloqueo("-1", "101", "2027-03-08", "2027-03-10"), ""},
      {"the line arrives on the block's end day", bloqueo("-1", "101", "2027-03-01", "2027-03-05"), ""},
      {"the line's last night", bloqueo("-1", "101", "2027-03-07", "2027-03-09"), ocupada},
      {"the line's first night", bloqueo("-1", "101", "2027-03-04", "2027-03-06"), ocupada},
      {"a cancelled booking's line", bloqueo("-1", "102", "2027-03-05", "2027-03-08"), ""},
      {"another block ends on the first day", bloqueo("-1", "202", "2027-03-12", "2027-03-14"), ""},
      {"another block's last night", bloqueo("-1", "202", "2027-03-11", "2027-03-13"), ocupada},
      {"a new block on the same period as a stored one", bloqueo("-1", "202", "2027-03-10", "2027-03-12"), ocupada},
      {"the stored block itself, longer", bloqueo("1", "202", "2027-03-10", "2027-03-13"), ""},
      {"the room is withdrawn before the end", bloqueo("-1", "104", "2027-05-30", "2027-06-02"), ocupada},
      {"the room is withdrawn on the end day", bloqueo("-1", "104", "2027-05-28", "2027-06-01"), ""},
      {"no room", bloqueo("-1", "", "2027-04-02", "2027-04-03"),
       std::string(kErrorBloqueo) + "Es necesario especificar habitación para crear un bloqueo."},
      {"a stored block that is not there", bloqueo("9", "301", "2027-04-02", "2027-04-03"),
       std::string(kErrorBloqueo) + "No ha sido posible actualizar el bloqueo"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = Guardar(m, "GuardarBloqueo", c.datos.dump());
    // An empty expected error stands for a save that succeeds, so the one field gives both
    // expectations.
    EXPECT_EQ(r.valor, c.error.empty());
    EXPECT_EQ(r.error, c.error);
    if (c.error.empty()) {
      // A new block always gets key 2 here, because the clean-up at the end of each case leaves
      // block 1 as the sole row.
      const std::string clave = c.datos.at("BLOQUEO_") == "1" ? "1" : "2";
      EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Bloqueo con código " + clave +
                                       (clave == "1" ? " actualizado correctamente." : " creado correctamente.")));
      // Stored as sent, its days counted.
      EXPECT_EQ(One(m.Db(), "SELECT HABITACION_, CAST(FECHA_INI AS VARCHAR(10)), CAST(FECHA_FIN AS VARCHAR(10)), "
                            "NDIAS = FECHA_FIN - FECHA_INI, OBS_BLOQUEO FROM BLOQUEO_HABITACION WHERE BLOQUEO_=" +
                                clave),
                c.datos.at("HABITACION_").get<std::string>() + "|" + c.datos.at("FECHAINI").get<std::string>() + "|" +
                    c.datos.at("FECHAFIN").get<std::string>() + "|True|Obras");
    } else {
      EXPECT_TRUE(m.LogContiene(2, c.error));
    }
    // Each case against the seed's blocks only.
    m.Db().ExecCommitted("DELETE FROM BLOQUEO_HABITACION WHERE BLOQUEO_>1");
    // Takes back the case that lengthens block 1 to 03-13. Without this, the stored block would
    // differ from the seed for the cases after it.
    m.Db().ExecCommitted("UPDATE BLOQUEO_HABITACION SET FECHA_FIN='2027-03-12', NDIAS=2 WHERE BLOQUEO_=1");
  }
}

TEST(MobileNotas, ABlockWithoutDatesHoldsTodayUntilTomorrow) {
  MobileApi m(schema::Kind::Hotel);
  const Respuesta r = Guardar(m, "GuardarBloqueo", R"({"BLOQUEO_":"-1","HABITACION_":"301","OBS":"Hoy"})");
  EXPECT_EQ(r.valor, true) << r.error;
  // The dates are compared inside the database, with its own CURRENT_DATE, so the test needs no
  // date of its own. From today until tomorrow counts as one day.
  EXPECT_EQ(One(m.Db(), "SELECT FECHA_INI = CURRENT_DATE, FECHA_FIN = CURRENT_DATE + 1, NDIAS, FECHA_BLOQUEO = "
                        "CURRENT_DATE FROM BLOQUEO_HABITACION WHERE BLOQUEO_=2"),
            "True|True|1|True");
}

// Block 1 (room 202) from 03-10 to 03-12 is the seed's; 2 and 3 are added.
TEST(MobileNotas, TheBlocksOfAPeriod) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    const char* cols = "INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, "
                       "NDIAS, OBS_BLOQUEO) VALUES ";
    // Block 3 is inserted before block 2 and starts earliest of the three. Neither insertion order
    // nor start date would therefore give the expected order 1, 2, 3.
    db.ExecCommitted(std::string(cols) + "(3, '301', '2027-02-01', '2027-03-01', '2027-03-10', 9, 'Suelo')");
    db.ExecCommitted(std::string(cols) + "(2, '203', '2027-02-01', '2027-03-14', '2027-03-15', 1, NULL)");
  });
  struct Caso {
    const char* inicio;
    const char* fin;
    std::vector<std::string> claves;  // in key order
  };
  // The period includes both its days, while a block leaves out its end day. Block 3 (03-01 to
  // 03-10) is thus listed for 03-09 but not for 03-10, where block 1 has just begun.
  const Caso casos[] = {
      // Block 1 ended on the start day; block 2 starts on the end day.
      {"2027-03-12", "2027-03-14", {"2"}}, {"2027-03-10", "2027-03-10", {"1"}},
      {"2027-03-09", "2027-03-09", {"3"}}, {"2027-03-01", "2027-03-31", {"1", "2", "3"}},
      {"2027-04-01", "2027-04-30", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.inicio) + " " + c.fin);
    const Respuesta r = m.Llamar(Path("GetBloqueosIntervalo", {c.inicio, c.fin}));
    EXPECT_EQ(r.error, "");
    std::vector<std::string> claves;
    // The keys are not sorted here, unlike those of the notes, because the order of the answer is
    // part of what is checked.
    for (const Json& b : r.valor) claves.push_back(b.at("BLOQUEO_").get<std::string>());
    EXPECT_EQ(claves, c.claves);
  }
  const Respuesta r = m.Llamar("GetBloqueosIntervalo/2027-03-10/2027-03-10");
  ASSERT_EQ(r.valor.size(), 1u);
  // The answer's field names differ from the columns: FECHA_INI is sent as FECHAINI, NDIAS as
  // NUMDIAS and OBS_BLOQUEO as OBS. The dates go out as dd/mm/yyyy and the number of days as text.
  EXPECT_EQ(Texto(r.valor[0]), Texto(Json::parse(R"({"BLOQUEO_":"1","HABITACION_":"202","FECHAINI":"10/03/2027",
      "FECHAFIN":"12/03/2027","NUMDIAS":"2","OBS":"Pintura"})")));
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Devueltos un total de 1 bloqueos de habitaciones entre 10/03/2027 y "
                               "10/03/2027"));
}

TEST(MobileNotas, DeletesNotesAndBlocksByKey) {
  MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* metodo;
    int clave;
    const char* log;
    const char* cuenta;  // rows left
  };
  const Caso casos[] = {
      {"EliminarNota", 2, "Corvana Mobile. Nota con código 2 eliminada correctamente.",
       "SELECT COUNT(*) FROM NOTA_HABITACION"},
      // A key that names no row is deleted all the same.
      {"EliminarNota", 99, "Corvana Mobile. Nota con código 99 eliminada correctamente.",
       "SELECT COUNT(*) FROM NOTA_HABITACION"},
      {"EliminarBloqueo", 1, "Corvana Mobile. Bloqueo de habitación con código 1 eliminado correctamente.",
       "SELECT COUNT(*) FROM BLOQUEO_HABITACION"},
      {"EliminarBloqueo", 99, "Corvana Mobile. Bloqueo de habitación con código 99 eliminado correctamente.",
       "SELECT COUNT(*) FROM BLOQUEO_HABITACION"},
  };
  // Counted before any deletion, so the check at the end does not depend on how many notes the
  // seed has.
  const std::string notas = One(m.Db(), "SELECT COUNT(*) FROM NOTA_HABITACION");
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.metodo) + " " + std::to_string(c.clave));
    const Respuesta r = m.Llamar(Path(c.metodo, {std::to_string(c.clave)}));
    EXPECT_EQ(r.valor, true);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(m.LogContiene(0, c.log));
  }
  // Two note deletions answer true, but only key 2 names a row, so exactly one note is gone. In
  // the same way, the seed's single block leaves none.
  EXPECT_EQ(One(m.Db(), "SELECT COUNT(*) FROM NOTA_HABITACION"), std::to_string(std::stoi(notas) - 1));
  EXPECT_EQ(One(m.Db(), "SELECT COUNT(*) FROM BLOQUEO_HABITACION"), "0");
}

// A commit the database refuses is the call's failure: false, the handler's
// text, and nothing stored or deleted.
TEST(MobileNotas, ACommitThatFailsAnswersFalse) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    // The exception has to exist before the trigger that raises it can be created. Its message is
    // what the answers are later searched for.
    db.ExecCommitted("CREATE EXCEPTION E_SIN_CONFIRMAR 'confirmacion rechazada'");
    // The trigger acts at commit, so the INSERT or DELETE itself succeeds and only the commit
    // fails. It looks for the marker text of the two saves and for the absence of note 2 or block
    // 1, the rows the two deletions remove. Other commits pass while those seed rows exist.
    db.ExecCommitted(
        "CREATE TRIGGER T_SIN_CONFIRMAR ON TRANSACTION COMMIT AS BEGIN "
        "IF (EXISTS(SELECT 1 FROM NOTA_HABITACION WHERE NOTAHABITACION='NO SE CONFIRMA') "
        "OR EXISTS(SELECT 1 FROM BLOQUEO_HABITACION WHERE OBS_BLOQUEO='NO SE CONFIRMA') "
        "OR NOT EXISTS(SELECT 1 FROM NOTA_HABITACION WHERE NOTAHABITACION_=2) "
        "OR NOT EXISTS(SELECT 1 FROM BLOQUEO_HABITACION WHERE BLOQUEO_=1)) THEN EXCEPTION E_SIN_CONFIRMAR; END");
  });
  struct Caso {
    const char* nombre;
    // Held as a function so that the call runs inside the loop, under its own trace, and not while
    // the table is being built.
    std::function<Respuesta()> llamada;
    std::string error;  // prefix
    const char* exito;  // the success line that must not be written
  };
  const Caso casos[] = {
      {"new note",
       [&] {
         return Guardar(m, "GuardarNota",
                        R"({"NOTAHABITACION_":"-1","FECHA":"2027-04-02","NOTAHABITACION":"NO SE CONFIRMA"})");
       },
       kErrorNota, "Corvana Mobile. Nota con código 3 creada correctamente."},
      {"new block",
       [&] {
         return Guardar(m, "GuardarBloqueo",
                        R"({"BLOQUEO_":"-1","HABITACION_":"301","FECHAINI":"2027-04-02","FECHAFIN":"2027-04-03",)"
                        R"("OBS":"NO SE CONFIRMA"})");
       },
       kErrorBloqueo, "Corvana Mobile. Bloqueo con código 2 creado correctamente."},
      {"deleted note", [&] { return m.Llamar("EliminarNota/2"); },
       "Corvana Mobile. Error eliminando nota de habitación: ",
       "Corvana Mobile. Nota con código 2 eliminada correctamente."},
      {"deleted block", [&] { return m.Llamar("EliminarBloqueo/1"); },
       "Corvana Mobile. Error eliminando bloqueo de habitación: ",
       "Corvana Mobile. Bloqueo de habitación con código 1 eliminado correctamente."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = c.llamada();
    EXPECT_EQ(r.valor, false);
    // rfind with position 0 checks that the error begins with the handler's text. The next check
    // requires the database's own message somewhere after it.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    EXPECT_NE(r.error.find("confirmacion rechazada"), std::string::npos) << r.error;
    // The success line may be written only once the commit has gone through. A handler that logs
    // it earlier fails here.
    EXPECT_FALSE(m.LogContiene(0, c.exito));
  }
  // A new note that got through would add key 3, and a deletion that got through would drop key 2.
  // The inner ORDER BY fixes the order of the list.
  EXPECT_EQ(Rows(m.Db(), "SELECT LIST(NOTAHABITACION_) FROM (SELECT NOTAHABITACION_ FROM NOTA_HABITACION ORDER BY 1)"),
            std::vector<std::string>{"1,2,8,9"});
  EXPECT_EQ(Rows(m.Db(), "SELECT LIST(BLOQUEO_) FROM BLOQUEO_HABITACION"), std::vector<std::string>{"1"});
}

// A session that never logged in, and one whose password changed after the
// log-in: every method refuses, the bool ones with false.
TEST(MobileNotas, RefusedSessions) {
  MobileApi m(schema::Kind::Hotel);
  const std::string exp = mobile::kSesionExpirada;
  struct Caso {
    const char* ruta;
    Json vacio;
    std::string caducada;  // `error` once the password changed
  };
  const std::string nota = Json{{"NOTAHABITACION_", "-1"}, {"NOTAHABITACION", "x"}}.dump();
  const std::string bloqueo = Json{{"BLOQUEO_", "-1"}, {"HABITACION_", "301"}}.dump();
  // After the password change the methods put their own text before the session's. A date without
  // a time is repeated as dd/mm/yyyy, and one with a time keeps it: 2027-03-06%2010%3A30%3A00
  // comes back as 06/03/2027 10:30:00.
  const Caso casos[] = {
      {"GetNotasFecha/2027-03-05", Json::array(),
       "Corvana Mobile. Error obteniendo notas de habitaciones del día 05/03/2027: " + exp},
      {"GetBloqueosIntervalo/2027-03-05/2027-03-06%2010%3A30%3A00", Json::array(),
       "Corvana Mobile. Error obteniendo bloqueos de habitaciones entre 05/03/2027 y 06/03/2027 10:30:00: " + exp},
      {"GuardarBloqueo", false, std::string(kErrorBloqueo) + exp},
      {"GuardarNota", false, std::string(kErrorNota) + exp},
      {"EliminarNota/2", false, "Corvana Mobile. Error eliminando nota de habitación: " + exp},
      {"EliminarBloqueo/1", false, "Corvana Mobile. Error eliminando bloqueo de habitación: " + exp},
  };
  // The two savers need their JSON as a parameter, so their routes are built here; the other
  // routes are already complete. This also calls the savers by GET, whereas Guardar sends the data
  // in a body.
  auto ruta = [&](const Caso& c) {
    const std::string r = c.ruta;
    if (r == "GuardarNota") return Path(r, {nota});
    if (r == "GuardarBloqueo") return Path(r, {bloqueo});
    return r;
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("before log-in: ") + c.ruta);
    // Sent with the Basic header alone instead of through m.Llamar, which uses the logged-in
    // session. Here the error is the bare session text, without the method's prefix.
    const Respuesta r = mobile_test::Resultado(m.Api().GetWith(ruta(c), {mobile_test::kBasicMobile}));
    EXPECT_EQ(r.valor, c.vacio);
    EXPECT_EQ(r.error, exp);
  }
  // Changed directly in the table, behind the back of the open session, so the refusal has to come
  // from checking the stored password again on the next call.
  m.Db().ExecCommitted("UPDATE USR SET PASS='otra' WHERE LOGIN='admin'");
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("password changed: ") + c.ruta);
    const Respuesta r = m.Llamar(ruta(c));
    EXPECT_EQ(r.valor, c.vacio);
    EXPECT_EQ(r.error, c.caducada);
    EXPECT_TRUE(m.LogContiene(2, c.caducada));
  }
  // None of the refused calls may have touched the seed's four notes and one block, whichever way
  // the session was refused.
  EXPECT_EQ(One(m.Db(), "SELECT COUNT(*) FROM NOTA_HABITACION"), "4");
  EXPECT_EQ(One(m.Db(), "SELECT COUNT(*) FROM BLOQUEO_HABITACION"), "1");
}

// A save of a new note or of a block waits for a booking save under way (it
// holds the booking write lock on a room type) and then sees what it
// committed: the note takes the next free key, the block meets the booking.
TEST(MobileNotas, SavesWaitForABookingSaveUnderWay) {
  MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* nombre;
    const char* metodo;
    std::string datos;
    const char* otra;  // what the booking save writes while it holds the lock
    bool resultado;
    const char* comprobacion;
    const char* esperado;
  };
  // In the first case the booking save takes key 3, so the waiting note must get 4. In the second
  // it books room 203 from 04-03 to 04-05, which meets the block of 04-02 to 04-04 on the night of
  // 04-03, so only the seed's block remains.
  const Caso casos[] = {
      {"new note", "GuardarNota", R"({"NOTAHABITACION_":"-1","FECHA":"2027-04-02","NOTAHABITACION":"Tras la reserva"})",
       "INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, NOTAHABITACION, LISTADOGOBERNANTA, AUTOMATICA, "
       "TODAESTANCIA) VALUES (3, '2027-04-02', 'De la reserva', 'N', 'N', 'N')",
       true, "SELECT NOTAHABITACION_ FROM NOTA_HABITACION WHERE NOTAHABITACION='Tras la reserva'", "4"},
      {"block", "GuardarBloqueo",
       R"({"BLOQUEO_":"-1","HABITACION_":"203","FECHAINI":"2027-04-02","FECHAFIN":"2027-04-04"})",
       "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, TITULAR, ANULADA) "
       "VALUES (40, 1, 1100, '2027-03-01', '2027-04-03', '2027-04-05', 'Otra', 'N')",
       false, "SELECT COUNT(*) FROM BLOQUEO_HABITACION", "1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A connection of its own plays the booking save, so its lock and its uncommitted rows belong
    // to a transaction separate from the one that serves the call.
    TIBDatabase db;
    db.DatabaseName = m.Db().path;
    db.Open();
    TIBTransaction tr(db);
    // With nowait, a lock conflict on this side fails at once instead of leaving the test hanging.
    for (const char* p : {"read_committed", "rec_version", "nowait"}) tr.Params.Add(p);
    tr.StartTransaction();
    TIBSQL sql(db, tr);
    // The lock is taken before anything is written and is held until the commit below. The note
    // has no room or room type at all, yet its save must wait as well.
    BloquearReserva(sql, {"IND"}, 1);
    // The booking needs two rows, first the header and then its line, which holds the room. The
    // note case has no second statement, and its empty text is skipped.
    for (const std::string& s :
         {std::string(c.otra),
          std::string(std::string(c.metodo) == "GuardarBloqueo"
                          ? "INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, "
                            "TIPOHABITACION_, HABITACION_, REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN) "
                            "VALUES (40, 1, 1100, 0, 'IND', '203', 'SA', '2027-04-03', '2027-04-05', 'N')"
                          : "")}) {
      if (s.empty()) continue;
      sql.SQL.Clear();
      sql.SQL.Add(s);
      sql.ExecQuery();
      sql.Close();
    }
    // The call blocks until the lock is released, and this same thread has to release it, so the
    // save needs a thread of its own. With std::launch::deferred the save would not start until
    // get().
    auto guardado = std::async(std::launch::async, [&] { return Guardar(m, c.metodo, c.datos); });
    // An answer within 400 ms would mean that the save did not wait. This must stay an EXPECT: an
    // ASSERT would leave the test before the commit, and the future's destructor would then wait
    // for a save that is itself waiting for the lock.
    EXPECT_EQ(guardado.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
    // Releases the lock and makes the rows visible in one step, so the save goes on with the
    // booking's data already committed.
    tr.Commit();
    const Respuesta r = guardado.get();
    EXPECT_EQ(r.valor, c.resultado) << r.error;
    if (!c.resultado) {
      EXPECT_EQ(r.error, std::string(kErrorBloqueo) + kOcupada);
    }
    EXPECT_EQ(One(m.Db(), c.comprobacion), c.esperado);
  }
}

}  // namespace
