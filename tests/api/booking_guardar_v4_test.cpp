// Saving a web booking on an older-generation hotel database over HTTPS:
// booking source, customer, header and lines in one transaction, the locator
// or the save's error text with nothing saved.
//
// Older seed: provisional booking 1, bookings with rooms 1-3, booking sources
// 1 ('Página Web') and 2, customers 1 (DNI 12345678Z) and 2; DBL rooms
// 101-104, IND 201-202, SUI 301.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "older_bookings_fixture.h"
#include "restclient/https_client.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using namespace older_bookings;

// Refusals in this suite return this same text, so the tests tell one cause from another by the
// log lines and the table counts, not by the reply.
const char* const kError = "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA";
const char* const kTarjeta = "4111111111111111";
// Fields are separated by "--", and an empty field keeps its separators. The birth date has no
// padding zeros, which the first test expects to be stored as null instead of failing the save.
// The document number 11111111H is not in the seed, so saving this text creates customer 3.
const std::string kCliente =
    "D--11111111H--2020-01-15--Eva--Sol--Mar--M--1990-5-1--724--Calle 1--Bilbao--48--16--724--944000000--600000000--"
    "48001--eva@example.com--VISA--" +
    std::string(kTarjeta) + "--2030-12-31--";
// The deposit has a decimal comma and is stored as 50.5; 7 and 20 end up in PLAZO_ANULACION and
// IMPORTE_ANULACION. The notes contain "--" on purpose: they are the last field and must come back
// whole, not cut at the separator.
const char* const kCabecera = "Eva Sol--600111222--2024-05-01--50,5--7--20--Llegaremos tarde -- muy tarde";

// Each text is encoded as a segment of its own before joining, in the fixed order header,
// customer, lines.
std::string Url(const std::string& cabecera, const std::string& cliente, const std::string& lineas) {
  return "GuardarReserva/" + SegmentoURL(cabecera) + "/" + SegmentoURL(cliente) + "/" + SegmentoURL(lineas);
}
std::string Guardar(ApiServer& api, const std::string& cabecera, const std::string& cliente,
                    const std::string& lineas) {
  return ResultText(api.Get(Url(cabecera, cliente, lineas)));
}

// The count stays text, ready to compare with other rows; COUNT(*) yields one row even for an
// empty table, so index 0 exists. The table name is pasted into the SQL, so pass plain names.
std::string Contar(TestDb& db, const char* tabla) {
  return FilasConfirmadas(db, std::string("SELECT COUNT(*) FROM ") + tabla)[0];
}

// How many rows each table of a save holds.
Strings Cuentas(TestDb& db) {
  Strings c;
  // Each entry carries its table, as in "CLIENTE=2", so a failed comparison shows which table
  // changed. Comparing the lists before and after reveals added or removed rows, not edited ones.
  for (const char* t : {"PROCEDENCIA", "CLIENTE", "RESERVA_CORVANA", "RESERVA_PROVISIONAL", "DETALLERESERVA_CORVANA",
                        "DETALLERESERVA_PROVISIONAL"})
    c.push_back(std::string(t) + "=" + Contar(db, t));
  return c;
}

// The level must match exactly and the text must start with the prefix. An empty prefix matches
// any text, so LineasNivel(api, 2, "") counts the whole of level 2.
int LineasNivel(const ApiServer& api, int nivel, const std::string& prefijo) {
  int n = 0;
  for (const auto& [l, texto] : api.Log().Lines())
    if (l == nivel && texto.rfind(prefijo, 0) == 0) ++n;
  return n;
}

// Searches at any level and any position, because a card number must not turn up in the middle of
// some other message either.
bool RegistroContiene(const ApiServer& api, const std::string& texto) {
  for (const auto& [l, t] : api.Log().Lines())
    if (t.find(texto) != std::string::npos) return true;
  return false;
}

// A line of three nights with extra bed and child supplement: per-night
// prices, the child's for each of its units; "-" for the flags not sent.
Linea LineaCompleta() {
  // Three nights and two child units make the divisions visible: 45 / 3 nights is stored as 15,
  // and 60 / (3 nights x 2 units) as 10.
  Linea l{.campo1 = "DBL", .entra = 10, .sale = 13};
  l.marcas[0] = "S";
  // Sent as "Si" but expected in NINO as "S", the same as the flag sent as "S".
  l.marcas[6] = "Si";
  l.unidadesNino = "2";
  l.ninos = "1";
  l.precios[0] = "45";
  l.precios[6] = "60";
  return l;
}

TEST(OlderSaveBooking, AProvisionalBookingWithANewCustomerAndPerNightPrices) {
  ApiServer api(schema::Kind::HotelV4);
  Linea sinUnidades = LineaCompleta();
  // The child flag and the price of 60 stay, but with no units there is nothing to divide by:
  // CANT_SUP_NINO and PR_NINO must both be 0.
  sinUnidades.unidadesNino = "";
  Linea sinPrecios{.campo1 = "IND", .entra = 11, .sale = 15};
  // An empty price is accepted and stored as 0, not treated as a text that does not read.
  sinPrecios.precio = "";
  // The locator is P for provisional, the booking date 20240501 and the booking number in seven
  // digits: 2, as the seed already holds 1.
  EXPECT_EQ(Guardar(api, kCabecera, kCliente, Lineas({LineaCompleta(), sinUnidades, sinPrecios})), "P202405010000002");

  // The dates span the lines: the earliest arrival is day 10, the latest departure day 15, so
  // NDIAS is 5 though no single line lasts that long. The email comes from the customer text, not
  // the header.
  EXPECT_EQ(FilasConfirmadas(api.Db(),
                             "SELECT TITULAR, TELEFONO, EMAIL, PROCEDENCIA_, DEPOSITO, CLIENTE_, PLAZO_ANULACION, "
                             "IMPORTE_ANULACION, LOCALIZADOR_, CONFIRMADA, POSIBLE, OBSERVACIONES, FECHAIN, FECHAOUT, "
                             "NDIAS FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=2"),
            Strings{"Eva Sol|600111222|eva@example.com|1|50.5|3|7|20|P202405010000002|N|<null>|"
                    "Observaciones de la reserva: Llegaremos tarde -- muy tarde|" +
                    F(10) + "|" + F(15) + "|5"});
  EXPECT_EQ(FilasConfirmadas(api.Db(),
                             "SELECT NUMERO_, TIPOHAB_, REGIMEN_, FECHAIN, FECHAOUT, NDIAS, SUPLETORIO, USOINDIVIDUAL, "
                             "CUNA, MASCOTA, TERCERHUESPED, CUARTOHUESPED, NINO, CANT_SUP_NINO, COMENSALES, PRECIO, "
                             "NUMNINOS, NUMADULTOS, PR_SUPLETORIO, PR_USOIND, PR_NINO FROM DETALLERESERVA_PROVISIONAL "
                             "WHERE RESERVAPROV_=2 ORDER BY NUMERO_"),
            (Strings{"1|DBL|AD|" + F(10) + "|" + F(13) + "|3|S|-|-|-|-|-|S|2|2|100|1|2|15|0|10",
                     "2|DBL|AD|" + F(10) + "|" + F(13) + "|3|S|-|-|-|-|-|S|0|2|100|1|2|15|0|0",
                     "3|IND|AD|" + F(11) + "|" + F(15) + "|4|-|-|-|-|-|-|-|0|2|0|0|2|0|0|0"}));
  // A birth date of nine characters is no date; no LONCCC: no account.
  EXPECT_EQ(FilasConfirmadas(api.Db(),
                             "SELECT DNI, TIPODOCUMENTO, FECHAEXPED, NOMBRE, FECHANAC, PAIS_NACIMIENTO, PROVINCIA_, "
                             "NTARJETA, CADUCIDADTJ, CCCLIENTE FROM CLIENTE WHERE CLIENTE_=3"),
            Strings{"11111111H|D|15/01/2020|Eva|<null>|724|48|" + std::string(kTarjeta) + "|31/12/2030|"});
  EXPECT_EQ(LineasNivel(api, 0, "Nuevo cliente 000003"), 1);
  EXPECT_EQ(LineasNivel(api, 0, "Detalle de reserva guardado"), 3);
  EXPECT_EQ(LineasNivel(api, 0, "Reserva guardada con éxito. Localizador: P202405010000002"), 1);
  // The card number was stored in CLIENTE just above, yet no log line may contain it.
  EXPECT_FALSE(RegistroContiene(api, kTarjeta));
}

// With AsignarHabitacion the web gives each line the first free room it
// lists; the header, in RESERVA_CORVANA, spans every line.
TEST(OlderSaveBooking, ABookingWithRoomsGetsTheWebsFreeRoomsAndSpansItsLines) {
  ApiServer api(schema::Kind::HotelV4);
  api.Ini().WriteBool("Reservas", "AsignarHabitacion", true);
  // The room and its type are the key name, two spaces included, and the value is empty. 101 is
  // left out, so it must not be given.
  api.Ini().WriteString("NumerosHabitaciones", "102  ( DBL )", "");
  api.Ini().WriteString("NumerosHabitaciones", "103  ( DBL )", "");
  // The two lines share nights 10 and 11, so they cannot have the same room. The locator starts
  // with R and ends in 4, after the seed's bookings 1 to 3.
  EXPECT_EQ(Guardar(api, kCabecera, kCliente,
                    Lineas({Linea{.campo1 = "DBL", .entra = 10, .sale = 13},
                            Linea{.campo1 = "DBL", .entra = 9, .sale = 12}})),
            "R202405010000004");
  // Arrival 9 comes from the second line and departure 13 from the first, giving four days: the
  // order in which lines are sent does not matter.
  EXPECT_EQ(FilasConfirmadas(
                api.Db(), "SELECT NOMBRECLIENTE, TIPORESERVA, CLIENTE_, FECHAIN, FECHAOUT, NDIAS FROM RESERVA_CORVANA "
                          "WHERE RESERVA_=4"),
            Strings{"Eva Sol|R|3|" + F(9) + "|" + F(13) + "|4"});
  // Descending arrival puts the line sent first on top: it took 102, the first room listed, which
  // left 103 for the other.
  EXPECT_EQ(
      FilasConfirmadas(api.Db(), "SELECT HABITACION_, FECHAIN, PRECIO FROM DETALLERESERVA_CORVANA WHERE RESERVA_=4 "
                                 "ORDER BY FECHAIN DESC"),
      (Strings{"102|" + F(10) + "|100", "103|" + F(9) + "|100"}));
  // Neither listed room is free any more: the next booking is refused.
  EXPECT_EQ(Guardar(api, kCabecera, "", Linea{.campo1 = "DBL", .entra = 11, .sale = 12}.Texto()), kError);
}

// Without the key the booking is stored as for "No Confirmada". The match is case-sensitive:
// "confirmada" is not recognised and leaves both columns null.
TEST(OlderSaveBooking, EstadoReservaSetsConfirmadaOrPosible) {
  struct Caso {
    const char* estado;  // nullptr: no key
    const char* columnas;
  } casos[] = {{nullptr, "N|<null>"},
               {"Confirmada", "S|<null>"},
               {"No Confirmada", "N|<null>"},
               {"Posible", "<null>|S"},
               {"confirmada", "<null>|<null>"}};
  // One server serves the whole loop and a written key stays in its settings, so the case without
  // a key has to come first.
  ApiServer api(schema::Kind::HotelV4);
  // Follows the number the next provisional booking will get, so it must rise once per save. It
  // also picks the nights: booking 2 takes days 4 to 5, booking 3 days 6 to 7.
  int codigo = 2;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado ? c.estado : "no key");
    if (c.estado) api.Ini().WriteString("Reservas", "EstadoReserva", c.estado);
    // Each on days of its own: DBL has four rooms.
    const std::string loc =
        Guardar(api, kCabecera, "", Linea{.campo1 = "DBL", .entra = 2 * codigo, .sale = 2 * codigo + 1}.Texto());
    // The number is split into two digits to keep the padding at seven, whether it has one digit
    // or two.
    EXPECT_EQ(loc, "P2024050100000" + std::to_string(codigo / 10) + std::to_string(codigo % 10));
    EXPECT_EQ(FilasConfirmadas(api.Db(), "SELECT CONFIRMADA, POSIBLE FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=" +
                                             std::to_string(codigo)),
              Strings{c.columnas});
    ++codigo;
  }
}

// SUI has a single room, 301. The first line takes it for nights 10 and 11, the second needs it
// for night 11 and is refused, and the third is not reached.
TEST(OlderSaveBooking, ASecondLineWithoutARoomSavesNothing) {
  ApiServer api(schema::Kind::HotelV4);
  const Strings antes = Cuentas(api.Db());
  EXPECT_EQ(
      Guardar(api, kCabecera, kCliente,
              Lineas({Linea{.campo1 = "SUI", .entra = 10, .sale = 12}, Linea{.campo1 = "SUI", .entra = 11, .sale = 13},
                      Linea{.campo1 = "IND", .entra = 10, .sale = 12}})),
      kError);
  // The customer and the first line had already been written when the second failed, so equal
  // counts show that the transaction was rolled back as a whole.
  EXPECT_EQ(Cuentas(api.Db()), antes);
  EXPECT_EQ(LineasNivel(api, 0, "No quedan habitaciones de tipo SUI entre las fechas " + F(11) + " y " + F(13)), 1);
  // One line was logged as saved before the refusal; log entries stay although the rows are
  // undone.
  EXPECT_EQ(LineasNivel(api, 0, "Detalle de reserva guardado"), 1);
  // Running out of rooms is an expected answer, logged at level 0 and not as an error.
  EXPECT_EQ(LineasNivel(api, 2, ""), 0);
}

TEST(OlderSaveBooking, TextsThatDoNotReadSaveNothingAndAreLogged) {
  // A valid line, so that each case has just one text that does not read.
  const std::string linea = Linea{}.Texto();
  struct Caso {
    const char* nombre;
    std::string cabecera;
    std::string cliente;
    std::string lineas;
  } casos[] = {
      {"a last line without its closing bracket", kCabecera, kCliente, linea + "[DBL--AD--" + Dia(10)},
      {"a line without nights", kCabecera, kCliente, Linea{.entra = 12, .sale = 12}.Texto()},
      {"no lines", kCabecera, kCliente, ""},
      {"a deposit with a point", "Eva--1--2024-05-01--50.5--7--20--", kCliente, linea},
      {"a booking date that does not exist", "Eva--1--2024-02-30--50,5--7--20--", kCliente, linea},
      {"a ten-character birth date that is no date", kCabecera,
       "D--11111111H----Eva--Sol--Mar--M--2000-13-01--724--C--B--48--16--724--1--2--3--e@x.es--V--1--2030-12-31--",
       linea},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new server for each case keeps the log counts below from adding up across cases.
    ApiServer api(schema::Kind::HotelV4);
    const Strings antes = Cuentas(api.Db());
    EXPECT_EQ(Guardar(api, c.cabecera, c.cliente, c.lineas), kError);
    EXPECT_EQ(Cuentas(api.Db()), antes);
    // Sending no lines is refused without an error entry; the other cases fail while being read
    // and log exactly one.
    EXPECT_EQ(LineasNivel(api, 2, "No se ha podido guardar la reserva. Error: "), c.lineas.empty() ? 0 : 1);
    EXPECT_FALSE(RegistroContiene(api, kTarjeta));
  }
}

TEST(OlderSaveBooking, TheCustomerIsFoundByDocumentWhateverTheCaseOrCreated) {
  // The expected values are text as the queries return it, so "<null>" stands for a NULL CLIENTE_,
  // while a nullptr in registro means that no log line is looked for.
  struct Caso {
    const char* nombre;
    std::string cliente;
    const char* loncc;  // CONFIG LONCCC, nullptr: none
    const char* clienteReserva;
    const char* registro;
    int clientesNuevos;
  } casos[] = {
      {"the DNI in another case", "D--12345678z--" + std::string(19 * 2, '-'), nullptr, "1", "Cliente existente 000001",
       0},
      {"an empty document never matches the customer stored without one", "D----" + std::string(19 * 2, '-'), nullptr,
       "3", "Nuevo cliente 000003", 1},
      {"a new customer gets a ledger account", kCliente, "10", "3", "Nuevo cliente 000003", 1},
      {"no customer text", "", nullptr, "<null>", nullptr, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Customer 9, with an empty document, is the row an empty DNI could wrongly match. New
    // customers are still expected to get number 3, not 10.
    ApiServer api(schema::Kind::HotelV4, [&c](TestDb& db) {
      Strings filas{"INSERT INTO CLIENTE (CLIENTE_, DNI, NOMBRE) VALUES (9, '', 'Sin documento')"};
      if (c.loncc)
        filas.push_back(std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CONTABILIDAD', "
                                    "'LONCCC', '") +
                        c.loncc + "')");
      Ejecutar(db, filas);
    });
    // Taken after the setup, so it includes customer 9 and the difference is due to the save
    // alone.
    const std::string clientes = Contar(api.Db(), "CLIENTE");
    ASSERT_EQ(Guardar(api, kCabecera, c.cliente, Linea{}.Texto()), "P202405010000002");
    EXPECT_EQ(FilasConfirmadas(api.Db(), "SELECT CLIENTE_ FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=2"),
              Strings{c.clienteReserva});
    EXPECT_EQ(std::stoi(Contar(api.Db(), "CLIENTE")), std::stoi(clientes) + c.clientesNuevos);
    if (c.registro) {
      EXPECT_EQ(LineasNivel(api, 0, c.registro), 1);
    }
    if (c.loncc) {
      // LONCCC is the length of the account: with 10, customer 3 gets 43 followed by zeros and the
      // 3, ten characters in all.
      EXPECT_EQ(FilasConfirmadas(api.Db(), "SELECT CCCLIENTE FROM CLIENTE WHERE CLIENTE_=3"), Strings{"4300000003"});
    }
  }
}

TEST(OlderSaveBooking, TheGenericCustomerKeepsTheCustomersDataInTheNotesOnly) {
  ApiServer api(schema::Kind::HotelV4);
  // The booking takes this number as given, though the seed has no customer 7, and the configured
  // name replaces the header's "Eva Sol" as TITULAR.
  api.Ini().WriteInteger("Reservas", "ClienteGenerico", 7);
  api.Ini().WriteString("Reservas", "NombreClienteGenerico", "Cliente Web");
  const std::string clientes = Contar(api.Db(), "CLIENTE");
  EXPECT_EQ(Guardar(api, kCabecera, kCliente, Linea{}.Texto()), "P202405010000002");
  EXPECT_EQ(Contar(api.Db(), "CLIENTE"), clientes);
  const Strings fila = FilasConfirmadas(
      api.Db(), "SELECT CLIENTE_, TITULAR, OBSERVACIONES FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=2");
  ASSERT_EQ(fila.size(), 1u);
  // Checks exactly what precedes the customer's data. If "Nombre: " were absent, find would give
  // npos, the whole row would be compared and the check would fail.
  EXPECT_EQ(fila[0].substr(0, fila[0].find("Nombre: ")), "7|Cliente Web|");
  // With no CLIENTE row written, the card number is kept in the booking's notes, but it still must
  // stay out of the log.
  EXPECT_NE(fila[0].find("Número de Tarjeta: " + std::string(kTarjeta)), std::string::npos);
  const std::string fin = "\r\n Observaciones de la reserva: Llegaremos tarde -- muy tarde";
  // The header's own notes come last, after the customer's data, so this compares the end of the
  // row.
  EXPECT_EQ(fila[0].substr(fila[0].size() - fin.size()), fin);
  EXPECT_EQ(LineasNivel(api, 0, "Usando cliente genérico para reservas web "), 1);
  EXPECT_FALSE(RegistroContiene(api, kTarjeta));
}

// Unlike the other refusals here, this one commits part of the work: the reply is the error text,
// yet customer 3 remains.
TEST(OlderSaveBooking, AnEmptyHeaderSavesNoBookingButKeepsTheNewCustomer) {
  ApiServer api(schema::Kind::HotelV4);
  const std::string reservas = Contar(api.Db(), "RESERVA_PROVISIONAL");
  EXPECT_EQ(Guardar(api, "", kCliente, Linea{}.Texto()), kError);
  EXPECT_EQ(FilasConfirmadas(api.Db(), "SELECT DNI FROM CLIENTE WHERE CLIENTE_=3"), Strings{"11111111H"});
  EXPECT_EQ(Contar(api.Db(), "RESERVA_PROVISIONAL"), reservas);
}

// The channel manager's availability is lowered before the commit, only when
// CONFIG's ChannelManager is on and the channel's reception type is below 2;
// a channel that cannot be reached leaves the booking unsaved. The seed's
// account maps DBL; its endpoint here is a closed local port. A provisional
// booking is not synced: the sync reads lines with rooms by the booking's
// code, which there names another booking.
TEST(OlderSaveBooking, AChannelThatTakesAvailabilityFromHereMustBeReachedForTheBookingToBeSaved) {
  struct Caso {
    const char* nombre;
    const char* opcion;
    int recepcion;
    bool guardada;
    // Defaults to true, so only the provisional case has to spell it out.
    bool conHabitaciones = true;
  } casos[] = {
      {"channel off", "0", 1, true},
      {"reception type 2", "1", 2, true},
      {"reception type 1: the channel is asked and cannot be reached", "1", 1, false},
      {"provisional booking: the channel is not asked", "1", 1, true, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ApiServer api(schema::Kind::HotelV4, [&c](TestDb& db) {
      // The channel update has no WHERE, so whichever channel the save looks at has the case's
      // reception type and the closed port.
      Ejecutar(db, {std::string("UPDATE CONFIG SET OPTIONVALUE='") + c.opcion + "' WHERE OPTIONNAME='ChannelManager'",
                    "UPDATE CM_CHANNEL SET ID_HOTEL=77, URL='https://127.0.0.1:1/', TIPO_RECEPCION=" +
                        std::to_string(c.recepcion)});
    });
    // This setting decides the kind of booking: with it the save gives rooms and an R locator,
    // without it a provisional booking with a P.
    api.Ini().WriteBool("Reservas", "AsignarHabitacion", c.conHabitaciones);
    api.Ini().WriteString("NumerosHabitaciones", "101  ( DBL )", "");
    const Strings antes = Cuentas(api.Db());
    const std::string resultado = Guardar(api, kCabecera, "", Linea{}.Texto());
    if (!c.conHabitaciones) EXPECT_EQ(resultado.substr(0, 1), "P");
    else EXPECT_EQ(resultado, c.guardada ? "R202405010000004" : kError);
    if (!c.guardada) {
      // The channel is asked after the booking's rows are written, so equal counts show they were
      // undone.
      EXPECT_EQ(Cuentas(api.Db()), antes);
      EXPECT_EQ(LineasNivel(api, 2,
                            "No se ha podido guardar la reserva. Error: No se ha podido comprobar "
                            "disponibilidad en CM: "),
                1);
    }
  }
}

// The booking write lock: 20 saves at once, each on its own HTTPS
// connection, for a type with 3 free rooms the web may give. Exactly 3 get a
// locator, the rest the error text, and no room is in two overlapping lines.
TEST(OlderSaveBooking, TwentySavesAtOnceForThreeFreeRoomsGiveThreeBookings) {
  // TRI is a type of its own, so no booking of the seed can occupy its rooms and exactly three are
  // free.
  ApiServer api(schema::Kind::HotelV4, [](TestDb& db) {
    Ejecutar(db, {"INSERT INTO TIPOHAB (TIPOHAB_, DESCRIPCION) VALUES ('TRI', 'Triple')",
                  "INSERT INTO HABITACION (HABITACION_, TIPOHAB_) VALUES ('T1', 'TRI')",
                  "INSERT INTO HABITACION (HABITACION_, TIPOHAB_) VALUES ('T2', 'TRI')",
                  "INSERT INTO HABITACION (HABITACION_, TIPOHAB_) VALUES ('T3', 'TRI')",
                  // A line takes a while to write, so that saves without the
                  // lock would count the same free rooms before either commits.
                  "CREATE TRIGGER LINEA_LENTA FOR DETALLERESERVA_CORVANA BEFORE INSERT AS "
                  "DECLARE I INTEGER = 0; BEGIN WHILE (I < 200000) DO I = I + 1; END"});
  });
  api.Ini().WriteBool("Reservas", "AsignarHabitacion", true);
  for (const char* h : {"T1  ( TRI )", "T2  ( TRI )", "T3  ( TRI )"})
    api.Ini().WriteString("NumerosHabitaciones", h, "");
  // The client below sends the path as it is, so the service prefix has to be written out here.
  const std::string url =
      "/cloud/service/TCorvanaSvc/" + Url(kCabecera, kCliente, Linea{.campo1 = "TRI", .entra = 10, .sale = 12}.Texto());
  std::vector<std::future<std::string>> llamadas;
  for (int i = 0; i < 20; ++i)
    llamadas.push_back(std::async(std::launch::async, [&api, &url] {
      rest_test::Client cliente(api.Server().Port());
      return ResultText(cliente.Send("GET", url));
    }));
  // A set, so two saves given the same locator would count once and the expected size of 3 would
  // fail.
  std::set<std::string> localizadores;
  int errores = 0;
  for (auto& f : llamadas) {
    const std::string r = f.get();
    if (r == kError) ++errores;
    else localizadores.insert(r);
  }
  EXPECT_EQ(localizadores.size(), 3u);
  EXPECT_EQ(errores, 17);
  // The saves all ask for the same nights, so any room listed twice here would be double-booked.
  EXPECT_EQ(
      FilasConfirmadas(api.Db(), "SELECT HABITACION_ FROM DETALLERESERVA_CORVANA WHERE HABITACION_ STARTING WITH 'T' "
                                 "ORDER BY HABITACION_"),
      (Strings{"T1", "T2", "T3"}));
  // The 17 refused saves must not leave headers without lines behind.
  EXPECT_EQ(
      FilasConfirmadas(api.Db(), "SELECT COUNT(*) FROM RESERVA_CORVANA WHERE LOCALIZADOR_ STARTING WITH 'R20240501'"),
      Strings{"3"});
}

}  // namespace
