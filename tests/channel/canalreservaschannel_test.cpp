// The service jobs' channel steps done by the real providers: which names
// give a connection, and a cancelled booking's nights given back to the fake
// RoomCloud over TLS with the hotel's global settings.
#include "channel/canalreservaschannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "channel_fixture.h"
#include "foundation/serie.h"
#include "hotel/reservahotel.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "support/fake_roomcloud.h"

namespace {

using testing_support::FakeRoomCloud;
using testing_support::RoomCloudFault;

TEST(FabricaCanalReservas, OnlyTheProvidersExactNamesGiveAConnection) {
  struct Caso {
    const char* proveedor;
    bool conexion;
  };
  for (const Caso& c : {Caso{"WuBook", true}, Caso{"RoomCloud", true}, Caso{"wubook", false}, Caso{"", false}}) {
    SCOPED_TRACE(std::string("'") + c.proveedor + "'");
    EXPECT_EQ(FabricaCanalReservasChannel(c.proveedor) != nullptr, c.conexion);
  }
}

// The hotel's settings name the fake RoomCloud; IND (channel room "102") has
// three rooms and nothing stored holds them.
class CanalReservasTest : public channel_test::ChannelDbTest {
 protected:
  CanalReservasTest() {
    for (const char* id : {"101", "102", "103"}) rc.AddRoom(id, id);
    Config("URLChannel", rc.Url());
    Config("IDHotelChannel", "4321");
    Config("PassChannel", "clave-rc");
    ini.WriteString("Server", "FicheroCA", rc.CaFile());
    db.Exec("DELETE FROM BLOQUEO_HABITACION");
    db.Exec("DELETE FROM RESERVA_HOTEL");
  }
  static std::string Dia(int n) { return FormatDateTime("yyyy-mm-dd", Date().Val + n, InvariantFormat()); }

  // The cancelled booking 40/1/700 with one IND line for the nights +10 and
  // +11, loaded as the job holds it.
  std::unique_ptr<TReservaHotel> ReservaAnulada() {
    db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHAIN, FECHAOUT, ANULADA, FORZAR_CUPO, "
            "POR_CUPO) VALUES (40, 1, 700, '" +
            Dia(10) + "', '" + Dia(12) + "', 'S', 'N', 'N')");
    db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
            "FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 1, 700, 1, 'IND', '" +
            Dia(10) + "', '" + Dia(12) + "')");
    auto r = std::make_unique<TReservaHotel>();
    r->SetTipo(40);
    r->GetSerie()->SetSerie(1);
    r->SetNumero(700);
    EXPECT_EQ(r->Cargar(*q), 1);
    return r;
  }

  FakeRoomCloud rc;
};

TEST_F(CanalReservasTest, ACancelledBookingsNightsGoBackToTheChannel) {
  Config("ProveedorChannel", "WuBook");  // the connection's own provider counts, not this setting
  rc.SetAvailability("102", Dia(10), 1);
  rc.SetAvailability("102", Dia(11), 3);
  rc.SetAvailability("102", Dia(12), 0);
  auto reserva = ReservaAnulada();
  auto canal = FabricaCanalReservasChannel("RoomCloud");
  ASSERT_TRUE(canal);

  canal->ActualizarDisponibilidadReserva(*q, *reserva);

  // Night +10 rises by one; +11 already offers every free room; the
  // departure day is no night of the stay.
  EXPECT_EQ(rc.Availability("102", Dia(10)), std::optional<int>(2));
  EXPECT_EQ(rc.Availability("102", Dia(11)), std::optional<int>(3));
  EXPECT_EQ(rc.Availability("102", Dia(12)), std::optional<int>(0));
  EXPECT_TRUE(db.tr.InTransaction());  // the caller's transaction is left to the caller

  EXPECT_EQ(canal->GuardarLogChannel(*sql, *reserva), 1);
  EXPECT_EQ(Count("FROM LOG_CHANNEL WHERE NUMERORESERVA_ = 700 AND TIPO_HAB = 'IND' AND ANULADA = 'S'"), 1);
}

TEST_F(CanalReservasTest, AChannelThatDoesNotAnswerRaisesAndSendsNothing) {
  rc.SetAvailability("102", Dia(10), 1);
  auto reserva = ReservaAnulada();
  rc.FailNext("view", RoomCloudFault::HttpError);
  auto canal = FabricaCanalReservasChannel("RoomCloud");
  ASSERT_TRUE(canal);
  try {
    canal->ActualizarDisponibilidadReserva(*q, *reserva);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("actualización de la disponibilidad"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rc.Availability("102", Dia(10)), std::optional<int>(1));
  for (const auto& r : rc.Requests()) EXPECT_NE(r.operation, "modify");
}

}  // namespace
