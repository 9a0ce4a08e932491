// The channel steps of the booking site's saves, called over HTTPS on the
// real server class with fake channel managers over TLS: the newer save's
// availability push to RoomCloud after the commit (and the JSON form's
// channel log rows), the older save's WuBook sync before its commit, and what
// each keeps when the channel fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api_channel_context.h"
#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "older_bookings_fixture.h"
#include "platform/scramble.h"
#include "support/fake_roomcloud.h"
#include "support/fake_wubook.h"

namespace {

using api_test::ApiServer;
using api_test::Config;
using api_test::ContextoChannel;
using api_test::ResultText;
using older_bookings::Dia;
using older_bookings::F;
using older_bookings::Strings;
using testing_support::FakeRoomCloud;
using testing_support::FakeWuBook;
using testing_support::RoomCloudFault;
using testing_support::WuBookAccount;
using testing_support::WuBookFault;

std::string Ruta(const std::string& metodo, const std::string& cabecera, const std::string& cliente,
                 const std::string& lineas) {
  return metodo + "/" + SegmentoURL(cabecera) + "/" + SegmentoURL(cliente) + "/" + SegmentoURL(lineas);
}

bool Registrado(const ApiServer& api, int nivel, const std::string& prefijo) {
  for (const auto& [n, texto] : api.Log().Lines())
    if (n == nivel && texto.rfind(prefijo, 0) == 0) return true;
  return false;
}

// ---- newer generation: RoomCloud after the commit ----------------------------------

// Room type TRI (three rooms, all sold on the web) is channel room "700".
const char kHabChannel[] = "700";
const std::string kAvisoDisponibilidad =
    "Se ha producido algún error en el proceso de actualización de la disponibilidad.";

// The line of each form: one TRI room for `noches` nights from day `desde`.
std::string LineaTexto(int desde, int noches) {
  return "[TRI--AD--" + Dia(desde) + "--" + Dia(desde + noches) +
         "--N--N--N--N--N--N--N--0--2--0--2--220--------------]";
}
std::string LineaJson(int desde, int noches) {
  return R"([{"TIPOHAB_":"TRI","REGIMEN_":"AD","FECHAIN":")" + Dia(desde) + R"(","FECHAOUT":")" + Dia(desde + noches) +
         R"(","SUPLEMENTOS":[],"GASTOS":[],"COMENSALES":2,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":"220"}])";
}

class BookingSaveChannelTest : public ::testing::Test {
 protected:
  BookingSaveChannelTest()
      : api(schema::Kind::Hotel, [](TestDb& db) { api_test::TipoTripleChannel(db, kHabChannel); }), contexto(api) {
    rc.AddRoom(kHabChannel, "Triple");
    api_test::ConectarRoomCloud(api, rc);
  }

  void Activar(const char* valor) { Config(api.Db(), "Corvana", "ChannelManagerActivo", valor); }
  // The channel offers `unidades` of TRI on each day of [desde, hasta].
  void Ofrecer(int desde, int hasta, int unidades) {
    for (int d = desde; d <= hasta; ++d) rc.SetAvailability(kHabChannel, Dia(d), unidades);
  }
  // What the channel offers of TRI on each day of [desde, hasta], "-" for nothing set.
  Strings Ofrecidas(int desde, int hasta) const {
    Strings v;
    for (int d = desde; d <= hasta; ++d) {
      const auto u = rc.Availability(kHabChannel, Dia(d));
      v.push_back(u ? std::to_string(*u) : "-");
    }
    return v;
  }
  std::string Guardar(const std::string& metodo, int desde, int noches) {
    const bool json = metodo == "GuardarReservaJSON";
    return ResultText(api.Get(Ruta(metodo, "Ana Ruiz--600111222--" + Dia(0) + "--0--0--0--", "",
                                   json ? LineaJson(desde, noches) : LineaTexto(desde, noches))));
  }
  Strings Reserva(const std::string& loc) {
    return FilasConfirmadas(api.Db(),
                            "SELECT R.TITULAR, D.TIPOHABITACION_, D.FECHAIN_DETALLE, D.FECHAOUT_DETALLE FROM "
                            "RESERVA_HOTEL R JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=R.TIPO_ AND D.SERIE_=R.SERIE_ AND "
                            "D.RESERVAHOTEL_=R.RESERVAHOTEL_ WHERE R.LOCALIZADOR_='" +
                                loc + "'");
  }
  Strings LogChannel(const std::string& loc) {
    return FilasConfirmadas(api.Db(),
                            "SELECT TIPO_HAB, FECHA_IN, FECHA_OUT FROM LOG_CHANNEL WHERE LOCALIZADOR_='" + loc + "'");
  }
  std::vector<std::string> Operaciones() const {
    std::vector<std::string> v;
    for (const auto& r : rc.Requests()) v.push_back(r.operation);
    return v;
  }

  FakeRoomCloud rc;
  ApiServer api;
  ContextoChannel contexto;
};

TEST_F(BookingSaveChannelTest, TheChannelLosesABookedRoomOnTheBookedNightsOnly) {
  Activar("True");
  struct Caso {
    const char* metodo;
    int desde;
    size_t filasLog;  // the JSON form records the booking in the channel log
  } casos[] = {{"GuardarReserva", 30, 0}, {"GuardarReservaJSON", 40, 1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metodo);
    // The channel offers one room more than the hotel has, from the day
    // before the stay to the day after its departure.
    Ofrecer(c.desde - 1, c.desde + 3, 4);
    const size_t peticiones = rc.Requests().size();
    const std::string loc = Guardar(c.metodo, c.desde, 2);
    ASSERT_EQ(loc.size(), 20u) << loc;
    EXPECT_EQ(Reserva(loc), (Strings{"Ana Ruiz|TRI|" + F(c.desde) + "|" + F(c.desde + 2)}));
    // Two nights booked: two rooms left on them; the other days keep what the channel had.
    EXPECT_EQ(Ofrecidas(c.desde - 1, c.desde + 3), (Strings{"4", "2", "2", "4", "4"}));
    const std::vector<std::string> operaciones = Operaciones();
    EXPECT_EQ(std::vector<std::string>(operaciones.begin() + long(peticiones), operaciones.end()),
              (std::vector<std::string>{"view", "modify"}));
    const Strings log = LogChannel(loc);
    EXPECT_EQ(log.size(), c.filasLog);
    if (c.filasLog) {
      EXPECT_EQ(log[0], "TRI|" + F(c.desde) + "|" + F(c.desde + 2));
    }
  }
  EXPECT_FALSE(Registrado(api, 2, "Error tras guardar la reserva"));
}

TEST_F(BookingSaveChannelTest, WuBookLosesTheBookedRoomTooOnTheBookedNightsOnly) {
  FakeWuBook wb;
  const WuBookAccount cuenta;
  wb.AddRoom(std::stoll(kHabChannel), "TRI", "Triple");
  for (int d = 29; d <= 33; ++d) wb.SetAvailability(std::stoll(kHabChannel), F(d), 4);
  Config(api.Db(), "ChannelManager", "ProveedorChannel", "WuBook");
  Config(api.Db(), "ChannelManager", "URLChannel", wb.Url());
  Config(api.Db(), "ChannelManager", "IDHotelChannel", cuenta.lcode);
  api.Ini().WriteString("ChannelManager", "TokenWuBook",
                        ScrambleString(cuenta.token, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
  api.Ini().WriteString("Server", "FicheroCA", wb.CaFile());
  Activar("True");

  const std::string loc = Guardar("GuardarReserva", 30, 2);
  ASSERT_EQ(loc.size(), 20u) << loc;
  EXPECT_EQ(Reserva(loc).size(), 1u);
  Strings ofrecidas;
  for (int d = 29; d <= 33; ++d)
    ofrecidas.push_back(std::to_string(wb.Availability(std::stoll(kHabChannel), F(d)).value_or(-1)));
  EXPECT_EQ(ofrecidas, (Strings{"4", "2", "2", "4", "4"}));
  EXPECT_FALSE(Registrado(api, 2, "Error tras guardar la reserva"));
  EXPECT_TRUE(rc.Requests().empty());
}

TEST_F(BookingSaveChannelTest, AFailingChannelKeepsTheBookingAndItsLocatorAndLogsIt) {
  Activar("True");
  struct Caso {
    const char* nombre;
    const char* metodo;
    std::function<void()> preparar;
  } casos[] = {
      {"the availability download answers 500", "GuardarReserva",
       [&] { rc.FailNext("view", RoomCloudFault::HttpError); }},
      {"the availability upload answers 500", "GuardarReservaJSON",
       [&] { rc.FailNext("modify", RoomCloudFault::HttpError); }},
      {"nobody listening", "GuardarReservaJSON",
       [&] { Config(api.Db(), "ChannelManager", "URLChannel", "https://127.0.0.1:9/be/search/xml.jsp"); }},
  };
  int desde = 30;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    desde += 5;
    Ofrecer(desde, desde + 1, 3);
    c.preparar();
    const std::string loc = Guardar(c.metodo, desde, 2);
    ASSERT_EQ(loc.size(), 20u) << loc;
    EXPECT_EQ(Reserva(loc).size(), 1u);
    EXPECT_TRUE(Registrado(api, 2, "Error tras guardar la reserva " + loc + ": " + kAvisoDisponibilidad));
    // The channel kept what it offered.
    EXPECT_EQ(Ofrecidas(desde, desde + 1), (Strings{"3", "3"}));
    // The channel log rows were committed with the booking's event, before the push.
    EXPECT_EQ(LogChannel(loc).size(), std::string(c.metodo) == "GuardarReservaJSON" ? 1u : 0u);
  }
}

TEST_F(BookingSaveChannelTest, AnInactiveChannelIsNotContacted) {
  Ofrecer(30, 40, 3);
  int desde = 30;
  for (const char* valor : {"", "False"}) {
    if (*valor) Activar(valor);
    for (const char* metodo : {"GuardarReserva", "GuardarReservaJSON"}) {
      SCOPED_TRACE(std::string(metodo) + " with '" + valor + "'");
      const std::string loc = Guardar(metodo, desde, 2);
      ASSERT_EQ(loc.size(), 20u) << loc;
      EXPECT_EQ(Reserva(loc).size(), 1u);
      desde += 2;
    }
  }
  EXPECT_TRUE(rc.Requests().empty());
  EXPECT_EQ(Ofrecidas(30, 30), Strings{"3"});
}

// ---- older generation: WuBook before the commit --------------------------------------

const char kErrorV4[] = "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA";
const char kCabeceraV4[] = "Eva Sol--600111222--2024-05-01--0--0--0--";
// The seed maps DBL (rooms 101-104) to channel rooms 1101 and 1102.
const std::vector<long long> kHabitacionesDbl = {1101, 1102};

class OlderSaveChannelTest : public ::testing::Test {
 protected:
  OlderSaveChannelTest() : api(schema::Kind::HotelV4) {
    const WuBookAccount cuenta;
    // The web assigns rooms (only lines with a room reach the channel).
    api.Ini().WriteBool("Reservas", "AsignarHabitacion", true);
    for (const char* hab : {"101  ( DBL )", "102  ( DBL )", "103  ( DBL )"})
      api.Ini().WriteString("NumerosHabitaciones", hab, "");
    api.Ini().WriteString("ChannelManager", "URLWuBook", wb.Url());
    api.Ini().WriteString("Server", "FicheroCA", wb.CaFile());
    older_bookings::Ejecutar(api.Db(), {"UPDATE CONFIG SET OPTIONVALUE='1' WHERE OPTIONNAME='ChannelManager'",
                                        "UPDATE CM_CHANNEL SET ID_HOTEL=" + cuenta.lcode + ", KEY_TAVERO='" +
                                            cuenta.providerKey + "', USR_HOTEL='" + cuenta.user + "', PASS_HOTEL='" +
                                            cuenta.password + "', URL='" + wb.Url() + "'"});
  }

  void Ofrecer(int desde, int hasta, int unidades) {
    for (long long h : kHabitacionesDbl)
      for (int d = desde; d <= hasta; ++d) wb.SetAvailability(h, F(d), unidades);
  }
  // Each channel room's units on the days of [desde, hasta].
  Strings Ofrecidas(int desde, int hasta) const {
    Strings v;
    for (long long h : kHabitacionesDbl) {
      std::string fila = std::to_string(h) + ":";
      for (int d = desde; d <= hasta; ++d) {
        const auto u = wb.Availability(h, F(d));
        fila += ' ';
        fila += u ? std::to_string(*u) : "-";
      }
      v.push_back(fila);
    }
    return v;
  }
  std::string Guardar(int desde, int noches) {
    older_bookings::Linea linea;
    linea.entra = desde;
    linea.sale = desde + noches;
    return ResultText(api.Get(Ruta("GuardarReserva", kCabeceraV4, "", linea.Texto())));
  }
  Strings Guardadas() {
    return FilasConfirmadas(api.Db(), "SELECT (SELECT COUNT(*) FROM RESERVA_CORVANA) || '/' || (SELECT COUNT(*) FROM "
                                      "DETALLERESERVA_CORVANA) FROM RDB$DATABASE");
  }

  FakeWuBook wb;
  ApiServer api;
};

TEST_F(OlderSaveChannelTest, TheChannelsBookedNightsAreLoweredToTheFreeCount) {
  Ofrecer(39, 43, 5);
  const std::string loc = Guardar(40, 2);
  EXPECT_EQ(loc, "R202405010000004");
  EXPECT_EQ(
      FilasConfirmadas(api.Db(), "SELECT HABITACION_, FECHAIN, FECHAOUT FROM DETALLERESERVA_CORVANA WHERE RESERVA_=4"),
      (Strings{"101|" + F(40) + "|" + F(42)}));
  // The count takes the rooms of the type in service (104 is withdrawn), one
  // booked: two free on the booked nights only.
  EXPECT_EQ(Ofrecidas(39, 43), (Strings{"1101: 5 2 2 5 5", "1102: 5 2 2 5 5"}));
  EXPECT_FALSE(Registrado(api, 2, "No se ha podido guardar la reserva"));
}

TEST_F(OlderSaveChannelTest, AFailingChannelSavesNothingAndAnswersTheErrorText) {
  const std::string causa =
      "No se ha podido guardar la reserva. Error: No se ha podido comprobar disponibilidad en CM: ";
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
  } casos[] = {
      {"reading the channel's units answers 500", [&] { wb.FailNext("fetch_rooms_values", WuBookFault::HttpError); }},
      {"writing the channel's units answers 500", [&] { wb.FailNext("update_avail", WuBookFault::HttpError); }},
      {"nobody listening", [&] { api.Ini().WriteString("ChannelManager", "URLWuBook", "https://127.0.0.1:9/xrws"); }},
  };
  Ofrecer(40, 41, 5);
  const Strings antes = Guardadas();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.preparar();
    EXPECT_EQ(Guardar(40, 2), kErrorV4);
    EXPECT_EQ(Guardadas(), antes);
    EXPECT_TRUE(Registrado(api, 2, causa)) << c.nombre;
    EXPECT_EQ(Ofrecidas(40, 41), (Strings{"1101: 5 5", "1102: 5 5"}));
  }
}

TEST_F(OlderSaveChannelTest, WithoutTheChannelOptionTheChannelIsNotContacted) {
  older_bookings::Ejecutar(api.Db(), {"UPDATE CONFIG SET OPTIONVALUE='0' WHERE OPTIONNAME='ChannelManager'"});
  EXPECT_EQ(Guardar(40, 2).size(), 16u);
  EXPECT_TRUE(wb.Requests().empty());
}

}  // namespace
