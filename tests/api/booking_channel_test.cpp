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
#include "api_test_server.h"
#include "foundation/svccontext.h"
#include "support/fake_roomcloud.h"
#include "support/fake_wubook.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using testing_support::FakeRoomCloud;
using testing_support::FakeWuBook;

const std::string kPrefijoError = "Error al comprobar reservas procedentes de Channel Manager: ";
const std::string kComprobando = "Comprobando reservas procedentes de Channel Manager.";

// What the channel code reads of the service, process-wide, in the service:
// the same settings store and settings file as the methods, and the channel
// log (written from the server's workers).
class ContextoChannel : public TSvcContext {
 public:
  explicit ContextoChannel(ApiServer& api) : api_(api) { SetSvcContext(this); }
  ~ContextoChannel() override { SetSvcContext(nullptr); }
  TConfigAlmacen* GetConfigAlmacen() override { return &api_.Config(); }
  TIniFile* GetIniServicio() override { return &api_.Ini(); }
  void EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept override { escribir_(nivel, texto); }
  std::vector<std::pair<int, std::string>> Lineas() const { return logChannel_.Lines(); }

 private:
  ApiServer& api_;
  rest_test::LogSink logChannel_;
  const std::function<void(int, const std::string&)> escribir_ = logChannel_.Callback();
};

int Entero(const rest_test::Reply& r) {
  EXPECT_EQ(r.status, 200) << r.body;
  return nlohmann::json::parse(r.body).at("result").at(0).get<int>();
}

void Config(TestDb& db, const std::string& seccion, const std::string& clave, const std::string& valor) {
  db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('" + seccion + "', '" + clave +
          "', '" + valor + "') MATCHING (SECTION, OPTIONNAME)");
  db.tr.Commit();
}

// The hotel sells through the fake RoomCloud, the channel manager still off.
class BookingChannelTest : public ::testing::Test {
 protected:
  BookingChannelTest() : api(schema::Kind::Hotel), contexto(api) {
    for (const char* id : {"101", "102", "103"}) rc.AddRoom(id, id);
    Config(api.Db(), "ChannelManager", "ProveedorChannel", "RoomCloud");
    Config(api.Db(), "ChannelManager", "URLChannel", rc.Url());
    Config(api.Db(), "ChannelManager", "IDHotelChannel", "4321");
    Config(api.Db(), "ChannelManager", "PassChannel", "clave-rc");
    api.Ini().WriteString("Server", "FicheroCA", rc.CaFile());
  }

  void Activar(bool activo = true) {
    Config(api.Db(), "Corvana", "ChannelManagerActivo", activo ? "True" : "False");
  }
  std::string TiposHabitacion() { return ResultText(api.Get("GetTiposHabitacionJSON")); }
  // The methods' lines at `nivel` that begin with `prefijo`.
  std::vector<std::string> Lineas(int nivel, const std::string& prefijo) const {
    std::vector<std::string> v;
    for (const auto& [n, texto] : api.Log().Lines())
      if (n == nivel && texto.rfind(prefijo, 0) == 0) v.push_back(texto);
    return v;
  }

  FakeRoomCloud rc;
  ApiServer api;
  ContextoChannel contexto;
};

TEST_F(BookingChannelTest, InactiveNothingReachesTheChannelAndNothingIsLogged) {
  const std::string tipos = TiposHabitacion();
  EXPECT_NE(tipos.find(R"("TIPOHAB_":"DOB")"), std::string::npos) << tipos;
  EXPECT_EQ(Entero(api.Get("DescargarReservasChannelManagerWeb")), 0);
  Activar(false);
  EXPECT_EQ(TiposHabitacion(), tipos);
  EXPECT_TRUE(rc.Requests().empty());
  EXPECT_TRUE(Lineas(2, kPrefijoError).empty());
  EXPECT_TRUE(Lineas(0, kComprobando).empty());
  EXPECT_TRUE(contexto.Lineas().empty());
}

TEST_F(BookingChannelTest, AProviderOtherThanTheExactNamesIsSkippedWithTheLineAndTheTypesFollow) {
  const std::string tipos = TiposHabitacion();
  Activar();
  for (const char* proveedor : {"wubook", "ROOMCLOUD", "Otro", ""}) {
    SCOPED_TRACE(std::string("'") + proveedor + "'");
    Config(api.Db(), "ChannelManager", "ProveedorChannel", proveedor);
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

TEST(BookingChannelOlder, TheOlderGenerationListsItsTypesWithoutADownload) {
  FakeRoomCloud rc;
  ApiServer api(schema::Kind::HotelV4);
  ContextoChannel contexto(api);
  Config(api.Db(), "Corvana", "ChannelManagerActivo", "True");
  Config(api.Db(), "ChannelManager", "ProveedorChannel", "RoomCloud");
  Config(api.Db(), "ChannelManager", "URLChannel", rc.Url());
  api.Ini().WriteString("Server", "FicheroCA", rc.CaFile());
  EXPECT_EQ(api.Get("GetTiposHabitacionJSON").status, 200);
  EXPECT_TRUE(rc.Requests().empty());
  for (const auto& [nivel, texto] : api.Log().Lines()) {
    EXPECT_NE(texto.rfind(kPrefijoError, 0), 0u) << texto;
    EXPECT_NE(texto, kComprobando);
  }
}

}  // namespace
