// Values at the door, over HTTPS on the real server class: a booking save
// (the site's, a change of a booking, the staff app's) refuses quantities
// outside 1 to 32767, negative or non-finite amounts,
// articles the hotel does not have, arrivals before today, departures
// before the arrival, stays over 365 nights and dates outside 1900 to 2199,
// with the save's own error text, storing nothing; a price is asked only
// for dates within 1900 to 2199 and at most 365 nights. After every refusal
// a normal save or price still answers; a stay under way is changed with the
// arrival it began on. And a booking whose state code has
// no row, or the web's default state, is still listed to its customer and
// on the staff app's occupancy grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "mobile_reservas_fixture.h"
#include "mobile_test_support.h"
#include "older_bookings_fixture.h"
#include "platform/datetime.h"
#include "platform/formats.h"

namespace {

using api_test::ApiServer;
using api_test::Lines;
using api_test::ResultText;

// The web methods answer these fixed texts whatever the reason: kErrorV5 in the Hotel schema,
// kErrorV4 in HotelV4. A refusal for the wrong reason would look the same in the reply, so tests
// that care about the reason look for it in the server's log as well.
const char kErrorV5[] = "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA";
const char kErrorV4[] = "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA";

// Days are counted from today, so the rules about past arrivals hold whenever the tests run:
// Dia(-1) is yesterday, Dia(30) a month ahead. The result is ten characters long, which the text
// save test relies on when it swaps dates inside a line.
std::string Dia(int desdeHoy) { return FormatDateTime("yyyy-mm-dd", Date() + desdeHoy); }

struct Esquema {
  const char* nombre;
  schema::Kind kind;
};

// Matches any part of a level 2 line, so a case may give just the start of its reason, such as
// "GASTOS.PRECIO: importe".
bool Registrado(const ApiServer& api, const std::string& texto) {
  for (const auto& [nivel, linea] : api.Log().Lines())
    if (nivel == 2 && linea.find(texto) != std::string::npos) return true;
  return false;
}

// Builds method/header/empty part/lines. The three parts after the method are escaped one by one,
// because JSON brackets, quotes, spaces and line breaks could not stand in a path as they are; the
// slashes between them must stay unescaped.
std::string Ruta(const std::string& metodo, const std::string& cabecera, const std::string& lineas) {
  return metodo + "/" + SegmentoURL(cabecera) + "/" + SegmentoURL("") + "/" + SegmentoURL(lineas);
}

// Seven fields joined by "--": holder, telephone, today's date, deposit, two more figures and a
// note. The deposit is the one field the cases vary; the rest stays valid so that a refusal can be
// put down to the deposit or to the line.
std::string Cabecera(const std::string& deposito = "0") {
  return "Ana Ruiz--600111222--" + Dia(0) + "--" + deposito + "--5--20,5--sin ruido";
}

// Supplement S and room type TRI with three rooms on sale.
void TipoTri(TestDb& db) {
  // The default LineaJson asks for supplement S, so its row has to exist before a normal save is
  // tried.
  db.ExecCommitted("INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('S', 'S')");
  api_test::TipoTriple(db);
}

// One line of the JSON array with a supplement and a charge (or the
// supplements and charges given as array texts).
struct LineaJson {
  // The defaults make a valid two-night stay; a case spoils one thing in it. Values are pasted
  // into the JSON as they stand, so quotes belong to the value: precioGasto "\"12,10\"" arrives as
  // a string with a decimal comma, while "-1000" arrives as a bare number.
  std::string entrada = Dia(30), salida = Dia(32);
  std::string unidadesSuplemento = "1", articulo = "PARKING", unidadesGasto = "1", precioGasto = "\"12,10\"",
              estancia = "\"220\"";
  std::string comensales = "2", ninos = "0", adultos = "2";
  // When not empty, these replace the whole array, and the single-item fields above (units,
  // article, price of the charge) no longer count.
  std::string suplementos, gastos;
  // Gives an array with one line in it, always opening with "[", which the test of line breaks and
  // tabs cuts off and puts back. Nothing is escaped here, so a value holding a quote would have to
  // bring its own escape.
  std::string Texto() const {
    const std::string s = suplementos.empty()
                              ? R"([{"SUPLEMENTO_":"S","CANTIDAD":)" + unidadesSuplemento + R"(,"PRECIO":44}])"
                              : suplementos;
    const std::string g = gastos.empty() ? R"([{"ARTICULO_":")" + articulo + R"(","CANTIDAD":)" + unidadesGasto +
                                               R"(,"PRECIO":)" + precioGasto + "}]"
                                         : gastos;
    return R"([{"TIPOHAB_":"TRI","REGIMEN_":"AD","FECHAIN":")" + entrada + R"(","FECHAOUT":")" + salida +
           R"(","SUPLEMENTOS":)" + s + R"(,"GASTOS":)" + g + R"(,"COMENSALES":)" + comensales + R"(,"NUMNINOS":)" +
           ninos + R"(,"NUMADULTOS":)" + adultos + R"(,"PRECIOESTANCIA":)" + estancia + "}]";
  }
};

// `n` supplements with codes S0, S1, ... (or all "S" when `iguales`).
std::string Suplementos(int n, bool iguales = false) {
  // For n = 2 the codes are S0 and S1, or S and S when `iguales`. Distinct codes let a test reach
  // the limit on the number of supplements without meeting the rule on repeated codes first.
  std::string t = "[";
  for (int i = 0; i < n; ++i)
    t += std::string(i ? "," : "") + R"({"SUPLEMENTO_":"S)" + (iguales ? "" : std::to_string(i)) +
         R"(","CANTIDAD":1,"PRECIO":1})";
  return t + "]";
}

// One server and one database serve all the cases. Each round sends a spoiled booking, checks the
// reply, the logged reason and the row counts, and then saves a normal booking, so a refusal that
// left the server or a transaction in a bad state would show at once in the same round.
TEST(DoorValues, TheJsonSaveRefusesValuesOutOfRangeWithItsOwnTextAndStoresNothing) {
  ApiServer api(schema::Kind::Hotel, TipoTri);
  TestDb& db = api.Db();
  // Starts from a fresh valid line every time, applies one change and returns the text, so no case
  // inherits another's change. The parameter is `auto` because every lambda has a type of its own.
  auto con = [](auto cambio) {
    LineaJson l;
    cambio(l);
    return l.Texto();
  };
  // `motivo` is the part of the log line expected for the refusal, not the reply, which is the
  // same for all the cases.
  struct Caso {
    const char* nombre;
    std::string cabecera, lineas, motivo;
  };
  // Several values sit one step past a limit: Dia(396) less Dia(30) is 366 nights, 51 supplements
  // pass the maximum of 50, and 100 diners pass 99. Some accented literals are split in two
  // because a hex escape swallows every hex digit after it: \xAD followed by the c of "culo" would
  // be read as one longer escape.
  const Caso casos[] = {
      {"a charge of 1e9 units", Cabecera(), con([](LineaJson& l) { l.unidadesGasto = "1000000000"; }),
       "GASTOS.CANTIDAD: 1000000000 unidades"},
      {"a charge of -50 units", Cabecera(), con([](LineaJson& l) { l.unidadesGasto = "-50"; }),
       "GASTOS.CANTIDAD: -50 unidades"},
      {"a charge of -1000", Cabecera(), con([](LineaJson& l) { l.precioGasto = "-1000"; }), "GASTOS.PRECIO: importe"},
      {"a stay of -100", Cabecera(), con([](LineaJson& l) { l.estancia = "-100"; }), "PRECIOESTANCIA: importe"},
      {"an article the hotel lacks", Cabecera(), con([](LineaJson& l) { l.articulo = "NOEXISTE"; }),
       "GASTOS.ARTICULO_: art\xC3\xAD"
       "culo desconocido"},
      {"a supplement of 40000 units", Cabecera(), con([](LineaJson& l) { l.unidadesSuplemento = "40000"; }),
       "SUPLEMENTOS.CANTIDAD: 40000 unidades"},
      {"an arrival yesterday", Cabecera(), con([](LineaJson& l) { l.entrada = Dia(-1); }),
       "FECHAIN: llegada anterior a hoy"},
      {"a departure before the arrival", Cabecera(), con([](LineaJson& l) { l.salida = Dia(29); }),
       "FECHAOUT: la salida es anterior a la llegada"},
      {"366 nights", Cabecera(), con([](LineaJson& l) { l.salida = Dia(396); }), "FECHAOUT: m\xC3\xA1s de 365 noches"},
      {"year 0001", Cabecera(), con([](LineaJson& l) {
         // Both dates move, so the stay is still two nights long and its length cannot be what is
         // refused. The arrival is before today as well, yet the reason expected is the one about
         // the years.
         l.entrada = "0001-01-10";
         l.salida = "0001-01-12";
       }),
       "FECHAIN: fecha fuera de los a\xC3\xB1os 1900 a 2199"},
      {"year 2200", Cabecera(), con([](LineaJson& l) {
         // The arrival is still within the years served and the stay lasts three nights, so the
         // departure alone is out of range and the reason must name FECHAOUT.
         l.entrada = "2199-12-30";
         l.salida = "2200-01-02";
       }),
       "FECHAOUT: fecha fuera de los a\xC3\xB1os 1900 a 2199"},
      {"a negative deposit", Cabecera("-5"), LineaJson().Texto(), "DEPOSITO: importe"},
      {"a deposit of 1e300", Cabecera("1e300"), LineaJson().Texto(), "DEPOSITO: importe"},
      {"no adult", Cabecera(), con([](LineaJson& l) { l.adultos = "0"; }), "NUMADULTOS: 0 personas, fuera de 1 a 99"},
      {"32768 adults", Cabecera(), con([](LineaJson& l) { l.adultos = "32768"; }), "NUMADULTOS: 32768 personas"},
      {"-5 children", Cabecera(), con([](LineaJson& l) { l.ninos = "-5"; }), "NUMNINOS: -5 personas"},
      {"100 diners", Cabecera(), con([](LineaJson& l) { l.comensales = "100"; }), "COMENSALES: 100 personas"},
      {"a stay of 1e300", Cabecera(), con([](LineaJson& l) { l.estancia = "\"1e300\""; }), "PRECIOESTANCIA: importe"},
      {"a stay of 1e20", Cabecera(), con([](LineaJson& l) { l.estancia = "\"99999999999999999999\""; }),
       "PRECIOESTANCIA: importe"},
      {"a charge of 1e300", Cabecera(), con([](LineaJson& l) { l.precioGasto = "\"1e300\""; }),
       "GASTOS.PRECIO: importe"},
      {"51 supplements", Cabecera(), con([](LineaJson& l) { l.suplementos = Suplementos(51); }),
       "SUPLEMENTOS: 51 en una l\xC3\xADnea, el m\xC3\xA1ximo es 50"},
      {"a supplement twice", Cabecera(), con([](LineaJson& l) { l.suplementos = Suplementos(2, true); }),
       "SUPLEMENTOS: c\xC3\xB3"
       "digo repetido"},
      {"a charge twice", Cabecera(), con([](LineaJson& l) {
         // Both charges are valid by themselves, with a known article, one unit and a price of 5;
         // the repeated code is all there is to refuse.
         l.gastos =
             R"([{"ARTICULO_":"PARKING","CANTIDAD":1,"PRECIO":5},{"ARTICULO_":"PARKING","CANTIDAD":1,"PRECIO":5}])";
       }),
       "GASTOS: c\xC3\xB3"
       "digo repetido"},
  };
  // Normal saves start at day 40, clear of the default stay of days 30 to 32 that most refused
  // lines ask for.
  int dia = 40;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Counted anew in every round, since the normal save at the end of the previous one added rows
    // of its own.
    const std::string reservas = db.Valor("SELECT COUNT(*) FROM RESERVA_HOTEL");
    const std::string gastos = db.Valor("SELECT COUNT(*) FROM DETALLERESERVA_GASTO");
    EXPECT_EQ(ResultText(api.Get(Ruta("GuardarReservaJSON", c.cabecera, c.lineas))), kErrorV5);
    // Without this check a line refused for some other cause, such as a mistake in the test's
    // JSON, would pass as the refusal wanted.
    EXPECT_TRUE(Registrado(api, c.motivo)) << c.motivo;
    EXPECT_EQ(db.Valor("SELECT COUNT(*) FROM RESERVA_HOTEL"), reservas);
    EXPECT_EQ(db.Valor("SELECT COUNT(*) FROM DETALLERESERVA_GASTO"), gastos);
    // A normal save still answers (two nights further on each time, so that a room stays free).
    LineaJson normal;
    normal.entrada = Dia(dia);
    normal.salida = Dia(dia + 2);
    dia += 2;
    // A save that works answers the booking's locator, 20 characters long; the error text has 46,
    // so the length tells the two apart.
    EXPECT_EQ(ResultText(api.Get(Ruta("GuardarReservaJSON", Cabecera(), normal.Texto()))).size(), 20u);
  }
  // The array laid out over lines and tabs is saved as well.
  LineaJson conSaltos;
  // Uses the nights after the last normal save, as `dia` was already moved on at the end of the
  // loop.
  conSaltos.entrada = Dia(dia);
  conSaltos.salida = Dia(dia + 2);
  // substr(1) drops the opening bracket and a new one goes before the line break and tab, so the
  // white space falls inside the array and not just around it.
  EXPECT_EQ(ResultText(api.Get(Ruta("GuardarReservaJSON", Cabecera(), "[\r\n\t" + conSaltos.Texto().substr(1) + "\n")))
                .size(),
            20u);
  // The charge of 1 unit at 12,10 stored as ever: 10.00 without its 21 % VAT, one unit.
  EXPECT_EQ(db.Valor("SELECT MIN(UNIDADES) || ':' || CAST(MIN(PRECIO) AS NUMERIC(9,2)) FROM DETALLERESERVA_GASTO"),
            "1:10.00");
}

// Each generation gets its own server and database, and the same three stays are tried on both.
// The reply and the row counts are checked here; the logged reasons are left to the tests that
// list them.
TEST(DoorValues, TheTextSaveOfBothGenerationsRefusesStaysInThePastAndInYearOne) {
  // The last stay runs from day 30 to day 430, which makes 400 nights and is refused for its
  // length although both dates lie ahead.
  struct Caso {
    const char* nombre;
    std::string entrada, salida;
  } casos[] = {
      {"a stay in 2020", "2020-03-01", "2020-03-03"},
      {"a stay in year 0001", "0001-01-10", "0001-01-12"},
      {"a stay of 400 nights", Dia(30), Dia(430)},
  };
  // Older: the fixture's room type DBL; newer: TRI.
  const older_bookings::Linea base;
  // The fixture's default line has to hold Dia(10) as arrival and Dia(13) as departure, because
  // the loop below finds the dates by their text. If the fixture's days change, the searches must
  // change with them.
  const std::string lineaV4 = base.Texto();
  // Fields are joined by "--": room type, board, arrival, departure, seven wishes, child units,
  // diners, children, adults and the price of the stay, then empty ones. It carries the same two
  // dates as the older line so that one replacement code serves both.
  const std::string lineaV5 =
      "[TRI--AD--" + Dia(10) + "--" + Dia(13) + "--N--N--N--N--N--N--N--0--2--0--2--220--------------]";
  // `cuenta` joins the row counts of several tables into one text such as "3/4", read from
  // Firebird's one-row table RDB$DATABASE. A single comparison then shows a stray row in any of
  // them, a header without lines included.
  struct Generacion {
    const char* nombre;
    schema::Kind kind;
    std::string linea, error, cuenta;
  } generaciones[] = {
      {"older", schema::Kind::HotelV4, lineaV4, kErrorV4,
       "SELECT (SELECT COUNT(*) FROM RESERVA_CORVANA) || '/' || (SELECT COUNT(*) FROM RESERVA_PROVISIONAL) || '/' || "
       "(SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL) FROM RDB$DATABASE"},
      {"newer", schema::Kind::Hotel, lineaV5, kErrorV5,
       "SELECT (SELECT COUNT(*) FROM RESERVA_HOTEL) || '/' || (SELECT COUNT(*) FROM DETALLERESERVA_HOTEL) FROM "
       "RDB$DATABASE"},
  };
  for (const Generacion& g : generaciones) {
    SCOPED_TRACE(g.nombre);
    // The empty std::function gives both branches of the conditional a common type, to which
    // TipoTri converts. It stands for no preparation: the older generation uses room type DBL,
    // which its fixture already has.
    ApiServer api(g.kind, g.kind == schema::Kind::Hotel ? TipoTri : std::function<void(TestDb&)>{});
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nombre);
      std::string linea = g.linea;
      // Swaps the ten characters of each date in a copy of the valid line. A date that is not
      // found would make replace throw std::out_of_range, so a line that no longer fits stops the
      // test and does not go out unchanged.
      linea.replace(linea.find(Dia(10)), 10, c.entrada);
      linea.replace(linea.find(Dia(13)), 10, c.salida);
      const std::string antes = api.Db().Valor(g.cuenta);
      EXPECT_EQ(ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), linea))), g.error);
      EXPECT_EQ(api.Db().Valor(g.cuenta), antes);
      // The unchanged line is saved once per case, on the same nights each time. There are three
      // cases and TRI has three rooms; a further case should bring other dates, as the tests with
      // a moving `dia` do.
      const std::string normal = ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), g.linea)));
      // Checks that the reply is neither the error nor empty, without assuming that both
      // generations answer in the same form.
      EXPECT_NE(normal, g.error);
      EXPECT_FALSE(normal.empty());
    }
  }
}

// Guests and amounts of the text form, on both generations, each refused
// with the save's own text and nothing stored (32768 adults were stored as
// -32768, 65541 as 5, a stay of 1e300 as an infinite total); a normal save
// still answers after each.
TEST(DoorValues, TheTextSaveOfBothGenerationsRefusesGuestCountsAndAmountsOutOfRange) {
  using older_bookings::Linea;
  // The change is kept as a function and not as a finished text, because the same case runs on
  // both generations, each with its own room type in the line.
  struct Caso {
    const char* nombre;
    std::function<void(Linea&)> cambio;
    std::string motivo;
  };
  // The large counts are chosen for 16-bit columns: 32768 wraps to -32768, and 65541 is 65536 + 5,
  // so it would come back as a harmless looking 5. An empty count reads as 0, which is refused for
  // adults, whose range starts at 1, but lies within the 0 to 99 of children.
  const Caso casos[] = {
      {"32768 adults", [](Linea& l) { l.adultos = "32768"; }, "NUMADULTOS: 32768 personas, fuera de 1 a 99"},
      {"65541 adults", [](Linea& l) { l.adultos = "65541"; }, "NUMADULTOS: 65541 personas"},
      {"-5 adults", [](Linea& l) { l.adultos = "-5"; }, "NUMADULTOS: -5 personas"},
      {"no adult", [](Linea& l) { l.adultos = ""; }, "NUMADULTOS: 0 personas"},
      {"100 children", [](Linea& l) { l.ninos = "100"; }, "NUMNINOS: 100 personas, fuera de 0 a 99"},
      {"-1 diners", [](Linea& l) { l.comensales = "-1"; }, "COMENSALES: -1 personas"},
      {"100 child units", [](Linea& l) { l.unidadesNino = "100"; }, "CANT_SUP_NINO: 100 personas"},
      {"a stay of 1e300", [](Linea& l) { l.precio = "1e300"; }, "PRECIOESTANCIA: importe no v\xC3\xA1lido"},
      {"a stay of 1e20", [](Linea& l) { l.precio = "99999999999999999999"; }, "PRECIOESTANCIA: importe"},
      {"an extra bed of 1e300",
       [](Linea& l) {
         // The mark and the price share index 0: the wish is switched on so that its price belongs
         // to something the booking asks for.
         l.marcas[0] = "S";
         l.precios[0] = "1e300";
       },
       "PRECIO_SUPLEMENTO: importe"},
  };
  struct Generacion {
    const char* nombre;
    schema::Kind kind;
    const char* tipo;
    std::string error, cuenta;
  } generaciones[] = {
      {"older", schema::Kind::HotelV4, "DBL", kErrorV4,
       "SELECT (SELECT COUNT(*) FROM RESERVA_CORVANA) || '/' || (SELECT COUNT(*) FROM RESERVA_PROVISIONAL) || '/' || "
       "(SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL) FROM RDB$DATABASE"},
      {"newer", schema::Kind::Hotel, "TRI", kErrorV5,
       "SELECT (SELECT COUNT(*) FROM RESERVA_HOTEL) || '/' || (SELECT COUNT(*) FROM DETALLERESERVA_HOTEL) FROM "
       "RDB$DATABASE"},
  };
  for (const Generacion& g : generaciones) {
    SCOPED_TRACE(g.nombre);
    ApiServer api(g.kind, g.kind == schema::Kind::Hotel ? TipoTri : std::function<void(TestDb&)>{});
    // Starts past the fixture's default stay of days 10 to 13, which the refused lines use.
    int dia = 20;
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nombre);
      Linea l;
      // Set before the case's change, so the room type is valid for this generation and the change
      // is the one thing wrong.
      l.campo1 = g.tipo;
      c.cambio(l);
      const std::string antes = api.Db().Valor(g.cuenta);
      EXPECT_EQ(ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), l.Texto()))), g.error);
      EXPECT_TRUE(Registrado(api, c.motivo)) << c.motivo;
      EXPECT_EQ(api.Db().Valor(g.cuenta), antes);
      Linea normal;
      normal.campo1 = g.tipo;
      normal.entra = dia;
      // `dia` is moved on first and then becomes the departure: the first round stays from 20 to
      // 22, the next from 22 to 24. One stay leaves on the day the next arrives, so no night is
      // used twice.
      normal.sale = dia += 2;
      const std::string guardada = ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), normal.Texto())));
      EXPECT_NE(guardada, g.error);
      EXPECT_FALSE(guardada.empty());
    }
  }
}

// A change of a booking refuses the same values with its own text and
// changes nothing, on both generations; a stay under way keeps its arrival.
TEST(DoorValues, AChangeOfABookingRefusesValuesOutOfRangeButAStayUnderWayKeepsItsArrival) {
  // Both generations answer a refused change with this same text, unlike the saves, which have one
  // each.
  const char kErrorModificar[] = "ERROR. NO SE PUDO MODIFICAR LA RESERVA";
  // The guests: child units, diners, children, adults.
  auto linea = [](const std::string& tipo, const std::string& entrada, const std::string& salida,
                  const std::string& precio = "220", const std::string& huespedes = "0--2--0--2") {
    // The same layout as the line of a text save. Price and guests have defaults, so most calls
    // give just the type and the dates.
    return "[" + tipo + "--AD--" + entrada + "--" + salida + "--N--N--N--N--N--N--N--" + huespedes + "--" + precio +
           "--------------]";
  };
  // `huespedes` comes last with a default, so a case that leaves it out gets two diners and two
  // adults.
  struct Caso {
    const char* nombre;
    std::string deposito, entrada, salida, precio, motivo;
    std::string huespedes = "0--2--0--2";
  };
  // The first case has both arrival and departure in the past and is refused; the stay from
  // yesterday to the day after tomorrow, tried after the loop, is let through. The departure is
  // what tells a finished stay from one under way. In the guest texts the last number is the
  // adults.
  const Caso casos[] = {
      {"a stay that ended", "0", Dia(-3), Dia(-1), "220", "FECHAIN: llegada anterior a hoy"},
      {"year 0001", "0", "0001-01-10", "0001-01-12", "220", "FECHAIN: fecha fuera de los a\xC3\xB1os 1900 a 2199"},
      {"400 nights", "0", Dia(5), Dia(405), "220", "FECHAOUT: m\xC3\xA1s de 365 noches"},
      {"a departure before the arrival", "0", Dia(6), Dia(5), "220", "FECHAOUT: la salida es anterior a la llegada"},
      {"a negative deposit", "-5", Dia(5), Dia(6), "220", "DEPOSITO: importe"},
      {"a stay of -100", "0", Dia(5), Dia(6), "-100", "PRECIOESTANCIA: importe"},
      {"a stay of 1e300", "0", Dia(5), Dia(6), "1e300", "PRECIOESTANCIA: importe"},
      {"a deposit of 1e20", "99999999999999999999", Dia(5), Dia(6), "220", "DEPOSITO: importe"},
      {"32768 adults", "0", Dia(5), Dia(6), "220", "NUMADULTOS: 32768 personas", "0--2--0--32768"},
      {"no adult", "0", Dia(5), Dia(6), "220", "NUMADULTOS: 0 personas", "0--2--0--0"},
  };
  // `codigo` and `tipoRes` become parts of the request path. `titular` is the query that reads the
  // holder back; the newer generation leaves it empty because its locator is not known until a
  // booking has been saved.
  struct Generacion {
    const char* nombre;
    schema::Kind kind;
    const char* tipo;
    std::function<void(TestDb&)> preparar;
    std::string codigo, tipoRes, titular;
  };
  const Generacion generaciones[] = {
      {"older", schema::Kind::HotelV4, "DBL",
       [](TestDb& db) {
         // Puts one provisional booking, number 50 with locator P50, straight into the table, for
         // two nights from day 10 to day 12. Path code, locator and holder query of this
         // generation all refer to this row.
         older_bookings::Ejecutar(
             db, {"INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, TITULAR, TELEFONO, DEPOSITO, LOCALIZADOR_, FECHAIN, "
                  "FECHAOUT, NDIAS) VALUES (50, 'Ana', '1', 10, 'P50', " +
                  older_bookings::Sql(10) + ", " + older_bookings::Sql(12) + ", 2)"});
       },
       "50", "SINH", "SELECT TITULAR FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=50"},
      {"newer", schema::Kind::Hotel, "TRI", TipoTri, "0", "CONH", ""},
  };
  for (const Generacion& g : generaciones) {
    SCOPED_TRACE(g.nombre);
    ApiServer api(g.kind, g.preparar);
    // These are the older generation's values; the newer one overwrites both below.
    std::string localizador = "P50", titular = g.titular;
    if (g.kind == schema::Kind::Hotel) {
      localizador = ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), linea(g.tipo, Dia(10), Dia(12)))));
      // An error text in place of the locator would go into the query and into every path that
      // follows, so the test stops here and prints the reply.
      ASSERT_EQ(localizador.size(), 20u) << localizador;
      titular = "SELECT TITULAR FROM RESERVA_HOTEL WHERE LOCALIZADOR_='" + localizador + "'";
    }
    // Every change sends "Otro" as the new holder, so a holder still equal to this one shows that
    // the refused change was not written.
    const std::string antes = api.Db().Valor(titular);
    // Sends ModificarReserva with code, locator, booking type, header and lines, the free texts
    // escaped. The deposit is the fourth field of the header, as in a save.
    auto modificar = [&](const std::string& deposito, const std::string& lineas) {
      return ResultText(api.Get("ModificarReserva/" + g.codigo + "/" + SegmentoURL(localizador) + "/" + g.tipoRes +
                                "/" + SegmentoURL("Otro--1--" + Dia(0) + "--" + deposito + "--0--0") + "/" +
                                SegmentoURL(lineas)));
    };
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nombre);
      EXPECT_EQ(modificar(c.deposito, linea(g.tipo, c.entrada, c.salida, c.precio, c.huespedes)), kErrorModificar);
      EXPECT_TRUE(Registrado(api, c.motivo)) << c.motivo;
      EXPECT_EQ(api.Db().Valor(titular), antes);
    }
    // A stay that began yesterday passes the door (the older generation's
    // writer then finds no free room for a past night: its own rule, logged
    // at level 0); one ahead is changed.
    auto llegadasRechazadas = [&] {
      // A count is needed here and not Registrado: the first refused case has already logged this
      // same text, so just its growth can tell whether a later change was refused for its arrival.
      std::size_t n = 0;
      for (const auto& [nivel, l] : api.Log().Lines())
        n += l.find("FECHAIN: llegada anterior a hoy") != std::string::npos;
      return n;
    };
    const std::size_t rechazadas = llegadasRechazadas();
    const std::string enCurso = modificar("0", linea(g.tipo, Dia(-1), Dia(2)));
    // Holds for both generations, whatever the writer does afterwards: the door itself added no
    // refusal for the arrival.
    EXPECT_EQ(llegadasRechazadas(), rechazadas);
    if (g.kind == schema::Kind::Hotel) {
      EXPECT_EQ(enCurso, localizador);
    }
    // A change that works answers the booking's own locator. The deposit is given with a decimal
    // comma, a form that must get past the same amount check that refuses "-5".
    EXPECT_EQ(modificar("12,5", linea(g.tipo, Dia(20), Dia(22))), localizador);
    // The holder does change here, which gives the checks in the loop their worth: a written
    // change would have been seen there.
    EXPECT_EQ(api.Db().Valor(titular), "Otro");
  }
}

// The staff app's saves: the same values refused with the save's own text,
// nothing stored; a change of a stay that began keeps its arrival but moves
// no line before it.
TEST(DoorValues, TheStaffAppsSavesRefuseValuesOutOfRangeWithTheirOwnText) {
  // Booking 1801 began two days ago and lasts five nights, so it leaves on day 3. It is there for
  // the changes at the end; the saves in the loop make bookings of their own.
  mobile_test::MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    mobile_reservas::ReservaSql r;
    r.numero = 1801;
    r.desde = -2;  // in the house since the day before yesterday
    r.noches = 5;
    mobile_reservas::Insertar(db, r);
  });
  using Json = nlohmann::ordered_json;
  // Makes a whole booking with one line, the same dates in header and line, and lets `cambio`
  // spoil either of them. Numbers travel as texts, such as "2" for the adults.
  auto reserva = [](int desde, int hasta, const std::function<void(Json & cab, Json & linea)>& cambio) {
    Json linea = {{"TIPOHAB_", "DOB"},
                  {"REGIMEN_", "AD"},
                  {"FECHA_ENTRADA", Dia(desde)},
                  {"FECHA_SALIDA", Dia(hasta)},
                  {"NUMADULTOS", "2"},
                  {"NUMCOMENSALES", "2"},
                  {"SUPLEMENTOS", Json::array()},
                  {"PRECIOS_DIA_ESTANCIA_DETALLE", Json::array()},
                  {"PRECIOS_DIA_SUPL_DETALLE", Json::array()}};
    Json cab = {{"FECHAIN", Dia(desde)}, {"FECHAOUT", Dia(hasta)}, {"TITULAR", "Eva Mora"}};
    // Has to run before the line is put into DETALLES: the array holds a copy, and a later change
    // of `linea` would not reach the document.
    cambio(cab, linea);
    cab["DETALLES"] = Json::array({linea});
    return cab;
  };
  const auto nada = [](Json&, Json&) {};
  // Here `motivo` is expected in the reply itself, straight after the method's own opening words.
  struct Caso {
    const char* nombre;
    Json datos;
    std::string motivo;
  };
  // Adults of 32768 and 65541 are refused while the text is turned into a number, hence the
  // different wording, whereas 0 converts well and meets the range of persons. The reasons say
  // COMENSALES even though the app's field is NUMCOMENSALES.
  const Caso casos[] = {
      {"an arrival yesterday", reserva(-1, 2, nada), "FECHAIN: llegada anterior a hoy"},
      {"year 0001", reserva(30, 32, [](Json&, Json& l) { l["FECHA_ENTRADA"] = "0001-01-10"; }),
       "FECHAIN: fecha fuera de los a\xC3\xB1os 1900 a 2199"},
      {"400 nights", reserva(30, 430, nada), "FECHAOUT: m\xC3\xA1s de 365 noches"},
      {"a negative deposit",
       reserva(30, 32,
               [](Json& c, Json&) {
                 // The braces count: the outer pair is the array, the next the object, the inner
                 // ones its name and value pairs. With one level less the JSON library would build
                 // a plain object and not an array with one deposit.
                 c["DEPOSITOS"] = {{{"FECHA", Dia(0)}, {"CONCEPTO_", "1"}, {"IMPORTE", "-50"}}};
               }),
       "DEPOSITOS.IMPORTE: importe"},
      {"a supplement of 40000 units",
       reserva(30, 32,
               [](Json&, Json& l) {
                 l["SUPLEMENTOS"] = {{{"SUPLEMENTO_", "CAMA"}, {"CANTIDAD", "40000"}}};
               }),
       "SUPLEMENTOS.CANTIDAD: 40000 unidades"},
      {"a day price of -5",
       reserva(30, 32,
               [](Json&, Json& l) {
                 // Day 30 is the first night of the stay, so the price is the one thing wrong with
                 // the entry.
                 l["PRECIOS_DIA_ESTANCIA_DETALLE"] = {{{"DIA", Dia(30)}, {"PRECIO", "-5"}}};
               }),
       "PRECIOS_DIA_ESTANCIA_DETALLE.PRECIO: importe"},
      {"a day price of 1e300",
       reserva(30, 32,
               [](Json&, Json& l) {
                 // 1e300 still fits a double, so a check for infinity alone would let it through;
                 // it takes a limit on the size of the amount to refuse it.
                 l["PRECIOS_DIA_ESTANCIA_DETALLE"] = {{{"DIA", Dia(30)}, {"PRECIO", "1e300"}}};
               }),
       "PRECIOS_DIA_ESTANCIA_DETALLE.PRECIO: importe"},
      {"a deposit of 1e20",
       reserva(30, 32,
               [](Json& c, Json&) {
                 // Twenty nines, close to 1e20 and beyond what a 64-bit integer can hold, written
                 // without an exponent so that it looks like an ordinary number.
                 c["DEPOSITOS"] = {{{"FECHA", Dia(0)}, {"CONCEPTO_", "1"}, {"IMPORTE", "99999999999999999999"}}};
               }),
       "DEPOSITOS.IMPORTE: importe"},
      {"a discount of 1e300", reserva(30, 32, [](Json&, Json& l) { l["DTO_ESTANCIA"] = "1e300"; }),
       "DTO_ESTANCIA: importe"},
      // Stored as -32768 and 5, shown as 65531 by the app.
      {"32768 adults", reserva(30, 32, [](Json&, Json& l) { l["NUMADULTOS"] = "32768"; }),
       "'32768' is not a valid integer value"},
      {"65541 adults", reserva(30, 32, [](Json&, Json& l) { l["NUMADULTOS"] = "65541"; }),
       "'65541' is not a valid integer value"},
      {"no adult", reserva(30, 32, [](Json&, Json& l) { l["NUMADULTOS"] = "0"; }), "NUMADULTOS: 0 personas"},
      {"-5 children", reserva(30, 32, [](Json&, Json& l) { l["NUMNINOS"] = "-5"; }), "NUMNINOS: -5 personas"},
      {"100 diners", reserva(30, 32, [](Json&, Json& l) { l["NUMCOMENSALES"] = "100"; }), "COMENSALES: 100 personas"},
      {"a supplement twice",
       reserva(30, 32,
               [](Json&, Json& l) {
                 l["SUPLEMENTOS"] = {{{"SUPLEMENTO_", "CAMA"}, {"CANTIDAD", "1"}},
                                     {{"SUPLEMENTO_", "CAMA"}, {"CANTIDAD", "1"}}};
               }),
       "SUPLEMENTOS: c\xC3\xB3"
       "digo repetido"},
      {"51 supplements",
       reserva(30, 32,
               [](Json&, Json& l) {
                 // Codes C0 to C50 all differ, so the number of supplements is what is refused and
                 // not a repeated code.
                 for (int i = 0; i < 51; ++i)
                   l["SUPLEMENTOS"].push_back({{"SUPLEMENTO_", std::string("C").append(std::to_string(i))}});
               }),
       "SUPLEMENTOS: 51 en una l\xC3\xADnea"},
  };
  const std::string cuenta = "SELECT COUNT(*) FROM RESERVA_HOTEL";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string antes = m.Db().Valor(cuenta);
    const mobile_test::Respuesta r = m.Enviar("GuardarReservaMobile", c.datos.dump());
    EXPECT_EQ(r.valor, false);
    // rfind with position 0 looks at the very start of the text, so this asks that the error begin
    // with the method's words and the reason; what follows is free.
    EXPECT_EQ(r.error.rfind("Error guardando reserva: " + c.motivo, 0), 0u) << r.error;
    EXPECT_EQ(m.Db().Valor(cuenta), antes);
    // A valid booking goes through the same method after each refusal, which also shows that the
    // document the cases start from is acceptable before it is spoiled.
    EXPECT_EQ(m.Enviar("GuardarReservaMobile", reserva(30, 32, nada).dump()).valor, true);
  }
  // The stay under way: kept from its arrival, refused from an earlier one.
  auto cambio = [&](int desde) {
    // The new departure is day 4, one day later than the stored one, so a change that was written
    // can be told from one that was not. Series and number pick the booking to change.
    Json datos = reserva(desde, 4, nada);
    datos["SERIE_"] = "1";
    datos["RESERVA_"] = "1801";
    return m.Enviar("ActualizarReservaMobile", datos.dump());
  };
  // One day before the stored arrival of day -2: the line would reach back over a night the
  // booking never had, and is refused.
  const mobile_test::Respuesta antes = cambio(-3);
  EXPECT_EQ(antes.valor, false);
  EXPECT_EQ(antes.error, "Error actualizando reserva: FECHAIN: llegada anterior a hoy");
  // The arrival is in the past too, but it is the one the booking has, so the change goes through.
  const mobile_test::Respuesta r = cambio(-2);
  EXPECT_EQ(r.valor, true) << r.error;
  EXPECT_EQ(m.Db().Valor("SELECT FECHAOUT_DETALLE FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1801"),
            older_bookings::F(4));
}

// The staff app's lists of days: dates within 1900 to 2199 and at most three
// years apart (years 0001 to 9999 held a worker 13 s), refused with each
// method's own text; a normal range still answers.
TEST(DoorValues, TheStaffAppsListsTakeDatesFrom1900To2199AtMostThreeYearsApart) {
  mobile_test::MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* metodo;   // and its parameters before the dates
    const char* despues;  // its parameters after them
    std::string texto;    // how its refusal begins; "": with the refusal itself
  } casos[] = {
      {"GetHabitacionesOcupadasJSON/", "", ""},
      {"GetBloqueosHabitacionJSON/", "", ""},
      {"GetHabitacionesDetalleLibres/", "/Todos", "Error obteniendo habitaciones libres entre "},
      {"GetListadoCocina/", "", "Corvana Mobile. Error obteniendo comidas: "},
      {"GetBloqueosIntervalo/", "", "Corvana Mobile. Error obteniendo bloqueos de habitaciones entre "},
      {"GetDatosTarifaJSONMobile/WEB/", "", "Error obteniendo informaci\xC3\xB3n de la tarifa WEB: "},
  };
  // The last range fits the years served and fails on its length alone: from 2027 to 2031 there
  // are 1461 days, against a limit of 1098, which is three times 366.
  struct Fechas {
    const char* nombre;
    std::string fechas, motivo;
  } rechazadas[] = {
      {"years 0001 to 9999", "0001-01-01/9999-12-31", "Fecha inicial: fecha fuera de los a\xC3\xB1os 1900 a 2199"},
      {"a departure in 2200", "2199-12-01/2200-01-02", "Fecha final: fecha fuera de los a\xC3\xB1os 1900 a 2199"},
      {"four years", "2027-01-01/2031-01-01",
       "Fechas: m\xC3\xA1s de 1098 d\xC3\xAD"
       "as"},
  };
  for (const Caso& c : casos)
    for (const Fechas& f : rechazadas) {
      SCOPED_TRACE(std::string(c.metodo) + f.nombre);
      // The dates go between the two halves of the path, so one table of ranges serves methods
      // with parameters before them, after them or neither.
      const mobile_test::Respuesta r = m.Llamar(c.metodo + f.fechas + c.despues);
      // Two checks work together: the error must begin with the method's own text, or with the
      // reason where it has none, and the reason must appear somewhere in it. The first alone
      // would accept a failure of another kind under the same opening words.
      EXPECT_EQ(r.error.rfind(c.texto.empty() ? f.motivo : c.texto, 0), 0u) << r.error;
      EXPECT_NE(r.error.find(f.motivo), std::string::npos) << r.error;
      // Three nights through the same method after each refusal; an empty error is how these
      // methods report success.
      EXPECT_EQ(m.Llamar(std::string(c.metodo) + "2027-03-05/2027-03-08" + c.despues).error, "");
    }
  // The lists of one day.
  for (const char* metodo : {"GetListadoGobernanta/0001-01-01/1", "GetNotasFecha/9999-12-31"}) {
    // With a single date there is no range to measure, so the years are the one limit to try: one
    // date lies below them and one above. The reason is looked for anywhere in the error.
    SCOPED_TRACE(metodo);
    EXPECT_NE(m.Llamar(metodo).error.find("Fecha: fecha fuera de los a\xC3\xB1os 1900 a 2199"), std::string::npos);
  }
  EXPECT_EQ(m.Llamar("GetNotasFecha/2027-03-05").error, "");
}

// method/type/board/arrival/departure/seven wishes/child units/children/adults/rate/booking date
std::string RutaPrecio(const std::string& metodo, const std::string& entrada, const std::string& salida,
                       const std::string& tarifa) {
  // The parts are joined without escaping, which holds as long as the dates and rate codes given
  // contain no slash, space or other character special to a path.
  std::string ruta = metodo + "/DBL/AD/" + entrada + "/" + salida;
  for (int i = 0; i < 7; ++i) ruta += "/N";
  return ruta + "/0/0/2/" + tarifa + "/" + Dia(0);
}

// Unlike the saves, these two price methods report a refusal through the HTTP status, 500 with
// their error text in the body.
TEST(DoorValues, APriceIsAskedOnlyForDatesWithinTheCenturiesServedAndAtMostAYear) {
  struct Generacion {
    const char* nombre;
    schema::Kind kind;
    const char* tarifa;
  } generaciones[] = {{"older", schema::Kind::HotelV4, "1"}, {"newer", schema::Kind::Hotel, "WEB"}};
  // From day 10 to day 376 are 366 nights, one too many. The last two stays are short and cross an
  // edge of the years served, one by its departure and the other by its arrival.
  struct Caso {
    const char* nombre;
    std::string entrada, salida;
  } casos[] = {
      {"years 0001 to 9999", "0001-01-01", "9999-12-31"},
      {"366 nights", Dia(10), Dia(376)},
      {"a departure in 2200", "2199-12-31", "2200-01-01"},
      {"an arrival in 1899", "1899-12-31", "1900-01-02"},
  };
  for (const Generacion& g : generaciones) {
    SCOPED_TRACE(g.nombre);
    ApiServer api(g.kind);
    for (const char* metodo : {"CalcularPrecioFinalDetalleJSON", "CalcularPrecioBaseDetalle"})
      for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(metodo) + ": " + c.nombre);
        const rest_test::Reply r = api.Get(RutaPrecio(metodo, c.entrada, c.salida, g.tarifa));
        EXPECT_EQ(r.status, 500) << r.body;
        EXPECT_NE(r.body.find("Error calculando el precio de la tarifa"), std::string::npos) << r.body;
        // Day 10 to day 375 is exactly 365 nights, the longest stay allowed, so this proves both
        // that the server still answers and that the limit itself is included.
        EXPECT_EQ(api.Get(RutaPrecio(metodo, Dia(10), Dia(375), g.tarifa)).status, 200);
      }
  }
  // The JSON request of the newer site answers its failure value.
  ApiServer api(schema::Kind::Hotel);
  // The raw string is cut in two places to let today's date in as the booking date; the stay runs
  // over all the years, as in the first case above.
  const std::string peticion = R"({"TARIFA_":"WEB","TIPOHAB_":"DBL","REGIMEN_":"AD","FECHAIN":"0001-01-01",)"
                               R"("FECHAOUT":"9999-12-31","FECHA_RESERVA":")" +
                               Dia(0) + R"(","SUPLEMENTOS":[],"GASTOS":[],"NUM_NINOS":"0","NUM_ADULTOS":"2"})";
  // Here the refusal is an empty object in the normal result and not an error status, so the
  // reason has to be read from the log on the next line.
  EXPECT_EQ(ResultText(api.Get("CalcularPrecioFinalDetalleJSON_V5/" + SegmentoURL(peticion) + "/false")), "{}");
  EXPECT_TRUE(Registrado(api, "FECHAIN: fecha fuera de los a\xC3\xB1os 1900 a 2199"));
}

// ---- Monthly statistics ----------------------------------------------------------

// Each year asked is a part of the reply, a repeated one too: at most ten
// years, in a text of at most 100 characters, refused before the text is cut
// into years.
TEST(DoorValues, TheMonthlyStatisticsTakeAtMostTenYearsFrom1900To2199) {
  // Twelve characters are added at a time until 102400 are reached, which ends at 102408.
  std::string cien;  // 100 KB of years
  while (cien.size() < 100 * 1024) cien += "2027--2028--";
  // Eleven years, 2020 to 2030, six characters each with the separator. Cutting off the first six
  // leaves the ten years 2021 to 2030 for the case that must be answered, closing separator
  // included.
  std::string once;
  for (int a = 2020; a <= 2030; ++a) once += std::to_string(a) + "--";
  // Two different refusals: kLargo for a text that is too long, before any year is read, and
  // kLectura for a text of allowed length with too many years or one out of range.
  const std::string kLectura = "Error leyendo la", kLargo = "Texto no v\xC3\xA1lido en anios: tiene m\xC3\xA1s de 100";
  // The sizes keep the two limits apart. "2027--" and 95 zeros make 101 characters, one too many;
  // eleven equal years take 64, well within the length, so their number is what is refused; ten
  // equal years take 58 and are answered.
  struct Caso {
    const char* nombre;
    std::string anios;
    std::string error;  // "": answered
  } casos[] = {
      {"100 KB of two years", cien, kLargo},
      {"101 characters", "2027--" + std::string(95, '0'), kLargo},
      {"eleven years, all the same", "2027--2027--2027--2027--2027--2027--2027--2027--2027--2027--2027", kLectura},
      {"ten years, all the same", "2027--2027--2027--2027--2027--2027--2027--2027--2027--2027", ""},
      {"eleven distinct years", once, kLectura},
      {"1899", "1899", kLectura},
      {"2200", "2027--2200", kLectura},
      {"year one and 9999", "1--9999", kLectura},
      {"ten distinct years", once.substr(6), ""},
  };
  for (const Esquema& g : {Esquema{"older", schema::Kind::HotelV4}, Esquema{"newer", schema::Kind::Hotel}}) {
    SCOPED_TRACE(g.nombre);
    ApiServer api(g.kind);
    for (const Caso& c : casos)
      for (const bool ocupacion : {true, false}) {
        SCOPED_TRACE(std::string(ocupacion ? "occupancy: " : "invoicing: ") + c.nombre);
        // The years in the body: 100 KB do not fit a path.
        const nlohmann::json parametros =
            ocupacion ? nlohmann::json::array({c.anios}) : nlohmann::json::array({"1", c.anios});
        // The invoicing method takes one more parameter before the years, so its array has two
        // entries. Both go in the body under "_parameters".
        const rest_test::Reply r = api.Post(ocupacion ? "GetOcupacionMensual" : "GetFacturacionMensualJSON",
                                            nlohmann::json{{"_parameters", parametros}}.dump());
        // The printed body is cut to 200 characters, which keeps a failure readable when the
        // request held 100 KB.
        EXPECT_EQ(r.status, c.error.empty() ? 200 : 500) << r.body.substr(0, 200);
        if (!c.error.empty()) {
          EXPECT_NE(r.body.find(c.error), std::string::npos) << r.body;
        }
        // An ordinary one-year request after every case, answered or refused, must still open with
        // its year.
        EXPECT_EQ(ResultText(api.Get("GetOcupacionMensual/2027")).rfind("[2027--", 0), 0u);
      }
  }
}

// ---- Bookings in a state without a row ------------------------------------------

TEST(DoorStates, ABookingInTheWebsStateOrAStateWithoutARowIsListedToItsCustomer) {
  // Three bookings of customer 7 that differ in their state: WEB, NADA and CONF. The CONF one
  // stands beside the others so that a list which kept them but lost an ordinary booking would
  // fail as well.
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    const std::string cab =
        "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, CLIENTE_, LOCALIZADOR_, TITULAR, TELEFONO, "
        "FECHARESERVA, FECHAIN, FECHAOUT, TOTAL_DEPOSITO, ANULADA, ESTADORESERVA_) VALUES ";
    db.Exec(cab + "(40, 1, 45, 7, 'WEB45', 'ANA', '911', '2027-04-20', '2027-05-01', '2027-05-03', 0, 'N', 'WEB')");
    db.Exec(cab + "(40, 1, 46, 7, 'NADA46', 'ANA', '911', '2027-04-21', '2027-06-01', '2027-06-02', 0, 'N', 'NADA')");
    db.Exec(cab + "(40, 1, 47, 7, 'CONF47', 'ANA', '911', '2027-04-22', '2027-07-01', '2027-07-02', 0, 'N', 'CONF')");
    // The inserts share one transaction, and its commit makes the rows visible to the server's own
    // reading.
    db.tr.Commit();
  });
  const std::vector<std::string> lineas = Lines(api.Get("GetReservasCliente/7"));
  // A listing that joined the states strictly would drop the bookings whose state has no row, and
  // the count would fall below three.
  ASSERT_EQ(lineas.size(), 3u);
  for (const char* localizador : {"WEB45", "NADA46", "CONF47"}) {
    SCOPED_TRACE(localizador);
    // Exactly one line per locator: none would mean a lost booking, two a join that repeats it.
    // The separators on both sides make the match cover a whole field.
    EXPECT_EQ(std::count_if(lineas.begin(), lineas.end(),
                            [&](const std::string& l) {
                              return l.find(std::string("--") + localizador + "--") != std::string::npos;
                            }),
              1);
  }
  // The JSON form of the same list must keep the three bookings too.
  const nlohmann::json doc = nlohmann::json::parse(ResultText(api.Get("GetReservasClienteJSON/7")));
  EXPECT_EQ(doc.at("RESERVAS").size(), 3u) << doc.dump();
}

TEST(DoorStates, TheOccupancyGridListsTheLinesOfBookingsInTheWebsStateOrAStateWithoutARow) {
  // Changes the states of two bookings the fixture already has, so their rooms and dates stay as
  // the grid expects them.
  mobile_test::MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted("UPDATE RESERVA_HOTEL SET ESTADORESERVA_='WEB' WHERE RESERVAHOTEL_=1001");
    db.ExecCommitted("UPDATE RESERVA_HOTEL SET ESTADORESERVA_='NADA' WHERE RESERVAHOTEL_=1003");
  });
  const mobile_test::Respuesta r = m.Llamar("GetHabitacionesOcupadasJSON/2027-03-05/2027-03-08");
  EXPECT_EQ(r.error, "");
  // The expected rows in the order of the reply, compared by position. Booking 1001 has two lines,
  // one in room 101 and one without a room, and both must be listed; a booking whose state has no
  // row is listed with "0" as its colour.
  struct Caso {
    const char* reserva;
    const char* habitacion;
    const char* color;
  } casos[] = {
      {"1001", "101", "65535"},  // the WEB state's colour
      {"1001", "", "65535"},
      {"1003", "201", "0"},  // no state: no colour
  };
  const nlohmann::ordered_json& lineas = r.valor.at("JSONRESERVAS");
  // Must stop the test on a mismatch, because the loop runs over the reply's lines and uses the
  // same index in `casos`; a longer reply would read past its end.
  ASSERT_EQ(lineas.size(), std::size(casos)) << lineas.dump();
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    SCOPED_TRACE(std::string(casos[i].reserva) + " " + casos[i].habitacion);
    EXPECT_EQ(lineas[i].at("RESERVA_"), casos[i].reserva);
    EXPECT_EQ(lineas[i].at("HABITACION_"), casos[i].habitacion);
    EXPECT_EQ(lineas[i].at("COLOR"), casos[i].color);
  }
}

}  // namespace
