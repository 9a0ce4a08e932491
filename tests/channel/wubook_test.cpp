// The WuBook channel manager against the fake WuBook service over TLS, on the
// seeded hotel database: its settings, the request bodies it writes, what each
// download fills, availability sent and read back, and how faults, empty and
// odd replies end a call (failure value and a log line, no secret logged).
#include "channel/wubook.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "channel_context.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/iva.h"
#include "foundation/svccontext.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/regimen.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "support/fake_wubook.h"
#include "support/seeded_db_test.h"
#include "wubook_fixture.h"

using testing_support::FakeWuBook;
using testing_support::WuBookAccount;
using testing_support::WuBookFault;
using testing_support::XmlRpcValue;

namespace {

// The expected bodies take the token, lcode and card password from this account, the same values
// cm is checked to have loaded.
const WuBookAccount& kCuenta = channel_test::kCuentaWuBook;

using channel_test::Sesion;

// Gives the day that many days from today in the dd/mm/yyyy form used in the requests. The date is
// read on each call, so no expected text holds a fixed date.
std::string Dia(int desdeHoy) { return FormatDateTime("dd/mm/yyyy", Date().Val + desdeHoy); }
// Wraps the text as it stands, without escaping. A case whose value holds & or < must pass it
// already escaped, as the fetch_ccard case does.
std::string S(const std::string& t) { return "<param><value><string>" + t + "</string></value></param>"; }
// Leaves the params element open with the token as first parameter. The caller appends the
// remaining parameters in order and closes with kFin.
std::string Inicio(const std::string& metodo) {
  return "<methodCall><methodName>" + metodo + "</methodName><params>" + S(kCuenta.token);
}
const std::string kFin = "</params></methodCall>";

// Adds two helpers to the shared fixture, from which the tests take the manager cm, the fake
// service wb, the query q, the ini file and the log.
class WuBookTest : public channel_test::WuBookFixture {
 protected:
  // Returns an empty string when nothing has been received, because back() on an empty list is
  // undefined. When a call makes several requests, only the last one is seen.
  std::string UltimoCuerpo() const {
    auto r = wb.Requests();
    return r.empty() ? std::string() : r.back().http.body;
  }
  // The search result is used as an index with no check for a miss, so pass only codes that are
  // loaded, such as DOB or SUI. The reference is to the manager's own object, so what a download
  // fills in can be read through it.
  TTipoHabitacion& Tipo(const std::string& codigo) {
    return *cm.TiposHabitacion[size_t(cm.BuscarTipoHabitacion(codigo))];
  }
};

// ---- settings ----

TEST(WuBookSettings, ConstructionHasTheEndpointAndNoBuiltInSecret) {
  // Built without the fixture, so these are the constructor's own values, before CargarParametros
  // has run.
  TWuBook cm;
  EXPECT_EQ(cm.Nombre, "WuBook");
  EXPECT_EQ(cm.URL, "https://wired.wubook.net/xrws/");
  EXPECT_EQ(cm.TokenAcceso, "");
  EXPECT_EQ(cm.APIKey, "");
  EXPECT_GT(cm.Http.timeoutMs, 0);
  // Peer verification has to be on from the start, so that a manager used with no further setup
  // still checks the certificate.
  EXPECT_TRUE(cm.Http.verifyPeer);
}

TEST_F(WuBookTest, CargarParametrosReadsTheStoreOrSessionAndTheServiceFile) {
  EXPECT_EQ(cm.URL, wb.Url());
  EXPECT_EQ(cm.IdHotel, 1234567);
  EXPECT_EQ(cm.TokenAcceso, kCuenta.token);  // unscrambled
  EXPECT_EQ(cm.APIKey, "0123456789abcdef0123456789abcdef0123456789abcdef");
  EXPECT_EQ(cm.Http.caFile, wb.CaFile());
  EXPECT_EQ(cm.PassTarjetas, kCuenta.cardPassword);
  // This mapping is what the board test relies on: a booking with "bb" becomes the local board AD.
  // A board with no setting, like FB here, stays empty.
  EXPECT_EQ(cm.RegimenBB, "AD");
  EXPECT_EQ(cm.RegimenFB, "");

  // Declared before movil, which keeps a pointer to it, so it is destroyed after movil.
  Sesion sesion;
  sesion.ajustes = {{"URLChannel", ""},
                    {"IDHotelChannel", "77"},
                    {"PassTarjetasChannel", "pt"},
                    {"RegimenAIChannel", "TI"},
                    {"RegimenBBChannel", "BB"}};
  // The setting is in seconds and Http.timeoutMs in milliseconds: 7 here is expected as 7000
  // below. It must be written before CargarParametros reads it.
  ini->WriteString("ChannelManager", "TimeoutChannel", "7");
  TWuBook movil;
  // Has to be set before CargarParametros, since it makes the settings come from the session
  // instead of the store.
  movil.DatosSesion = &sesion;
  EXPECT_EQ(movil.CargarParametros(*q), 1);
  EXPECT_EQ(movil.URL, kWuBookUrlDefecto);  // an empty URL setting keeps the endpoint
  EXPECT_EQ(movil.IdHotel, 77);
  EXPECT_EQ(movil.PassTarjetas, "pt");
  EXPECT_EQ(movil.RegimenAI, "TI");
  EXPECT_EQ(movil.RegimenBB, "BB");
  EXPECT_EQ(movil.Http.timeoutMs, 7000);
}

// ---- request bodies ----

TEST_F(WuBookTest, RequestsAreWrittenByteForByte) {
  // Only the bodies sent matter in this test, but the room gives fetch_rooms something to answer
  // with.
  wb.AddRoom(101, "DBL", "Doble");
  const std::string hotel = S(kCuenta.lcode);
  // The expected body is built with the table, while llamar runs only when the loop reaches its
  // case. Setup that belongs to one case therefore sits inside its lambda.
  struct Caso {
    const char* nombre;
    std::function<void()> llamar;
    std::string cuerpo;
  } casos[] = {
      {"fetch_rooms", [&] { cm.DescargarHabitaciones(); }, Inicio("fetch_rooms") + hotel + kFin},
      {"get_pricing_plans", [&] { cm.DescargarTarifas(); }, Inicio("get_pricing_plans") + hotel + kFin},
      {"rplan_rplans", [&] { cm.DescargarRestricciones(); }, Inicio("rplan_rplans") + hotel + kFin},
      {"get_otas",
       [&] {
         // DescargarOtas asks for the channels first and stops if there are none, so without this
         // channel get_otas would not be the last request.
         wb.AddChannel("2", "Booking");
         cm.DescargarOtas();
       },
       Inicio("get_otas") + hotel + kFin},
      {"mark_bookings", [&] { cm.MarcarReservaDescargada("998877"); },
       Inicio("mark_bookings") + hotel +
           "<param><value><array><data><value><int>998877</int></value></data></array></value></param>" + kFin},
      {"fetch_ccard, password escaped",
       [&] {
         // Contains both characters that XML text must escape. The new password stays in cm for
         // the cases that follow, none of which sends it.
         cm.PassTarjetas = "a&b<c";
         std::string t, n, c, o, x;
         cm.DescargarTarjetaCredito("4455", t, n, c, o, x);
       },
       Inicio("fetch_ccard") + hotel + "<param><value><int>4455</int></value></param>" + S("a&amp;b&lt;c") + kFin},
      {"fetch_rooms_values for one type",
       [&] { cm.DescargarDisponibilidad(*q, Date().Val - 5, Date().Val + 1, &Tipo("SUI")); },
       "<methodCall><methodName>fetch_rooms_values</methodName><params>" + S(kCuenta.token) + hotel + S(Dia(0)) +
           S(Dia(1)) + "<param><array><data><value><int>103</int></value></data></array></param>" + kFin},
      {"fetch_rooms_values for every type, window cut at two years ahead",
       [&] { cm.DescargarDisponibilidad(*q, Date().Val + 3, Date().Val + 1200, nullptr); },
       "<methodCall><methodName>fetch_rooms_values</methodName><params>" + S(kCuenta.token) + hotel + S(Dia(3)) +
           S(Dia(730)) + kFin},
      {"update_avail: rooms in descending id order, missing days empty",
       [&] {
         // The rows go in unordered: DOB day 2, SUI day 1, DOB day 1. The body starts at the
         // earliest day, 1, and gives each room one entry per day up to day 2. So 103 sends 1 and
         // an empty struct, and 101 sends 3 and then 4. Position alone tells the service which day
         // an entry is for, so a gap must still take its place.
         std::vector<std::unique_ptr<TDisponibilidadDia>> dias;
         // Appends one row. The type is a plain pointer into the manager's list, so the rows do
         // not own it.
         auto fila = [&](const char* tipo, int dia, int uds) {
           dias.push_back(std::make_unique<TDisponibilidadDia>());
           dias.back()->TipoHabitacion = &Tipo(tipo);
           dias.back()->DIA = Date().Val + dia;
           dias.back()->UDSVENTA_CHANNEL = uds;
         };
         fila("DOB", 2, 4);
         fila("SUI", 1, 1);
         fila("DOB", 1, 3);
         cm.ActualizarDisponibilidad(dias);
       },
       Inicio("update_avail") + hotel + S(Dia(1)) + "<param><value><array><data><value>" +
           "<struct><member><name>id</name><value>103</value></member><member><name>days</name><value><array><data>"
           "<value><struct><member><name>avail</name><value><int>1</int></value></member></struct><struct></struct>"
           "</value></data></array></value></member></struct>"
           "<struct><member><name>id</name><value>101</value></member><member><name>days</name><value><array><data>"
           "<value><struct><member><name>avail</name><value><int>3</int></value></member></struct>"
           "<struct><member><name>avail</name><value><int>4</int></value></member></struct>"
           "</value></data></array></value></member></struct>"
           "</value></data></array></value></param>" +
           kFin},
  };
  // The cases share one cm and one service and run in table order, so each body is compared right
  // after its own call.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.llamar();
    EXPECT_EQ(UltimoCuerpo(), c.cuerpo);
  }
}

// ---- catalogues ----

TEST_F(WuBookTest, CataloguesListIdsOnceInReplyOrder) {
  wb.AddRoom(101, "DBL", "Doble");
  wb.AddRoom(103, "STE", "Suite");
  // A repeated id: the first entry, "DBL - Doble", is the one kept in the list.
  wb.AddRoom(101, "XXX", "Repetida");
  // Added before plan 6 and expected before it, which shows that the list is not sorted by id.
  wb.AddPricingPlan(5001, "Estándar");
  wb.AddPricingPlan(6, "No reembolsable");
  wb.AddRestrictionPlan(40, "Verano");
  // The channel supplies the name and AddOta the state and OTA id, matched by channel id: "2"
  // gives "12 - Booking".
  wb.AddChannel("2", "Booking");
  wb.AddChannel("37", "Expedia");
  wb.AddChannel("43", "Airbnb");
  wb.AddOta("2", true, 12);   // running with an OTA id: prefixed
  wb.AddOta("37", false, 5);  // stopped: dropped
  wb.AddOta("43", true, 0);   // running without an id: unchanged

  using L = TListaCodigosChannel;
  EXPECT_EQ(cm.DescargarHabitaciones(), (L{{"101", "DBL - Doble"}, {"103", "STE - Suite"}}));
  EXPECT_EQ(cm.DescargarTarifas(), (L{{"5001", "Estándar"}, {"6", "No reembolsable"}}));
  EXPECT_EQ(cm.DescargarRestricciones(), (L{{"40", "Verano"}}));
  EXPECT_EQ(cm.DescargarOtas(), (L{{"2", "12 - Booking"}, {"43", "Airbnb"}}));
  // The count logged is of rooms received, so it is 3 although the list returned has 2.
  EXPECT_TRUE(Logged(3, "Se han recibido 3 habitaciones")) << Log();
}

// The two results must stay distinct for callers: an empty list is a valid answer, while nullopt
// means that the call failed.
TEST_F(WuBookTest, NoRestrictionPlansIsAnEmptyListAndNoChannelsIsNone) {
  EXPECT_EQ(cm.DescargarRestricciones(), TListaCodigosChannel{});
  EXPECT_EQ(cm.DescargarOtas(), std::nullopt);
  EXPECT_TRUE(Logged(2, "Petición XML \"get_channels_info\" mal construida")) << Log();
  EXPECT_EQ(wb.Requests().back().method, "get_channels_info");  // get_otas not asked
}

// ---- availability ----

TEST_F(WuBookTest, AvailabilitySentIsReadBackAndStored) {
  std::vector<std::unique_ptr<TDisponibilidadDia>> dias;
  // DOB covers days 0 to 2, with zero units on day 1. SUI has only day 1, so its days 0 and 2 are
  // sent as empty entries.
  for (auto [tipo, dia, uds] :
       std::vector<std::tuple<const char*, int, int>>{{"DOB", 0, 5}, {"DOB", 1, 0}, {"DOB", 2, 2}, {"SUI", 1, 3}}) {
    dias.push_back(std::make_unique<TDisponibilidadDia>());
    dias.back()->TipoHabitacion = &Tipo(tipo);
    dias.back()->DIA = Date().Val + dia;
    dias.back()->UDSVENTA_CHANNEL = uds;
  }
  // Fatal on failure, because everything read back below depends on this upload.
  ASSERT_EQ(cm.ActualizarDisponibilidad(dias), 0) << Log();
  EXPECT_EQ(wb.Availability(101, Dia(2)), 2);
  wb.SetAvailability(999, Dia(0), 4);  // a room no local type carries

  // The start three days ago is moved up to today, so the download covers days 0 to 2, the same
  // span that was sent. The unknown room 999 is only logged and does not make the call fail.
  ASSERT_EQ(cm.DescargarDisponibilidad(*q, Date().Val - 3, Date().Val + 2, nullptr), 0) << Log();
  std::vector<std::pair<double, int>> dob;
  // Subtracting today turns each date into a day offset, so the expected rows do not depend on
  // when the test runs.
  for (auto& d : Tipo("DOB").Disponibilidad) dob.emplace_back(d->DIA.Val - Date().Val, d->UDSVENTA_CHANNEL);
  EXPECT_EQ(dob, (std::vector<std::pair<double, int>>{{0, 5}, {2, 2}}));  // 0 units: no row
  // Only day 1 had units for SUI; days that were sent empty come back without a row.
  EXPECT_EQ(Tipo("SUI").Disponibilidad.size(), 1u);
  EXPECT_TRUE(Logged(2, "Falta la habitación 999 en Corvana")) << Log();
  EXPECT_TRUE(Logged(3, "Disponibilidad guardada en Corvana")) << Log();
  // Looks in the database as well, since the lists in memory would be right even if nothing had
  // been saved. The rows are those of days 0 and 2.
  EXPECT_EQ(Count("FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='DOB' AND UDSVENTA_CHANNEL>0"), 2);
  EXPECT_EQ(Count("FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='SUI' AND UDSVENTA_CHANNEL=3"), 1);
}

// ---- bookings ----

TEST_F(WuBookTest, CardDataFillsOnlyWhatTheReplyCarries) {
  struct Caso {
    const char* nombre;
    int tipo;
    bool conCvv;
    std::string tipoEsperado, cvvEsperado;
  } casos[] = {
      {"visa with its code", 1, true, "VISA", "123"},
      {"unknown type, no code: the code stays", 2048, false, "DESCONOCIDO", "antes"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    XmlRpcValue tarjeta = testing_support::WuBookCard(c.tipo, "4111111111111111", "123", "Ana Pérez", "12/29");
    if (!c.conCvv) {
      // Copies every member except cc_cvv, so the reply lacks the member entirely instead of
      // carrying an empty one.
      XmlRpcValue sin = XmlRpcValue::Struct();
      for (auto& m : tarjeta.members)
        if (m.first != "cc_cvv") sin.Set(m.first, m.second);
      tarjeta = sin;
    }
    // Both cases use booking 4455, so the second card has to replace the first.
    wb.SetCard(4455, tarjeta);
    // The code starts as "antes" so that an output left untouched can be told from one that was
    // cleared.
    std::string tipo, numero, cvv = "antes", titular, caducidad;
    EXPECT_EQ(cm.DescargarTarjetaCredito("4455", tipo, numero, cvv, titular, caducidad), 0) << Log();
    EXPECT_EQ(tipo, c.tipoEsperado);
    EXPECT_EQ(numero, "4111111111111111");
    EXPECT_EQ(cvv, c.cvvEsperado);
    EXPECT_EQ(titular, "Ana Pérez");
    EXPECT_EQ(caducidad, "12/29");
  }
}

TEST_F(WuBookTest, AsignarRegimenTakesTheLastBookingThatListsTheRoom) {
  // Builds a reply in the service's shape, status 0 followed by an array of bookings. Each string
  // becomes one booking with its own boards table.
  auto respuesta = [](const std::vector<std::string>& tablas) {
    std::string r =
        "<methodResponse><params><param><value><array><data><value><int>0</int></value><value><array><data>";
    for (const std::string& t : tablas)
      r += "<value><struct><member><name>boards</name><value><struct>" + t +
           "</struct></value></member></struct></value>";
    return r + "</data></array></value></data></array></value></param></params></methodResponse>";
  };
  // In a boards table the member name is the room id and the value is the board code.
  auto hab = [](const char* id, const char* b) {
    return std::string("<member><name>") + id + "</name><value><string>" + b + "</string></value></member>";
  };
  // In the first case both bookings list room 101 and the later "bb" decides, giving AD. Codes are
  // matched in lower case only, and a document that cannot be read gives an empty board instead of
  // an exception.
  struct Caso {
    const char* nombre;
    std::string documento;
    std::string regimen;
  } casos[] = {
      {"hb then bb", respuesta({hab("101", "hb"), hab("101", "bb")}), "AD"},
      {"other room only", respuesta({hab("103", "hb")}), ""},
      {"upper case maps to nothing", respuesta({hab("101", "HB")}), ""},
      {"not a reply at all", "<<", ""},
      {"a fault", "<methodResponse><fault/></methodResponse>", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Works on the document passed in; the room asked for is 101 in every case.
    EXPECT_EQ(cm.AsignarRegimen(c.documento, 101), c.regimen);
  }
}

// ---- rates ----

TEST_F(WuBookTest, ActualizarTarifaSendsNamePricesWithVatAndRestrictions) {
  // The rate used for the prices sent: 100 at 10 % is expected as "110.00" below.
  cm.IvaEstancia->SetIva(10);
  wb.AddPricingPlan(5001, "STD");
  wb.AddRestrictionPlan(40, "Verano");
  TTarifaCorvana tarifa;
  tarifa.SetCodigo("STD");
  tarifa.TARIFAHOTEL = "Tarifa estándar";
  // The plan is identified by a text id and the restriction plan by a number; both must match the
  // ones just added to the service.
  tarifa.ID_CHANNELMANAGER = "5001";
  tarifa.IDREST_CHANNEL = 40;
  // Only prices for this board are sent as they are loaded, which is why the MP row for today is
  // passed over.
  tarifa.RegimenChannel().SetCodigo("AD");
  auto precio = [&](int dia, const char* regimen, double p) {
    auto x = std::make_unique<TPrecioDiaEstancia>();
    x->DIA = Date().Val + dia;
    x->PRECIO = p;
    x->Regimen().SetCodigo(regimen);
    x->TipoHabitacion().SetCodigo("DOB");
    tarifa.PreciosDiaEstancia.push_back(std::move(x));
  };
  precio(1, "AD", 100);
  precio(0, "MP", 70);  // another board: the day goes at the default price
  auto cond = std::make_unique<TCondicionesDiaTarifa>();
  cond->DIA = Date().Val + 1;
  cond->ESTANCIA_MINIMA = 2;
  // 'P' leaves the day open (closed 0) but sets both closed_arrival and closed_departure to 1, as
  // checked below.
  cond->TARIFA_CERRADA = 'P';
  cond->TipoHabitacion().SetCodigo("DOB");
  tarifa.CondicionesDia.push_back(std::move(cond));

  ASSERT_EQ(cm.ActualizarTarifa(tarifa), 0) << Log();
  EXPECT_EQ(wb.PlanName(5001), "STD");
  // The default price goes out here. Had the MP row been used, 70 plus 10 % would give 77.00.
  EXPECT_EQ(wb.PlanPrice(5001, 101, Dia(0)), "80.00");
  EXPECT_EQ(wb.PlanPrice(5001, 101, Dia(1)), "110.00");
  EXPECT_EQ(wb.PlanPrice(5001, 103, Dia(1)), std::nullopt);  // no price loaded for the type
  auto r = wb.Restriction(40, 101, Dia(1));
  // Stops the test if no restriction was stored, since r is dereferenced next.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Member("min_stay")->text, "2");
  EXPECT_EQ(r->Member("closed")->text, "0");
  EXPECT_EQ(r->Member("closed_departure")->text, "1");
  EXPECT_EQ(r->Member("closed_arrival")->text, "1");
  // A type and day without conditions still get a restriction entry, with a minimum stay of 0.
  EXPECT_EQ(wb.Restriction(40, 103, Dia(0))->Member("min_stay")->text, "0");

  // A refused price update fails the whole update, but the restrictions still go.
  tarifa.CondicionesDia.back()->ESTANCIA_MINIMA = 4;
  // Affects only the next update_plan_prices, so the restriction request of the same update is
  // answered normally.
  wb.FailNext("update_plan_prices", WuBookFault::ErrorCode, "Precio fuera de rango");
  EXPECT_EQ(cm.ActualizarTarifa(tarifa), -1);
  EXPECT_TRUE(Logged(2, "Ha fallado el proceso de actualización de precios de la tarifa STD - Tarifa estándar"))
      << Log();
  EXPECT_TRUE(Logged(2, "Precio fuera de rango")) << Log();
  // The first update stored 2, so reading 4 proves that the restrictions were sent again after the
  // prices had been refused.
  EXPECT_EQ(wb.Restriction(40, 101, Dia(1))->Member("min_stay")->text, "4");
}

// ---- faults ----

TEST_F(WuBookTest, FaultsAndEmptyRepliesFailTheCallWithALogLine) {
  // Lets DescargarOtas get past its channel request, so that the fault lands on get_otas itself.
  auto otaDeMas = [&] { wb.AddChannel("2", "Booking"); };
  // One row per operation, with what differs between them: how failure is reported, whether an
  // error code raises, and what an empty reply logs.
  struct Operacion {
    const char* metodo;
    std::function<bool()> falla;  // true when the call reported its failure value
    bool lanzaConError;           // a WuBook error code raises
    std::string lineaVacia;       // "" when an empty reply writes no line
  } ops[] = {
      {"fetch_rooms", [&] { return !cm.DescargarHabitaciones(); }, true,
       "Se ha recibido una respuesta vacía (fetch_rooms)"},
      {"rplan_rplans", [&] { return !cm.DescargarRestricciones(); }, false,
       "Se ha recibido una respuesta vacía (rplan_rplans)"},
      {"get_otas",
       [&] {
         otaDeMas();
         return !cm.DescargarOtas();
       },
       true, "No se ha recibido ninguna ota activa"},
      {"mark_bookings", [&] { return cm.MarcarReservaDescargada("1") == -1; }, false, ""},
      {"fetch_ccard",
       [&] {
         std::string a, b, c, d, e;
         return cm.DescargarTarjetaCredito("1", a, b, c, d, e) == -1;
       },
       false, ""},
      {"fetch_rooms_values", [&] { return cm.DescargarDisponibilidad(*q, Date(), Date().Val + 1, nullptr) == -1; },
       false, "Se ha recibido una respuesta vacía (fetch_rooms_values)"},
      {"update_avail",
       [&] {
         std::vector<std::unique_ptr<TDisponibilidadDia>> d;
         d.push_back(std::make_unique<TDisponibilidadDia>());
         d.back()->TipoHabitacion = &Tipo("DOB");
         d.back()->DIA = Date();
         return cm.ActualizarDisponibilidad(d) == -1;
       },
       false, "Se ha recibido una respuesta vacía (update_avail)"},
  };
  const WuBookFault faltas[] = {WuBookFault::HttpError,     WuBookFault::ErrorCode, WuBookFault::XmlRpcFault,
                                WuBookFault::EmptyResponse, WuBookFault::EmptyBody, WuBookFault::Malformed};
  for (const Operacion& op : ops) {
    // Seven operations by six faults make 42 combinations on one manager and one service. Each
    // call must use up its own fault before the next is queued.
    for (WuBookFault f : faltas) {
      SCOPED_TRACE(std::string(op.metodo) + " fault " + std::to_string(int(f)));
      // Emptied each time, so that the last line looked at below was written by this combination.
      contexto.logChannel.Vaciar();
      wb.FailNext(op.metodo, f, "Sin permiso");
      // For these operations an error code is raised instead of returned, so there is no failure
      // value to check, only the service's text in the message.
      if (f == WuBookFault::ErrorCode && op.lanzaConError) {
        try {
          op.falla();
          // Reached only if nothing was thrown. It records the failure without ending the test, so
          // the remaining combinations still run.
          ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
          EXPECT_NE(std::string(e.what()).find(": Sin permiso"), std::string::npos) << e.what();
        }
        continue;
      }
      EXPECT_TRUE(op.falla());
      if (f == WuBookFault::EmptyResponse) {
        if (op.lineaVacia.empty()) {
          // These operations still return -1 on an empty reply, but the last line stays at level 0
          // instead of the level 2 used for failures.
          EXPECT_EQ(contexto.logChannel.Lineas().back().first, 0) << Log();
        } else {
          EXPECT_TRUE(Logged(2, op.lineaVacia)) << Log();
        }
        continue;
      }
      if (f == WuBookFault::ErrorCode) {
        EXPECT_TRUE(Logged(2, "Sin permiso")) << Log();
      }
      // Fatal, because the checks below take back() of the list, which must not be empty.
      ASSERT_FALSE(contexto.logChannel.Lineas().empty());
      EXPECT_EQ(contexto.logChannel.Lineas().back().first, 2) << Log();
      if (f == WuBookFault::XmlRpcFault) {
        EXPECT_NE(contexto.logChannel.Lineas().back().second.find("mal construida"), std::string::npos) << Log();
      }
    }
  }
}

TEST_F(WuBookTest, AnUntrustedCertificateOrASlowPeerFailsTheCall) {
  struct Caso {
    const char* nombre;
    std::string ca;
    // The first case keeps a long limit so that only the certificate can end the call. The second
    // gives the right CA and one second, so that only the delay can.
    long timeoutMs;
    bool lento;
  } casos[] = {
      {"certificate not trusted", "", 10000, false},
      {"whole-request time limit", wb.CaFile(), 1000, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Drops what the previous case logged, so its last line cannot satisfy the checks of this one.
    contexto.logChannel.Vaciar();
    cm.Http.caFile = c.ca;
    cm.Http.timeoutMs = c.timeoutMs;
    if (c.lento) wb.FailNext("mark_bookings", WuBookFault::Slow);
    EXPECT_EQ(cm.MarcarReservaDescargada("1"), -1);
    ASSERT_FALSE(contexto.logChannel.Lineas().empty());
    EXPECT_EQ(contexto.logChannel.Lineas().back().first, 2);
    // The line must name the method, so that a connection failure can be traced to the call that
    // met it.
    EXPECT_NE(contexto.logChannel.Lineas().back().second.find("mark_bookings"), std::string::npos) << Log();
  }
}

TEST_F(WuBookTest, NoSecretReachesTheLog) {
  wb.AddRoom(101, "DBL", "Doble");
  wb.SetCard(4455, testing_support::WuBookCard(1, "4111111111111111", "987", "Ana", "12/29"));
  // The calls take different paths to the log: a plain success, a card download, a card request
  // refused with an error code, and a reply that cannot be parsed. The log is read once, after all
  // of them.
  cm.DescargarHabitaciones();
  std::string a, b, c, d, e;
  cm.DescargarTarjetaCredito("4455", a, b, c, d, e);
  wb.FailNext("fetch_ccard", WuBookFault::ErrorCode, "clave incorrecta");
  cm.DescargarTarjetaCredito("4455", a, b, c, d, e);
  wb.FailNext("mark_bookings", WuBookFault::Malformed);
  cm.MarcarReservaDescargada("4455");
  const std::string log = Log();
  // Covers the credentials sent with requests as well as the card number and code that came back
  // in a reply.
  for (const std::string& secreto : {kCuenta.token, kCuenta.cardPassword, std::string("clave-del-hotel"), cm.APIKey,
                                     std::string("4111111111111111"), std::string("987")}) {
    SCOPED_TRACE(secreto);
    EXPECT_EQ(log.find(secreto), std::string::npos) << log;
  }
}

}  // namespace
