// The mobile app's channel-manager actions over HTTPS, against the fake
// RoomCloud and WuBook services: which nights of a booking change reach the
// channel and how, the download of waiting bookings, and what the app reads
// when the channel fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_channel_context.h"
#include "mobile_reservas_fixture.h"
#include "mobile_test_support.h"
#include "older_bookings_fixture.h"
#include "platform/rest/session.h"
#include "platform/scramble.h"
#include "support/fake_roomcloud.h"
#include "support/fake_wubook.h"

namespace {

using api_test::Config;
using api_test::ContextoChannel;
using JSON = nlohmann::ordered_json;
using mobile_test::MobileApi;
using mobile_test::Respuesta;
using older_bookings::Dia;
using older_bookings::Strings;
using testing_support::FakeRoomCloud;
using testing_support::FakeWuBook;
using testing_support::RoomCloudFault;
using testing_support::RoomCloudReservation;
using testing_support::RoomCloudRoom;
using testing_support::WuBookAccount;
using testing_support::WuBookFault;
using testing_support::XmlElement;
using testing_support::XmlRpcValue;

const std::string kComprobar = "ComprobarDisponibilidadChannelManager";
const std::string kDescargar = "DescargarReservasChannelManager";
// The method's own prefix goes only to the log. The tests join it to the error the app received to
// form the logged line.
const std::string kErrorComprobar = "Corvana Mobile. Error al comprobar la disponibilidad en Channel Manager: ";
const std::string kErrorDescargar = "Corvana Mobile. Error al descargas reservas desde Channel Manager: ";
const std::string kErrorDescarga = "Se ha producido un error en la descarga de reservas";
const std::string kDescargadas = "Corvana Mobile. Descargadas las reservas de Channel Manager correctamente.";
// The beginning of the error of a failed check. What the channel reported comes after it, so the
// tests compare only the start of the text.
const std::string kErrorDisponibilidad =
    "Se ha producido algún error en el proceso de actualización de la disponibilidad.";

// Room type TRI (three rooms) is channel room "700"; booking 1/42 holds one
// TRI room for the nights 30 and 31 days from today.
const char kHabChannel[] = "700";
// The same room as kHabChannel, as a number because the WuBook fake takes one. The two must stay
// equal: Preparar stores only the text, and both providers are tested with that one mapping.
constexpr long long kHabWuBook = 700;
constexpr int kEntrada = 30;

// Fills the database that the fixture's MobileApi starts with. The room type goes in before the
// booking that names it. With three rooms and one booked, two are free on nights 30 and 31 and
// three on any other night, and the expected figures of the tests rest on that.
void Preparar(TestDb& db) {
  api_test::TipoTripleChannel(db, kHabChannel);
  mobile_reservas::ReservaSql reserva;
  reserva.numero = 42;
  reserva.desde = kEntrada;
  reserva.noches = 2;
  reserva.tipo = "TRI";
  mobile_reservas::Insertar(db, reserva);
}

// A booking of series 1 as the app sends it: one TRI line for the nights
// [desde, hasta) counted from today.
JSON Reserva(int numero, int desde, int hasta) {
  // Numbers travel as text. The line repeats the dates of the booking's head, and hasta is the day
  // of departure, so Reserva(42, 50, 52) holds nights 50 and 51.
  JSON linea = {{"TIPOHAB_", "TRI"},
                {"REGIMEN_", "AD"},
                {"FECHA_ENTRADA", Dia(desde)},
                {"FECHA_SALIDA", Dia(hasta)},
                {"NUMADULTOS", "2"},
                {"SUPLEMENTOS", JSON::array()},
                {"PRECIOS_DIA_ESTANCIA_DETALLE", JSON::array()},
                {"PRECIOS_DIA_SUPL_DETALLE", JSON::array()}};
  return {{"SERIE_", "1"},         {"RESERVA_", std::to_string(numero)},
          {"FECHAIN", Dia(desde)}, {"FECHAOUT", Dia(hasta)},
          {"TITULAR", "Ana Ruiz"}, {"DETALLES", JSON::array({linea})}};
}

// The success line of the check of booking 1/numero.
std::string Comprobada(int numero) {
  return "Corvana Mobile. Comprobada la disponibilidad de la reserva " + mobile_reservas::Texto(numero) +
         " correctamente.";
}

// Gives each test its own RoomCloud fake, API server and database, with a session logged in. A
// test changes CONFIG or the fake, logs in again if the change is one of the session's settings,
// calls a method and then looks at the answer, the log and what the channel was told.
class MobileChannelTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture is built, so the variable is set by the time any server
  // starts. The folder is static inside the function and so lasts until the program ends, through
  // every test.
  static void SetUpTestSuite() {
    // Raw replies of the downloads go below a folder of this test program.
    static TempDir comun;
    setenv("CORVANA_COMMON_DATA", comun.path.c_str(), 1);
  }

  // The log-in comes last because a session takes its settings at that moment: a provider
  // connected or a flag written after it would not be seen by the calls.
  MobileChannelTest() : m(schema::Kind::Hotel, Preparar), contexto(m.Api()) {
    rc.AddRoom(kHabChannel, "Triple");
    api_test::ConectarRoomCloud(m.Api(), rc);
    // The manager is never switched on: these methods talk to it anyway.
    Config(m.Db(), "Corvana", "ChannelManagerActivo", "False");
    Sesion();
  }

  // The session's settings are those of the log-in: after a change of
  // CONFIG the app logs in again.
  void Sesion() { EXPECT_EQ(m.Login("admin", "admin").valor, 0); }

  // The two flags go in the path and the booking in the body. Any eliminada other than 1 is tried
  // as no removal, and aumentar tells whether the channel's figure may go up.
  Respuesta Comprobar(const JSON& reserva, int eliminada, int aumentar) {
    return m.Enviar(kComprobar + "/" + std::to_string(eliminada) + "/" + std::to_string(aumentar), reserva.dump());
  }

  // The channel offers `unidades` of TRI on each day of [desde, hasta].
  void Ofrecer(int desde, int hasta, int unidades) {
    // Both ends are included, unlike the nights of Reserva: a window of seven days is Ofrecer(28,
    // 34, n).
    for (int d = desde; d <= hasta; ++d) rc.SetAvailability(kHabChannel, Dia(d), unidades);
  }
  // What the channel offers of TRI on each day of [desde, hasta].
  Strings Ofrecidas(int desde, int hasta) const {
    // One text for each day, with "-" for a day the channel has no figure for, so that a missing
    // day cannot pass for a zero.
    Strings v;
    for (int d = desde; d <= hasta; ++d) {
      const std::optional<int> u = rc.Availability(kHabChannel, Dia(d));
      v.push_back(u ? std::to_string(*u) : "-");
    }
    return v;
  }
  // Starts at the given request, so that a test with several cases can leave out those sent by the
  // earlier ones.
  std::vector<std::string> Operaciones(size_t desde = 0) const {
    std::vector<std::string> v;
    const auto peticiones = rc.Requests();
    for (size_t i = desde; i < peticiones.size(); ++i) v.push_back(peticiones[i].operation);
    return v;
  }
  // Counts the bookings stored under the channel's identifier. It looks at committed rows, so one
  // left in an open transaction does not count. COUNT gives one row even when nothing matches, so
  // there is a first element to read.
  int Guardadas(const std::string& idChannel) {
    return std::stoi(FilasConfirmadas(
        m.Db(), "SELECT COUNT(*) FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL = '" + idChannel + "'")[0]);
  }

  // WuBook becomes the session's provider, with its token in the service file.
  void ConectarWuBook(FakeWuBook& wb) {
    // The account the fake is built with by default; its lcode and token must be the ones the
    // server sends.
    const WuBookAccount cuenta;
    Config(m.Db(), "ChannelManager", "ProveedorChannel", "WuBook");
    Config(m.Db(), "ChannelManager", "URLChannel", wb.Url());
    Config(m.Db(), "ChannelManager", "IDHotelChannel", cuenta.lcode);
    // The token is written scrambled with the key of the settings, the form in which the service
    // file holds it; the plain text would not be read back as the same token.
    m.Api().Ini().WriteString(
        "ChannelManager", "TokenWuBook",
        ScrambleString(cuenta.token, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
    m.Api().Ini().WriteString("Server", "FicheroCA", wb.CaFile());
    // The provider and its address belong to the session, so without a new log-in the calls would
    // still go to RoomCloud.
    Sesion();
  }

  // The order of these members matters. The context is built from the API of m, so it comes after
  // it, and since members are destroyed in reverse, the server goes before the RoomCloud fake it
  // talks to.
  FakeRoomCloud rc;
  MobileApi m;
  ContextoChannel contexto;
};

// An offer is lowered to the free rooms on the nights the booking holds, and raised only on nights
// given back and only if bAumentarDisp allows it. A night is given back when the booking is
// removed, or when RESERVA_ORG held it and the booking no longer does.
TEST_F(MobileChannelTest, TheChannelFollowsTheBookingItsPreviousStateAndTheReleaseFlags) {
  struct Caso {
    const char* nombre;
    int numero;                                   // 42 is stored (nights 30 and 31), any other is not
    int desde, hasta;                             // the booking's nights in the JSON
    std::optional<std::pair<int, int>> anterior;  // RESERVA_ORG's nights
    int eliminada, aumentar;
    int ofrecidas;  // what the channel offers on every day of the window first
    int ventana;    // first day looked at; 7 days from there
    Strings esperadas;
  };
  // In the first case the channel offers 4 from day 28 and two rooms are free on nights 30 and 31,
  // so the third and fourth figures drop to 2. In the second it offers 1, already below the 2
  // free, and nothing moves. With RESERVA_ORG, nights 70 to 73 were held and 70 and 71 still are,
  // so only 72 and 73 rise from 2 to 3: the fourth and fifth figures of a window that begins on
  // day 69.
  const Caso casos[] = {
      // The stored booking's nights count, not those of the JSON; 2 rooms
      // are free on them.
      {"stored booking", 42, 50, 52, {}, 0, 1, 4, 28, {"4", "4", "2", "2", "4", "4", "4"}},
      {"stored booking, iEliminada 2 is no removal", 42, 50, 52, {}, 2, 1, 1, 28, {"1", "1", "1", "1", "1", "1", "1"}},
      {"stored booking, iEliminada 1 gives its nights back",
       42,
       50,
       52,
       {},
       1,
       1,
       1,
       28,
       {"1", "1", "2", "2", "1", "1", "1"}},
      {"freed nights are not raised without bAumentarDisp",
       42,
       50,
       52,
       {},
       1,
       0,
       1,
       28,
       {"1", "1", "1", "1", "1", "1", "1"}},
      // Not in the database: handed over as the JSON says; 3 rooms free.
      {"booking not stored", 9999, 60, 62, {}, 0, 1, 4, 59, {"4", "3", "3", "4", "4", "4", "4"}},
      {"only the booking's own nights without RESERVA_ORG",
       9999,
       70,
       72,
       {},
       0,
       1,
       2,
       69,
       {"2", "2", "2", "2", "2", "2", "2"}},
      {"RESERVA_ORG: nights no longer held are given back, nights held by both cancel out",
       9999,
       70,
       72,
       std::pair{70, 74},
       0,
       1,
       2,
       69,
       {"2", "2", "2", "3", "3", "2", "2"}},
      {"RESERVA_ORG without bAumentarDisp",
       9999,
       70,
       72,
       std::pair{70, 74},
       0,
       0,
       2,
       69,
       {"2", "2", "2", "2", "2", "2", "2"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // All the cases use the same fake, so each sets its whole window again before the call; the
    // first four share the window from day 28.
    Ofrecer(c.ventana, c.ventana + 6, c.ofrecidas);
    JSON reserva = Reserva(c.numero, c.desde, c.hasta);
    // The previous state is a whole booking in the same form, nested in the new one.
    if (c.anterior) reserva["RESERVA_ORG"] = Reserva(c.numero, c.anterior->first, c.anterior->second);
    const size_t antes = rc.Requests().size();
    const Respuesta r = Comprobar(reserva, c.eliminada, c.aumentar);
    EXPECT_EQ(r.valor, true);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Ofrecidas(c.ventana, c.ventana + 6), c.esperadas);
    // One download of the window; days are sent only when one changed.
    const std::vector<std::string> operaciones = Operaciones(antes);
    // Must stop the test when nothing was sent, as the next line reads the first element.
    ASSERT_FALSE(operaciones.empty());
    EXPECT_EQ(operaciones[0], "view");
    EXPECT_TRUE(m.LogContiene(0, Comprobada(c.numero)));
  }
  // The stored booking was only read.
  EXPECT_EQ(
      FilasConfirmadas(m.Db(), "SELECT COUNT(*) FROM DETALLERESERVA_HOTEL WHERE SERIE_ = 1 AND RESERVAHOTEL_ = 42"),
      Strings{"1"});
}

// The same stored booking as in the RoomCloud test, through the other provider: four offered and
// two rooms free, so nights 30 and 31 drop to 2 while the days on either side keep their 4.
TEST_F(MobileChannelTest, WuBookIsToldWhenTheSessionNamesIt) {
  FakeWuBook wb;
  wb.AddRoom(kHabWuBook, "TRI", "Triple");
  for (int d = kEntrada - 1; d <= kEntrada + 2; ++d) wb.SetAvailability(kHabWuBook, older_bookings::F(d), 4);
  ConectarWuBook(wb);
  const Respuesta r = Comprobar(Reserva(42, kEntrada, kEntrada + 2), 0, 1);
  EXPECT_EQ(r.valor, true);
  EXPECT_EQ(r.error, "");
  Strings ofrecidas;
  for (int d = kEntrada - 1; d <= kEntrada + 2; ++d)
    ofrecidas.push_back(std::to_string(wb.Availability(kHabWuBook, older_bookings::F(d)).value_or(-1)));
  EXPECT_EQ(ofrecidas, (Strings{"4", "2", "2", "4"}));
  // RoomCloud was connected by the fixture and is still listening, so this shows that the provider
  // is chosen by the session's setting and that only one is called.
  EXPECT_TRUE(rc.Requests().empty());
}

TEST_F(MobileChannelTest, AChannelFailureAnswersFalseWithTheChannelsText) {
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
  };
  // The order matters: the last case leaves the session pointing at an address where nobody
  // answers, so a case put after it would never reach the fake and its fault would not be used.
  const Caso casos[] = {
      {"the availability download answers 500", [&] { rc.FailNext("view", RoomCloudFault::HttpError); }},
      {"the availability upload answers an error", [&] { rc.FailNext("modify", RoomCloudFault::ErrorElement); }},
      {"nobody listening",
       [&] {
         Config(m.Db(), "ChannelManager", "URLChannel", "https://127.0.0.1:9/be/search/xml.jsp");
         Sesion();
       }},
  };
  // Offers more than the two free rooms, so that the check has something to upload. With an offer
  // of 2 or less no day would change, no "modify" would be sent and the second case would not
  // fail.
  Ofrecer(kEntrada - 1, kEntrada + 2, 4);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.preparar();
    const Respuesta r = Comprobar(Reserva(42, kEntrada, kEntrada + 2), 0, 1);
    EXPECT_EQ(r.valor, false);
    EXPECT_EQ(r.error.rfind(kErrorDisponibilidad, 0), 0u) << r.error;
    EXPECT_TRUE(m.LogContiene(2, kErrorComprobar + r.error));
    // The log gathers the lines of all the cases, so this also shows that none of the earlier ones
    // reported success.
    EXPECT_FALSE(m.LogContiene(0, Comprobada(42)));
  }
  // The channel kept what it offered on the booked nights.
  EXPECT_EQ(Ofrecidas(kEntrada, kEntrada + 1), (Strings{"4", "4"}));
}

// An unknown provider is not an error: both methods answer true and log their usual success line,
// though no channel was called. Only the empty list of requests tells this from a real update.
TEST_F(MobileChannelTest, AProviderThatNamesNoChannelManagerSkipsTheChannel) {
  Config(m.Db(), "ChannelManager", "ProveedorChannel", "Otro");
  Sesion();
  EXPECT_EQ(Comprobar(Reserva(42, kEntrada, kEntrada + 2), 0, 1).valor, true);
  EXPECT_TRUE(m.LogContiene(0, Comprobada(42)));
  const Respuesta d = m.Llamar(kDescargar);
  EXPECT_EQ(d.valor, true);
  EXPECT_EQ(d.error, "");
  EXPECT_TRUE(m.LogContiene(0, kDescargadas));
  EXPECT_TRUE(rc.Requests().empty());
}

// Booking 9999 is not stored, so its nights can come only from the JSON, and without DETALLES
// there are none to read. The wording of the error is left open; it must not be empty and must be
// the one logged. The refusal comes before any request to the channel.
TEST_F(MobileChannelTest, ABookingTheAppCannotDescribeIsRefusedByTheCheck) {
  JSON reserva = Reserva(9999, 60, 62);
  reserva.erase("DETALLES");
  const Respuesta r = Comprobar(reserva, 0, 1);
  EXPECT_EQ(r.valor, false);
  EXPECT_NE(r.error, "");
  EXPECT_TRUE(m.LogContiene(2, kErrorComprobar + r.error));
  EXPECT_TRUE(rc.Requests().empty());
}

TEST_F(MobileChannelTest, SessionSettingsThatDoNotReadFailBothWithTheirText) {
  for (const std::string& metodo : {kComprobar, kDescargar}) {
    SCOPED_TRACE(metodo);
    // A new log-in for each method, so that the second starts from good settings and LastSession
    // is the session its call will use.
    Sesion();
    m.Api().LastSession()->PutData("SerieVentas", "x");
    const Respuesta r = metodo == kComprobar ? Comprobar(Reserva(42, kEntrada, kEntrada + 2), 0, 1) : m.Llamar(metodo);
    EXPECT_EQ(r.valor, false);
    // Both methods fail with this same text, the download too, and it is logged as it is, without
    // the prefix that each puts before its other errors.
    const std::string texto = "Corvana Mobile. Error comprobando disponibilidad en Channel Manager:\n";
    EXPECT_EQ(r.error.rfind(texto, 0), 0u) << r.error;
    // The reason must follow the fixed text.
    EXPECT_GT(r.error.size(), texto.size());
    EXPECT_TRUE(m.LogContiene(2, r.error));
  }
  EXPECT_TRUE(rc.Requests().empty());
}

// ---- the download of waiting bookings ----

TEST_F(MobileChannelTest, TheDownloadStoresAWaitingRoomCloudBooking) {
  // A booking waiting in the service for two nights, 40 and 41, with the same dates in its head
  // and in its room. The room is the one mapped to TRI, which lets the download find its type.
  XmlElement reserva = RoomCloudReservation("RC-77", "4");
  reserva.Set("checkin", Dia(40)).Set("checkout", Dia(42)).Set("portalId", "BOOK");
  reserva.Add(RoomCloudRoom(kHabChannel, "5001", Dia(40), Dia(42)));
  rc.AddReservation(reserva);

  const Respuesta r = m.Llamar(kDescargar);
  EXPECT_EQ(r.valor, true);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Guardadas("RC-77"), 1);
  // The booking no longer waits in the service once it has been stored, so a later download would
  // not bring it again.
  EXPECT_EQ(rc.PendingReservations(), 0u);
  EXPECT_TRUE(m.LogContiene(0, kDescargadas));
}

TEST_F(MobileChannelTest, TheDownloadStoresAWaitingWuBookBookingWithItsDecimalPrices) {
  FakeWuBook wb;
  wb.AddRoom(kHabWuBook, "TRI", "Triple");
  ConectarWuBook(wb);
  std::vector<XmlRpcValue> noches;
  // One price for each night, without the day of departure: two nights at 110.50 make the 221.00
  // given as the amount below.
  for (int d = 40; d < 42; ++d) noches.push_back(testing_support::WuBookRoomDay(older_bookings::F(d), "110.50", 5001));
  XmlRpcValue reserva = testing_support::WuBookBooking(7077, 1);
  // Prices without VAT: stored as sent.
  XmlRpcValue iva = XmlRpcValue::Struct();
  iva.Set("vat_included", XmlRpcValue::Int(0));
  XmlRpcValue habitaciones = XmlRpcValue::Array();
  habitaciones.Add(testing_support::WuBookBookedRoom(kHabWuBook, std::move(noches)));
  reserva.Set("date_arrival", XmlRpcValue::String(older_bookings::F(40)))
      .Set("date_departure", XmlRpcValue::String(older_bookings::F(42)))
      .Set("booked_rooms", std::move(habitaciones))
      .Set("rooms", XmlRpcValue::String(std::to_string(kHabWuBook)))
      .Set("channel_data", std::move(iva))
      .Set("amount", XmlRpcValue::Double("221.00"));
  wb.AddBooking(reserva);

  const Respuesta r = m.Llamar(kDescargar);
  EXPECT_EQ(r.valor, true);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Guardadas("7077"), 1);
  // "110.50" read the same whatever the process's locale.
  EXPECT_EQ(
      FilasConfirmadas(m.Db(), "SELECT LIST(CAST(P.PRECIO AS NUMERIC(9,2)), '|') FROM DETALLERESERVA_PRECIODIAEST P "
                               "JOIN RESERVA_HOTEL R ON R.TIPO_ = P.TIPO_ AND R.SERIE_ = P.SERIE_ AND "
                               "R.RESERVAHOTEL_ = P.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL = '7077'"),
      Strings{"110.50|110.50"});
  EXPECT_TRUE(m.LogContiene(0, kDescargadas));
}

// The reason stays out of the answer: even when RoomCloud sends a text of its own, the app reads
// only the general one. This differs from the availability check, where the channel's text follows
// the fixed part.
TEST_F(MobileChannelTest, AFailedDownloadAnswersFalseWithItsText) {
  XmlElement reserva = RoomCloudReservation("RC-78", "4");
  reserva.Set("checkin", Dia(40)).Set("checkout", Dia(42));
  reserva.Add(RoomCloudRoom(kHabChannel, "5001", Dia(40), Dia(42)));
  // The booking waits through all the cases, so that a failed download which stored something all
  // the same would show in the count at the end.
  rc.AddReservation(reserva);
  FakeWuBook wb;
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
  };
  // The cases build on each other. The two faults of RoomCloud need its address still in the
  // session, so they come before the one that changes it; the last replaces both provider and
  // address and logs in again, so the dead address does not affect it.
  const Caso casos[] = {
      {"RoomCloud answers 500", [&] { rc.FailNext("reservations", RoomCloudFault::HttpError); }},
      {"RoomCloud answers an error element",
       [&] { rc.FailNext("reservations", RoomCloudFault::ErrorElement, "Credenciales erróneas"); }},
      {"nobody listening",
       [&] {
         Config(m.Db(), "ChannelManager", "URLChannel", "https://127.0.0.1:9/be/search/xml.jsp");
         Sesion();
       }},
      {"WuBook answers 500",
       [&] {
         ConectarWuBook(wb);
         wb.FailNext("fetch_new_bookings", WuBookFault::HttpError);
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.preparar();
    const Respuesta r = m.Llamar(kDescargar);
    EXPECT_EQ(r.valor, false);
    EXPECT_EQ(r.error, kErrorDescarga);
    EXPECT_TRUE(m.LogContiene(2, kErrorDescargar + kErrorDescarga));
  }
  EXPECT_FALSE(m.LogContiene(0, kDescargadas));
  EXPECT_EQ(Guardadas("RC-78"), 0);
}

}  // namespace
