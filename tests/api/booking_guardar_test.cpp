// The web booking save of the newer schema generation, called over HTTPS on
// the real server class: what it stores, what it refuses, and the booking
// write lock under parallel saves.
//
// Fixture (seed): customer 1 (NIF B12345678), origin WEB 'Página Web',
// series 1, VAT code 10 at 10 %, article PARKING at 21 %. Each test adds the
// line text's supplements and room type TRI with the three rooms 501-503.
#include <gtest/gtest.h>
#include <ibase.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "hotel/procedenciareserva.h"
#include "platform/db/ibx_testing.h"
#include "platform/db/reachability.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using Strings = std::vector<std::string>;

// The one answer for every refused save below. It does not tell the reasons apart, so the tests
// look for the reason in the log.
const char kError[] = "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA";

// Days are counted from today, so the stays lie in the future whenever the tests run. The same
// text goes into the lines sent and is compared with the dates read back.
std::string Dia(int desdeHoy) { return FormatDateTime("yyyy-mm-dd", Date() + desdeHoy); }
// The same day in the form the refusal messages in the log use.
std::string DiaLog(int desdeHoy) { return FormatDateTime("dd/mm/yyyy", Date() + desdeHoy); }

std::string Ruta(const std::string& metodo, const std::string& cabecera, const std::string& cliente,
                 const std::string& lineas) {
  // Each part goes through SegmentoURL on its own and the slashes between parts are added
  // afterwards. An empty part still leaves its segment in the path, so the parts after it keep
  // their position.
  return metodo + "/" + SegmentoURL(cabecera) + "/" + SegmentoURL(cliente) + "/" + SegmentoURL(lineas);
}

// The first column of the first row, as committed now ("" without a row).
std::string Valor(TestDb& db, const std::string& sql) { return db.Valor(sql); }

// The seven supplements of the line text in the catalogue, room type TRI
// with three rooms on sale, and POST_CUSTOM_EVENT recording its calls in
// EVENTOS (or failing, with eventoFalla).
void Preparar(TestDb& db, bool eventoFalla = false) {
  for (const char* s : {"S", "I", "C", "M", "3H", "4H", "N"})
    db.ExecCommitted(std::string("INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('") + s + "', '" + s + "')");
  api_test::TipoTriple(db);
  // The table and the exception come before the procedure because its new body names them, and the
  // engine resolves those names when it compiles the body. A row in EVENTOS is part of the
  // caller's transaction, so what Valor reads there are calls that were committed.
  db.ExecCommitted("CREATE TABLE EVENTOS (NOMBRE VARCHAR(127))");
  db.ExecCommitted("CREATE EXCEPTION E_SIN_EVENTOS 'los eventos no se pueden enviar'");
  // The body holds semicolons, so the script's terminator is changed to ^ around it and set back
  // afterwards. With eventoFalla the exception comes before the insert, so a failing call leaves
  // no row.
  db.db.ExecuteScript(std::string("SET TERM ^ ;\nALTER PROCEDURE POST_CUSTOM_EVENT (EVENT_NAME VARCHAR(127)) AS "
                                  "BEGIN ") +
                      (eventoFalla ? "EXCEPTION E_SIN_EVENTOS; " : "") +
                      "INSERT INTO EVENTOS (NOMBRE) VALUES (:EVENT_NAME); POST_EVENT :EVENT_NAME; END^\n"
                      "SET TERM ; ^\n");
}

// Deletes before inserting, so an option the seed already has is replaced instead of doubled. The
// texts are put into the SQL as they are and must hold no single quote.
void Config(TestDb& db, const std::string& seccion, const std::string& opcion, const std::string& valor) {
  db.ExecCommitted("DELETE FROM CONFIG WHERE SECTION='" + seccion + "' AND OPTIONNAME='" + opcion + "'");
  db.ExecCommitted("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('" + seccion + "', '" + opcion +
                   "', '" + valor + "')");
}

// The header is holder, phone, date, deposit and then `resto`: cancellation days, cancellation
// amount and notes. The default `resto` gives 5, 20,5 and "Llegada tarde--sin ruido"; the notes
// may hold "--" because they are the last field and take what is left.
std::string Cabecera(const std::string& titular = "Ana Ruiz", const std::string& deposito = "0",
                     const std::string& resto = "5--20,5--Llegada tarde--sin ruido") {
  return titular + "--600111222--" + Dia(0) + "--" + deposito + "--" + resto;
}

// Gives 21 fields, each closed by "--", the last one too. The tests rely on field 2 (document), 4
// to 6 (name), 12 (province), 18 (email) and 21 (card expiry).
std::string Cliente(const std::string& nif, const std::string& nombre = "Ana") {
  return "DNI--" + nif + "--2015-06-01--" + nombre +
         "--Ruiz--Sanz--M--1980-02-29--724--Calle Mayor 1--Bilbao--48--16--724--944000000--600000000--48001--"
         "ana@example.com--VISA--4111111111111111--2026-03-31--";
}

// A customer text with only the given fields (numbered from 1) filled.
std::string TextoCliente(const std::vector<std::pair<int, std::string>>& campos) {
  // Has the same 21 fields as Cliente. A field number outside 1 to 21 would write beyond the
  // vector.
  std::vector<std::string> v(21);
  for (const auto& [n, valor] : campos) v[std::size_t(n - 1)] = valor;
  std::string texto;
  for (const std::string& c : v) texto += c + "--";
  return texto;
}

// The tests compare this count before and after a call, so they do not depend on how many bookings
// the seed holds.
int Reservas(TestDb& db) { return std::stoi(Valor(db, "SELECT COUNT(*) FROM RESERVA_HOTEL")); }

// One line of the text form: type, two nights from `desde`, flags S and N
// with N's units, prices of the stay, of S and of one N.
std::string Linea(const std::string& tipo, int desde, int noches, const std::string& precio,
                  const std::string& flags = "N--N--N--N--N--N--N--0", const std::string& precioS = "",
                  const std::string& precioN = "") {
  // After the stay's price come seven supplement prices in the order S, I, C, M, 3H, 4H, N. The
  // twelve dashes are six separators, which leave the five prices between S and N empty. The flags
  // follow the same order, with N's units behind them: "S--N--N--N--N--N--S--2" asks for S and for
  // two units of N.
  return "[" + tipo + "--AD--" + Dia(desde) + "--" + Dia(desde + noches) + "--" + flags + "--2--0--2--" + precio +
         "--" + precioS + "------------" + precioN + "]";
}

// Matches the level exactly and the text anywhere in the line. The log keeps the lines of every
// call made to this server, so a match may come from an earlier call in the same test.
bool Registrado(const ApiServer& api, int nivel, const std::string& texto) {
  for (const auto& [n, t] : api.Log().Lines())
    if (n == nivel && t.find(texto) != std::string::npos) return true;
  return false;
}

// `columna` is placed in the SELECT as it stands, so it may be an expression, such as the two
// joined dates in the change test.
std::string Reserva(TestDb& db, const std::string& localizador, const std::string& columna) {
  return Valor(db, "SELECT " + columna + " FROM RESERVA_HOTEL WHERE LOCALIZADOR_='" + localizador + "'");
}

// Builds the condition on the booking's three-part key, ready to follow WHERE in queries on the
// detail tables. An unknown locator gives an empty text and so an incomplete query, which is why
// callers first assert the locator's length or know that the save succeeded.
std::string Clave(TestDb& db, const std::string& localizador) {
  return Valor(db, "SELECT 'TIPO_=' || TIPO_ || ' AND SERIE_=' || SERIE_ || ' AND RESERVAHOTEL_=' || RESERVAHOTEL_ "
                   "FROM RESERVA_HOTEL WHERE LOCALIZADOR_='" +
                       localizador + "'");
}

TEST(BookingSaveNewer, TextFormStoresTheBookingWithTheSitesPricesAsFixedNightPrices) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  const std::string loc = ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), Cliente("11111111H"),
                                                  Linea("TRI", 30, 2, "220", "S--N--N--N--N--N--S--2", "22", "22"))));
  ASSERT_EQ(loc.size(), 20u) << loc;
  // R, eight date digits and 0001 make the first 13 characters. The other seven are not compared,
  // only counted through the length of 20.
  EXPECT_EQ(loc.substr(0, 13), "R" + FormatDateTime("yyyymmdd", Date()) + "0001");

  TestDb& db = api.Db();
  const std::string clave = Clave(db, loc);
  const std::string cliente = Reserva(db, loc, "CLIENTE_");
  EXPECT_EQ(Reserva(db, loc, "TITULAR"), "Ana Ruiz");
  EXPECT_EQ(Reserva(db, loc, "TELEFONO"), "600111222");
  EXPECT_EQ(Reserva(db, loc, "EMAIL"), "ana@example.com");
  EXPECT_EQ(Reserva(db, loc, "PROCEDENCIA_"), "WEB");
  EXPECT_EQ(Reserva(db, loc, "ESTADORESERVA_"), "WEB");
  EXPECT_EQ(Reserva(db, loc, "PLAZO_ANULACION"), "5");
  // The header's amount is written with a decimal comma, 20,5, and is stored as a number.
  EXPECT_EQ(Reserva(db, loc, "IMPORTEPOSIBLE_ANULACION"), "20.5");
  EXPECT_EQ(Reserva(db, loc, "OBS_RESERVAHOTEL"), "Observaciones de la reserva: Llegada tarde--sin ruido");

  // 220 with 10 % VAT over two nights: 100 a night; S at 22: 10 a night;
  // N at 22 a unit with 2 units: 10 a night and unit.
  const std::string linea = " FROM DETALLERESERVA_HOTEL WHERE " + clave;
  EXPECT_EQ(Valor(db, "SELECT PRECIOS_FIJADOS" + linea), "S");
  EXPECT_EQ(Valor(db, "SELECT NDIAS_DETALLE" + linea), "2");
  // Which of the rooms 501 to 503 is assigned is left open; only the common start is compared.
  EXPECT_EQ(Valor(db, "SELECT HABITACION_" + linea).substr(0, 2), "50");
  // LIST follows the order in which rows arrive, so the rows are sorted in an inner SELECT first.
  // There is one price row a night: days 30 and 31 have one, the departure day 32 has none.
  EXPECT_EQ(Valor(db, "SELECT LIST(DIA || '=' || CAST(PRECIO AS NUMERIC(9,2)), ' ') FROM (SELECT DIA, PRECIO FROM "
                      "DETALLERESERVA_PRECIODIAEST WHERE " +
                          clave + " ORDER BY DIA)"),
            Dia(30) + "=100.00 " + Dia(31) + "=100.00");
  EXPECT_EQ(Valor(db, "SELECT LIST(SUPLEMENTO_ || ':' || CAST(PRECIO AS NUMERIC(9,2)) || 'x' || CANTIDAD_DIA, ' ') "
                      "FROM (SELECT * FROM DETALLERESERVA_PRECIODIASUPL WHERE " +
                          clave + " ORDER BY SUPLEMENTO_, DIA)"),
            "N:10.00x2 N:10.00x2 S:10.00x1 S:10.00x1");
  // This table holds the units of the stay, not multiplied by nights: two units of N over two
  // nights stay 2, not 4.
  EXPECT_EQ(Valor(db, "SELECT LIST(SUPLEMENTO_ || 'x' || CANTIDAD, ' ') FROM (SELECT * FROM "
                      "DETALLERESERVA_SUPLEMENTO WHERE " +
                          clave + " ORDER BY SUPLEMENTO_)"),
            "Nx2 Sx1");

  // The new customer, with its ledger account and the card expiry as mmyy.
  const std::string deCliente = " FROM CLIENTE WHERE CLIENTE_=" + cliente;
  EXPECT_EQ(Valor(db, "SELECT NIF" + deCliente), "11111111H");
  EXPECT_EQ(Valor(db, "SELECT NOMBRE" + deCliente), "Ana Ruiz Sanz");
  EXPECT_EQ(cliente, "2");  // the first free code
  // The account is 43 followed by the customer code, filled with zeros to ten digits.
  EXPECT_EQ(Valor(db, "SELECT CTACONTABLE" + deCliente), "4300000002");
  EXPECT_EQ(Valor(db, "SELECT CAD_TJTA_CREDITO" + deCliente), "0326");
  EXPECT_TRUE(Registrado(api, 0, "Nuevo cliente 000002"));
  EXPECT_TRUE(Registrado(api, 0, "Reserva guardada con éxito. Localizador: " + loc));
  // A single name in the list also shows that the event was posted once.
  EXPECT_EQ(Valor(db, "SELECT LIST(NOMBRE) FROM EVENTOS"), "RESERVA_WEB");
}

TEST(BookingSaveNewer, JsonFormSharesASupplementsPriceAmongItsUnitsAndNetsTheCharges) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  // The JSON mixes forms on purpose: quantities come as 2 and as "1", prices as the number 44 and
  // as the texts "220" and "12,10" with a decimal comma. All of them must be read.
  const std::string lineas = R"([{"TIPOHAB_":"TRI","REGIMEN_":"AD","FECHAIN":")" + Dia(30) + R"(","FECHAOUT":")" +
                             Dia(32) +
                             R"(","SUPLEMENTOS":[{"SUPLEMENTO_":"S","CANTIDAD":2,"PRECIO":44}],)"
                             R"("GASTOS":[{"ARTICULO_":"PARKING","CANTIDAD":"1","PRECIO":"12,10"}],)"
                             R"("COMENSALES":2,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":"220"}])";
  // This document belongs to the seed's customer 1, so the save finds a customer and needs no new
  // one.
  const std::string loc = ResultText(api.Get(Ruta("GuardarReservaJSON", Cabecera(), Cliente("B12345678"), lineas)));
  ASSERT_EQ(loc.size(), 20u) << loc;
  TestDb& db = api.Db();
  const std::string clave = Clave(db, loc);
  // Here 44 is the price of both units for the whole stay: 40 without the 10 % VAT, 20 a night, 10
  // a night and unit. In the text form N's price is already that of one unit.
  EXPECT_EQ(Valor(db, "SELECT LIST(SUPLEMENTO_ || ':' || CAST(PRECIO AS NUMERIC(9,2)) || 'x' || CANTIDAD_DIA, ' ') "
                      "FROM DETALLERESERVA_PRECIODIASUPL WHERE " +
                          clave),
            "S:10.00x2 S:10.00x2");
  // 12,10 with 21 % VAT: 10.00 without.
  EXPECT_EQ(
      Valor(db, "SELECT ARTICULO_ || ':' || CAST(PRECIO AS NUMERIC(9,2)) FROM DETALLERESERVA_GASTO WHERE " + clave),
      "PARKING:10.00");
  // One channel log row per line, committed with the event.
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM LOG_CHANNEL WHERE LOCALIZADOR_='" + loc + "'"), "1");
  EXPECT_EQ(Valor(db, "SELECT LIST(NOMBRE) FROM EVENTOS"), "RESERVA_WEB");
}

TEST(BookingSaveNewer, CustomersAreFoundByDocumentInAnyCaseButNeverByAnEmptyOne) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    Preparar(db);
    // Gives customer 1 an empty document, so that a search by an empty document would find
    // somebody. The second save below, which has no document, must not end up with customer 1.
    db.ExecCommitted("UPDATE CLIENTE SET NIF='' WHERE CLIENTE_=1");
    db.ExecCommitted(
        "INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, CTACONTABLE, HUESPED_) VALUES (2, 'Pepe', 'X123', '4300000002', "
        "NULL)");
  });
  TestDb& db = api.Db();
  const std::string a =
      ResultText(api.Get(Ruta("GuardarReserva", Cabecera(" "), Cliente("x123"), Linea("TRI", 30, 2, "220"))));
  EXPECT_EQ(Reserva(db, a, "CLIENTE_"), "2");
  EXPECT_EQ(Reserva(db, a, "TITULAR"), "Pepe");  // a blank holder: the customer's name
  // The email comes from the text sent with this save, while the customer found keeps its stored
  // name: the text says Ana, the record stays Pepe.
  EXPECT_EQ(Reserva(db, a, "EMAIL"), "ana@example.com");
  EXPECT_TRUE(Registrado(api, 0, "Cliente existente 000002"));
  EXPECT_EQ(Valor(db, "SELECT NOMBRE FROM CLIENTE WHERE CLIENTE_=2"), "Pepe");

  // No country: the province is not set either.
  const std::string b = ResultText(
      api.Get(Ruta("GuardarReserva", Cabecera(), TextoCliente({{4, "Eva"}, {12, "8"}}), Linea("TRI", 30, 2, "220"))));
  // Customer 1 has the same empty document, yet the save makes customer 3, the next free code
  // after 1 and 2.
  EXPECT_EQ(Reserva(db, b, "CLIENTE_"), "3");
  // The two are customer 1 and the new customer 3.
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM CLIENTE WHERE NIF=''"), "2");
  EXPECT_EQ(Valor(db, "SELECT NOMBREPILA || ':' || COALESCE(PROVINCIA_, 'none') FROM CLIENTE WHERE CLIENTE_=3"),
            "Eva:none");
}

TEST(BookingSaveNewer, LedgerAccountFollowsTheConfiguredLength) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  TestDb& db = api.Db();
  // A length of 10 pads the code to 43 + 00000002. A length of 3 leaves one digit for the code,
  // 433. A length of 1 cuts the account to its first digit. A length of 16 gives 13 digits, so the
  // account stops growing there.
  struct Case {
    const char* longitud;
    const char* cuenta;  // of the next new customer: 2, 3, 4, 5
  } cases[] = {{"10", "4300000002"}, {"3", "433"}, {"1", "4"}, {"16", "4300000000005"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.longitud);
    // The option changes while the server is running, and the next save must already use it.
    Config(db, "A3", "LongCtaCon", c.longitud);
    ++n;
    // Each save has nights of its own (32 to 34, 34 to 36 and so on), so the three rooms cannot
    // run out and refuse a save for another reason. A new document each time makes each guest a
    // new customer.
    const std::string loc = ResultText(api.Get(
        Ruta("GuardarReserva", Cabecera(), Cliente("NIF" + std::to_string(n)), Linea("TRI", 30 + 2 * n, 2, "220"))));
    EXPECT_EQ(Valor(db, "SELECT CTACONTABLE FROM CLIENTE WHERE CLIENTE_=" + Reserva(db, loc, "CLIENTE_")), c.cuenta);
  }
}

TEST(BookingSaveNewer, GenericCustomerKeepsTheGuestsDataInTheNotesOnly) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    Preparar(db);
    Config(db, "CorvanaWS", "ClienteReservasHotelWeb", "7");
    // A blank state makes the booking take R, where the first test's booking has WEB.
    Config(db, "CorvanaWS", "EstadoResHotelWeb", " ");
    db.ExecCommitted("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, HUESPED_) VALUES (7, 'Clientes web', 'W7', NULL)");
  });
  TestDb& db = api.Db();
  const std::string clientes = Valor(db, "SELECT COUNT(*) FROM CLIENTE");
  const std::string loc =
      ResultText(api.Get(Ruta("GuardarReserva", Cabecera(""), TextoCliente({{2, "X1"}, {18, "guest@example.com"}}),
                              Linea("TRI", 30, 2, "220"))));
  ASSERT_EQ(loc.size(), 20u) << loc;
  // The generic customer also counts as the booking's customer: an empty holder is accepted here,
  // while the refusal test shows it refused when there is no customer at all.
  EXPECT_EQ(Reserva(db, loc, "CLIENTE_"), "7");
  // The holder stays empty and does not take the generic customer's name, unlike the blank holder
  // of a customer found by document.
  EXPECT_EQ(Reserva(db, loc, "TITULAR"), "");
  EXPECT_EQ(Reserva(db, loc, "ESTADORESERVA_"), "R");
  // Only the fields that were filled appear, each on a line of its own, ahead of the booking's
  // notes.
  EXPECT_EQ(Reserva(db, loc, "OBS_RESERVAHOTEL"),
            "N\xC3\xBAmero de Documento: X1\r\nEmail: guest@example.com\r\n\r\n Observaciones de la reserva: "
            "Llegada tarde--sin ruido");
  EXPECT_TRUE(Registrado(api, 0, "Usando cliente genérico para reservas web"));
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM CLIENTE"), clientes);  // nobody new
}

TEST(BookingSaveNewer, TheWebOriginIsCreatedOnceAndAnEmptyHeaderStoresNoBooking) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    Preparar(db);
    db.ExecCommitted("DELETE FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA_='WEB'");
  });
  TestDb& db = api.Db();
  const int antes = Reservas(db);
  // An empty header is not an error: the answer is an empty text, not kError. The customer step
  // has already run and been committed by then, so the guest is stored although no booking is.
  EXPECT_EQ(ResultText(api.Get(Ruta("GuardarReserva", "", Cliente("22222222J"), Linea("TRI", 30, 2, "220")))), "");
  EXPECT_EQ(Reservas(db), antes);
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM CLIENTE WHERE NIF='22222222J'"), "1");
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM EVENTOS"), "0");

  const std::string a = ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), "", Linea("TRI", 30, 2, "220"))));
  const std::string b = ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), "", Linea("TRI", 30, 2, "220"))));
  ASSERT_EQ(a.size(), 20u) << a;
  ASSERT_EQ(b.size(), 20u) << b;
  // The origin is looked up by its description, since a newly made one need not have the code WEB.
  // A count of one shows that the second save used the origin the first had made.
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA='P\xC3\xA1gina Web'"), "1");
  const std::string origen =
      Valor(db, "SELECT PROCEDENCIA_ FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA='P\xC3\xA1gina Web'");
  EXPECT_EQ(Reserva(db, a, "PROCEDENCIA_"), origen);
  EXPECT_EQ(Reserva(db, b, "PROCEDENCIA_"), origen);
  EXPECT_EQ(Reserva(db, a, "CLIENTE_"), "");  // no customer text: the holder carries the booking
}

// On a database without the web origin another save is creating it (written,
// not yet committed) when this one looks: this save waits for it instead of
// failing, and both use the one origin.
TEST(BookingSaveNewer, AWebOriginAnotherSaveIsCreatingIsWaitedForAndShared) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    Preparar(db);
    db.ExecCommitted("DELETE FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA_='WEB'");
  });
  TestDb& db = api.Db();
  TProcedenciaReserva otra;
  // This transaction stays open with the new origin written in it, which is the state the save has
  // to meet. It ends at the Commit below.
  db.tr.StartTransaction();
  auto q = db.Query();
  otra.SetCodigo(otra.SiguienteCodigoLibre(*q).AsString());
  otra.SetDescripcion("P\xC3\xA1gina Web");
  otra.Insertar(*db.Sql());
  // The save runs in a thread of its own with its own connection because this thread has to commit
  // while the save is waiting. Calling it here directly would leave nobody to end the wait.
  auto guardar = std::async(std::launch::async, [&api] {
    rest_test::Client cliente(api.Server().Port());
    return ResultText(cliente.Send(
        "GET", "/cloud/service/TCorvanaSvc/" + Ruta("GuardarReserva", Cabecera(), "", Linea("TRI", 30, 2, "220")), ""));
  });
  // No answer within 100 ms means that the save has not finished while the origin is uncommitted.
  // The Commit that follows lets it go on.
  EXPECT_EQ(guardar.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  db.tr.Commit();
  const std::string loc = guardar.get();
  ASSERT_EQ(loc.size(), 20u) << loc;
  // The save must take the code written by the other transaction, not one of its own.
  EXPECT_EQ(Reserva(db, loc, "PROCEDENCIA_"), otra.GetCodigo());
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA='P\xC3\xA1gina Web'"), "1");
}

TEST(BookingSaveNewer, RefusalsStoreNothingOfTheBookingAndLogWhy) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  TestDb& db = api.Db();
  const int antes = Reservas(db);
  // The text stops just before the stay's price, and each case adds its own ending: "220" as text
  // for the supplement with 0 units, or the bare number 180.5. The second also raises the quantity
  // to 1, so that the price is the one thing left to refuse.
  const std::string json = R"([{"TIPOHAB_":"TRI","REGIMEN_":"AD","FECHAIN":")" + Dia(30) + R"(","FECHAOUT":")" +
                           Dia(32) +
                           R"(","SUPLEMENTOS":[{"SUPLEMENTO_":"S","CANTIDAD":0,"PRECIO":"44"}],)"
                           R"("GASTOS":[],"COMENSALES":2,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":)";
  // In the last case the four lines cover nights 30 to 31, 31 to 32, 31 and 31, so night 31 needs
  // four rooms where the type has three. The message names the dates of the line that found no
  // room, 31 to 32, not those of the whole booking.
  struct Case {
    const char* name;
    std::string metodo, cabecera, cliente, lineas, motivo;
  } cases[] = {
      {"deposit above the total", "GuardarReserva", Cabecera("Ana", "300"), Cliente("33333333P"),
       Linea("TRI", 30, 2, "220"), "El depósito no puede superar el total del documento"},
      {"a line never closed", "GuardarReserva", Cabecera(), "", Linea("TRI", 30, 2, "220") + "[TRI--AD", "sin cerrar"},
      {"a priced line without nights", "GuardarReserva", Cabecera(), "",
       "[TRI--AD--" + Dia(30) + "--" + Dia(30) + "--N--N--N--N--N--N--N--0--2--0--2--220--------------]",
       "no dan ninguna noche"},
      {"a priced supplement of 0 units", "GuardarReservaJSON", Cabecera(), "", json + "\"220\"}]", "0 unidades"},
      {"JSON 180.5", "GuardarReservaJSON", Cabecera(), "",
       StringReplace(json, "\"CANTIDAD\":0", "\"CANTIDAD\":1") + "180.5}]", "180.5"},
      {"an empty deposit", "GuardarReserva", Cabecera("Ana", ""), "", Linea("TRI", 30, 2, "220"), "depósito"},
      {"no holder and no customer", "GuardarReserva", Cabecera(""), "", Linea("TRI", 30, 2, "220"),
       "¡Se debe indicar un cliente o titular!"},
      {"four lines for the type's three rooms", "GuardarReserva", Cabecera(), "",
       Linea("TRI", 30, 2, "220") + Linea("TRI", 31, 2, "220") + Linea("TRI", 31, 1, "110") +
           Linea("TRI", 31, 1, "110"),
       "No quedan habitaciones de tipo TRI entre las fechas " + DiaLog(31) + " y " + DiaLog(32)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal is an ordinary answer with the same text in each case; the reason is checked in
    // the log, at level 2.
    EXPECT_EQ(ResultText(api.Get(Ruta(c.metodo, c.cabecera, c.cliente, c.lineas))), kError);
    EXPECT_TRUE(Registrado(api, 2, std::string(kError) + ". Error: ")) << c.motivo;
    EXPECT_TRUE(Registrado(api, 2, c.motivo));
  }
  // One count after the loop covers all eight cases, since none of them may add a booking.
  EXPECT_EQ(Reservas(db), antes);
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM EVENTOS"), "0");
  // The customer of the first case was committed before its booking failed.
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM CLIENTE WHERE NIF='33333333P'"), "1");
}

// A save whose lines are refused for what they say is refused before it
// takes the booking write lock: while another save holds the lock on the
// type, it answers at once with its own reason, not after the lock's wait.
TEST(BookingSaveNewer, LinesRefusedForWhatTheySayDoNotWaitForTheBookingLock) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  TestDb& db = api.Db();
  struct Caso {
    const char* nombre;
    std::string metodo, lineas, motivo;
  } casos[] = {
      {"a priced line without nights", "GuardarReserva",
       "[TRI--AD--" + Dia(30) + "--" + Dia(30) + "--N--N--N--N--N--N--N--0--2--0--2--220--------------]",
       "no dan ninguna noche"},
      {"a charge of an article the hotel does not have", "GuardarReservaJSON",
       R"([{"TIPOHAB_":"TRI","REGIMEN_":"AD","FECHAIN":")" + Dia(30) + R"(","FECHAOUT":")" + Dia(32) +
           R"(","SUPLEMENTOS":[],"GASTOS":[{"ARTICULO_":"NOHAY","CANTIDAD":"1","PRECIO":"5"}],)"
           R"("COMENSALES":2,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":"220"}])",
       "art\xC3\xAD"
       "culo desconocido"},
  };
  // Exec leaves the transaction open, so the row of type TRI stays locked through both calls.
  db.Exec("SELECT TIPOHABITACION_ FROM TIPOHABITACION WHERE TIPOHABITACION_='TRI' WITH LOCK");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(ResultText(api.Get(Ruta(c.metodo, Cabecera(), "", c.lineas))), kError);
    EXPECT_TRUE(Registrado(api, 2, c.motivo));
  }
  // This is the line a save logs when the lock is held by another. Its absence shows that both
  // calls were refused without reaching the lock.
  EXPECT_FALSE(Registrado(api, 2, "Otra reserva se est\xC3\xA1 guardando"));
  // Ends the transaction and with it the lock.
  db.tr.Rollback();
}

TEST(BookingSaveNewer, AFailureAfterTheCommitKeepsTheBookingAndItsLocator) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db, /*eventoFalla=*/true); });
  // The event is posted once the booking is committed, so its failure can no longer undo the
  // booking. The caller must get the locator, since kError would invite a second save of the same
  // stay.
  const std::string loc = ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), "", Linea("TRI", 30, 2, "220"))));
  ASSERT_EQ(loc.size(), 20u) << loc;
  EXPECT_EQ(Reserva(api.Db(), loc, "TITULAR"), "Ana Ruiz");
  EXPECT_TRUE(Registrado(api, 2, "Error tras guardar la reserva " + loc + ": "));
  EXPECT_TRUE(Registrado(api, 2, "E_SIN_EVENTOS"));
}

// A commit that meets the engine's failure (a bugcheck) leaves nothing to
// ask whether the booking was stored: the engine answers nothing more until
// it is restarted. The save's error is the answer, at once, not after the
// call's whole time spent asking.
TEST(BookingSaveNewer, ACommitThatMeetsABugcheckIsAnsweredWithTheSavesErrorAtOnce) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  // Clears the simulated failure when the test ends, even if an ASSERT leaves early. Being
  // declared after the server, it is destroyed first, so the failure is already forgotten when the
  // server closes.
  struct Olvido {
    ~Olvido() { ForgetEngineFailureForTesting(); }
  } olvido;
  // The origin and the customer are made and committed by a first save.
  ASSERT_EQ(
      ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), Cliente("11111111H"), Linea("TRI", 30, 2, "220")))).size(),
      20u);
  // Set only now, because it strikes the next commit on this database. With the origin and the
  // customer already stored, that commit is the one of the booking.
  FailNextCommitForTesting(api.Db().path, isc_bug_check, "record disappeared (186), file: vio.cpp line: 4217");
  const rest_test::Reply r =
      api.Get(Ruta("GuardarReserva", Cabecera("Luis Gil"), Cliente("11111111H"), Linea("TRI", 40, 2, "220")));
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(ResultText(r), kError);
  EXPECT_EQ(Valor(api.Db(), "SELECT COUNT(*) FROM RESERVA_HOTEL WHERE TITULAR='Luis Gil'"), "0");
}

TEST(BookingSaveNewer, AnUnknownChannelProviderSkipsTheChannelStepsWithALine) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    Preparar(db);
    Config(db, "Corvana", "ChannelManagerActivo", "True");
    // The provider's name is compared with its capitals, so "wubook" is an unknown provider and
    // not WuBook.
    Config(db, "ChannelManager", "ProveedorChannel", "wubook");
  });
  const std::string json = R"([{"TIPOHAB_":"TRI","REGIMEN_":"AD","FECHAIN":")" + Dia(30) + R"(","FECHAOUT":")" +
                           Dia(32) +
                           R"(","SUPLEMENTOS":[],"GASTOS":[],"COMENSALES":2,"NUMNINOS":0,)"
                           R"("NUMADULTOS":2,"PRECIOESTANCIA":"220"}])";
  for (const char* metodo : {"GuardarReserva", "GuardarReservaJSON"}) {
    SCOPED_TRACE(metodo);
    const bool esJson = std::string(metodo) == "GuardarReservaJSON";
    const std::string loc =
        ResultText(api.Get(Ruta(metodo, Cabecera(), "", esJson ? json : Linea("TRI", 30, 2, "220"))));
    ASSERT_EQ(loc.size(), 20u) << loc;
    EXPECT_EQ(Reserva(api.Db(), loc, "TITULAR"), "Ana Ruiz");
    // The JSON form writes no channel log row either, although with a known provider it writes one
    // for each line.
    EXPECT_EQ(Valor(api.Db(), "SELECT COUNT(*) FROM LOG_CHANNEL WHERE LOCALIZADOR_='" + loc + "'"), "0");
  }
  EXPECT_TRUE(Registrado(api, 2, "Proveedor de Channel Manager desconocido ('wubook')"));
  EXPECT_FALSE(Registrado(api, 2, "Error tras guardar la reserva"));
  // Skipping the channel does not skip the event: there is one for each of the two saves.
  EXPECT_EQ(Valor(api.Db(), "SELECT LIST(NOMBRE) FROM EVENTOS"), "RESERVA_WEB,RESERVA_WEB");
}

// kSaves saves sent at once, each on a connection (and session) of its own:
// the path of save i; the answers in that order.
constexpr int kSaves = 20;
std::vector<std::string> GuardarALaVez(ApiServer& api, const std::function<std::string(int)>& ruta) {
  // Sized before the threads start, so each thread writes to its own element and needs no lock;
  // growing the vector meanwhile would move the elements.
  std::vector<std::string> resultados(kSaves);
  std::vector<std::thread> hilos;
  std::atomic<int> listos{0};
  for (int i = 0; i < kSaves; ++i)
    hilos.emplace_back([&, i] {
      rest_test::Client cliente(api.Server().Port());
      // Each thread makes its client first, reports itself ready and then waits until all twenty
      // are, so that the requests leave together instead of as each thread starts.
      ++listos;
      while (listos < kSaves) std::this_thread::yield();
      const rest_test::Reply r = cliente.Send("GET", "/cloud/service/TCorvanaSvc/" + ruta(i), "");
      // An answer other than 200 is kept as its body. It matches neither kError nor a locator's
      // length, so the callers report it as a failure with its text.
      resultados[std::size_t(i)] = r.status == 200 ? ResultText(r) : r.body;
    });
  // The threads use `listos`, `resultados` and `ruta` by reference, so all must end before this
  // function returns.
  for (auto& h : hilos) h.join();
  return resultados;
}

TEST(BookingSaveNewer, TwentyParallelSavesForThreeFreeRoomsGiveThreeBookings) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  const std::vector<std::string> resultados = GuardarALaVez(api, [](int i) {
    return Ruta("GuardarReserva", Cabecera("Guest " + std::to_string(i)), "", Linea("TRI", 40, 3, "330"));
  });

  // A set, so two saves answered with the same locator would count once and miss the expected
  // three.
  std::set<std::string> localizadores;
  int errores = 0;
  for (const std::string& r : resultados) {
    if (r == kError) ++errores;
    else if (r.size() == 20) localizadores.insert(r);
    else ADD_FAILURE() << r;
  }
  EXPECT_EQ(localizadores.size(), 3u);
  EXPECT_EQ(errores, 17);
  TestDb& db = api.Db();
  // Distinct rooms against rows: 3/3 means three lines, each with a room of its own. A room given
  // twice would show as 2/3.
  EXPECT_EQ(Valor(db, "SELECT COUNT(DISTINCT HABITACION_) || '/' || COUNT(*) FROM DETALLERESERVA_HOTEL "
                      "WHERE TIPOHABITACION_='TRI'"),
            "3/3");
  EXPECT_TRUE(
      Registrado(api, 2, "No quedan habitaciones de tipo TRI entre las fechas " + DiaLog(40) + " y " + DiaLog(43)));
}

// Log lines of the given level that hold `texto`.
int Lineas(const ApiServer& api, int nivel, const std::string& texto) {
  // Counts the lines where Registrado stops at the first, since the next test needs exact numbers,
  // zero included.
  int n = 0;
  for (const auto& [l, t] : api.Log().Lines())
    if (l == nivel && t.find(texto) != std::string::npos) ++n;
  return n;
}

// Twenty guests new to the hotel book the last three rooms at once: each
// save first writes its customer under a free code, all of them racing for
// the same codes. Three bookings are stored, the other seventeen are refused
// for want of a room only, and every guest is stored once.
TEST(BookingSaveNewer, TwentyNewGuestsAtOnceForThreeFreeRoomsAreRefusedForTheRoomOnly) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  TestDb& db = api.Db();
  const std::string antes = Valor(db, "SELECT COUNT(*) FROM CLIENTE");
  const std::vector<std::string> resultados = GuardarALaVez(api, [](int i) {
    return Ruta("GuardarReserva", Cabecera("Guest " + std::to_string(i)), Cliente("RACE" + std::to_string(i)),
                Linea("TRI", 40, 3, "330"));
  });

  int guardadas = 0, rechazadas = 0;
  for (const std::string& r : resultados) {
    if (r == kError) ++rechazadas;
    else if (r.size() == 20) ++guardadas;
    else ADD_FAILURE() << r;
  }
  EXPECT_EQ(guardadas, 3);
  EXPECT_EQ(rechazadas, 17);
  // One such line for each refused save shows that want of a room was the reason in all seventeen.
  EXPECT_EQ(Lineas(api, 2, "No quedan habitaciones de tipo TRI"), 17);
  // Losing the race for a code or a lock has to be settled inside the save. Any of these texts at
  // the error level would mean that a conflict ended a save or was reported as its error.
  for (const char* conflicto : {"PRIMARY or UNIQUE KEY", "lock conflict", "update conflict", "deadlock"}) {
    SCOPED_TRACE(conflicto);
    EXPECT_EQ(Lineas(api, 2, conflicto), 0);
  }
  // The guests of the seventeen refused saves count too, as a customer is committed before its
  // booking is tried: twenty new rows, not three.
  EXPECT_EQ(std::stoi(Valor(db, "SELECT COUNT(*) FROM CLIENTE")) - std::stoi(antes), kSaves);
  EXPECT_EQ(Valor(db, "SELECT COUNT(DISTINCT NIF) FROM CLIENTE WHERE NIF STARTING WITH 'RACE'"), "20");
  // No room in two live bookings that overlap.
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM DETALLERESERVA_HOTEL A JOIN RESERVA_HOTEL RA ON RA.TIPO_=A.TIPO_ AND "
                      "RA.SERIE_=A.SERIE_ AND RA.RESERVAHOTEL_=A.RESERVAHOTEL_ JOIN DETALLERESERVA_HOTEL B ON "
                      "B.HABITACION_=A.HABITACION_ AND B.FECHAIN_DETALLE<A.FECHAOUT_DETALLE AND "
                      "A.FECHAIN_DETALLE<B.FECHAOUT_DETALLE AND (B.SERIE_<>A.SERIE_ OR "
                      "B.RESERVAHOTEL_<>A.RESERVAHOTEL_ OR B.NUMERO_DETALLE_<>A.NUMERO_DETALLE_) JOIN RESERVA_HOTEL "
                      "RB ON RB.TIPO_=B.TIPO_ AND RB.SERIE_=B.SERIE_ AND RB.RESERVAHOTEL_=B.RESERVAHOTEL_ WHERE "
                      "COALESCE(RA.ANULADA,'N')<>'S' AND COALESCE(RB.ANULADA,'N')<>'S'"),
            "0");
  EXPECT_EQ(Valor(db, "SELECT COUNT(DISTINCT HABITACION_) || '/' || COUNT(*) FROM DETALLERESERVA_HOTEL "
                      "WHERE TIPOHABITACION_='TRI'"),
            "3/3");
}

// Another call has written customer code 2 (the first free one) and not yet
// committed: the scan still sees 2 free, the key refuses it, and the new
// guest is stored under the next free code, with the ledger account of that
// code. Both forms of the save.
TEST(BookingSaveNewer, ACustomerCodeAnotherCallHoldsMakesTheSaveTakeTheNextFreeOne) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  TestDb& db = api.Db();
  const std::string json =
      R"([{"TIPOHAB_":"TRI","REGIMEN_":"AD","FECHAIN":")" + Dia(30) + R"(","FECHAOUT":")" + Dia(32) +
      R"(","SUPLEMENTOS":[],"GASTOS":[],"COMENSALES":2,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":"220"}])";
  struct Caso {
    const char* metodo;
    std::string lineas;
    const char* codigo;  // 3 went to the first save
    const char* cuenta;
  } casos[] = {{"GuardarReserva", Linea("TRI", 30, 2, "220"), "3", "4300000003"},
               {"GuardarReservaJSON", json, "4", "4300000004"}};
  // Not committed, so other transactions cannot see the row while its key is already taken. It is
  // held through both saves, which is why the second one gets code 4: 2 is still held and 3 is
  // used.
  db.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (2, 'Otra llamada')");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metodo);
    // A document of its own for each case, so the second save does not find the customer made by
    // the first.
    const std::string nif = std::string("HELD") + c.codigo;
    const std::string loc = ResultText(api.Get(Ruta(c.metodo, Cabecera(), Cliente(nif), c.lineas)));
    ASSERT_EQ(loc.size(), 20u) << loc;
    EXPECT_EQ(Reserva(db, loc, "CLIENTE_"), c.codigo);
    EXPECT_EQ(Valor(db, std::string("SELECT NIF || ':' || CTACONTABLE FROM CLIENTE WHERE CLIENTE_=") + c.codigo),
              nif + ":" + c.cuenta);
    EXPECT_TRUE(Registrado(api, 0, std::string("Nuevo cliente 00000") + c.codigo));
  }
  // The other call gives up its row. Code 2 then belongs to nobody, and the two guests keep the
  // codes they were given.
  db.tr.Rollback();
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM CLIENTE WHERE CLIENTE_=2"), "0");
}

}  // namespace

namespace {

std::string Modificar(ApiServer& api, const std::string& localizador, const std::string& cabecera,
                      const std::string& lineas) {
  // The locator, the header and the lines are encoded one by one, as in Ruta; the other segments
  // are the same for every call in these tests. There is no customer part.
  return ResultText(api.Get("ModificarReserva/0/" + SegmentoURL(localizador) + "/CONH/" + SegmentoURL(cabecera) + "/" +
                            SegmentoURL(lineas)));
}

TEST(BookingChangeNewer, TheLocatorsReservationTakesTheNewHeaderAndLinesAndItsStayFollowsThem) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) { Preparar(db); });
  TestDb& db = api.Db();
  const std::string loc = ResultText(api.Get(Ruta("GuardarReserva", Cabecera(), "", Linea("TRI", 30, 3, "330"))));
  ASSERT_EQ(loc.size(), 20u) << loc;
  // Taken before the change and used after it, so the checks below also show that the booking
  // keeps its key.
  const std::string clave = Clave(db, loc);

  // Narrowed to one night on two lines (the second without price); deposit 50,5.
  EXPECT_EQ(Modificar(api, loc, "Luis Gil--699000111--" + Dia(0) + "--50,5--3--20",
                      Linea("TRI", 31, 1, "110") + Linea("TRI", 31, 1, "0")),
            loc);
  EXPECT_EQ(Reserva(db, loc, "TITULAR"), "Luis Gil");
  EXPECT_EQ(Reserva(db, loc, "TELEFONO"), "699000111");
  EXPECT_EQ(Reserva(db, loc, "TOTAL_DEPOSITO"), "50.5");
  // The booking's own dates follow its lines: it was saved for days 30 to 33 and both new lines
  // cover 31 to 32.
  EXPECT_EQ(Reserva(db, loc, "CAST(FECHAIN AS DATE) || '/' || CAST(FECHAOUT AS DATE)"), Dia(31) + "/" + Dia(32));
  // Two lines with one night each. The first line of three nights is gone; had it stayed, this
  // would read 3:5.
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) || ':' || SUM(NDIAS_DETALLE) FROM DETALLERESERVA_HOTEL WHERE " + clave), "2:2");
  // One price for two lines: 110 less 10 % VAT for one night is 100, and the line with price 0
  // gets no price row.
  EXPECT_EQ(Valor(db, "SELECT LIST(CAST(PRECIO AS NUMERIC(9,2))) FROM DETALLERESERVA_PRECIODIAEST WHERE " + clave),
            "100.00");

  // An empty header changes nothing; an unknown locator or a line without a
  // free room is refused with nothing written.
  EXPECT_EQ(Modificar(api, loc, "", Linea("TRI", 35, 1, "110")), loc);
  // Unlike an empty header, which is answered with the locator, an unknown locator is answered
  // with the error text.
  EXPECT_EQ(Modificar(api, "R00000000000000000", "Otro--1--" + Dia(0) + "--0--0--0", Linea("TRI", 35, 1, "110")),
            "ERROR. NO SE PUDO MODIFICAR LA RESERVA");
  // Four of the five lines ask for TRI on night 35, one more than its three rooms. The lines that
  // could have had a room must not be stored either.
  EXPECT_EQ(Modificar(api, loc, "Otro--1--" + Dia(0) + "--0--0--0",
                      Linea("TRI", 35, 1, "110") + Linea("DOB", 35, 1, "110") + Linea("TRI", 35, 1, "110") +
                          Linea("TRI", 35, 1, "110") + Linea("TRI", 35, 1, "110")),
            "ERROR. NO SE PUDO MODIFICAR LA RESERVA");
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM RESERVA_HOTEL WHERE TITULAR='Otro'"), "0");
  // Also covers the call with the empty header, whose line asked for the same day.
  EXPECT_EQ(Valor(db, "SELECT COUNT(*) FROM DETALLERESERVA_HOTEL WHERE FECHAIN_DETALLE='" + Dia(35) + "'"), "0");
  // A deposit that does not convert ends the call before anything is read.
  EXPECT_EQ(api.Get("ModificarReserva/0/" + loc + "/CONH/" + SegmentoURL("Otro--1--" + Dia(0) + "--mucho--0--0") + "/")
                .status,
            500);
  // The failed call left the holder from the first change in place.
  EXPECT_EQ(Reserva(db, loc, "TITULAR"), "Luis Gil");
}

}  // namespace

namespace {

TEST(BookingSaveOlderJson, TheJsonSaveDoesNothingOnTheOlderGeneration) {
  ApiServer api(schema::Kind::HotelV4);
  const std::string antes = Valor(api.Db(), "SELECT COUNT(*) FROM RESERVA_CORVANA");
  // The answer is an empty text and not an error, although the header and the customer are filled
  // in.
  EXPECT_EQ(ResultText(api.Get(Ruta("GuardarReservaJSON", Cabecera(), Cliente("44444444A"), "[]"))), "");
  EXPECT_EQ(Valor(api.Db(), "SELECT COUNT(*) FROM RESERVA_CORVANA"), antes);
  // The customer is not stored either, so the call ends before the step that writes customers. In
  // this schema the document is in the column DNI, not NIF.
  EXPECT_EQ(Valor(api.Db(), "SELECT COUNT(*) FROM CLIENTE WHERE DNI='44444444A'"), "0");
}

}  // namespace
