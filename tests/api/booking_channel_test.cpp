// The booking site's download of the bookings waiting at the channel manager,
// called over HTTPS on the real server class with the fake RoomCloud and
// WuBook services: when it runs, what it logs, and that the room types follow
// whatever happens to it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "api_channel_context.h"
#include "api_test_server.h"
#include "channel/importacionchannel.h"
#include "foundation/svccontext.h"
#include "platform/formats.h"
#include "support/fake_roomcloud.h"
#include "support/fake_wubook.h"

namespace {

using api_test::ApiServer;
using api_test::ConectarRoomCloud;
using api_test::Config;
using api_test::ContextoChannel;
using api_test::ResultText;
using testing_support::FakeRoomCloud;
using testing_support::FakeWuBook;
using testing_support::RoomCloudFault;
using testing_support::RoomCloudReservation;
using testing_support::RoomCloudRoom;
using testing_support::WuBookAccount;
using testing_support::WuBookFault;
using testing_support::XmlElement;

// Level 2 lines start with this prefix when a download is refused or fails, with the reason after
// it. The next constant is a whole level 0 line, which the tests expect once after a download that
// stored a booking and not at all after one that was skipped or failed.
const std::string kPrefijoError = "Error al comprobar reservas procedentes de Channel Manager: ";
const std::string kComprobando = "Comprobando reservas procedentes de Channel Manager.";

// result[0] as an integer. A status other than 200 is recorded without stopping, and a body of
// another shape then makes the JSON access throw, which also fails the test.
int Entero(const rest_test::Reply& r) {
  EXPECT_EQ(r.status, 200) << r.body;
  return nlohmann::json::parse(r.body).at("result").at(0).get<int>();
}

// A day of March next year (free in the fixture), as RoomCloud and the REST
// parameters write it.
std::string Marzo(int dia) {
  // Taking the year after the current one keeps the stay in the future whatever day the tests run:
  // in 2025, Marzo(10) gives "2026-03-10".
  return FormatDateTime("yyyy-mm-dd", EncodeDate(DecodeDate(Date()).year + 1, 3, dia), InvariantFormat());
}

// The hotel sells through the fake RoomCloud, the channel manager still off.
// Every room of DOB (channel room "101") is sold on the web.
class BookingChannelTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture of the suite is built, so the variable is set before any
  // of its servers starts. The folder is static because the variable goes on naming it after this
  // function returns.
  static void SetUpTestSuite() {
    // Raw replies go below a folder of this test program.
    static TempDir comun;
    setenv("CORVANA_COMMON_DATA", comun.path.c_str(), 1);
  }

  BookingChannelTest()
      : api(schema::Kind::Hotel,
            [](TestDb& db) {
              db.Exec("UPDATE HABITACION SET HABVENTAENWEB = 'S' WHERE TIPOHABITACION_ = 'DOB'");
              // The preparation has to commit its own work, or the server's attachments would not
              // see the rooms as sold on the web.
              db.tr.Commit();
            }),
        contexto(api) {
    for (const char* id : {"101", "102", "103"}) rc.AddRoom(id, id);
    ConectarRoomCloud(api, rc);
  }

  // Tests read their reference list of types before calling this, since with the switch on
  // TiposHabitacion tries a download first.
  void Activar(bool activo = true) { Config(api.Db(), "Corvana", "ChannelManagerActivo", activo ? "True" : "False"); }
  std::string TiposHabitacion() { return ResultText(api.Get("GetTiposHabitacionJSON")); }
  // The free DOB rooms the site counts for 10-12 March.
  std::string LibresDobles() {
    const nlohmann::json tipos =
        nlohmann::json::parse(ResultText(api.Get("GetTiposHabitacionConLibresJSON/" + Marzo(10) + "/" + Marzo(12))));
    for (const auto& t : tipos.at("TIPOS_HABITACIONES"))
      if (t.at("TIPOHAB_") == "DOB") return t.at("LIBRES").get<std::string>();
    // Not a number on purpose: std::stoi throws on it and a comparison with a count shows it, so a
    // missing type cannot pass for zero free rooms.
    return "no DOB";
  }
  // A new booking of one DOB room for 10-12 March waiting at the fake.
  void ReservaEsperando(const std::string& id) {
    XmlElement r = RoomCloudReservation(id, "4");
    r.Set("checkin", Marzo(10)).Set("checkout", Marzo(12)).Set("portalId", "BOOK");
    // The stay is written on the booking and on its room alike; leaving on the 12th, it takes the
    // nights of the 10th and 11th.
    r.Add(RoomCloudRoom("101", "5001", Marzo(10), Marzo(12)));
    rc.AddReservation(r);
  }
  // How many stored bookings carry that channel id, as another attachment sees them.
  int Guardadas(const std::string& id) {
    // A transaction started for this one count, so that it sees what the server committed just
    // before the call.
    TIBTransaction tr(api.Db().db);
    tr.StartTransaction();
    TIBQuery q(api.Db().db, tr);
    q.SQL.Add("SELECT COUNT(*) FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL = '" + id + "'");
    q.Open();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    return n;
  }
  // The methods' lines at `nivel` that begin with `prefijo`.
  std::vector<std::string> Lineas(int nivel, const std::string& prefijo) const {
    std::vector<std::string> v;
    // rfind from position 0 matches only at the start of the text, so a line with the prefix
    // further in is not counted.
    for (const auto& [n, texto] : api.Log().Lines())
      if (n == nivel && texto.rfind(prefijo, 0) == 0) v.push_back(texto);
    return v;
  }

  // The order of these members matters: the constructor of contexto takes api, and destruction
  // runs backwards, so the fake service outlives the server that calls it.
  FakeRoomCloud rc;
  ApiServer api;
  ContextoChannel contexto;
};

TEST_F(BookingChannelTest, InactiveNothingReachesTheChannelAndNothingIsLogged) {
  const std::string tipos = TiposHabitacion();
  EXPECT_NE(tipos.find(R"("TIPOHAB_":"DOB")"), std::string::npos) << tipos;
  // The direct download method answers 0 here, with the switch as the fixture leaves it; the list
  // of types is then asked for again with "False" written.
  EXPECT_EQ(Entero(api.Get("DescargarReservasChannelManagerWeb")), 0);
  Activar(false);
  EXPECT_EQ(TiposHabitacion(), tipos);
  EXPECT_TRUE(rc.Requests().empty());
  EXPECT_TRUE(Lineas(2, kPrefijoError).empty());
  EXPECT_TRUE(Lineas(0, kComprobando).empty());
  EXPECT_TRUE(contexto.logChannel.Lineas().empty());
}

TEST_F(BookingChannelTest, AProviderOtherThanTheExactNamesIsSkippedWithTheLineAndTheTypesFollow) {
  const std::string tipos = TiposHabitacion();
  Activar();
  // The comparison is case-sensitive: "wubook" and "ROOMCLOUD" are refused just like an unknown
  // name.
  for (const char* proveedor : {"wubook", "ROOMCLOUD", "Otro", ""}) {
    SCOPED_TRACE(std::string("'") + proveedor + "'");
    Config(api.Db(), "ChannelManager", "ProveedorChannel", proveedor);
    // The log keeps growing through the loop, so each case checks for one line more than before.
    // The ASSERT on the size also guards the back() after it.
    const size_t antes = Lineas(2, kPrefijoError).size();
    EXPECT_EQ(TiposHabitacion(), tipos);
    const auto errores = Lineas(2, kPrefijoError);
    ASSERT_EQ(errores.size(), antes + 1);
    EXPECT_EQ(errores.back(),
              kPrefijoError + "El proveedor de Channel Manager '" + proveedor + "' no es WuBook ni RoomCloud");
  }
  EXPECT_TRUE(rc.Requests().empty());
  EXPECT_TRUE(Lineas(0, kComprobando).empty());
}

TEST_F(BookingChannelTest, AWaitingBookingIsStoredBeforeTheTypesAndTheFreeRoomsCountIt) {
  const std::string tipos = TiposHabitacion();
  const int libres = std::stoi(LibresDobles());
  ReservaEsperando("RC-900");
  Activar();

  // This call does the download, yet its answer equals the one from before, as the list of types
  // carries no free-room counts that the booking would change.
  EXPECT_EQ(TiposHabitacion(), tipos);

  EXPECT_EQ(rc.PendingReservations(), 0u);
  EXPECT_EQ(Guardadas("RC-900"), 1);
  // One DOB room fewer than before the download: with 3 free at first, the site must now say "2".
  EXPECT_EQ(LibresDobles(), std::to_string(libres - 1));
  EXPECT_EQ(Lineas(0, kComprobando).size(), 1u);
  EXPECT_TRUE(Lineas(2, kPrefijoError).empty());
}

TEST_F(BookingChannelTest, WhileAnotherImportRunsTheDownloadIsSkippedAndTheTypesFollow) {
  const std::string tipos = TiposHabitacion();
  ReservaEsperando("RC-901");
  Activar();
  {
    // Another import holds the turn (the server's worker is another thread).
    std::lock_guard<std::recursive_mutex> turno(MutexImportacionChannel());
    // The mutex is recursive, so only a different thread finds it taken. The call must return
    // without waiting for it, or the test would hang here.
    EXPECT_EQ(TiposHabitacion(), tipos);
    EXPECT_TRUE(rc.Requests().empty());
    EXPECT_EQ(Guardadas("RC-901"), 0);
    // A skipped turn is logged at level 0 and is no error; the booking stays at the channel for a
    // later call.
    EXPECT_EQ(Lineas(0, "Otra descarga de reservas de Channel Manager está en curso").size(), 1u);
  }
  EXPECT_TRUE(Lineas(2, kPrefijoError).empty());
  EXPECT_TRUE(Lineas(0, kComprobando).empty());
  // Once the turn is free, the next call stores it.
  TiposHabitacion();
  EXPECT_EQ(Guardadas("RC-901"), 1);
}

TEST_F(BookingChannelTest, AFailedDownloadIsLoggedAndTheTypesFollow) {
  const std::string tipos = TiposHabitacion();
  // The three faults below end in this same line, so the log does not tell them apart.
  const std::string fallo = kPrefijoError + "la descarga de reservas de RoomCloud ha fallado (resultado -2)";
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
  };
  // Each preparation runs just before its call. The last one changes the stored URL for good, so a
  // case added after it would no longer reach the fake.
  const Caso casos[] = {
      {"HTTP error", [&] { rc.FailNext("reservations", RoomCloudFault::HttpError); }},
      {"error element", [&] { rc.FailNext("reservations", RoomCloudFault::ErrorElement, "Credenciales erróneas"); }},
      {"no connection",
       [&] { Config(api.Db(), "ChannelManager", "URLChannel", "https://127.0.0.1:9/be/search/xml.jsp"); }},
  };
  ReservaEsperando("RC-902");
  Activar();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.preparar();
    const size_t antes = Lineas(2, kPrefijoError).size();
    EXPECT_EQ(TiposHabitacion(), tipos);
    const auto errores = Lineas(2, kPrefijoError);
    ASSERT_EQ(errores.size(), antes + 1);
    EXPECT_EQ(errores.back(), fallo);
  }
  EXPECT_TRUE(Lineas(0, kComprobando).empty());
  EXPECT_EQ(Guardadas("RC-902"), 0);
}

TEST_F(BookingChannelTest, WuBookIsTheExactNameOfItsProviderAndItsFailureIsLogged) {
  FakeWuBook wb;
  const std::string tipos = TiposHabitacion();
  Config(api.Db(), "ChannelManager", "ProveedorChannel", "WuBook");
  Config(api.Db(), "ChannelManager", "URLChannel", wb.Url());
  // The server's calls now go to another fake with its own certificate file, so this setting has
  // to change together with the URL.
  api.Ini().WriteString("Server", "FicheroCA", wb.CaFile());
  wb.FailNext("fetch_new_bookings", WuBookFault::HttpError);
  Activar();
  EXPECT_EQ(TiposHabitacion(), tipos);
  const auto errores = Lineas(2, kPrefijoError);
  ASSERT_EQ(errores.size(), 1u);
  // The failure must come from the download itself; the text about an unknown provider would mean
  // that the name "WuBook" had been refused.
  EXPECT_EQ(errores[0].find("no es WuBook ni RoomCloud"), std::string::npos) << errores[0];
  EXPECT_TRUE(Lineas(0, kComprobando).empty());
}

TEST(BookingChannelOlder, TheOlderGenerationListsItsTypesWithoutADownload) {
  FakeRoomCloud rc;
  ApiServer api(schema::Kind::HotelV4);
  ContextoChannel contexto(api);
  // Switch, provider, URL and certificate are all set as for a working download, so the lack of
  // requests comes from the database's generation and not from a missing setting.
  Config(api.Db(), "Corvana", "ChannelManagerActivo", "True");
  Config(api.Db(), "ChannelManager", "ProveedorChannel", "RoomCloud");
  Config(api.Db(), "ChannelManager", "URLChannel", rc.Url());
  api.Ini().WriteString("Server", "FicheroCA", rc.CaFile());
  EXPECT_EQ(api.Get("GetTiposHabitacionJSON").status, 200);
  EXPECT_TRUE(rc.Requests().empty());
  for (const auto& [nivel, texto] : api.Log().Lines()) {
    // A result other than 0 means that the line does not begin with the error prefix.
    EXPECT_NE(texto.rfind(kPrefijoError, 0), 0u) << texto;
    EXPECT_NE(texto, kComprobando);
  }
}

}  // namespace
