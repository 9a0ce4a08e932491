// The channel-manager factory on the seeded hotel database: which provider
// class a name gives, where the configured name and the connection settings
// come from (a mobile session or the hotel's settings at the time of the
// call), and that a name it does not know gives no manager and a log line.
#include "channel/fabricachannel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "channel/channelmanager.h"
#include "channel/roomcloud.h"
#include "channel/wubook.h"
#include "channel_fixture.h"

namespace {

using channel_test::Sesion;

// Ninguna is the result for a null pointer, so the case tables can state "no manager" as an
// expected value like the two providers.
enum class Clase { Ninguna, WuBook, RoomCloud };

// The null test comes first, then the pointer form of dynamic_cast, which yields null on a
// mismatch instead of throwing. A manager of a third class also returns Ninguna, but ADD_FAILURE
// has already marked the test as failed, so it can't pass as "no manager".
Clase ClaseDe(const TChannelManager* c) {
  if (!c) return Clase::Ninguna;
  if (dynamic_cast<const TWuBook*>(c)) return Clase::WuBook;
  if (dynamic_cast<const TRoomCloud*>(c)) return Clase::RoomCloud;
  ADD_FAILURE() << "a manager of another class";
  return Clase::Ninguna;
}

// The settings a manager took, WuBook's own included (empty for RoomCloud).
struct Ajustes {
  // Member order matters: AjustesDe and the expected values in the last test fill this aggregate
  // by position.
  std::string url, usuario, password;
  int idHotel = 0, recepcion = 0;
  // The empty defaults let AjustesDe give only the first five values and leave these as they are
  // for RoomCloud.
  std::string passTarjetas = "", nb = "", bb = "", hb = "", fb = "", ai = "";
  // A new field joins this comparison by itself, but has to be added by hand to AjustesDe and to
  // the printer below.
  bool operator==(const Ajustes&) const = default;
};

// GoogleTest uses this operator to print both sides when an EXPECT_EQ on Ajustes fails.
std::ostream& operator<<(std::ostream& os, const Ajustes& a) {
  return os << a.url << " | " << a.usuario << " | " << a.password << " | " << a.idHotel << " | " << a.recepcion << " | "
            << a.passTarjetas << " | " << a.nb << "," << a.bb << "," << a.hb << "," << a.fb << "," << a.ai;
}

Ajustes AjustesDe(const TChannelManager& c) {
  Ajustes a{c.URL, c.Usuario, c.Password, c.IdHotel, c.TipoRecepcion};
  if (auto* w = dynamic_cast<const TWuBook*>(&c)) {
    a.passTarjetas = w->PassTarjetas;
    a.nb = w->RegimenNB;
    a.bb = w->RegimenBB;
    a.hb = w->RegimenHB;
    a.fb = w->RegimenFB;
    a.ai = w->RegimenAI;
  }
  return a;
}

// GoogleTest builds a new fixture for each TEST_F, so changes to the session map don't carry over
// from one test to the next.
class FabricaChannelTest : public channel_test::ChannelDbTest {
 protected:
  FabricaChannelTest() {
    // The session holds other values than the hotel's settings for every key.
    sesion.ajustes = {{"URLChannel", "https://sesion.example/cm"},
                      {"IDHotelChannel", "77"},
                      {"UsrChannel", "movil"},
                      {"PassChannel", "pw-sesion"},
                      {"TipoRecepcionChannel", "0"},
                      {"PassTarjetasChannel", "pt-sesion"},
                      {"RegimenNBChannel", "SA"},
                      {"RegimenBBChannel", "AD"},
                      {"RegimenHBChannel", "MP"},
                      {"RegimenFBChannel", "PC"},
                      {"RegimenAIChannel", "TI"}};
    // ProveedorChannel is absent from both sets, so a test that depends on the configured name has
    // to set it. The reception type is 2 here and 0 in the session, both different from the 1 used
    // when the key is missing, so a value shows its source.
    for (const auto& [clave, valor] : std::map<std::string, std::string>{{"URLChannel", "https://hotel.example/cm"},
                                                                         {"IDHotelChannel", "4321"},
                                                                         {"UsrChannel", "hotel"},
                                                                         {"PassChannel", "pw-hotel"},
                                                                         {"TipoRecepcionChannel", "2"},
                                                                         {"PassTarjetasChannel", "pt-hotel"},
                                                                         {"RegimenNBChannel", "nb"},
                                                                         {"RegimenBBChannel", "bb"},
                                                                         {"RegimenHBChannel", "hb"},
                                                                         {"RegimenFBChannel", "fb"},
                                                                         {"RegimenAIChannel", "ai"}})
      Config(clave, valor);
  }
  // Managers may keep a pointer to this object; the tests hold them in locals, which are destroyed
  // before the fixture.
  Sesion sesion;
};

// Matching is exact: a change of case, a trailing space or an empty name each give no manager.
TEST_F(FabricaChannelTest, TheExactNamePicksTheProviderAnyOtherGivesNoneAndALine) {
  struct Caso {
    const char* proveedor;
    Clase clase;
  };
  const Caso casos[] = {
      {"WuBook", Clase::WuBook},     {"RoomCloud", Clase::RoomCloud}, {"wubook", Clase::Ninguna},
      {"ROOMCLOUD", Clase::Ninguna}, {"RoomCloud ", Clase::Ninguna},  {"", Clase::Ninguna},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("'") + c.proveedor + "'");
    // The line counts below are per case, so lines from the previous name must not remain.
    contexto.logChannel.Vaciar();
    const std::unique_ptr<TChannelManager> cm = CrearChannelManager(c.proveedor, *q, nullptr);
    EXPECT_EQ(ClaseDe(cm.get()), c.clase);
    // This second call also runs before the log is checked, so for an unknown name the two calls
    // together may add only one line.
    EXPECT_EQ(ClaseDe(NuevoChannelManager(c.proveedor).get()), c.clase);
    if (cm) {
      EXPECT_EQ(cm->Nombre, c.proveedor);
      EXPECT_EQ(cm->DatosSesion, nullptr);
      // Initialised: the hotel's settings and its three mapped room types.
      EXPECT_EQ(cm->IdHotel, 4321);
      EXPECT_EQ(cm->TiposHabitacion.size(), 3u);
      EXPECT_TRUE(contexto.logChannel.Lineas().empty());
    } else {
      // An ASSERT, because the next checks index element 0.
      ASSERT_EQ(contexto.logChannel.Lineas().size(), 1u);
      EXPECT_EQ(contexto.logChannel.Lineas()[0].first, kLogChannelError);
      EXPECT_EQ(contexto.logChannel.Lineas()[0].second,
                std::string("El proveedor de Channel Manager '") + c.proveedor + "' no es WuBook ni RoomCloud");
    }
  }
}

TEST_F(FabricaChannelTest, TheConfiguredProviderIsTheSessionsOrElseTheHotelsWithWuBookByDefault) {
  struct Caso {
    const char* nombre;
    const char* enSesion;  // nullptr: no session
    const char* enHotel;   // nullptr: key missing
    Clase clase;
  };
  // In the third row the session's "roomcloud" gives no manager although the hotel has a valid
  // "RoomCloud": an unknown session name doesn't fall back to the hotel's.
  const Caso casos[] = {
      {"session RoomCloud over hotel WuBook", "RoomCloud", "WuBook", Clase::RoomCloud},
      {"session WuBook over hotel RoomCloud", "WuBook", "RoomCloud", Clase::WuBook},
      {"session with a lower-case name", "roomcloud", "RoomCloud", Clase::Ninguna},
      {"no session: the hotel's", nullptr, "RoomCloud", Clase::RoomCloud},
      {"no session, no key: WuBook", nullptr, nullptr, Clase::WuBook},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case sets or removes the key, since the value of the previous case would otherwise
    // still be there.
    if (c.enHotel) Config("ProveedorChannel", c.enHotel);
    else QuitarConfig("ProveedorChannel");
    sesion.ajustes["ProveedorChannel"] = c.enSesion ? c.enSesion : "";
    // The null pointer is what selects the hotel's settings; the session object itself exists in
    // every case.
    ISesionDatos* s = c.enSesion ? &sesion : nullptr;
    const std::unique_ptr<TChannelManager> cm = CrearChannelManager(*q, s);
    EXPECT_EQ(ClaseDe(cm.get()), c.clase);
    if (cm) {
      EXPECT_EQ(cm->DatosSesion, s);
    }
  }
}

TEST_F(FabricaChannelTest, SettingsComeFromTheSessionOrFromTheHotelAtTheTimeOfTheCall) {
  const Ajustes deSesion{
      "https://sesion.example/cm", "movil", "pw-sesion", 77, 0, "pt-sesion", "SA", "AD", "MP", "PC", "TI"};
  const Ajustes deHotel{
      "https://hotel.example/cm", "hotel", "pw-hotel", 4321, 2, "pt-hotel", "nb", "bb", "hb", "fb", "ai"};
  for (const char* proveedor : {"WuBook", "RoomCloud"}) {
    SCOPED_TRACE(proveedor);
    const bool wubook = std::string(proveedor) == "WuBook";
    // RoomCloud has no card password or boards.
    auto esperado = [wubook](Ajustes a) {
      if (!wubook) a.passTarjetas = a.nb = a.bb = a.hb = a.fb = a.ai = "";
      return a;
    };

    auto conSesion = CrearChannelManager(proveedor, *q, &sesion);
    ASSERT_TRUE(conSesion);
    EXPECT_EQ(AjustesDe(*conSesion), esperado(deSesion));

    auto sinSesion = CrearChannelManager(proveedor, *q, nullptr);
    ASSERT_TRUE(sinSesion);
    EXPECT_EQ(AjustesDe(*sinSesion), esperado(deHotel));

    // A job's manager made later reads the settings as they are then; the
    // reception type is 1 when its key is missing.
    Config("IDHotelChannel", "999");
    QuitarConfig("TipoRecepcionChannel");
    Ajustes despues = deHotel;
    despues.idHotel = 999;
    despues.recepcion = 1;
    auto otro = CrearChannelManager(proveedor, *q, nullptr);
    ASSERT_TRUE(otro);
    EXPECT_EQ(AjustesDe(*otro), esperado(despues));
    // Puts back the two changed keys for the next pass: without this, RoomCloud's manager without
    // a session would read 999 and 1 where deHotel expects 4321 and 2.
    Config("IDHotelChannel", "4321");
    Config("TipoRecepcionChannel", "2");
  }
}

}  // namespace
