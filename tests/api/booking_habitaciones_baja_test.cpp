// Withdrawn rooms over HTTPS, on both schema generations: a room withdrawn
// on or before a night (FECHABAJA) is not free that night, in the count of
// free rooms, in the room a save chooses and in the save itself; withdrawn
// after the stay's last night (on the departure day or later) it still is.
// The stay is the one night of day 10 from today.
//
// Older seed: DBL rooms 101-103 in service and 104 withdrawn long ago, SUI
// 301 alone. Newer seed: SUI 301 alone (sold on the web), and room type TRI
// with rooms 501-503 added here; DOB 104 withdrawn on 2027-06-01.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "mobile_test_support.h"
#include "older_bookings_fixture.h"

namespace {

using api_test::ApiServer;
using api_test::ResultInt;
using api_test::ResultText;
using namespace older_bookings;

const std::string kCliente =
    "D--11111111H--2020-01-15--Eva--Sol--Mar--M--1990-05-01--724--Calle 1--Bilbao--48--16--724--944000000--"
    "600000000--48001--eva@example.com--VISA--4111111111111111--2030-12-31--";

struct Baja {
  const char* nombre;
  const char* fecha;  // FECHABAJA as days from today; "" for none
  bool libre;
};
// On, before and after the night of day 10.
const Baja kBajas[] = {
    {"withdrawn before the night", "9", false},
    {"withdrawn on the night", "10", false},
    {"withdrawn on the departure day", "11", true},
    {"withdrawn later", "30", true},
    {"never withdrawn", "", true},
};

std::string FechaBaja(const Baja& b) { return *b.fecha ? Sql(std::stoi(b.fecha)) : "NULL"; }

std::string GuardarV4(ApiServer& api, const std::string& tipo) {
  return ResultText(api.Get("GuardarReserva/" + SegmentoURL("Eva Sol--600111222--2024-05-01--0--7--20--") + "/" +
                            SegmentoURL(kCliente) + "/" +
                            SegmentoURL(Linea{.campo1 = tipo, .entra = 10, .sale = 11}.Texto())));
}

TEST(WithdrawnRoomsOlder, ARoomWithdrawnOnOrBeforeTheNightIsNeitherCountedNorChosenNorSaved) {
  for (const Baja& b : kBajas) {
    SCOPED_TRACE(b.nombre);
    ApiServer api(schema::Kind::HotelV4, [&b](TestDb& db) {
      Ejecutar(db, {"UPDATE HABITACION SET FECHABAJA=" + FechaBaja(b) + " WHERE HABITACION_ IN ('301', '101')"});
    });
    // The count: SUI has only room 301.
    EXPECT_EQ(ResultInt(api.Get("GetHabitacionesLibresTipo/SUI/" + Dia(10) + "/" + Dia(11))), b.libre ? 1 : 0);
    // A provisional save of SUI.
    const std::string provisional = GuardarV4(api, "SUI");
    EXPECT_EQ(provisional == "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA", !b.libre) << provisional;
    // The choice: the web gives the first room it lists of those free.
    api.Ini().WriteBool("Reservas", "AsignarHabitacion", true);
    api.Ini().WriteString("NumerosHabitaciones", "101  ( DBL )", "");
    api.Ini().WriteString("NumerosHabitaciones", "102  ( DBL )", "");
    const std::string loc = GuardarV4(api, "DBL");
    ASSERT_EQ(loc.size(), 16u) << loc;
    EXPECT_EQ(FilasConfirmadas(api.Db(), "SELECT HABITACION_ FROM DETALLERESERVA_CORVANA WHERE RESERVA_=" +
                                             std::to_string(std::stoi(loc.substr(9)))),
              Strings{b.libre ? "101" : "102"});
  }
}

// Three provisional saves of DBL for one night fill the three rooms in
// service: the fourth is refused, the withdrawn room 104 never counts.
TEST(WithdrawnRoomsOlder, ProvisionalSavesStopAtTheRoomsInService) {
  ApiServer api(schema::Kind::HotelV4);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GuardarV4(api, "DBL").substr(0, 1), "P");
  }
  EXPECT_EQ(GuardarV4(api, "DBL"), "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA");
  EXPECT_EQ(FilasConfirmadas(api.Db(), "SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL WHERE FECHAIN=" + Sql(10)),
            Strings{"3"});
}

// SUI's MAXIMO is set to 0 here, so that its figure is its rooms in service:
// with MAXIMO above them a line may be saved without a room.
TEST(WithdrawnRoomsNewer, ARoomWithdrawnOnOrBeforeTheNightIsNeitherCountedNorChosenNorSaved) {
  const std::string cabecera = "Ana Ruiz--600111222--" + Dia(0) + "--0--5--20,5--";
  auto guardar = [&](ApiServer& api, const char* tipo) {
    const std::string linea = std::string("[") + tipo + "--AD--" + Dia(10) + "--" + Dia(11) +
                              "--N--N--N--N--N--N--N--0--2--0--2--110--------------]";
    return ResultText(
        api.Get("GuardarReserva/" + SegmentoURL(cabecera) + "/" + SegmentoURL(kCliente) + "/" + SegmentoURL(linea)));
  };
  for (const Baja& b : kBajas) {
    SCOPED_TRACE(b.nombre);
    ApiServer api(schema::Kind::Hotel, [&b](TestDb& db) {
      api_test::TipoTriple(db);
      db.ExecCommitted("UPDATE TIPOHABITACION SET MAXIMO=0 WHERE TIPOHABITACION_='SUI'");
      db.ExecCommitted("UPDATE HABITACION SET FECHABAJA=" + FechaBaja(b) + " WHERE HABITACION_ IN ('301', '501')");
    });
    EXPECT_EQ(ResultInt(api.Get("GetHabitacionesLibresTipo/SUI/" + Dia(10) + "/" + Dia(11))), b.libre ? 1 : 0);
    EXPECT_EQ(ResultInt(api.Get("GetHabitacionesLibresTipo/TRI/" + Dia(10) + "/" + Dia(11))), b.libre ? 3 : 2);
    const std::string suite = guardar(api, "SUI");
    EXPECT_EQ(suite == "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA", !b.libre) << suite;
    const std::string loc = guardar(api, "TRI");
    ASSERT_EQ(loc.size(), 20u) << loc;
    // The line's room is the first one in service; the choice also passes
    // over a room withdrawn on the departure day, which the count keeps.
    const bool primera = b.libre && std::string(b.fecha) != "11";
    EXPECT_EQ(api.Db().Valor("SELECT D.HABITACION_ FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON "
                             "R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ WHERE "
                             "R.LOCALIZADOR_='" +
                             loc + "'"),
              primera ? "501" : "502");
  }
}

// The mobile app's free rooms of a stay: DOB 104 is withdrawn on 2027-06-01.
TEST(WithdrawnRoomsNewer, TheMobileFreeRoomListLeavesOutARoomWithdrawnOnOrBeforeANight) {
  // 104 is otherwise in order here (the seed has it out of order).
  mobile_test::MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted("UPDATE HABITACION SET DISPONIBLE='S' WHERE HABITACION_='104'");
  });
  struct Caso {
    const char* nombre;
    const char* entrada;
    const char* salida;
    std::vector<std::string> habitaciones;
  };
  const Caso casos[] = {
      {"the night before", "2027-05-31", "2027-06-01", {"101", "102", "103", "104"}},
      {"the night of the withdrawal", "2027-06-01", "2027-06-02", {"101", "102", "103"}},
      {"a stay across it", "2027-05-30", "2027-06-02", {"101", "102", "103"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const mobile_test::Respuesta r =
        m.Llamar(std::string("GetHabitacionesDetalleLibres/") + c.entrada + "/" + c.salida + "/DOB");
    EXPECT_EQ(r.error, "");
    std::vector<std::string> habitaciones;
    for (const auto& h : r.valor.at("HABITACIONES")) habitaciones.push_back(h.at("HABITACION_").get<std::string>());
    EXPECT_EQ(habitaciones, c.habitaciones);
  }
}

}  // namespace
