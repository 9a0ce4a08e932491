// The RoomCloud client against the fake RoomCloud service over TLS on the
// seeded hotel database: the requests it writes, what each download fills,
// availability written then read back, rates, faults and refused transports,
// and that no secret reaches the channel log.
#include "channel/roomcloud.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel_context.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/regimen.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "support/fake_roomcloud.h"
#include "support/seeded_db_test.h"

using testing_support::FakeRoomCloud;
using testing_support::RoomCloudAccount;
using testing_support::RoomCloudFault;

namespace {

// Values that need escaping in an attribute, and a key with punctuation.
const std::string kPassword = "s3cr&t\"<pw>";
// kPassword as it has to read inside an XML attribute, with &, the double quote, < and > each
// replaced by its entity. Change both constants together: the client is configured with the plain
// one, and the expected request bodies are built from this one.
const std::string kPasswordXml = "s3cr&amp;t&quot;&lt;pw&gt;";
const std::string kKey = "Kx9#mP2$vL7!qR4@tY8%wZ1^bN6*cJ3-";

// The account the fake service is built with. The fixture's constructor stores the same hotel id,
// password and key as the client's settings, so a change here has to be made there too.
RoomCloudAccount Cuenta() {
  RoomCloudAccount a;
  a.hotelId = "4321";
  a.password = kPassword;
  a.apiKey = kKey;
  return a;
}

using channel_test::Sesion;

// Today + n as RoomCloud writes days.
std::string Dia(int n) { return FormatDateTime("yyyy-mm-dd", Date().Val + n, InvariantFormat()); }

// Opening tag alone, kept apart from Envelope so that a test can compare just the start of a long
// body. Attribute order and spacing count, because bodies are compared as text.
std::string AbrirEnvelope() {
  return "<Request userName=\"4321\" password=\"" + kPasswordXml + "\" apikey=\"" + kKey + "\">";
}
std::string Envelope(const std::string& operacion) { return AbrirEnvelope() + operacion + "</Request>"; }

// Each test gets its own fake service, settings and service context. A test changes settings first
// and then calls Cliente(), which reads them; after that it calls the client and checks the
// result, the fake's record of requests, the stored rows and the channel log.
class RoomCloudTest : public SeededDbTest {
 protected:
  RoomCloudTest()
      : rc(Cuenta()), storage(db.tr), config(dir.File("QEWA.ini"), nullptr, &storage), ini(dir.File("CorvanaSvc.ini")) {
    contexto.config = &config;
    contexto.ini = &ini;
    SetSvcContext(&contexto);
    // The seeded hotel maps 101 to DOB, 102 to IND and 103 to SUI. No room type is mapped to 999,
    // which lets the tests see how an unknown room is treated.
    for (const char* id : {"101", "102", "103", "999"}) rc.AddRoom(id, std::string("Room ") + id);
    rc.AddRate("5001", "Standard");
    Config("URLChannel", rc.Url());
    Config("IDHotelChannel", "4321");
    // A recognisable value: the byte-for-byte test searches every request body for its first word
    // to show that this setting stays out of them.
    Config("UsrChannel", "usuario-que-no-se-envia");
    Config("PassChannel", kPassword);
    // The key has to be stored scrambled, because the client unscrambles what it reads. A plain
    // value here would make Inicializar raise EConvertError.
    ini.WriteString("ChannelManager", "APIKeyRoomCloud",
                    ScrambleString(kKey, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
    // Without this file the client does not accept the fake's TLS certificate and every request
    // would fail, as the certificate case further down shows.
    ini.WriteString("Server", "FicheroCA", rc.CaFile());
  }
  // The context is a member of the fixture, so the global pointer to it must be cleared before the
  // member is destroyed.
  ~RoomCloudTest() override { SetSvcContext(nullptr); }

  // Whatever a test did, the channel log holds neither the password nor the key.
  void TearDown() override {
    // Fragments are searched for instead of whole values. The start of the password has no escaped
    // character, so it is found in both the plain and the XML form, and the first eight characters
    // of the key also catch a key that was cut short.
    for (const auto& [nivel, texto] : contexto.logChannel.Lineas()) {
      EXPECT_EQ(texto.find("s3cr"), std::string::npos) << texto;
      EXPECT_EQ(texto.find(kKey.substr(0, 8)), std::string::npos) << texto;
    }
  }

  // Overwrites the option if the row exists and inserts it otherwise, so a test can set the same
  // option repeatedly. The value is pasted into the SQL text and must not contain a single quote.
  void Config(const std::string& clave, const std::string& valor) {
    db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('ChannelManager', '" + clave +
            "', '" + valor + "') MATCHING (SECTION, OPTIONNAME)");
  }
  // Settings are read here, in Inicializar, so whatever a test wants to change must be written
  // before this call. An unreadable key makes it throw.
  std::unique_ptr<TRoomCloud> Cliente() {
    auto c = std::make_unique<TRoomCloud>();
    c->Inicializar(*q);
    return c;
  }
  // The level must match exactly, while the text may appear anywhere in the line.
  bool Logged(int nivel, const std::string& parte) const {
    for (const auto& l : contexto.logChannel.Lineas())
      if (l.first == nivel && l.second.find(parte) != std::string::npos) return true;
    return false;
  }
  std::string LastBody() const { return rc.Requests().empty() ? "" : rc.Requests().back().http.body; }
  // Builds an availability row for today plus dia, which may be negative for a past day. The row
  // points at a room type owned by the client, so the client must outlive it. The type must be one
  // the client has loaded, since the search result is used directly as an index.
  static std::unique_ptr<TDisponibilidadDia> Fila(TRoomCloud& c, const char* tipo, int dia, int unidades) {
    auto f = std::make_unique<TDisponibilidadDia>();
    f->DIA = Date().Val + dia;
    f->UDSVENTA_CHANNEL = unidades;
    f->TipoHabitacion = c.TiposHabitacion[c.BuscarTipoHabitacion(tipo)].get();
    return f;
  }

  // Members are initialised in this order, whatever the constructor's list says. config takes a
  // path from dir and the address of storage, and ini takes a path from dir, so dir and storage
  // must stay above them.
  FakeRoomCloud rc;
  TempDir dir;
  TDBSettingsStorage storage;
  TConfigAlmacen config;
  TIniFile ini;
  FakeSvcContext contexto;
};

// Goes through three states: a client not yet initialised, one with both settings sources, and one
// without the service file. In the last, the key and the CA file are empty and the time limit
// returns to its default.
TEST_F(RoomCloudTest, SettingsComeFromTheStoreAndTheServiceFile) {
  TRoomCloud nuevo;
  EXPECT_EQ(nuevo.Nombre, "RoomCloud");
  EXPECT_EQ(nuevo.URL, "");
  EXPECT_EQ(nuevo.APIKey, "");  // no key built in
  EXPECT_EQ(nuevo.Http.timeoutMs, 120000);

  // The setting is in seconds and the client keeps milliseconds, so 45 becomes 45000.
  ini.WriteString("ChannelManager", "TimeoutChannel", "45");
  auto c = Cliente();
  EXPECT_EQ(c->URL, rc.Url());
  EXPECT_EQ(c->IdHotel, 4321);
  EXPECT_EQ(c->Password, kPassword);
  EXPECT_EQ(c->APIKey, kKey);
  EXPECT_EQ(c->Http.caFile, rc.CaFile());
  EXPECT_EQ(c->Http.timeoutMs, 45000);

  contexto.ini = nullptr;  // a program without the service's file
  auto sinFichero = Cliente();
  EXPECT_EQ(sinFichero->APIKey, "");
  EXPECT_EQ(sinFichero->Http.caFile, "");
  EXPECT_EQ(sinFichero->Http.timeoutMs, 120000);

  contexto.ini = &ini;
  // A key that cannot be unscrambled stops the initialisation, and the message must name the
  // option so that the faulty setting can be found.
  ini.WriteString("ChannelManager", "APIKeyRoomCloud", "not scrambled");
  try {
    Cliente();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("APIKeyRoomCloud"), std::string::npos) << e.what();
  }
}

// Each case holds a call and the exact body it must produce. The two view cases pin the date
// limits: a range from 10 to 5 days ago becomes today to today, and one from day 3 to day 900 ends
// at day 730.
TEST_F(RoomCloudTest, RequestsAreWrittenByteForByte) {
  auto c = Cliente();
  const std::string hoy = Dia(0);
  struct Caso {
    const char* nombre;
    std::function<void()> llamar;
    std::string cuerpo;
  } casos[] = {
      {"rooms", [&] { c->DescargarHabitaciones(); }, Envelope("<getRooms hotelId=\"4321\"/>")},
      {"rates", [&] { c->DescargarTarifas(); }, Envelope("<getRates hotelId=\"4321\"/>")},
      {"portals", [&] { c->DescargarOtas(); }, Envelope("<getPortals hotelId=\"4321\"/>")},
      {"view of past days asks for today",
       [&] { c->DescargarDisponibilidad(*q, Date().Val - 10, Date().Val - 5, nullptr); },
       Envelope("<view hotelId=\"4321\" startDate=\"" + hoy + "\" endDate=\"" + hoy + "\"/>")},
      {"view ends at today + 730", [&] { c->DescargarDisponibilidad(*q, Date().Val + 3, Date().Val + 900, nullptr); },
       Envelope("<view hotelId=\"4321\" startDate=\"" + Dia(3) + "\" endDate=\"" + Dia(730) + "\"/>")},
      {"modify in day order, past days left out",
       [&] {
         // Rows are given for days 2, -3 and 1, and come out as day 1, then day 2. startDate is
         // today and not the first row's day, endDate is the last row's day, and a quantity of 0
         // is sent like any other.
         std::vector<std::unique_ptr<TDisponibilidadDia>> filas;
         filas.push_back(Fila(*c, "DOB", 2, 5));
         filas.push_back(Fila(*c, "DOB", -3, 9));
         filas.push_back(Fila(*c, "IND", 1, 0));
         EXPECT_EQ(c->ActualizarDisponibilidad(filas), 0);
       },
       Envelope("<modify hotelId=\"4321\" startDate=\"" + hoy + "\" endDate=\"" + Dia(2) + "\"><availability day=\"" +
                Dia(1) + "\" roomId=\"102\" quantity=\"0\"></availability><availability day=\"" + Dia(2) +
                "\" roomId=\"101\" quantity=\"5\"></availability></modify>")},
      {"modify of past days only",
       [&] {
         // With every row in the past the request still goes out, with today as both dates and no
         // availability inside. An empty list, by contrast, sends no request at all.
         std::vector<std::unique_ptr<TDisponibilidadDia>> filas;
         filas.push_back(Fila(*c, "SUI", -1, 2));
         EXPECT_EQ(c->ActualizarDisponibilidad(filas), 0);
       },
       Envelope("<modify hotelId=\"4321\" startDate=\"" + hoy + "\" endDate=\"" + hoy + "\"></modify>")},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    caso.llamar();
    EXPECT_EQ(LastBody(), caso.cuerpo);
  }
  // The user setting is never sent.
  for (const auto& r : rc.Requests()) EXPECT_EQ(r.http.body.find("usuario"), std::string::npos);
}

// These calls return their neutral result without contacting the service: zero for success, no
// value, or an empty string. The final check on the request list is what proves it.
TEST_F(RoomCloudTest, NothingToSendSendsNothing) {
  auto c = Cliente();
  EXPECT_EQ(c->ActualizarDisponibilidad({}), 0);
  EXPECT_FALSE(c->DescargarRestricciones().has_value());
  EXPECT_EQ(c->MarcarReservaDescargada("R-1"), 0);
  EXPECT_EQ(c->AsignarRegimen("<Response/>", 1), "");
  EXPECT_TRUE(rc.Requests().empty());
}

// Ids are compared without regard to case, so "bar" and "BAR" are one rate. The fixture has
// already added 5001 as "Standard", and that description wins over the later duplicate. The
// portal's quotes and ampersand must come back unescaped.
TEST_F(RoomCloudTest, ListsKeepTheFirstDescriptionOfAnId) {
  rc.AddRate("bar", "Best available");
  rc.AddRate("BAR", "Duplicate, other case");
  rc.AddRate("5001", "Duplicate");
  rc.AddPortal("7", "Portal \"A\" & B");
  auto c = Cliente();
  using L = TListaCodigosChannel;
  EXPECT_EQ(c->DescargarHabitaciones(),
            (L{{"101", "Room 101"}, {"102", "Room 102"}, {"103", "Room 103"}, {"999", "Room 999"}}));
  EXPECT_EQ(c->DescargarTarifas(), (L{{"5001", "Standard"}, {"bar", "Best available"}}));
  EXPECT_EQ(c->DescargarOtas(), (L{{"7", "Portal \"A\" & B"}}));
  EXPECT_TRUE(Logged(0, "RoomCloud getRooms. Descargando habitaciones"));
  EXPECT_TRUE(Logged(0, "RoomCloud getPortals. Descargando otas"));
}

// List downloads report failure by throwing, whereas the availability calls return -1 for the same
// kinds of fault. An HTTP error has its own wording; the other faults share one prefix followed by
// the reason.
TEST_F(RoomCloudTest, ListFaultsRaiseWithTheReasonAndALogLine) {
  struct Caso {
    const char* nombre;
    RoomCloudFault fallo;
    std::string error, log;  // in the exception; in a level-2 line
  } casos[] = {
      {"HTTP error", RoomCloudFault::HttpError, "Se ha producido un error de conexión en la descarga de habitaciones",
       "500"},
      {"error element", RoomCloudFault::ErrorElement,
       "Se ha producido un error en la descarga de habitaciones: Hotel cerrado", "RoomCloud. Hotel cerrado"},
      {"not XML", RoomCloudFault::Malformed, "Se ha producido un error en la descarga de habitaciones: ", "no es XML"},
      {"empty body", RoomCloudFault::EmptyBody,
       "Se ha producido un error en la descarga de habitaciones: ", "no es XML"},
      {"no Response", RoomCloudFault::NoResponse,
       "Se ha producido un error en la descarga de habitaciones: ", "sin elemento Response"},
  };
  auto c = Cliente();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // Emptied for each case, so that a line logged by an earlier fault cannot satisfy the check.
    contexto.logChannel.Vaciar();
    rc.FailNext("getRooms", caso.fallo, "Hotel cerrado");
    try {
      c->DescargarHabitaciones();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      // rfind with position 0 can match only at the start of the text, so this tests that the
      // message begins with the expected words.
      EXPECT_EQ(std::string(e.what()).rfind(caso.error, 0), 0u) << e.what();
    }
    EXPECT_TRUE(Logged(2, caso.log));
  }
  // A well-formed Response with nothing in it is a valid answer: an empty list and no exception.
  rc.FailNext("getRooms", RoomCloudFault::EmptyResponse);
  EXPECT_EQ(c->DescargarHabitaciones(), TListaCodigosChannel{});
}

// Full round trip: rows are written to the service, downloaded again, and then compared in memory
// and in the table. A second download limited to one room type follows.
TEST_F(RoomCloudTest, AvailabilityWrittenIsReadBackAndStored) {
  rc.SetAvailability("103", Dia(1), 7);  // set elsewhere, before
  rc.SetAvailability("999", Dia(1), 4);  // a room the hotel does not map
  db.ExecCommitted("INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL) VALUES ('IND', '" +
                   Dia(2) + "', 6)");
  auto c = Cliente();
  std::vector<std::unique_ptr<TDisponibilidadDia>> filas;
  filas.push_back(Fila(*c, "DOB", 1, 3));
  filas.push_back(Fila(*c, "DOB", 2, 1));
  filas.push_back(Fila(*c, "IND", 2, 0));  // sold out: its stored row goes
  ASSERT_EQ(c->ActualizarDisponibilidad(filas), 0);
  EXPECT_TRUE(Logged(3, "RoomCloud. Ok"));
  EXPECT_EQ(rc.Availability("101", Dia(2)), 1);

  ASSERT_EQ(c->DescargarDisponibilidad(*q, Date().Val + 1, Date().Val + 2, nullptr), 0);
  std::vector<std::string> leido;
  // Rows are gathered type by type, with each day turned back into an offset from today, so the
  // comparison also fixes the order of types and of days within a type.
  for (const auto& t : c->TiposHabitacion)
    for (const auto& d : t->Disponibilidad) {
      EXPECT_EQ(d->TipoHabitacion, t.get());
      EXPECT_FALSE(d->GetModificado());
      leido.push_back(t->TIPOHABITACION_ + " " + Dia(int(d->DIA.Val - Date().Val)) + " " +
                      std::to_string(d->UDSVENTA_CHANNEL));
    }
  // Room 102 was sent with quantity 0 and leaves no row in memory, and room 999 is skipped with a
  // log line. That leaves two DOB rows and the SUI row set directly in the fake.
  EXPECT_EQ(leido, (std::vector<std::string>{"DOB " + Dia(1) + " 3", "DOB " + Dia(2) + " 1", "SUI " + Dia(1) + " 7"}));
  EXPECT_EQ(Count("FROM TIPOHAB_DISPONIBILIDAD WHERE UDSVENTA_CHANNEL>0"), 3);
  EXPECT_EQ(Count("FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='IND'"), 0);
  EXPECT_TRUE(Logged(1, "RoomCloud. La habitación 999 no se usa en Corvana"));
  EXPECT_TRUE(Logged(3, "Disponibilidad guardada en Corvana"));

  // For one room type: only its rows are replaced.
  rc.SetAvailability("103", Dia(1), 2);
  // The service now says 9 for DOB, but the download below is for the suite only. The stored DOB
  // row must therefore remain at 3 while SUI changes from 7 to 2.
  rc.SetAvailability("101", Dia(1), 9);
  // A room type built by hand, outside the client's own list. Its code and channel id are enough
  // to select what is downloaded.
  TTipoHabitacion suite;
  suite.TIPOHABITACION_ = "SUI";
  suite.ID_CHANNELMANAGER = "103";
  ASSERT_EQ(c->DescargarDisponibilidad(*q, Date().Val + 1, Date().Val + 1, &suite), 0);
  EXPECT_EQ(Scalar("SELECT UDSVENTA_CHANNEL FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='SUI'"), "2");
  EXPECT_EQ(Scalar("SELECT UDSVENTA_CHANNEL FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='DOB' AND DIA='" +
                   Dia(1) + "'"),
            "3");
  // A channel id that matches no mapped room raises an exception instead of returning -1.
  suite.ID_CHANNELMANAGER = "not mapped";
  EXPECT_THROW(c->DescargarDisponibilidad(*q, Date().Val + 1, Date().Val + 1, &suite), Exception);
}

// A failed view must return -1 and leave the committed row at 4. For modify, a reply with warnings
// still counts as success and returns 0, though the warning is logged at level 2 like an error.
TEST_F(RoomCloudTest, AvailabilityFaultsFailTheCallAndKeepTheStoredCopy) {
  db.ExecCommitted("INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL) VALUES ('DOB', '" +
                   Dia(1) + "', 4)");
  struct Caso {
    const char* nombre;
    const char* operacion;
    RoomCloudFault fallo;
    int resultado;
    std::vector<std::string> log;  // level-2 lines expected, in part
  } casos[] = {
      {"view HTTP error", "view", RoomCloudFault::HttpError, -1, {"HTTP/1.1 500"}},
      {"view error", "view", RoomCloudFault::ErrorElement, -1, {"RoomCloud. Sin cupo"}},
      {"view without availability", "view", RoomCloudFault::EmptyResponse, -1, {"no trae disponibilidad"}},
      {"view not XML", "view", RoomCloudFault::Malformed, -1, {"no es XML"}},
      {"view empty body", "view", RoomCloudFault::EmptyBody, -1, {"no es XML"}},
      {"view without Response", "view", RoomCloudFault::NoResponse, -1, {"sin elemento Response"}},
      {"modify HTTP error", "modify", RoomCloudFault::HttpError, -1, {"HTTP/1.1 500"}},
      {"modify error with details",
       "modify",
       RoomCloudFault::ErrorElement,
       -1,
       {"RoomCloud. Sin cupo", "RoomCloud. Sin cupo. 1"}},
      {"modify without ok", "modify", RoomCloudFault::EmptyResponse, -1, {"no confirma"}},
      {"modify not XML", "modify", RoomCloudFault::Malformed, -1, {"no es XML"}},
      {"modify with warnings", "modify", RoomCloudFault::Warnings, 0, {"RoomCloud. Sin cupo"}},
  };
  auto c = Cliente();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    contexto.logChannel.Vaciar();
    rc.FailNext(caso.operacion, caso.fallo, "Sin cupo");
    int r = 0;
    // The conversion to std::string makes this compare the text and not the two pointers.
    if (std::string(caso.operacion) == "view") {
      r = c->DescargarDisponibilidad(*q, Date().Val + 1, Date().Val + 2, nullptr);
      EXPECT_EQ(Scalar("SELECT UDSVENTA_CHANNEL FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='DOB'"), "4");
      EXPECT_FALSE(Logged(3, "Disponibilidad guardada"));
    } else {
      std::vector<std::unique_ptr<TDisponibilidadDia>> filas;
      filas.push_back(Fila(*c, "DOB", 1, 2));
      r = c->ActualizarDisponibilidad(filas);
    }
    EXPECT_EQ(r, caso.resultado);
    for (const std::string& linea : caso.log) EXPECT_TRUE(Logged(2, linea)) << linea;
  }
}

// The download itself succeeds and the failure comes while storing, so the log has the download
// line but not the stored line, and the call returns -1.
TEST_F(RoomCloudTest, AStoreThatFailsIsRolledBackAndLogged) {
  db.ExecCommitted("INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL) VALUES ('DOB', '" +
                   Dia(1) + "', 4)");
  rc.SetAvailability("102", Dia(1), 5);
  // Another writer holds the row: the client's own transaction cannot delete it.
  db.Exec("UPDATE TIPOHAB_DISPONIBILIDAD SET UDSVENTA_CHANNEL=8 WHERE TIPOHABITACION_='DOB'");
  auto c = Cliente();
  EXPECT_EQ(c->DescargarDisponibilidad(*q, Date().Val + 1, Date().Val + 1, nullptr), -1);
  EXPECT_TRUE(Logged(3, "RoomCloud. Descarga ok"));
  EXPECT_FALSE(Logged(3, "Disponibilidad guardada"));
  // Must come after the download, since the pending update is what blocks the client. Undoing it
  // discards the 8, so the checks see committed data: the old row at 4, and no IND row left over
  // from the half-finished store.
  db.tr.Rollback();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TIPOHAB_DISPONIBILIDAD"), "1");
  EXPECT_EQ(Scalar("SELECT UDSVENTA_CHANNEL FROM TIPOHAB_DISPONIBILIDAD"), "4");
}

// Sets a few prices and conditions, sends the rate, and then asks the fake what it holds for
// chosen days. Days without an entry fall back to the room's default price, a minimum stay of 1
// and no maximum.
TEST_F(RoomCloudTest, RateSendsPricesWithVatAndRestrictionsForTwoYears) {
  auto c = Cliente();
  TTarifaCorvana& tarifa = *c->Tarifas[c->BuscarTarifaChannel("5001")];
  // The prices below depend on this: only those for the channel's board are sent, so an "SA" price
  // is ignored in favour of the default.
  ASSERT_EQ(tarifa.RegimenChannel().REGIMEN_, "AD");
  tarifa.LimpiarPreciosDia();
  tarifa.LimpiarCondicionesDia();
  // valor is the price before VAT. With 10% added, 100 is sent as 110.00, and 33.335 becomes
  // 36.6685, sent as 36.67.
  auto precio = [&](int dia, const char* tipo, const char* regimen, double valor) {
    auto p = std::make_unique<TPrecioDiaEstancia>();
    p->DIA = Date().Val + dia;
    p->TipoHabitacion().TIPOHABITACION_ = tipo;
    p->Regimen().REGIMEN_ = regimen;
    p->PRECIO = valor;
    tarifa.PreciosDiaEstancia.push_back(std::move(p));
  };
  // A maxima of 0 means no limit and is sent as -1. cerrada maps to three flags: 'C' sets closed,
  // 'E' closes arrivals (coa), 'S' closes departures (cod), 'P' sets both coa and cod, and 'A'
  // sets none.
  auto condicion = [&](int dia, const char* tipo, int minima, int maxima, char cerrada) {
    auto k = std::make_unique<TCondicionesDiaTarifa>();
    k->DIA = Date().Val + dia;
    k->TipoHabitacion().TIPOHABITACION_ = tipo;
    k->ESTANCIA_MINIMA = minima;
    k->ESTANCIA_MAXIMA = maxima;
    k->TARIFA_CERRADA = cerrada;
    tarifa.CondicionesDia.push_back(std::move(k));
  };
  precio(1, "DOB", "AD", 100);
  precio(2, "DOB", "SA", 100);  // another board: not the channel's
  precio(3, "IND", "AD", 33.335);
  condicion(1, "DOB", 2, 0, 'E');
  condicion(2, "DOB", 3, 7, 'C');
  condicion(3, "IND", 1, 0, 'S');
  condicion(4, "IND", 1, 0, 'P');
  condicion(5, "IND", 1, 0, 'A');

  ASSERT_EQ(c->ActualizarTarifa(tarifa), 0);
  EXPECT_TRUE(Logged(0, "RoomCloud modify. Actualizando tarifa STD - Tarifa estándar (ID: 5001)"));
  struct Caso {
    const char* nombre;
    const char* room;
    int dia;
    std::string price;
    int minima, maxima;
    bool closed, coa, cod;
  } casos[] = {
      {"day price with 10% VAT, closed to arrival", "101", 1, "110.00", 2, -1, false, true, false},
      {"price of another board: the default price", "101", 2, "80.00", 3, 7, true, false, false},
      {"no price, no condition", "103", 0, "150.00", 1, -1, false, false, false},
      {"rounded to cents, closed to departure", "102", 3, "36.67", 1, -1, false, false, true},
      {"closed both ways", "102", 4, "50.00", 1, -1, false, true, true},
      {"open", "102", 5, "50.00", 1, -1, false, false, false},
      {"last day sent", "101", 729, "80.00", 1, -1, false, false, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    auto p = rc.RatePrice("5001", caso.room, Dia(caso.dia));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->currency, "EUR");
    EXPECT_EQ(p->price, caso.price);
    EXPECT_EQ(p->minimumStay, caso.minima);
    EXPECT_EQ(p->maximumStay, caso.maxima);
    EXPECT_EQ(p->closed, caso.closed);
    EXPECT_EQ(p->coa, caso.coa);
    EXPECT_EQ(p->cod, caso.cod);
  }
  // Prices cover days 0 to 729, which makes 730 days. endDate in the header reads day 730, but no
  // price is sent for that day.
  EXPECT_FALSE(rc.RatePrice("5001", "101", Dia(730)).has_value());
  const std::string cuerpo = LastBody();
  // The expected start runs into the second element to fix the order: all room types of one day
  // come before the next day.
  const std::string inicio =
      AbrirEnvelope() + ("<modify hotelId=\"4321\" startDate=\"" + Dia(0) + "\" endDate=\"" + Dia(730) +
                         "\"><availability day=\"" + Dia(0) +
                         "\" roomId=\"101\"><rate rateId=\"5001\" currency=\"EUR\" price=\"80.00\" "
                         "minimumStay=\"1\" maximumStay=\"-1\" closed=\"false\" coa=\"false\" "
                         "cod=\"false\" /></availability><availability day=\"" +
                         Dia(0) + "\" roomId=\"102\">");
  const std::string fin = "cod=\"false\" /></availability></modify></Request>";
  EXPECT_EQ(cuerpo.substr(0, inicio.size()), inicio);
  EXPECT_EQ(cuerpo.substr(cuerpo.size() - fin.size()), fin);
  // Counts the availability elements to show that there is one for each room type on each of the
  // 730 days, which the sampled cases alone would not prove.
  size_t n = 0;
  for (size_t i = cuerpo.find("<availability "); i != std::string::npos; i = cuerpo.find("<availability ", i + 1)) ++n;
  EXPECT_EQ(n, 730u * c->TiposHabitacion.size());
}

// When no reply arrives, the update throws. An HTTP error reply to the same call returns -1
// instead, so callers have two kinds of failure to handle.
TEST_F(RoomCloudTest, ARequestThatCannotBeMadeRaisesAndIsLogged) {
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
  } casos[] = {
      {"certificate not trusted", [&] { ini.WriteString("Server", "FicheroCA", ""); }},
      {"reply slower than the time limit",
       [&] {
         ini.WriteString("ChannelManager", "TimeoutChannel", "1");
         rc.FailNext("", RoomCloudFault::Slow);
       }},
      {"nobody listening", [&] { Config("URLChannel", "https://127.0.0.1:1/be/search/xml.jsp"); }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    contexto.logChannel.Vaciar();
    // Has to run before Cliente(), which reads the URL, the CA file and the time limit.
    caso.preparar();
    auto c = Cliente();
    std::vector<std::unique_ptr<TDisponibilidadDia>> filas;
    filas.push_back(Fila(*c, "DOB", 1, 2));
    EXPECT_THROW(c->ActualizarDisponibilidad(filas), Exception);
    EXPECT_TRUE(Logged(2, "Sin respuesta de "));
    // All three settings are put back after each case, so that the next one fails for its own
    // reason only. The empty time limit brings back the default.
    ini.WriteString("Server", "FicheroCA", rc.CaFile());
    ini.WriteString("ChannelManager", "TimeoutChannel", "");
    Config("URLChannel", rc.Url());
  }
}

// Replies the fake service never sends, scripted: a view must not store
// anything from a reply it cannot wholly read.
TEST_F(RoomCloudTest, AViewReplyThatDoesNotReadStoresNothing) {
  // The server's handler reads this variable by reference on each request. It is declared before
  // the server so that it outlives it, and each case scripts its reply by assigning to it.
  std::string respuesta;
  testing_support::FakeHttpServer servidor(
      [&](const testing_support::FakeHttpRequest&) {
        testing_support::FakeHttpResponse r;
        r.body = respuesta;
        return r;
      },
      testing_support::FakeHttpTransport::Tls);
  // This server has its own address and CA file, so both settings must be replaced, and before the
  // client is created.
  Config("URLChannel", servidor.Url(FakeRoomCloud::kPath));
  ini.WriteString("Server", "FicheroCA", servidor.CaFile());
  db.ExecCommitted("INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL) VALUES ('DOB', '" +
                   Dia(1) + "', 4)");
  const std::string bien = "<availability day=\"" + Dia(1) + "\" roomId=\"102\" quantity=\"3\"/>";
  struct Caso {
    const char* nombre;
    std::string hijos;
    std::string log;  // in a level-2 line
    // Rows left in the client's memory once reading has stopped. A good row before the fault stays
    // loaded, giving 1; when the fault comes first, the good row after it is not read, giving 0.
    // That 0 follows a case that loaded 1, so each download also starts by clearing the earlier
    // rows.
    int filasCargadas;
  } casos[] = {
      {"quantity that is no number", bien + "<availability day=\"" + Dia(1) + "\" roomId=\"101\" quantity=\"tres\"/>",
       "no se puede leer", 1},
      {"day in another format", "<availability day=\"01/01/2031\" roomId=\"101\" quantity=\"2\"/>" + bien,
       "no se puede leer", 0},
      {"error after availability", bien + "<error message=\"Corte\"/>", "RoomCloud. Corte", 1},
  };
  auto c = Cliente();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    contexto.logChannel.Vaciar();
    respuesta = "<Response>" + caso.hijos + "</Response>";
    EXPECT_EQ(c->DescargarDisponibilidad(*q, Date().Val + 1, Date().Val + 1, nullptr), -1);
    EXPECT_TRUE(Logged(2, caso.log));
    size_t filas = 0;
    for (const auto& t : c->TiposHabitacion) filas += t->Disponibilidad.size();
    EXPECT_EQ(filas, size_t(caso.filasCargadas));
    // Whatever was loaded in memory, the table must still hold just the DOB row at 4. The valid
    // row for room 102 must not have been stored on its own.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TIPOHAB_DISPONIBILIDAD"), "1");
    EXPECT_EQ(Scalar("SELECT UDSVENTA_CHANNEL FROM TIPOHAB_DISPONIBILIDAD"), "4");
  }
}

}  // namespace
