// The timed cancellation of unpaid web bookings on both schema generations:
// which bookings qualify, a booking that cannot be cancelled among others,
// the notice, the booking event and the channel-manager steps.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/canalreservas.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "service_support.h"
#include "support/apagado_bd.h"
#include "support/fake_smtp_server.h"
#include "support/fake_wubook.h"

using namespace service_test;
using testing_support::FakeSmtpServer;
using testing_support::FakeWuBook;
using testing_support::WuBookAccount;
using testing_support::WuBookFault;

namespace {

// Runs the cancellation job by hand against a test hotel database and judges it by the booking
// rows, the service log, the mail and what the channel manager was asked. The fixture creates the
// hotel in either schema, inserts bookings and starts the service. Crear has to come before
// anything that touches the database, because it sets the path and the schema, and Arrancar before
// reading the log. On the older schema the channel is a fake WuBook server; on the newer one a
// factory hands out in-memory connections that record into a shared Canal.
const char* const kMotivo = "Error en el pago de Corv@na Web.";
// Day first: 10 January 2026. The whole of that day is still excluded, as the cases around its
// midnight show.
const char* const kFechaMinima = "10/01/2026";
// An SQL expression evaluated by the database on insert, so the age does not depend on the test
// machine's clock. It is past the ten minutes the job waits.
const char* const kHace15Minutos = "DATEADD(-15 MINUTE TO CURRENT_TIMESTAMP)";

// What the fake channel-manager connections were asked. Every connection one
// factory makes records here.
struct Canal {
  std::string proveedor = "WuBook";     // the only provider it has connections for
  std::vector<std::string> pedidos;     // provider names asked of the factory
  std::vector<int32_t> disponibilidad;  // reservations whose rooms were given back
  std::vector<int32_t> logs;            // reservations whose channel log was written
  // Tests set these two flags to make the matching step throw; they are read at each call, so they
  // can change between two bookings of one run.
  bool fallarLog = false;
  bool fallarDisponibilidad = false;
  int intentosLog = 0;  // channel logs begun
  // Run as each channel log begins, on its statement (the job's transaction).
  std::function<void(TIBSQL&)> alRegistrar;
  // Newer schema: when set, what the reservation's ANULADA column reads from
  // another attachment (committed rows only) as the channel is told.
  std::function<std::string(int32_t)> anuladaVista;
  // Gets one entry for each availability call, in call order, and stays empty while anuladaVista
  // is not set.
  std::vector<std::string> anuladaAlAvisar;
};

// Keeps only a reference, so the Canal must outlive every connection made for it.
class ConexionFalsa : public ICanalReservas {
 public:
  explicit ConexionFalsa(Canal& c) : c_(c) {}
  void ActualizarDisponibilidadReserva(TIBQuery&, TReservaHotel& r) override {
    // The view runs before the failure flag is looked at, because a test may set that flag from
    // inside the view to choose which booking fails.
    if (c_.anuladaVista) c_.anuladaAlAvisar.push_back(c_.anuladaVista(r.GetNumero()));
    if (c_.fallarDisponibilidad) throw Exception("el channel manager no responde");
    c_.disponibilidad.push_back(r.GetNumero());
  }
  int GuardarLogChannel(TIBSQL& sql, TReservaHotel& r) override {
    // Counted before anything can throw, so attempts can exceed the entries in logs; a number is
    // added there only when the step goes through.
    ++c_.intentosLog;
    if (c_.alRegistrar) c_.alRegistrar(sql);
    if (c_.fallarLog) throw EDatabaseError("la tabla LOG_CHANNEL no existe");
    c_.logs.push_back(r.GetNumero());
    return 1;
  }

 private:
  Canal& c_;
};

// Installs a factory of fake connections while it lives.
class FabricaFalsa {
 public:
  // Installing returns the factory that was there, which is kept for the destructor. The lambda
  // holds the Canal by reference, so tests declare the Canal first and it is destroyed last.
  explicit FabricaFalsa(Canal& c)
      : anterior_(SetFabricaCanalReservas([&c](const std::string& p) -> std::unique_ptr<ICanalReservas> {
          c.pedidos.push_back(p);
          // A null connection is how a provider that the service cannot talk to is represented.
          if (p != c.proveedor) return nullptr;
          return std::make_unique<ConexionFalsa>(c);
        })) {}
  // Putting the earlier factory back in the destructor keeps one round or test from leaking its
  // fake into the next, also when an assertion leaves early.
  ~FabricaFalsa() { SetFabricaCanalReservas(std::move(anterior_)); }

 private:
  TFabricaCanalReservas anterior_;
};

// The older schema stores web bookings in RESERVA_CORVANA under a single number; the newer one
// uses RESERVA_HOTEL with type, series and number.
enum class Esquema { Antiguo, Nuevo };

// A web booking as stored; the newer schema's go into series 3.
struct Reserva {
  int32_t numero = 0;
  // Inserted without quotes, so it may be a function call or a TIMESTAMP literal. Together the
  // defaults describe a booking that the job cancels once a minimum date is set; a case changes
  // one field to see its effect.
  std::string fecha = kHace15Minutos;  // SQL of FECHARESERVA
  double deposito = 0;
  bool web = true;
  const char* observaciones = nullptr;  // nullptr: NULL
  const char* anulada = "N";            // nullptr: NULL
  double gastoPosible = 0;              // newer schema: IMPORTEPOSIBLE_ANULACION, due at once
};

// Tells NULL from an empty string, which the job must treat alike for the remarks. The text is not
// escaped, so it must not contain a single quote.
std::string Texto(const char* v) { return v ? "'" + std::string(v) + "'" : "NULL"; }

// Nothing is created or started on its own: each test orders the steps itself, so that it can
// alter tables and settings before the service starts.
class AnulacionTest : public ::testing::Test {
 protected:
  void Crear(Esquema e) {
    esquema_ = e;
    hotel_ = e == Esquema::Nuevo ? inst_.CrearHotel() : inst_.CrearHotelAntiguo();
    // Every hotel starts with a minimum date, since without one the job would leave the ordinary
    // test bookings alone.
    inst_.Ajuste("Reservas", "FechaAnularReservas", kFechaMinima);
  }
  void Arrancar() {
    datos_ = inst_.Arrancar();
    ASSERT_FALSE(datos_->Terminado());
  }
  void Sql(const std::string& s) { Ejecutar(hotel_, s); }

  // Writes the same booking in the terms of either schema: the web origin is 'WEB' in the newer
  // one and 1 in the older, any other origin 'TEL' or 2.
  void Insertar(const Reserva& r) {
    const std::string n = std::to_string(r.numero);
    if (esquema_ == Esquema::Nuevo) {
      // The fee period is 0, so a possible cancellation charge counts as due immediately.
      Sql("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, TITULAR, "
          "PROCEDENCIA_, TOTAL_DEPOSITO, ANULADA, OBS_RESERVAHOTEL, PLAZO_ANULACION, IMPORTEPOSIBLE_ANULACION) "
          "VALUES (40, 3, " +
          n + ", " + r.fecha + ", '2027-05-01', '2027-05-03', 'Huésped web', " + (r.web ? "'WEB'" : "'TEL'") + ", " +
          std::to_string(r.deposito) + ", " + Texto(r.anulada) + ", " + Texto(r.observaciones) + ", 0, " +
          std::to_string(r.gastoPosible) + ")");
    } else {
      // This table gets no cancellation charge, so gastoPosible has no effect on the older schema.
      Sql("INSERT INTO RESERVA_CORVANA (RESERVA_, FECHARESERVA, PROCEDENCIA_, DEPOSITO, ANULADA, OBSERVACIONES) "
          "VALUES (" +
          n + ", " + r.fecha + ", " + (r.web ? "1" : "2") + ", " + std::to_string(r.deposito) + ", " +
          Texto(r.anulada) + ", " + Texto(r.observaciones) + ")");
    }
  }
  void BorrarReservas() {
    // On the newer schema only series 3 is emptied, the one Insertar writes to.
    Sql(esquema_ == Esquema::Nuevo ? "DELETE FROM RESERVA_HOTEL WHERE SERIE_ = 3" : "DELETE FROM RESERVA_CORVANA");
  }

  std::string Valor(const std::string& select) { return Consultar(hotel_, select); }
  // A column of a booking of the test.
  std::string Columna(int32_t numero, const std::string& columna) {
    // The column text is pasted into the SELECT, so an expression such as an IIF works too. A NULL
    // comes back as "<null>".
    return esquema_ == Esquema::Nuevo
               ? Valor("SELECT " + columna +
                       " FROM RESERVA_HOTEL WHERE TIPO_ = 40 AND SERIE_ = 3 AND RESERVAHOTEL_ = " +
                       std::to_string(numero))
               : Valor("SELECT " + columna + " FROM RESERVA_CORVANA WHERE RESERVA_ = " + std::to_string(numero));
  }

  std::vector<LogRecord> Log() { return LeerLog(datos_->ServiceLogPath()); }
  std::string Exito(int32_t numero, const std::string& motivo = kMotivo) {
    return "Anulada la reserva " + std::to_string(numero) + " correctamente: " + motivo;
  }
  // The colon after the number is part of the prefix, so the errors of booking 20 would not be
  // mixed with those of 201.
  std::vector<LogRecord> Errores(int32_t numero) {
    return ConPrefijo(Log(), "Error al anular la reserva " + std::to_string(numero) + ": ");
  }

  // Newer schema: every posted event is also written to EVENTOS, in the
  // poster's transaction, so that a test sees the events that were committed.
  void RegistrarEventos(bool fallar = false) {
    // Called once per case on the same hotel, so the table and the exception are created only when
    // they are missing, while the procedure is replaced each time.
    if (Valor("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EVENTOS'") == "0")
      Sql("CREATE TABLE EVENTOS (NOMBRE VARCHAR(127))");
    if (Valor("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E_SIN_EVENTOS'") == "0")
      Sql("CREATE EXCEPTION E_SIN_EVENTOS 'los eventos no se pueden enviar'");
    TIBDatabase db;
    db.DatabaseName = hotel_;
    db.Open();
    // With fallar the exception is raised first, so neither the insert nor the event is reached.
    // Otherwise the row shares the caller's transaction and disappears if that is rolled back.
    db.ExecuteScript(
        std::string("SET TERM ^ ;\nALTER PROCEDURE POST_CUSTOM_EVENT (EVENT_NAME VARCHAR(127)) AS BEGIN ") +
        (fallar ? "EXCEPTION E_SIN_EVENTOS; " : "") +
        "INSERT INTO EVENTOS (NOMBRE) VALUES (:EVENT_NAME); POST_EVENT :EVENT_NAME; END^\nSET TERM ; ^\n");
    // Drops the events of earlier rounds, so that Eventos shows the coming run alone.
    Sql("DELETE FROM EVENTOS");
  }
  // LIST joins the names with commas, so an event posted twice would show as two names; with no
  // rows it yields NULL, read as "<null>".
  std::string Eventos() { return Valor("SELECT LIST(NOMBRE) FROM EVENTOS"); }

  Instalacion inst_;
  std::string hotel_;
  Esquema esquema_ = Esquema::Nuevo;
  // Declared last, so it is destroyed first: the service is gone before the installation it runs
  // on.
  std::unique_ptr<TFCorvanaSvcData> datos_;
};

class QualifyingBookingsTest : public AnulacionTest, public ::testing::WithParamInterface<Esquema> {};

TEST_P(QualifyingBookingsTest, OnlyUnpaidWebBookingsOlderThanTenMinutesAndMadeAfterTheDate) {
  struct Caso {
    const char* nombre;
    Reserva reserva;
    const char* fechaMinima;  // FechaAnularReservas; nullptr: missing
    bool sinIntentoPago;      // AnularReservasSinIntentoPago
    bool anulada;             // cancelled by this run
  };
  // Builds a default booking with one change, so that each row of the table shows just the
  // condition it tests.
  auto R = [](auto cambiar) {
    Reserva r;
    cambiar(r);
    return r;
  };
  // With the date 10/01/2026 a booking of the 10th at 23:59 stays and one of the 11th at 00:00
  // goes, so the limit is the end of that day. The remarks count only when the flag for untried
  // bookings is set, and empty remarks then equal none. A NULL cancelled flag means not cancelled.
  const Caso casos[] = {
      {"no date set: only bookings made after today would qualify", Reserva{}, nullptr, false, false},
      {"made 5 minutes ago", R([](Reserva& r) { r.fecha = "DATEADD(-5 MINUTE TO CURRENT_TIMESTAMP)"; }), kFechaMinima,
       false, false},
      {"made 15 minutes ago", Reserva{}, kFechaMinima, false, true},
      {"made late on the date itself", R([](Reserva& r) { r.fecha = "TIMESTAMP '2026-01-10 23:59:00'"; }), kFechaMinima,
       false, false},
      {"made at the start of the day after", R([](Reserva& r) { r.fecha = "TIMESTAMP '2026-01-11 00:00:00'"; }),
       kFechaMinima, false, true},
      {"with a deposit", R([](Reserva& r) { r.deposito = 50; }), kFechaMinima, false, false},
      {"from another origin", R([](Reserva& r) { r.web = false; }), kFechaMinima, false, false},
      {"remarks left by a payment attempt, only untried ones cancelled",
       R([](Reserva& r) { r.observaciones = "Pago denegado por el banco"; }), kFechaMinima, true, false},
      {"remarks do not matter otherwise", R([](Reserva& r) { r.observaciones = "Pago denegado por el banco"; }),
       kFechaMinima, false, true},
      {"empty remarks are no attempt", R([](Reserva& r) { r.observaciones = ""; }), kFechaMinima, true, true},
      {"cancelled flag NULL", R([](Reserva& r) { r.anulada = nullptr; }), kFechaMinima, false, true},
      {"already cancelled", R([](Reserva& r) { r.anulada = "S"; }), kFechaMinima, false, false},
  };
  Crear(GetParam());
  Arrancar();
  int32_t numero = 100;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BorrarReservas();
    Reserva r = c.reserva;
    // A new number for each case, from 101 on, lets the checks search the whole log without
    // meeting lines of earlier cases.
    r.numero = ++numero;
    Insertar(r);
    // Crear has already written a date, so the case without one must delete the key; the settings
    // are changed while the service runs.
    if (c.fechaMinima) inst_.Ajuste("Reservas", "FechaAnularReservas", c.fechaMinima);
    else TIniFile(inst_.IniServicio()).DeleteKey("Reservas", "FechaAnularReservas");
    inst_.Ajuste("Reservas", "AnularReservasSinIntentoPago", c.sinIntentoPago ? "1" : "0");

    datos_->AnularReservasNoPagadas();

    // A booking that does not qualify must keep exactly what it had, including a NULL or an
    // earlier "S".
    const std::string antes = r.anulada ? r.anulada : "<null>";
    EXPECT_EQ(Columna(r.numero, "ANULADA"), c.anulada ? "S" : antes);
    EXPECT_EQ(Contar(Log(), 0, Exito(r.numero)), c.anulada ? 1 : 0);
    // Not qualifying is no error: such a booking leaves no error line.
    EXPECT_TRUE(Errores(r.numero).empty());
  }
}

// The schema becomes part of the test name, so a failure shows which generation it concerns.
INSTANTIATE_TEST_SUITE_P(BothSchemas, QualifyingBookingsTest, ::testing::Values(Esquema::Antiguo, Esquema::Nuevo),
                         [](const auto& info) { return info.param == Esquema::Nuevo ? "Newer" : "Older"; });

class ChangedAfterSelectionTest : public AnulacionTest, public ::testing::WithParamInterface<Esquema> {};

// Another connection changes the booking after the job selected it and
// before it is cancelled: each change takes it out of the selection, so it
// is left as that change left it; the other booking selected with it is
// still cancelled.
TEST_P(ChangedAfterSelectionTest, ABookingPaidOrChangedSinceTheSelectionIsLeftAsItIs) {
  const bool nueva = GetParam() == Esquema::Nuevo;
  struct Caso {
    const char* nombre;
    std::string cambio;   // SET clause run on the booking from another connection
    bool sinIntentoPago;  // AnularReservasSinIntentoPago
    const char* anulada;  // ANULADA afterwards
    const char* motivo;   // MOTIVO_ANULACION afterwards
  };
  // Each change breaks one condition of the selection. The remarks matter only with the flag for
  // untried bookings, so that case alone sets it. The last case brings its own reason, to show
  // that the job does not write its own over it.
  const Caso casos[] = {
      {"a deposit arrived", nueva ? "TOTAL_DEPOSITO = 50" : "DEPOSITO = 50", false, "N", "<null>"},
      {"moved to another origin", nueva ? "PROCEDENCIA_ = 'TEL'" : "PROCEDENCIA_ = 2", false, "N", "<null>"},
      {"a payment attempt left remarks",
       nueva ? "OBS_RESERVAHOTEL = 'Pago denegado'" : "OBSERVACIONES = 'Pago denegado'", true, "N", "<null>"},
      {"cancelled by reception with its own reason", "ANULADA = 'S', MOTIVO_ANULACION = 'El cliente llamó'", false, "S",
       "El cliente llamó"},
  };
  Crear(GetParam());
  Arrancar();
  int32_t numero = 700;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BorrarReservas();
    // The first booking of the pair is changed behind the job's back; the second is left alone and
    // proves that the run continues.
    const int32_t n = ++numero;
    const int32_t otra = ++numero;
    Insertar(Reserva{n});
    Insertar(Reserva{otra});
    inst_.Ajuste("Reservas", "AnularReservasSinIntentoPago", c.sinIntentoPago ? "1" : "0");
    // The key differs by schema: type, series and number in the newer one, the number alone in the
    // older.
    const std::string donde = nueva ? "RESERVA_HOTEL SET " + c.cambio +
                                          " WHERE TIPO_ = 40 AND SERIE_ = 3 AND RESERVAHOTEL_ = " + std::to_string(n)
                                    : "RESERVA_CORVANA SET " + c.cambio + " WHERE RESERVA_ = " + std::to_string(n);
    int cambios = 0;
    // The service calls this hook after choosing the bookings and before cancelling them, which
    // makes the race happen at a fixed point instead of by timing. It refers to variables of this
    // round, so each round installs its own.
    datos_->TrasSeleccionarReservasNoPagadas = [&] {
      ++cambios;
      Sql("UPDATE " + donde);
    };

    datos_->AnularReservasNoPagadas();

    // Exactly one call although two bookings were selected: the hook belongs to the run, not to a
    // booking. It also proves that the change really took place.
    EXPECT_EQ(cambios, 1);
    EXPECT_EQ(Columna(n, "ANULADA"), c.anulada);
    EXPECT_EQ(Columna(n, "MOTIVO_ANULACION"), c.motivo);
    EXPECT_EQ(Contar(Log(), 0, Exito(n)), 0);
    // A skipped booking is logged at level 0, like a success, and with its own text, so it can be
    // told from an error.
    EXPECT_EQ(Contar(Log(), 0,
                     "La reserva " + std::to_string(n) + " ya no cumple las condiciones para anularla: no se anula."),
              1);
    EXPECT_TRUE(Errores(n).empty());
    EXPECT_EQ(Columna(otra, "ANULADA"), "S");
    EXPECT_EQ(Contar(Log(), 0, Exito(otra)), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(BothSchemas, ChangedAfterSelectionTest, ::testing::Values(Esquema::Antiguo, Esquema::Nuevo),
                         [](const auto& info) { return info.param == Esquema::Nuevo ? "Newer" : "Older"; });

TEST_F(AnulacionTest, TheStartedServiceGivesTheJobsTheProvidersConnections) {
  // The start of the service is what installs the factory; before it, asking for a connection
  // simply gives null.
  EXPECT_EQ(CrearCanalReservas("RoomCloud"), nullptr);  // nothing installed before the start
  Arrancar();
  EXPECT_NE(CrearCanalReservas("WuBook"), nullptr);
  EXPECT_NE(CrearCanalReservas("RoomCloud"), nullptr);
  // Provider names are matched with their exact case.
  EXPECT_EQ(CrearCanalReservas("wubook"), nullptr);
}

TEST_F(AnulacionTest, JobWithoutAHotelDatabaseLogsOneLine) {
  Arrancar();
  // Crear was not called, so there is no hotel to open. The job must turn that into a single log
  // line and not let an exception out to its caller.
  datos_->AnularReservasNoPagadas();
  const auto lineas = ConPrefijo(Log(), "Ha ocurrido un problema anulando las reservas no pagadas: ");
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].level, 2);
}

TEST_F(AnulacionTest, OlderSchemaCancelsWithTheReasonThenGivesTheRoomsBackThroughAnAccountThatTakesThem) {
  struct Caso {
    const char* nombre;
    bool aumentar;       // AumentarDispChannel
    const char* opcion;  // CONFIG option ChannelManager; nullptr: none
    int tipoRecepcion;   // CM_CHANNEL row; -1: no row
    bool canalFalla;     // the channel answers with an HTTP error
    bool devuelve;       // the channel is asked for a token
  };
  // Rooms go back only when three things hold: the availability setting is on, the ChannelManager
  // option is 1, and an account row exists with reception type 0 or 1. In every case the booking
  // itself is cancelled.
  const Caso casos[] = {
      {"availability setting clear", false, "1", 1, false, false},
      {"no ChannelManager option", true, nullptr, 1, false, false},
      {"ChannelManager option 0", true, "0", 1, false, false},
      {"reception type 2", true, "1", 2, false, false},
      {"no channel account", true, "1", -1, false, false},
      {"reception type 1", true, "1", 1, false, true},
      {"reception type 0, the channel fails: the cancellation stands", true, "1", 0, true, true},
  };
  // The apostrophe in the reason would end a quoted SQL text early, so this also checks that the
  // job stores the reason unharmed.
  const std::string motivo = "Sin pago (tarjeta d'Ana)";
  const WuBookAccount cuenta;
  FakeWuBook wb;
  Crear(Esquema::Antiguo);
  inst_.Ajuste("Reservas", "MotivoAnulacion", motivo);
  // The channel address and the certificate that vouches for it are set before the start, so that
  // the service talks to the fake server and accepts it.
  inst_.Ajuste("ChannelManager", "URLWuBook", wb.Url());
  inst_.Ajuste("Server", "FicheroCA", wb.CaFile());
  Arrancar();
  int32_t numero = 300;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BorrarReservas();
    Sql("DELETE FROM CONFIG WHERE OPTIONNAME = 'ChannelManager'");
    if (c.opcion)
      Sql(std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'ChannelManager', '") +
          c.opcion + "')");
    // The option and the account are rebuilt for each case, because all cases share one hotel.
    Sql("DELETE FROM CM_CHANNEL");
    if (c.tipoRecepcion >= 0)
      Sql("INSERT INTO CM_CHANNEL (ID_HOTEL, TIPO_RECEPCION, KEY_TAVERO, USR_HOTEL, PASS_HOTEL, URL) VALUES (" +
          cuenta.lcode + ", " + std::to_string(c.tipoRecepcion) + ", '" + cuenta.providerKey + "', '" + cuenta.user +
          "', '" + cuenta.password + "', '" + wb.Url() + "')");
    inst_.Ajuste("Reservas", "AumentarDispChannel", c.aumentar ? "1" : "0");
    const int32_t n = ++numero;
    Insertar(Reserva{n});
    // One night in a single (IND: two rooms, sold as channel room 1201),
    // which the channel shows as sold out.
    Sql("INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT) VALUES (" + std::to_string(n) +
        ", '201', '2031-03-10', '2031-03-11')");
    // Starting from 0 makes the result visible: 2 afterwards can only come from the job's update.
    wb.SetAvailability(1201, "10/03/2031", 0);
    // The failure hits the next request, whichever it is; for this job that is acquire_token, so
    // no later call follows.
    if (c.canalFalla) wb.FailNext("", WuBookFault::HttpError);
    // The fake server keeps the requests of all rounds, so only those after this mark belong to
    // the case.
    const size_t antes = wb.Requests().size();

    datos_->AnularReservasNoPagadas();

    std::vector<std::string> metodos;
    const auto pedidos = wb.Requests();
    for (size_t i = antes; i < pedidos.size(); ++i) metodos.push_back(pedidos[i].method);
    using Metodos = std::vector<std::string>;
    // The order matters too: a token is taken, the current values are read, the new availability
    // is sent and the token is released. When the first step fails there is no token to release.
    const Metodos esperados = !c.devuelve ? Metodos{}
                              : c.canalFalla
                                  ? Metodos{"acquire_token"}
                                  : Metodos{"acquire_token", "fetch_rooms_values", "update_avail", "release_token"};
    EXPECT_EQ(metodos, esperados);
    // The cancelled booking holds no room: both singles are free again.
    EXPECT_EQ(wb.Availability(1201, "10/03/2031"), c.devuelve && !c.canalFalla ? 2 : 0);
    EXPECT_EQ(Columna(n, "ANULADA"), "S");
    // The database compares with its own current date, so the clocks cannot disagree; if it is
    // another day, the date itself comes back and shows in the failure message.
    EXPECT_EQ(Columna(n, "IIF(FECHA_ANULACION = CURRENT_DATE, 'hoy', FECHA_ANULACION)"), "hoy");
    EXPECT_EQ(Columna(n, "MOTIVO_ANULACION"), motivo);
    EXPECT_EQ(Contar(Log(), 0, Exito(n, motivo)), 1);
    EXPECT_TRUE(Errores(n).empty());
    // Problems after the cancellation have their own prefix, distinct from "Error al anular",
    // because the booking is cancelled by then and the job must not report otherwise.
    const auto tras = ConPrefijo(Log(), "Error tras anular la reserva " + std::to_string(n) + ": ");
    if (c.canalFalla) {
      ASSERT_EQ(tras.size(), 1u);
      EXPECT_EQ(tras[0].level, 2);
      EXPECT_EQ(tras[0].text, "Error tras anular la reserva " + std::to_string(n) +
                                  ": No se ha podido comprobar disponibilidad en CM: WuBook acquire_token: el servidor "
                                  "respondió con el estado HTTP 500");
    } else {
      EXPECT_TRUE(tras.empty());
    }
  }
  // No secret of the account reached the service log.
  for (const LogRecord& r : Log())
    for (const std::string& secreto : {cuenta.token, cuenta.password, cuenta.providerKey})
      EXPECT_EQ(r.text.find(secreto), std::string::npos) << r.text;
}

TEST_F(AnulacionTest, RefusedBookingsAreLoggedAsTheirOwnErrorAndTheNextIsStillCancelled) {
  Crear(Esquema::Nuevo);
  // Reading a line's meals fails: a booking with a line cannot be loaded.
  Sql("DROP TABLE DETALLERESERVA_COMIDA");
  // The fee is refused even though the booking is otherwise an ordinary unpaid one.
  Reserva conGasto{201};
  conGasto.gastoPosible = 20;  // due at once: cancelling now would charge it
  Insertar(conGasto);
  Insertar(Reserva{202});
  // Only booking 202 gets a line, so only its load reaches the dropped table; 203 has none and
  // loads normally.
  Sql("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, REGIMEN_, "
      "FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 3, 202, 0, 'DOB', 'AD', '2027-05-01', '2027-05-03')");
  Insertar(Reserva{203});
  Arrancar();

  datos_->AnularReservasNoPagadas();
  {
    // A booking gone between the selection and its load is not cancelled blind either.
    auto conexion = datos_->AbrirConexionHotel();
    // The job would never select a number that does not exist, so the step for a single booking is
    // called directly, with type 40 and series 3. It logs the error itself and does not throw.
    datos_->AnularReservaNoPagada_V5(conexion->Database(), 40, 3, 999);
  }

  struct Caso {
    const char* nombre;
    int32_t numero;
    const char* error;  // the error's text after the prefix, or a part of it; nullptr: cancelled
    bool entero;        // `error` is the whole text
  };
  // The number of the missing booking is written padded: series 3 as 0003 and number 999 as
  // 0000999. The database's own message is only searched for the table name, as its full wording
  // is not the job's.
  const Caso casos[] = {
      {"would charge a fee", 201, "No es posible anular reservas desde Corv@na Mobile que generen gastos de anulación.",
       true},
      {"does not load", 202, "DETALLERESERVA_COMIDA", false},
      {"does not exist", 999, "no se encuentra la Reserva : 0003/0000999.", true},
      {"the next one", 203, nullptr, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto errores = Errores(c.numero);
    if (!c.error) {
      EXPECT_EQ(Columna(c.numero, "ANULADA"), "S");
      EXPECT_EQ(Contar(Log(), 0, Exito(c.numero)), 1);
      EXPECT_TRUE(errores.empty());
      // The remaining checks are for refused bookings, so the cancelled one ends here.
      continue;
    }
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].level, 2);
    const std::string prefijo = "Error al anular la reserva " + std::to_string(c.numero) + ": ";
    if (c.entero) {
      EXPECT_EQ(errores[0].text, prefijo + c.error);
    } else {
      EXPECT_EQ(errores[0].text.rfind(prefijo, 0), 0u);
      EXPECT_NE(errores[0].text.find(c.error), std::string::npos) << errores[0].text;
    }
    EXPECT_EQ(Contar(Log(), 0, Exito(c.numero)), 0);
    // Booking 999 has no row whose columns could be compared.
    if (c.numero != 999) {
      EXPECT_EQ(Columna(c.numero, "ANULADA"), "N");
      EXPECT_EQ(Columna(c.numero, "MOTIVO_ANULACION"), "<null>");  // nothing written
    }
  }
}

TEST_F(AnulacionTest, NewerSchemaMailsTheNoticeAndPostsTheEvent) {
  FakeSmtpServer smtp;
  Crear(Esquema::Nuevo);
  // Needs the database from Crear, and must precede the run so that the event leaves a row.
  RegistrarEventos();
  // Points the service's mail at the fake server's port before the start.
  inst_.ConfigurarEmail(smtp.Port());
  inst_.Ajuste("Reservas", "AvisoEmailAnulaciones", "1");
  Insertar(Reserva{125});
  Arrancar();

  datos_->AnularReservasNoPagadas();

  EXPECT_EQ(Columna(125, "ANULADA"), "S");
  EXPECT_EQ(Columna(125, "MOTIVO_ANULACION"), kMotivo);
  EXPECT_EQ(Columna(125, "ESTADORESERVA_"), "ANUL");
  EXPECT_EQ(Contar(Log(), 0, Exito(125)), 1);
  // Read from a committed table, so this shows one event, posted in a transaction that went
  // through.
  EXPECT_EQ(Eventos(), "RESERVA_WEB");
  // Waits for the mail session instead of reading at once, so the test does not depend on the mail
  // being finished when the job returns.
  const auto sesiones = smtp.WaitForSessions(1);
  ASSERT_EQ(sesiones.size(), 1u);
  // The subject names the booking by number alone, while the body gives series and number, 3/125.
  EXPECT_EQ(CabeceraCorreo(sesiones[0].data, "Subject"), "Corv@na Web: Reserva 125 anulada automáticamente");
  EXPECT_EQ(CuerpoCorreo(sesiones[0].data),
            "Se ha anulado la reserva 3/125 automáticamente. Motivo: Error en el pago de Corv@na Web.");
}

TEST_F(AnulacionTest, NewerSchemaTellsTheChannelAndKeepsTheCancellationWhenItsLogFails) {
  struct Caso {
    const char* nombre;
    bool activo;            // Corvana\ChannelManagerActivo
    bool aumentar;          // AumentarDispChannel
    const char* proveedor;  // ChannelManager\ProveedorChannel; nullptr: unset ("WuBook")
    bool logFalla;
    bool eventoFalla;
    bool devuelve;  // availability given back
    bool registra;  // channel log written
  };
  // Giving rooms back needs both an active channel manager and the availability setting, but the
  // channel log is written without either. A provider with no connection gets neither step. With
  // no provider stored, WuBook is used, which is the one the fake serves.
  const Caso casos[] = {
      {"active channel manager, rooms given back", true, true, nullptr, false, false, true, true},
      {"availability setting clear", true, false, nullptr, false, false, false, true},
      {"no channel manager in use", false, true, nullptr, false, false, false, true},
      {"a provider without a connection", true, true, "RoomCloud", false, false, false, false},
      {"the channel log fails", true, true, nullptr, true, false, true, false},
      {"the event cannot be posted", true, true, nullptr, false, true, true, true},
  };
  Crear(Esquema::Nuevo);
  Arrancar();
  int32_t numero = 400;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Canal canal;
    canal.fallarLog = c.logFalla;
    // Installed after the start because starting the service sets its own factory; it is removed
    // at the end of each round.
    FabricaFalsa fabrica(canal);
    // Run again in every round, so that the failing procedure of one case is not left behind for
    // another.
    RegistrarEventos(c.eventoFalla);
    Sql("DELETE FROM CONFIG WHERE SECTION IN ('Corvana', 'ChannelManager')");
    Sql(std::string(
            "INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'ChannelManagerActivo', '") +
        (c.activo ? "True" : "False") + "')");
    if (c.proveedor)
      Sql(std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('ChannelManager', "
                      "'ProveedorChannel', '") +
          c.proveedor + "')");
    inst_.Ajuste("Reservas", "AumentarDispChannel", c.aumentar ? "1" : "0");
    BorrarReservas();
    const int32_t n = ++numero;
    Insertar(Reserva{n});
    // The availability and channel log messages carry no booking number, so the log is cut at this
    // point to see this round only.
    const size_t antes = Log().size();

    datos_->AnularReservasNoPagadas();

    using Numeros = std::vector<int32_t>;
    EXPECT_EQ(canal.disponibilidad, c.devuelve ? Numeros{n} : Numeros{});
    // The fake records the call, not a stored row: when the event fails afterwards, the number is
    // still here although the step as a whole failed.
    EXPECT_EQ(canal.logs, c.registra ? Numeros{n} : Numeros{});
    auto log = Log();
    log.erase(log.begin(), log.begin() + long(antes));
    EXPECT_EQ(Contar(log, 0, "Comprobada disponibilidad en Channel Manager."), c.devuelve ? 1 : 0);
    const auto fallos = ConPrefijo(log, "Error añadiendo la reserva a la tabla de log: ");
    if (c.logFalla || c.eventoFalla) {
      ASSERT_EQ(fallos.size(), 1u);
      // A failed channel log is reported at level 0, unlike the level 2 of a refused cancellation
      // or a failed availability step.
      EXPECT_EQ(fallos[0].level, 0);
      // Only the text thrown by the fake is known word for word; the event's failure comes from
      // the database, so its wording is not compared.
      if (c.logFalla) {
        EXPECT_EQ(fallos[0].text, "Error añadiendo la reserva a la tabla de log: la tabla LOG_CHANNEL no existe");
      }
    } else {
      EXPECT_TRUE(fallos.empty());
    }
    // The event goes with the log rows; the cancellation stands either way.
    EXPECT_EQ(Eventos(), c.logFalla || c.eventoFalla ? "<null>" : "RESERVA_WEB");
    EXPECT_EQ(Columna(n, "ANULADA"), "S");
    // The success line is expected in every case, since neither the channel nor its log decides
    // whether the booking is cancelled.
    EXPECT_EQ(Contar(log, 0, Exito(n)), 1);
    EXPECT_TRUE(Errores(n).empty());
  }
}

TEST_F(AnulacionTest, NewerSchemaTellsTheChannelAfterTheCommitAndAChannelFailureKeepsTheCancellation) {
  Crear(Esquema::Nuevo);
  Sql("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'ChannelManagerActivo', 'True')");
  inst_.Ajuste("Reservas", "AumentarDispChannel", "1");
  Insertar(Reserva{601});
  Insertar(Reserva{602});
  Arrancar();
  Canal canal;
  // Booking 601's channel step fails; 602's goes through.
  canal.anuladaVista = [&](int32_t n) {
    // Worked out anew for each booking: true for 601, so the fake throws right after this, and
    // false again for 602.
    canal.fallarDisponibilidad = n == 601;
    // Columna reads through a connection of its own, so it sees "S" only if the job has already
    // committed.
    return Columna(n, "ANULADA");
  };
  FabricaFalsa fabrica(canal);

  datos_->AnularReservasNoPagadas();

  // Each booking was already cancelled for everybody when the channel heard of it.
  EXPECT_EQ(canal.anuladaAlAvisar, (std::vector<std::string>{"S", "S"}));
  // 601 is missing because the fake throws before recording it; 602 proves that the failure did
  // not stop the run.
  EXPECT_EQ(canal.disponibilidad, std::vector<int32_t>{602});
  for (int32_t n : {601, 602}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Columna(n, "ANULADA"), "S");
    EXPECT_EQ(Contar(Log(), 0, Exito(n)), 1);
    EXPECT_TRUE(Errores(n).empty());
  }
  // One line for two bookings: the confirmation is written only when the channel step succeeded.
  EXPECT_EQ(Contar(Log(), 0, "Comprobada disponibilidad en Channel Manager."), 1);
  const auto fallos = ConPrefijo(Log(), "Error tras anular la reserva ");
  ASSERT_EQ(fallos.size(), 1u);
  EXPECT_EQ(fallos[0].level, 2);
  EXPECT_EQ(fallos[0].text, "Error tras anular la reserva 601: el channel manager no responde");
}

// The database goes away while the job writes a cancellation's channel log:
// the cancellation is gone with its transaction, the run ends there (the
// next booking is not tried on a dead attachment), and the outage's line is
// the only one; once the database is back the next run cancels both.
TEST_F(AnulacionTest, ALostConnectionWhileWritingTheChannelLogEndsTheRunWithTheOutagesLineAlone) {
  Crear(Esquema::Nuevo);
  Insertar(Reserva{701});
  Insertar(Reserva{702});
  Arrancar();
  Canal canal;
  canal.alRegistrar = [this](TIBSQL& sql) {
    // The shutdown alone would go unnoticed by the fake, so a statement follows on the job's own
    // transaction. It matches no row, as 1 = 0 is false, and serves only to meet the dead
    // connection inside the job.
    ApagarBaseDatos(hotel_);
    ExecSQL(sql, {"UPDATE RESERVA_HOTEL SET OBS_RESERVAHOTEL = OBS_RESERVAHOTEL WHERE 1 = 0"}, {});
  };
  FabricaFalsa fabrica(canal);
  const size_t antes = Log().size();

  datos_->AnularReservasNoPagadas();
  // Must come before the checks below, which open the database again to read the bookings.
  EncenderBaseDatos(hotel_);

  // One attempt for two bookings: the run stopped at the first and did not go on to the second.
  EXPECT_EQ(canal.intentosLog, 1);
  auto log = Log();
  log.erase(log.begin(), log.begin() + long(antes));
  EXPECT_EQ(ConPrefijo(log, "Sin conexión con la base de datos " + hotel_ + ": ").size(), 1u);
  // None of the job's usual lines may appear, not even the success line, because the cancellation
  // it would announce was lost.
  for (const char* prefijo : {"Error añadiendo la reserva", "Error al anular la reserva", "Error tras anular",
                              "Ha ocurrido un problema", "Anulada la reserva"})
    EXPECT_TRUE(ConPrefijo(log, prefijo).empty()) << ConPrefijo(log, prefijo).front().text;
  // An ordinary channel log error leaves the booking cancelled; a lost connection does not, so
  // both must read "N" and stay available for the next run.
  for (int32_t n : {701, 702}) EXPECT_EQ(Columna(n, "ANULADA"), "N") << n;

  // The back-off lets the next attach through within a second.
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(EsperaLlamadaMs());
  while (!datos_->BaseDatosAlcanzable() && std::chrono::steady_clock::now() < hasta)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Without this the next run would shut the database down again.
  canal.alRegistrar = nullptr;
  datos_->AnularReservasNoPagadas();
  for (int32_t n : {701, 702}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Columna(n, "ANULADA"), "S");
    EXPECT_EQ(Contar(Log(), 0, Exito(n)), 1);
  }
}

TEST_F(AnulacionTest, ABookingBeingChangedElsewhereIsLeftForTheNextRunWithoutWaiting) {
  Crear(Esquema::Nuevo);
  Insertar(Reserva{501});
  Insertar(Reserva{502});
  Arrancar();
  {
    // Reception is changing booking 501 and has not committed yet.
    TIBDatabase otra;
    otra.DatabaseName = hotel_;
    otra.Open();
    // This transaction stays open during the whole job, which keeps the changed row locked against
    // the job's update.
    TIBTransaction tr(otra);
    TIBSQL cambio(otra, tr);
    cambio.SQL.Add("UPDATE RESERVA_HOTEL SET TITULAR = 'Recepción' WHERE SERIE_ = 3 AND RESERVAHOTEL_ = 501");
    cambio.ExecQuery();

    // Runs in the same thread that holds the lock, so a job that waited for the row would never
    // get it; it has to give up on 501 at once and move on.
    datos_->AnularReservasNoPagadas();

    // Another connection sees the last committed version, so this read is not blocked by the open
    // change.
    EXPECT_EQ(Columna(501, "ANULADA"), "N");
    const auto errores = Errores(501);
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].level, 2);
    EXPECT_EQ(Columna(502, "ANULADA"), "S");
    tr.Commit();
  }
  // With the lock gone and the booking still unpaid, the second run picks it up without any retry
  // list.
  datos_->AnularReservasNoPagadas();
  EXPECT_EQ(Columna(501, "ANULADA"), "S");
  // The guest name written by reception survives: the cancellation works on the committed row and
  // does not restore older values.
  EXPECT_EQ(Columna(501, "TITULAR"), "Recepción");
  EXPECT_EQ(Contar(Log(), 0, Exito(501)), 1);
  // Still one line after two runs, so a booking cancelled in the first run is not taken again.
  EXPECT_EQ(Contar(Log(), 0, Exito(502)), 1);
}

}  // namespace
