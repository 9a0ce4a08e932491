// The older schema's WuBook availability sync against fake WuBook services
// over TLS, on a seeded older-generation hotel database: which lines and
// nights are checked, the free count, when a night is corrected, tokens,
// the bodies written, what the logs hold and how failures end a run.
#include "channel/wubookv4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "channel_context.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "support/fake_wubook.h"
#include "support/testdb.h"

using testing_support::FakeWuBook;
using testing_support::WuBookAccount;
using testing_support::WuBookFault;
using testing_support::WuBookRequest;

namespace {

std::string LeerFichero(const std::string& ruta) {
  std::ifstream f(ruta);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The booking the tests check, the nights they use (far from the seeded
// bookings) and the channel rooms of the test's own room type.
constexpr int32_t kReserva = 900;
constexpr int32_t kIdHotel = 1234567;
constexpr int32_t kHabChannel = 77;
const char* const kNoche = "10/03/2031";

class WuBookV4Test : public ::testing::Test {
 protected:
  WuBookV4Test() : db(schema::Kind::HotelV4, true), q(db.Query()) {
    // One CA bundle trusting both fakes: acquire_token goes to the account's
    // URL (tokens), everything else to the settings' endpoint (wb).
    ca = db.dir.File("ca.pem");
    std::ofstream(ca) << LeerFichero(tokens.CaFile()) << LeerFichero(wb.CaFile());
    conexion.url = wb.Url();
    conexion.http.caFile = ca;
    conexion.http.timeoutMs = 20000;
    Cuenta(tokens.Url());
    // A room type of six rooms sold as one channel room.
    db.Exec("INSERT INTO TIPOHAB (TIPOHAB_, DESCRIPCION) VALUES ('TST', 'Prueba')");
    for (int i = 1; i <= 6; ++i)
      db.Exec("INSERT INTO HABITACION (HABITACION_, TIPOHAB_) VALUES ('T" + std::to_string(i) + "', 'TST')");
    db.Exec("INSERT INTO CM_HABITACION (TIPO_HAB_CORVANA, ID_HABITACION_) VALUES ('TST', " +
            std::to_string(kHabChannel) + ")");
  }
  ~WuBookV4Test() override {
    q->Close();
    if (db.tr.InTransaction()) db.tr.Rollback();
  }

  void Cuenta(const std::string& url, const WuBookAccount& c = WuBookAccount()) {
    db.Exec("DELETE FROM CM_CHANNEL");
    db.Exec("INSERT INTO CM_CHANNEL (ID_HOTEL, TIPO_RECEPCION, KEY_TAVERO, USR_HOTEL, PASS_HOTEL, URL) VALUES (" +
            std::to_string(kIdHotel) + ", 1, '" + c.providerKey + "', '" + c.user + "', '" + c.password + "', '" + url +
            "')");
  }
  // A booking header and its lines: (room or "" for none, arrival, departure).
  void Reserva(int32_t numero, const char* anulada, std::vector<std::vector<std::string>> lineas) {
    const std::string n = std::to_string(numero);
    db.Exec("INSERT INTO RESERVA_CORVANA (RESERVA_, ANULADA) VALUES (" + n + ", '" + anulada + "')");
    for (const auto& l : lineas)
      db.Exec("INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT) VALUES (" + n + ", " +
              (l[0].empty() ? "NULL" : "'" + l[0] + "'") + ", '" + l[1] + "', '" + l[2] + "')");
  }
  // A provisional booking (numbered from 600) with one line of the type.
  void Provisional(int32_t numero, const char* anulada, const char* habitacion, const std::string& entrada,
                   const std::string& salida) {
    const std::string n = std::to_string(600 + numero);
    db.Exec("INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, ANULADA) VALUES (" + n + ", '" + anulada + "')");
    db.Exec("INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, NUMERO_, TIPOHAB_, HABITACION_, FECHAIN, FECHAOUT) "
            "VALUES (" +
            n + ", 1, 'TST', " + (habitacion ? "'" + std::string(habitacion) + "'" : "NULL") + ", '" + entrada +
            "', '" + salida + "')");
  }
  TSincronizacionWuBookV4 Sync() { return TSincronizacionWuBookV4(conexion, registro); }
  // The message the decrease of the test's booking raises; "" when it raises nothing.
  std::string Fallo() {
    try {
      Sync().DisminuirDisponibilidadChannel(*q, kReserva, kIdHotel);
    } catch (const Exception& e) {
      return e.what();
    }
    return std::string();
  }

  std::vector<std::string> Llamadas(const FakeWuBook& f) const {
    std::vector<std::string> m;
    for (const WuBookRequest& r : f.Requests()) m.push_back(r.method);
    return m;
  }
  // Both logs in one text, for failure messages and secret checks.
  std::string Logs() const {
    std::string t;
    for (const auto& l : registro.log.Lineas()) t += "S" + std::to_string(l.first) + " " + l.second + "\n";
    for (const auto& l : registro.logChannel.Lineas())
      t += std::string("C").append(std::to_string(l.first)) + " " + l.second + "\n";
    return t;
  }

  FakeWuBook tokens, wb;
  TestDb db;
  std::unique_ptr<TIBQuery> q;
  std::string ca;
  TConexionWuBookV4 conexion;
  FakeSvcContext registro;  // both logs, in memory
};

using Metodos = std::vector<std::string>;

// ---- settings ----

TEST(WuBookV4Settings, EndpointLimitAndTrustComeFromTheSettingsFile) {
  TempDir dir;
  const TConexionWuBookV4 defecto = LeerConexionWuBookV4(nullptr);
  EXPECT_EQ(defecto.url, "https://wired.wubook.net/xrws/");
  EXPECT_EQ(defecto.http.timeoutMs, 120000);
  EXPECT_TRUE(defecto.http.verifyPeer);
  EXPECT_FALSE(defecto.http.allowPlainHttp);

  TIniFile ini(dir.File("CorvanaSvc.ini"));
  ini.WriteString("ChannelManager", "URLWuBook", "https://127.0.0.1:9/xrws");
  ini.WriteString("ChannelManager", "TimeoutChannel", "7");
  ini.WriteString("Server", "FicheroCA", "/etc/ca.pem");
  const TConexionWuBookV4 c = LeerConexionWuBookV4(&ini);
  EXPECT_EQ(c.url, "https://127.0.0.1:9/xrws");
  EXPECT_EQ(c.http.timeoutMs, 7000);
  EXPECT_EQ(c.http.caFile, "/etc/ca.pem");
  EXPECT_TRUE(c.http.verifyPeer);
}

TEST(WuBookV4Settings, ATokenIsLoggedByItsLastFourCharactersOnly) {
  EXPECT_EQ(TokenEnLog("tst-0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0"), "****e9f0");
  EXPECT_EQ(TokenEnLog("abcde"), "****bcde");
  EXPECT_EQ(TokenEnLog("abcd"), "****");
  EXPECT_EQ(TokenEnLog(""), "****");
}

// ---- the free count ----

TEST_F(WuBookV4Test, FreeCountLeavesOutBookedAndBlockedRoomsAndSubtractsUnassignedProvisionalLines) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> sql;  // run before counting the night of 10 March 2031
    int libres;
  };
  auto linea = [](const char* hab, const char* anulada, const char* entrada, const char* salida) {
    return std::vector<std::string>{
        std::string("INSERT INTO RESERVA_CORVANA (RESERVA_, ANULADA) VALUES (501, ") + anulada + ")",
        std::string("INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT) VALUES (501, ") +
            hab + ", '" + entrada + "', '" + salida + "')"};
  };
  auto bloqueo = [](const char* hab, const char* ini, const char* fin) {
    return std::vector<std::string>{std::string("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_INI, "
                                                "FECHA_FIN) VALUES (9, ") +
                                    hab + ", '" + ini + "', '" + fin + "')"};
  };
  const Caso casos[] = {
      {"nothing taken", {}, 6},
      {"a booked room", linea("'T1'", "'N'", "2031-03-09", "2031-03-11"), 5},
      {"cancelled flag NULL still holds its room", linea("'T1'", "NULL", "2031-03-10", "2031-03-11"), 5},
      {"a cancelled booking holds nothing", linea("'T1'", "'S'", "2031-03-09", "2031-03-11"), 6},
      {"a stay leaving that morning holds nothing", linea("'T1'", "'N'", "2031-03-08", "2031-03-10"), 6},
      {"a stay arriving the next day holds nothing", linea("'T1'", "'N'", "2031-03-11", "2031-03-12"), 6},
      {"a line without a room closes no room", linea("NULL", "'N'", "2031-03-09", "2031-03-11"), 6},
      {"a blocked room", bloqueo("'T2'", "2031-03-10", "2031-03-11"), 5},
      {"a block without a room closes no room", bloqueo("NULL", "2031-03-01", "2031-03-31"), 6},
      {"a block ending that day", bloqueo("'T2'", "2031-03-01", "2031-03-10"), 6},
      // A room withdrawn on or before the night is not free that night.
      {"a room withdrawn before the night", {"UPDATE HABITACION SET FECHABAJA='2031-03-09' WHERE HABITACION_='T3'"}, 5},
      {"a room withdrawn on the night", {"UPDATE HABITACION SET FECHABAJA='2031-03-10' WHERE HABITACION_='T3'"}, 5},
      {"a room withdrawn the next day", {"UPDATE HABITACION SET FECHABAJA='2031-03-11' WHERE HABITACION_='T3'"}, 6},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("SAVEPOINT CASO");
    for (const std::string& s : c.sql) db.Exec(s);
    EXPECT_EQ(TSincronizacionWuBookV4::ContarHabitacionesLibresTipo(*q, "TST", EncodeDate(2031, 3, 10),
                                                                    EncodeDate(2031, 3, 11)),
              c.libres);
    db.Exec("ROLLBACK TO SAVEPOINT CASO");
  }
  // Provisional lines of the type without a room each take one; with a room
  // or cancelled they take none; more of them than rooms gives a negative count.
  Provisional(1, "N", nullptr, "2031-03-10", "2031-03-11");
  Provisional(2, "N", "T3", "2031-03-10", "2031-03-11");
  Provisional(3, "S", nullptr, "2031-03-10", "2031-03-11");
  EXPECT_EQ(TSincronizacionWuBookV4::ContarHabitacionesLibresTipo(*q, "TST", EncodeDate(2031, 3, 10),
                                                                  EncodeDate(2031, 3, 11)),
            5);
  for (int i = 4; i <= 10; ++i) Provisional(i, "N", nullptr, "2031-03-10", "2031-03-11");
  EXPECT_EQ(TSincronizacionWuBookV4::ContarHabitacionesLibresTipo(*q, "TST", EncodeDate(2031, 3, 10),
                                                                  EncodeDate(2031, 3, 11)),
            -2);
}

// ---- which lines and nights ----

TEST_F(WuBookV4Test, EachGroupedLineAndChannelRoomIsCheckedForItsNightsWithATokenOfItsOwn) {
  // DBL maps to two channel rooms (1101, 1102), IND to one (1201). Two DBL
  // lines with the same stay form one group per channel room; the line
  // without a room takes no part. DBL keeps 2 of its 4 rooms (104, withdrawn
  // in the seed, is put back in service), IND 1 of 2.
  db.Exec("UPDATE HABITACION SET FECHABAJA=NULL WHERE HABITACION_='104'");
  Reserva(kReserva, "N",
          {{"101", "2031-03-10", "2031-03-12"},
           {"102", "2031-03-10", "2031-03-12"},
           {"201", "2031-03-10", "2031-03-11"},
           {"", "2031-03-10", "2031-03-20"}});
  wb.SetAvailability(1101, "10/03/2031", 5);  // more than free: lowered to 2
  wb.SetAvailability(1101, "11/03/2031", 1);  // fewer: left alone on this path
  wb.SetAvailability(1102, "10/03/2031", 2);
  wb.SetAvailability(1102, "11/03/2031", 2);
  wb.SetAvailability(1201, "10/03/2031", 2);  // lowered to 1
  wb.SetAvailability(1101, "12/03/2031", 9);  // the departure day is no night

  Sync().DisminuirDisponibilidadChannel(*q, kReserva, kIdHotel);

  EXPECT_EQ(Llamadas(tokens), (Metodos{"acquire_token", "acquire_token", "acquire_token"}));
  EXPECT_EQ(Llamadas(wb),
            (Metodos{"fetch_rooms_values", "update_avail", "fetch_rooms_values", "release_token", "fetch_rooms_values",
                     "fetch_rooms_values", "release_token", "fetch_rooms_values", "update_avail", "release_token"}))
      << Logs();
  EXPECT_EQ(wb.Availability(1101, "10/03/2031"), 2);
  EXPECT_EQ(wb.Availability(1101, "11/03/2031"), 1);
  EXPECT_EQ(wb.Availability(1102, "10/03/2031"), 2);
  EXPECT_EQ(wb.Availability(1201, "10/03/2031"), 1);
  EXPECT_EQ(wb.Availability(1101, "12/03/2031"), 9);
  // The room and the day each fetch asked for, in order.
  std::vector<std::string> pedidos;
  for (const WuBookRequest& r : wb.Requests())
    if (r.method == "fetch_rooms_values")
      pedidos.push_back(r.params.at(4).items.at(0).text + " " + r.params.at(2).text);
  EXPECT_EQ(pedidos, (std::vector<std::string>{"1101 10/03/2031", "1101 11/03/2031", "1102 10/03/2031",
                                               "1102 11/03/2031", "1201 10/03/2031"}));
  EXPECT_TRUE(registro.log.Tiene(
      0, "* Disminuyendo disponibilidad en el channel manager para la habitación con ID 1101 para el día "
         "10/03/2031"));
  EXPECT_TRUE(registro.logChannel.Tiene(
      0, "* Disminuyendo disponibilidad en el channel manager para la habitación con ID 1201 para el día "
         "10/03/2031"));
  EXPECT_TRUE(registro.logChannel.Tiene(0, "** COMPROBANDO DISPONIBILIDAD ACTUAL DEL CHANNEL MANAGER. **"));
}

TEST_F(WuBookV4Test, ANightIsSetToTheFreeCountOnlyWhereTheChannelOffersTooManyOrTooFew) {
  struct Caso {
    const char* nombre;
    bool aumentar;      // after a cancellation; else after a booking
    int ocupadas;       // other rooms of the type booked that night (of 6; the
                        // booking checked holds T6 unless cancelled)
    int provisionales;  // unassigned provisional lines of the type that night
    int ofrecidas;      // the channel's units; -1: its fetch fails
    int enviadas;       // units sent; -1: nothing sent
  };
  const Caso casos[] = {
      {"booking: free 3, offered 5 -> 3", false, 2, 0, 5, 3},
      {"booking: free 5, offered 3 -> nothing", false, 0, 0, 3, -1},
      {"booking: free equal to offered -> nothing", false, 2, 0, 3, -1},
      {"booking: the channel's figure unreadable -> nothing", false, 0, 0, -1, -1},
      {"booking: free -2, offered 2 -> 0, never negative", false, 0, 7, 2, 0},
      {"booking: free -2, offered 0 -> nothing", false, 0, 7, 0, -1},
      {"cancellation: free 4, offered 2 -> 4", true, 2, 0, 2, 4},
      {"cancellation: free 2, offered 2 -> nothing", true, 4, 0, 2, -1},
      {"cancellation: free 2, offered 5 -> nothing", true, 4, 0, 5, -1},
      {"cancellation: free 0, the channel's figure unreadable -> 0", true, 6, 0, -1, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("SAVEPOINT CASO");
    FakeWuBook canal;  // a fresh channel per case
    std::ofstream(ca) << LeerFichero(tokens.CaFile()) << LeerFichero(canal.CaFile());
    conexion.url = canal.Url();
    // The booking being checked holds a room unless it was cancelled.
    Reserva(kReserva, c.aumentar ? "S" : "N", {{"T6", "2031-03-10", "2031-03-11"}});
    for (int i = 1; i <= c.ocupadas; ++i)
      Reserva(kReserva + i, "N", {{std::string("T").append(std::to_string(i)), "2031-03-10", "2031-03-11"}});
    for (int i = 1; i <= c.provisionales; ++i) Provisional(i, "N", nullptr, "2031-03-10", "2031-03-11");
    if (c.ofrecidas >= 0) canal.SetAvailability(kHabChannel, kNoche, c.ofrecidas);
    else canal.FailNext("fetch_rooms_values", WuBookFault::ErrorCode, "Room not found");

    if (c.aumentar) Sync().AumentarDisponibilidadChannel(*q, kReserva, kIdHotel);
    else Sync().DisminuirDisponibilidadChannel(*q, kReserva, kIdHotel);

    const Metodos esperados = c.enviadas >= 0 ? Metodos{"fetch_rooms_values", "update_avail", "release_token"}
                                              : Metodos{"fetch_rooms_values", "release_token"};
    EXPECT_EQ(Llamadas(canal), esperados) << Logs();
    if (c.enviadas >= 0) {
      EXPECT_EQ(canal.Availability(kHabChannel, kNoche), c.enviadas);
    }
    db.Exec("ROLLBACK TO SAVEPOINT CASO");
  }
}

// ---- tokens ----

TEST_F(WuBookV4Test, WithoutATokenNothingIsAskedSentOrReleased) {
  struct Caso {
    const char* nombre;
    bool cuenta;  // a CM_CHANNEL row
    bool credencialesBuenas;
    bool respuestaVacia;
    const char* linea;  // the level-2 service log line; nullptr: none
  };
  const Caso casos[] = {
      {"no account row", false, true, false, nullptr},
      {"credentials refused", true, false, false, "* Se ha producido un error en la petición de token: "},
      {"empty reply", true, true, true, "* No se ha recibido ningún token."},
  };
  Reserva(kReserva, "N", {{"T1", "2031-03-10", "2031-03-12"}});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    FakeWuBook cuenta, canal;
    std::ofstream(ca) << LeerFichero(cuenta.CaFile()) << LeerFichero(canal.CaFile());
    conexion.url = canal.Url();
    WuBookAccount a;
    if (!c.credencialesBuenas) a.password = "otra";
    Cuenta(cuenta.Url(), a);
    if (!c.cuenta) db.Exec("DELETE FROM CM_CHANNEL");
    if (c.respuestaVacia) cuenta.FailNext("acquire_token", WuBookFault::EmptyResponse);
    registro.log.Vaciar();
    registro.logChannel.Vaciar();

    Sync().DisminuirDisponibilidadChannel(*q, kReserva, kIdHotel);

    EXPECT_EQ(Llamadas(cuenta), c.cuenta ? Metodos{"acquire_token"} : Metodos{});
    EXPECT_TRUE(canal.Requests().empty());  // no fetch, no update, no release of "-1"
    if (c.linea) {
      EXPECT_TRUE(registro.log.Tiene(2, c.linea)) << Logs();
    }
    if (!c.credencialesBuenas) {
      EXPECT_TRUE(registro.log.Tiene(2, "* Invalid credentials")) << Logs();
    }
  }
}

// ---- bodies and logs ----

TEST_F(WuBookV4Test, RequestBodiesAreWrittenByteForByteWithValuesEscaped) {
  WuBookAccount a;
  a.user = "hotel & <playa>";
  a.password = "cl\"ave<&";
  FakeWuBook cuenta(a), canal(a);
  std::ofstream(ca) << LeerFichero(cuenta.CaFile()) << LeerFichero(canal.CaFile());
  conexion.url = canal.Url();
  Cuenta(cuenta.Url(), a);
  canal.SetAvailability(kHabChannel, kNoche, 6);  // one more than free
  Reserva(kReserva, "N", {{"T1", "2031-03-10", "2031-03-11"}});

  Sync().DisminuirDisponibilidadChannel(*q, kReserva, kIdHotel);

  auto S = [](const std::string& t) { return "<param><value><string>" + t + "</string></value></param>"; };
  const std::string fin = "</params></methodCall>";
  const std::string t = a.token;
  ASSERT_EQ(cuenta.Requests().size(), 1u);
  // The fake read the values back as they were: the escaping held.
  EXPECT_EQ(cuenta.Requests()[0].params.at(0).text, a.user);
  EXPECT_EQ(cuenta.Requests()[0].params.at(1).text, a.password);
  EXPECT_EQ(cuenta.Requests()[0].http.body, "<methodCall><methodName>acquire_token</methodName><params>" +
                                                S("hotel &amp; &lt;playa&gt;") + S("cl\"ave&lt;&amp;") +
                                                S(a.providerKey) + fin);
  const auto r = canal.Requests();
  ASSERT_EQ(Llamadas(canal), (Metodos{"fetch_rooms_values", "update_avail", "release_token"})) << Logs();
  EXPECT_EQ(r[0].http.body, "<methodCall><methodName>fetch_rooms_values</methodName><params>" + S(t) + S("1234567") +
                                S(kNoche) + S(kNoche) +
                                "<param><value><array><data><value><int>77</int></value></data></array></value>"
                                "</param>" +
                                fin);
  EXPECT_EQ(r[1].http.body, "<methodCall><methodName>update_avail</methodName><params>" + S(t) + S("1234567") +
                                S(kNoche) +
                                "<param><value><array><data><value><struct><member><name>id</name><value>77</value>"
                                "</member><member><name>days</name><value><array><data><value><struct><member>"
                                "<name>avail</name><value><int>5</int></value></member></struct></value></data>"
                                "</array></value></member></struct></value></data></array></value></param>" +
                                fin);
  EXPECT_EQ(r[2].http.body, "<methodCall><methodName>release_token</methodName><params>" + S(t) + fin);
  EXPECT_EQ(r[0].http.headers.at("content-type"), "text/xml; charset=utf-8");
}

TEST_F(WuBookV4Test, NoTokenPasswordUserOrKeyReachesEitherLog) {
  Reserva(kReserva, "N", {{"T1", "2031-03-10", "2031-03-11"}});
  wb.SetAvailability(kHabChannel, kNoche, 6);
  wb.FailNext("update_avail", WuBookFault::ErrorCode, "Availability refused");
  wb.FailNext("release_token", WuBookFault::ErrorCode, "Token expired");

  Sync().DisminuirDisponibilidadChannel(*q, kReserva, kIdHotel);

  const WuBookAccount a;
  const std::string logs = Logs();
  for (const std::string& secreto : {a.token, a.user, a.password, a.providerKey})
    EXPECT_EQ(logs.find(secreto), std::string::npos) << secreto << "\n" << logs;
  EXPECT_TRUE(registro.log.Tiene(0, "* Token adquirido: ****e9f0")) << logs;
  EXPECT_TRUE(registro.log.Tiene(0, "* Liberando token ****e9f0 (release_token)")) << logs;
  EXPECT_TRUE(registro.log.Tiene(2, "* Se ha producido un error en la liberación del token ****e9f0"));
  EXPECT_TRUE(registro.log.Tiene(2, "* Token expired"));
  EXPECT_TRUE(registro.log.Tiene(2, "* Ha fallado el proceso de modificación de disponibilidad de la habitación 77)"));
  EXPECT_TRUE(registro.log.Tiene(2, "* Availability refused"));
  EXPECT_TRUE(registro.logChannel.Tiene(0, "* Adquiriendo token de conexión (acquire_token)"));
}

// ---- failures ----

TEST_F(WuBookV4Test, ARefusedUpdateIsLoggedAndTheNextNightsStillChecked) {
  Reserva(kReserva, "N", {{"T1", "2031-03-10", "2031-03-13"}});
  for (const char* d : {"10/03/2031", "11/03/2031", "12/03/2031"}) wb.SetAvailability(kHabChannel, d, 9);
  wb.FailNext("update_avail", WuBookFault::ErrorCode, "Availability refused");

  Sync().DisminuirDisponibilidadChannel(*q, kReserva, kIdHotel);

  EXPECT_EQ(wb.Availability(kHabChannel, "10/03/2031"), 9);
  EXPECT_EQ(wb.Availability(kHabChannel, "11/03/2031"), 5);
  EXPECT_EQ(wb.Availability(kHabChannel, "12/03/2031"), 5);
  EXPECT_EQ(Llamadas(wb).back(), "release_token");
}

TEST_F(WuBookV4Test, AFailedCallEndsTheRunWithItsCauseAfterReleasingTheToken) {
  struct Caso {
    const char* metodo;
    WuBookFault fallo;
    const char* causa;  // what the message holds after the prefix
  };
  const Caso casos[] = {
      {"fetch_rooms_values", WuBookFault::HttpError,
       "WuBook fetch_rooms_values: el servidor respondió con el estado HTTP 500"},
      {"fetch_rooms_values", WuBookFault::Malformed, "WuBook fetch_rooms_values: respuesta con forma inesperada"},
      {"update_avail", WuBookFault::EmptyBody, "WuBook update_avail: respuesta con forma inesperada"},
  };
  Reserva(kReserva, "N", {{"T1", "2031-03-10", "2031-03-12"}});
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.metodo) + " " + c.causa);
    FakeWuBook canal;
    std::ofstream(ca) << LeerFichero(tokens.CaFile()) << LeerFichero(canal.CaFile());
    conexion.url = canal.Url();
    canal.SetAvailability(kHabChannel, kNoche, 9);
    canal.FailNext(c.metodo, c.fallo);
    const std::string fallo = Fallo();
    EXPECT_EQ(fallo.rfind("No se ha podido comprobar disponibilidad en CM: " + std::string(c.causa), 0), 0u) << fallo;
    // The night loop stopped at the failure, and the token went back.
    const Metodos m = Llamadas(canal);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), "release_token");
    EXPECT_EQ(std::count(m.begin(), m.end(), "fetch_rooms_values"), 1);
  }
}

TEST_F(WuBookV4Test, AnUntrustedCertificateFailsAndNothingIsSent) {
  Reserva(kReserva, "N", {{"T1", "2031-03-10", "2031-03-11"}});
  conexion.http.caFile.clear();  // the system store does not know the fakes
  const std::string sinConfianza = Fallo();
  EXPECT_EQ(sinConfianza.rfind(
                "No se ha podido comprobar disponibilidad en CM: WuBook acquire_token: sin respuesta del servidor", 0),
            0u)
      << sinConfianza;
  EXPECT_TRUE(tokens.Requests().empty());
  EXPECT_TRUE(wb.Requests().empty());

  // A trusted account but an untrusted endpoint: the fetch fails, its token
  // cannot be released either, and the fetch's failure is the one reported.
  std::ofstream(ca) << LeerFichero(tokens.CaFile());
  conexion.http.caFile = ca;
  const std::string fetch = Fallo();
  EXPECT_EQ(fetch.rfind("No se ha podido comprobar disponibilidad en CM: WuBook fetch_rooms_values: sin respuesta", 0),
            0u)
      << fetch;
  EXPECT_EQ(Llamadas(tokens), Metodos{"acquire_token"});
  EXPECT_TRUE(wb.Requests().empty());
  EXPECT_TRUE(registro.log.Tiene(0, "* Liberando token ****e9f0 (release_token)"));
}

}  // namespace
