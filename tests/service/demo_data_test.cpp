// The demo installation's data: the booking site finds its web rates priced
// for a year from the day the demo is built, and the service's settings list
// the web room types and rooms unless they list some already.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/booking_calendario.h"
#include "api/booking_precios.h"
#include "api/corvanasvc.h"
#include "api/servicesettings.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/rest/server.h"
#include "service/demo/demodata.h"
#include "support/fake_svc_context.h"
#include "support/testdb.h"

namespace {

std::string Producto(const TempDir& dir) { return dir.File("Tavero/Corvana"); }

// What the service gives the API over the demo's hotel database and its CorvanaSvc.ini.
struct DemoContext : FakeSvcContext {
  explicit DemoContext(const std::string& producto) {
    const std::string hotel = producto + "/Datos/HOTEL.FDB";
    AbrirHotel(hotel, 2);
    AbrirConfig(hotel, producto + "/QEWA.ini");
    AbrirIni(producto + "/CorvanaSvc.ini");
    versionBD = 9;  // the seed's version row
  }
};

std::string Base(api::CallContext& llamada, const char* tarifa, TDateTime in, TDateTime out) {
  return booking::CalcularPrecioBaseDetalle(llamada, "DOB", "SA", in, out, "N", "N", "N", "N", "N", "N", "N", 0, 0, 2,
                                            tarifa, EncodeDate(2031, 1, 1));
}

// Built on 2031-03-01, far from the seeded year 2027: what the site shows then
// comes from the demo's own prices (STD's lowest for DOB SA is 80; NRF is
// withdrawn on 2027-10-01).
TEST(DemoData, TheWebRatesArePricedForAYearFromTheBuildDay) {
  TempDir dir;
  const TDateTime hoy = EncodeDate(2031, 3, 1);
  const std::vector<std::string> creados = demo::CrearDatosDemo(dir.path, hoy);
  EXPECT_EQ(creados.size(), 2u);

  DemoContext contexto(Producto(dir));
  api::CallContext llamada(contexto, nullptr, "127.0.0.1");
  struct Case {
    const char* what;
    const char* tarifa;
    TDateTime in, out;
    const char* expected;
  } cases[] = {
      {"the first nights", "STD", hoy, hoy + 3, "240,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00"},
      {"the last nights", "STD", hoy + 362, hoy + 365, "240,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00"},
      {"one night past the year", "STD", hoy + 363, hoy + 366, "0,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00"},
      {"a withdrawn rate", "NRF", hoy, hoy + 3, "0,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Base(llamada, c.tarifa, c.in, c.out), c.expected);
  }
  // The calendar's last priced web day is the year's last.
  const auto calendario = nlohmann::json::parse(booking::GetDatosCalendarioJSON(llamada).Text());
  EXPECT_EQ(calendario.value("FECHA_MAX", ""), FormatDateTime("yyyy-mm-dd", hoy + 365)) << calendario.dump();
}

// The seed's own prices stay as they are where they already price a night.
TEST(DemoData, SeededNightsKeepTheirPrices) {
  TempDir dir;
  demo::CrearDatosDemo(dir.path, EncodeDate(2026, 12, 20));
  DemoContext contexto(Producto(dir));
  api::CallContext llamada(contexto, nullptr, "127.0.0.1");
  struct Case {
    const char* what;
    TDateTime in, out;
    const char* expected;
  } cases[] = {
      {"nights the demo priced, then seeded ones", EncodeDate(2026, 12, 30), EncodeDate(2027, 1, 2),
       "240,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00"},
      {"seeded summer nights, 20 more", EncodeDate(2027, 7, 10), EncodeDate(2027, 7, 13),
       "300,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Base(llamada, "STD", c.in, c.out), c.expected);
  }
}

TEST(DemoData, TheSettingsListTheWebRoomTypesAndRoomsUnlessTheyListSome) {
  struct Case {
    const char* what;
    std::vector<std::string> tiposAntes;  // keys of [TiposHabitaciones] before the build
    std::vector<std::string> tipos, habitaciones;
  } cases[] = {
      {"a new file", {}, {"DOB", "SUI"}, {"103", "301"}},
      {"types already listed", {"IND  (Individual)"}, {"IND"}, {"103", "301"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      std::filesystem::create_directories(Producto(dir));
      TIniFile antes(Producto(dir) + "/CorvanaSvc.ini");
      for (const std::string& k : c.tiposAntes) antes.WriteString(booking::kIniSectionRoomTypes, k, "1");
    }
    for (int vez = 0; vez < 2; ++vez) {
      SCOPED_TRACE(vez == 0 ? "built" : "built again");
      demo::CrearDatosDemo(dir.path, EncodeDate(2031, 3, 1));
      TIniFile ini(Producto(dir) + "/CorvanaSvc.ini");
      EXPECT_EQ(booking::IniListCodes(ini, booking::kIniSectionRoomTypes), c.tipos);
      EXPECT_EQ(booking::IniListCodes(ini, booking::kIniSectionRooms), c.habitaciones);
    }
  }
}

}  // namespace
