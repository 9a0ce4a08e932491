// What the channel manager hears of the mobile app's booking writes, over
// HTTPS on the real server class with fake RoomCloud and WuBook services over
// TLS: who is told under each IncrementarDisponibilidad setting, whether the
// nights a booking gives back are offered again, and that a channel that
// fails, cannot be reached or is not known leaves the booking stored once
// and the call answered true.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_channel_context.h"
#include "channel/fabricachannel.h"
#include "mobile_reservas_fixture.h"
#include "mobile_test_support.h"
#include "older_bookings_fixture.h"
#include "platform/scramble.h"
#include "support/fake_roomcloud.h"
#include "support/fake_wubook.h"

namespace {

using api_test::Config;
using api_test::ContextoChannel;
using mobile_reservas::Insertar;
using mobile_reservas::ReservaSql;
using mobile_reservas::Texto;
using mobile_test::MobileApi;
using mobile_test::Respuesta;
using older_bookings::Dia;
using older_bookings::Strings;
using testing_support::FakeRoomCloud;
using testing_support::FakeWuBook;
using testing_support::RoomCloudFault;
using testing_support::WuBookAccount;
using Json = nlohmann::ordered_json;

// Room type TRI (three rooms) is channel room "700".
const char kHabChannel[] = "700";
const std::string kErrorChannel = ": error actualizando la disponibilidad en Channel Manager: ";

enum class Op { Nueva, Cambio, Borrado, Anulacion };
const char* Nombre(Op op) {
  switch (op) {
    case Op::Nueva: return "new";
    case Op::Cambio: return "change";
    case Op::Borrado: return "delete";
    case Op::Anulacion: return "cancel";
  }
  return "";
}

// The app's booking: one TRI room for two nights from day `desde`.
Json ReservaApp(int desde, int numero = 0) {
  Json linea = {{"TIPOHAB_", "TRI"},
                {"REGIMEN_", "AD"},
                {"FECHA_ENTRADA", Dia(desde)},
                {"FECHA_SALIDA", Dia(desde + 2)},
                {"NUMADULTOS", "2"},
                {"SUPLEMENTOS", Json::array()},
                {"PRECIOS_DIA_ESTANCIA_DETALLE", Json::array()},
                {"PRECIOS_DIA_SUPL_DETALLE", Json::array()}};
  Json r = {{"FECHAIN", Dia(desde)},
            {"FECHAOUT", Dia(desde + 2)},
            {"TITULAR", "Huésped " + std::to_string(desde)},
            {"DETALLES", Json::array({linea})}};
  if (numero) {
    r["SERIE_"] = "1";
    r["RESERVA_"] = std::to_string(numero);
  }
  return r;
}

class MobileReservasChannel : public ::testing::Test {
 protected:
  // Bookings 1600 + i, each a TRI room on the two nights from Ventana(i).
  static constexpr int kReservas = 24;
  static int Ventana(int i) { return 30 + 8 * i; }

  MobileReservasChannel()
      : m(schema::Kind::Hotel,
          [](TestDb& db) {
            api_test::TipoTripleChannel(db, kHabChannel);
            for (int i = 0; i < kReservas; ++i) {
              ReservaSql r;
              r.numero = 1600 + i;
              r.desde = Ventana(i);
              r.tipo = "TRI";
              Insertar(db, r);
            }
          }),
        contexto(m.Api()) {
    rc.AddRoom(kHabChannel, "Triple");
    api_test::ConectarRoomCloud(m.Api(), rc);
  }

  // The settings a log-in copies into the session, then a new log-in.
  void Ajustes(bool activo, const std::string& incrementar, const std::string& proveedor = "RoomCloud") {
    Config(m.Db(), "Corvana", "ChannelManagerActivo", activo ? "True" : "False");
    Config(m.Db(), "ChannelManager", "IncrementarDisponibilidad", incrementar);
    Config(m.Db(), "ChannelManager", "ProveedorChannel", proveedor);
    ASSERT_EQ(m.Login("admin", "admin").valor, 0);
  }
  // The channel offers `unidades` of TRI on the two nights from `desde`.
  void Ofrecer(int desde, int unidades) {
    for (int d = desde; d < desde + 2; ++d) rc.SetAvailability(kHabChannel, Dia(d), unidades);
  }
  Strings Ofrecidas(int desde) const {
    Strings v;
    for (int d = desde; d < desde + 2; ++d) {
      const auto u = rc.Availability(kHabChannel, Dia(d));
      v.push_back(u ? std::to_string(*u) : "-");
    }
    return v;
  }
  std::vector<std::string> OperacionesDesde(size_t n) const {
    std::vector<std::string> v;
    const auto todas = rc.Requests();
    for (size_t i = n; i < todas.size(); ++i) v.push_back(todas[i].operation);
    return v;
  }
  // Runs `op` on booking 1600 + i (a new booking: in that window); returns
  // the call's answer and the booking's text.
  Respuesta Ejecutar(Op op, int i, std::string* texto) {
    const int numero = 1600 + i;
    *texto = Texto(numero);
    const std::string ruta = "/1/" + std::to_string(numero);
    switch (op) {
      case Op::Nueva: {
        const Respuesta r = m.Enviar("GuardarReservaMobile", ReservaApp(Ventana(i) + 4).dump());
        const Strings n = FilasConfirmadas(m.Db(), "SELECT RESERVAHOTEL_ FROM RESERVA_HOTEL WHERE TITULAR='Huésped " +
                                                       std::to_string(Ventana(i) + 4) + "'");
        if (n.size() == 1) *texto = Texto(std::stoi(n[0]));
        return r;
      }
      case Op::Cambio: return m.Enviar("ActualizarReservaMobile", ReservaApp(Ventana(i) + 4, numero).dump());
      case Op::Borrado: return m.Llamar("EliminarReservaMobile" + ruta);
      case Op::Anulacion: return m.Llamar("AnularReservaMobile" + ruta);
    }
    return {};
  }
  // The booking's state as stored: "n lines" for a live one, "cancelled", "gone".
  std::string Estado(int numero) {
    const Strings f =
        FilasConfirmadas(m.Db(), "SELECT R.ANULADA, (SELECT COUNT(*) FROM DETALLERESERVA_HOTEL D WHERE "
                                 "D.RESERVAHOTEL_=R.RESERVAHOTEL_ AND D.SERIE_=1) FROM RESERVA_HOTEL R WHERE "
                                 "R.SERIE_=1 AND R.RESERVAHOTEL_=" +
                                     std::to_string(numero));
    if (f.empty()) return "gone";
    if (f[0].substr(0, 1) == "S") return "cancelled";
    return f[0].substr(2) + " lines";
  }
  bool LogEmpieza(int nivel, const std::string& prefijo) {
    for (const auto& [n, t] : m.Api().Log().Lines())
      if (n == nivel && t.rfind(prefijo, 0) == 0) return true;
    return false;
  }

  FakeRoomCloud rc;
  MobileApi m;
  ContextoChannel contexto;
};

TEST_F(MobileReservasChannel, WithTheChannelManagerOffNoWriteReachesIt) {
  Ajustes(false, "S");
  const Op ops[] = {Op::Nueva, Op::Cambio, Op::Borrado, Op::Anulacion};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(Nombre(ops[i]));
    std::string texto;
    EXPECT_EQ(Ejecutar(ops[i], i, &texto).valor, true);
  }
  EXPECT_TRUE(rc.Requests().empty());
}

// Who is told under each IncrementarDisponibilidad, and whether the nights a
// booking gives back are offered again: the channel offers 9 units on the
// nights a booking takes (lowered to the hotel's 2 free rooms when told) and
// 1 unit on the nights it frees (raised by one only under "S").
TEST_F(MobileReservasChannel, IncrementarDisponibilidadDecidesWhoIsToldAndWhetherFreedNightsAreOffered) {
  using Ops = std::vector<std::string>;
  struct Caso {
    const char* incrementar;
    Op op;
    Ops operaciones;    // requests that reach the channel
    Strings tomadas;    // the taken nights afterwards ({} when the op takes none)
    Strings liberadas;  // the freed nights afterwards ({} when the op frees none)
  } casos[] = {
      {"P", Op::Nueva, {"view", "modify"}, {"2", "2"}, {}},
      {"P", Op::Cambio, {}, {"9", "9"}, {"1", "1"}},
      {"P", Op::Borrado, {}, {}, {"1", "1"}},
      {"P", Op::Anulacion, {}, {}, {"1", "1"}},
      {"S", Op::Nueva, {"view", "modify"}, {"2", "2"}, {}},
      {"S", Op::Cambio, {"view", "modify"}, {"2", "2"}, {"2", "2"}},
      {"S", Op::Borrado, {"view", "modify"}, {}, {"2", "2"}},
      {"S", Op::Anulacion, {"view", "modify"}, {}, {"2", "2"}},
      {"N", Op::Nueva, {"view", "modify"}, {"2", "2"}, {}},
      {"N", Op::Cambio, {"view", "modify"}, {"2", "2"}, {"1", "1"}},
      {"N", Op::Borrado, {"view"}, {}, {"1", "1"}},
      {"N", Op::Anulacion, {"view"}, {}, {"1", "1"}},
  };
  std::string incrementar;
  int i = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.incrementar) + " " + Nombre(c.op));
    if (incrementar != c.incrementar) {
      incrementar = c.incrementar;
      Ajustes(true, incrementar);
    }
    const int liberada = Ventana(i), tomada = Ventana(i) + 4;
    Ofrecer(liberada, 1);
    Ofrecer(tomada, 9);
    const size_t antes = rc.Requests().size();
    std::string texto;
    const Respuesta r = Ejecutar(c.op, i, &texto);
    EXPECT_EQ(r.valor, true) << r.error;
    EXPECT_EQ(OperacionesDesde(antes), c.operaciones);
    if (!c.tomadas.empty()) {
      EXPECT_EQ(Ofrecidas(tomada), c.tomadas);
    }
    if (!c.liberadas.empty()) {
      EXPECT_EQ(Ofrecidas(liberada), c.liberadas);
    }
    EXPECT_FALSE(LogEmpieza(2, "Corvana Mobile. Reserva " + texto + kErrorChannel));
    ++i;
  }
}

// The booking is committed before the channel hears of it: a channel that
// fails, is not listening or names no known provider is logged, and the call
// still answers true with its success line and the booking stored once.
TEST_F(MobileReservasChannel, AChannelFailureKeepsTheBookingStoredOnceAndAnswersTrue) {
  struct Caso {
    const char* nombre;
    Op op;
    std::function<void()> preparar;
    std::string estado;  // the booking afterwards
    std::string exito;   // start of the success line
  } casos[] = {
      {"download answers 500", Op::Nueva, [this] { rc.FailNext("view", RoomCloudFault::HttpError); }, "1 lines",
       "Corvana Mobile. Añadida la reserva "},
      {"upload answers 500", Op::Cambio, [this] { rc.FailNext("modify", RoomCloudFault::HttpError); }, "1 lines",
       "Corvana Mobile. Modificada la reserva "},
      {"nobody listening", Op::Borrado,
       [this] {
         Config(m.Db(), "ChannelManager", "URLChannel", "https://127.0.0.1:9/be/search/xml.jsp");
         Ajustes(true, "S");
       },
       "gone", "Corvana Mobile. Eliminada la reserva "},
      {"unknown provider", Op::Anulacion, [this] { Ajustes(true, "S", "Otro"); }, "cancelled",
       "Corvana Mobile. Anulada la reserva "},
  };
  Ajustes(true, "S");
  int i = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.preparar();
    Ofrecer(Ventana(i), 1);
    Ofrecer(Ventana(i) + 4, 9);
    std::string texto;
    const Respuesta r = Ejecutar(c.op, i, &texto);
    EXPECT_EQ(r.valor, true);
    EXPECT_EQ(r.error, "");
    const int numero = std::stoi(texto.substr(5));
    EXPECT_EQ(Estado(numero), c.estado);
    if (c.op == Op::Nueva) {
      EXPECT_EQ(FilasConfirmadas(m.Db(), "SELECT COUNT(*) FROM RESERVA_HOTEL WHERE TITULAR='Huésped " +
                                             std::to_string(Ventana(i) + 4) + "'"),
                (Strings{"1"}));
    }
    EXPECT_TRUE(m.LogContiene(0, c.exito + texto + " correctamente."));
    EXPECT_TRUE(LogEmpieza(2, "Corvana Mobile. Reserva " + texto + kErrorChannel)) << texto;
    // The channel keeps what it offered.
    EXPECT_EQ(Ofrecidas(Ventana(i) + 4), (Strings{"9", "9"}));
    ++i;
  }
  EXPECT_TRUE(m.LogContiene(
      2, "Corvana Mobile. Reserva " + Texto(1603) + kErrorChannel + TextoProveedorChannelDesconocido("Otro")));
}

TEST_F(MobileReservasChannel, WuBookHearsOfANewBookingAndADeletion) {
  FakeWuBook wb;
  const WuBookAccount cuenta;
  const long long hab = std::stoll(kHabChannel);
  wb.AddRoom(hab, "TRI", "Triple");
  Config(m.Db(), "ChannelManager", "URLChannel", wb.Url());
  Config(m.Db(), "ChannelManager", "IDHotelChannel", cuenta.lcode);
  m.Api().Ini().WriteString(
      "ChannelManager", "TokenWuBook",
      ScrambleString(cuenta.token, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
  m.Api().Ini().WriteString("Server", "FicheroCA", wb.CaFile());
  Ajustes(true, "S", "WuBook");
  auto ofrecidas = [&](int desde) {
    Strings v;
    for (int d = desde; d < desde + 2; ++d)
      v.push_back(std::to_string(wb.Availability(hab, older_bookings::F(d)).value_or(-1)));
    return v;
  };
  for (int d = Ventana(0); d < Ventana(0) + 6; ++d) {
    wb.SetAvailability(hab, older_bookings::F(d), d < Ventana(0) + 2 ? 1 : 9);
  }
  std::string texto;
  EXPECT_EQ(Ejecutar(Op::Nueva, 0, &texto).valor, true);
  EXPECT_EQ(ofrecidas(Ventana(0) + 4), (Strings{"2", "2"}));
  EXPECT_EQ(Ejecutar(Op::Borrado, 0, &texto).valor, true);
  EXPECT_EQ(ofrecidas(Ventana(0)), (Strings{"2", "2"}));
  EXPECT_FALSE(LogEmpieza(2, "Corvana Mobile. Reserva "));
  EXPECT_TRUE(rc.Requests().empty());
}

}  // namespace
