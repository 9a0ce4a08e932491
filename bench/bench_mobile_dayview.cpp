// A mobile day view over HTTPS against the same statements run bare through
// fbclient. A day view is what the staff app asks for a housekeeping day:
// every room of the hotel (GetHabitacionesGobernantaJSON), the occupancy of
// that day (GetHabitacionesOcupadasJSON) and its housekeeping list
// (GetListadoGobernanta), three calls over one kept-alive TLS connection in
// one logged-in session of the real TCorvanaSvc served in this process. Each
// call takes an attachment to the company database from its pool and checks
// the user again, as the app's methods do.
//
// The hotel is the year of bookings of bench/hotel_year.h (100 rooms, 20,000
// lines) with the booking states, check-ins, guests, a season and about
// 4,000 housekeeping notes added. The bare side runs what the service ran:
// one day view is made through the service while this program notes every
// statement executed (bench/fbclient_notes.h); the bare loop prepares those
// texts once on one attachment and, per day view, executes them all in one
// transaction, reading every row and column. A method this build does not
// serve (404) is left out of both sides, and said so. Prints day views per
// second of both and their ratio at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bare_fbclient.h"
#include "bench/bench_context.h"
#include "bench/fbclient_notes.h"
#include "bench/hotel_year.h"
#include "foundation/conexionbd.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"
#include "service/session/corvanasvcsessiondata.h"

namespace {

// The day viewed: mid-June 2027, with guests staying, arriving and leaving.
const char* const kDia = "2027-06-15";
const char* const kDiaSiguiente = "2027-06-16";
const char* const kEmpresa = "Hotel Benchmark";

// On top of the year of bookings: the newer generation's version row, the
// administrator, booking states for every role the occupancy grid asks for
// (F invoiced and left, O left, P quota checked in, I checked in) and one for
// the bookings; two adults a line, every line that began by the day viewed
// checked in; a summer season; a note for every fifth booking line with a
// room (every other one for the whole stay) and a note of the day for every
// third room.
const char* const kMovil = R"SQL(
INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) VALUES (9, 0, 0, 0);
INSERT INTO USR (LOGIN, PASS) VALUES ('admin', 'admin');
INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA)
  VALUES ('CONF', 'Confirmada', 65280, 1, NULL);
INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA)
  VALUES ('FACT', 'Facturada', 8421504, 1, 'F');
INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA)
  VALUES ('SALI', 'Salida', 12632256, 1, 'O');
INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA)
  VALUES ('CUPO', 'Cupo dentro', 16744448, 1, 'P');
INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA)
  VALUES ('ENTR', 'Dentro', 16711680, 16777215, 'I');
UPDATE RESERVA_HOTEL SET ESTADORESERVA_ = 'CONF';
UPDATE DETALLERESERVA_HOTEL SET NUMADULTOS = 2, NUMNINOS = 0,
  CHECKIN = IIF(FECHAIN_DETALLE <= DATE '2027-06-15', 'S', 'N');
INSERT INTO TEMPORADA_HOTEL (TEMPORADA_, TEMPORADA, COLOR_FONDO_TEMPORADA, COLOR_LETRA_TEMPORADA)
  VALUES ('ALTA', 'Temporada alta', 255, 0);
INSERT INTO TEMPORADA_DIA (DIA_, TEMPORADA_)
  WITH RECURSIVE D (DIA) AS (
    SELECT CAST('2027-06-01' AS DATE) FROM RDB$DATABASE
    UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CAST('2027-09-30' AS DATE))
  SELECT DIA, 'ALTA' FROM D;
INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, TIPO_, SERIE_,
    RESERVAHOTEL_, NUMERO_DETALLE_, AUTOMATICA, TODAESTANCIA)
  SELECT D.RESERVAHOTEL_, D.FECHAIN_DETALLE, D.HABITACION_, 'Nota de la reserva ' || D.RESERVAHOTEL_, 'S', D.TIPO_,
    D.SERIE_, D.RESERVAHOTEL_, D.NUMERO_DETALLE_, 'N', IIF(MOD(D.RESERVAHOTEL_, 10) = 0, 'S', 'N')
  FROM DETALLERESERVA_HOTEL D WHERE MOD(D.RESERVAHOTEL_, 5) = 0 AND D.HABITACION_ IS NOT NULL;
INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, AUTOMATICA,
    TODAESTANCIA)
  SELECT 100000 + H.EXTENSION, DATE '2027-06-15', H.HABITACION_, 'Revisar ' || H.HABITACION_, 'S', 'N', 'N'
  FROM HABITACION H WHERE MOD(H.EXTENSION, 3) = 0;
)SQL";

// The database and its company list, the context and the server, made once.
struct Service {
  bench::BenchDir dir;
  std::string path = dir.path + "/hotel.fdb";
  std::unique_ptr<bench::BenchService> served;

  Service() {
    bench::BuildHotelDatabase(path, std::string(bench::kHotelYear) + kMovil);
    served = std::make_unique<bench::BenchService>(dir.path, path, 2);
    served->context->SetConexiones(Empresas());
    served->context->crearModuloSesion = [] { return std::make_unique<TCorvanaSvcSessionData>(); };
  }

  // The company list of the suite's system database: this hotel alone.
  std::unique_ptr<TConjuntoConexiones> Empresas() {
    const std::string sistema = dir.path + "/sistema.fdb";
    schema::BuildDatabase(schema::Kind::Sistema, sistema, false);
    TIBDatabase db;
    db.DatabaseName = sistema;
    db.Open();
    TIBTransaction tr(db);
    TIBSQL alta(db, tr);
    ExecSQL(
        alta,
        {"INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, ORDEN)", "VALUES (1, :D, '0.0.0.0', 3050, :P, 1)"},
        {{"D", kEmpresa}, {"P", path}});
    TIBQuery lectura(db, tr);
    auto lista = std::make_unique<TConjuntoConexiones>();
    lista->Cargar(lectura);
    tr.Commit();
    return lista;
  }
};

std::unique_ptr<Service> g_service;  // ended by main before the program's statics

Service& TheService() {
  if (!g_service) g_service = std::make_unique<Service>();
  return *g_service;
}

struct Llamada {
  const char* metodo;
  std::string ruta;  // below TCorvanaSvc/
};
const std::vector<Llamada>& DiaCompleto() {
  static const std::vector<Llamada> llamadas = {
      {"GetHabitacionesGobernantaJSON", "GetHabitacionesGobernantaJSON"},
      {"GetHabitacionesOcupadasJSON", std::string("GetHabitacionesOcupadasJSON/") + kDia + "/" + kDiaSiguiente},
      {"GetListadoGobernanta", std::string("GetListadoGobernanta/") + kDia + "/"},
  };
  return llamadas;
}

// The time each method of the day view took over HTTPS, all runs together.
struct Tiempo {
  double ms = 0;
  int llamadas = 0;
};
std::map<std::string, Tiempo> g_tiempos;

// The app's session: its TLS connection and its REST session, logged in.
class App {
 public:
  explicit App(int port) : client_(port) {
    const nlohmann::json r = Call(std::string("LoginBDString/") + "Hotel%20Benchmark/X/admin/admin");
    if (r.at(1) != 0) throw std::runtime_error("log-in refused: " + r.at(0).get<std::string>());
  }

  // The calls of the day view that this build serves (asked once; the
  // others are noted in `ausentes`).
  const std::vector<Llamada>& Servidas(std::vector<std::string>& ausentes) {
    static const std::vector<Llamada> servidas = [&] {
      std::vector<Llamada> s;
      for (const Llamada& l : DiaCompleto()) {
        if (Send(l.ruta).status == 404) ausentes.push_back(l.metodo);
        else s.push_back(l);
      }
      return s;
    }();
    return servidas;
  }

  // One day view of `llamadas`; the number of entries of every answer
  // (rooms, grid lines, housekeeping entries). Throws when a method answers
  // an error.
  size_t DayView(const std::vector<Llamada>& llamadas) {
    size_t entradas = 0;
    for (const Llamada& l : llamadas) {
      const auto t0 = std::chrono::steady_clock::now();
      nlohmann::json r;
      try {
        r = Call(l.ruta);
      } catch (const std::exception& e) {
        throw std::runtime_error(std::string(l.metodo) + ": " + e.what());
      }
      Tiempo& t = g_tiempos[l.metodo];
      t.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      ++t.llamadas;
      const std::string error = r.at(0).get<std::string>();
      if (!error.empty()) throw std::runtime_error(std::string(l.metodo) + ": " + error);
      const nlohmann::json& valor = r.at(1);
      entradas += valor.contains("JSONRESERVAS") ? valor.at("JSONRESERVAS").size() : valor.size();
    }
    return entradas;
  }

 private:
  rest_test::Reply Send(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> headers = {{"Authorization", "Basic WkVLVDo="}};  // "ZEKT:"
    if (!session_.empty()) headers.push_back(rest_test::SessionHeader(session_));
    rest_test::Reply r = client_.Send("GET", "/cloud/service/TCorvanaSvc/" + path, "", headers);
    if (!r.pragma.empty()) session_ = rest_test::SessionOf(r.pragma);
    return r;
  }
  nlohmann::json Call(const std::string& path) {
    const rest_test::Reply r = Send(path);
    if (r.status != 200) throw std::runtime_error(path + ": status " + std::to_string(r.status) + ": " + r.body);
    return nlohmann::json::parse(r.body).at("result");
  }

  rest_test::Client client_;
  std::string session_;
};

std::vector<std::string> g_ausentes;
size_t g_entradas = 0;
int g_statements = 0;

void BM_Service(benchmark::State& state) {
  try {
    App app(TheService().served->server->Port());
    const std::vector<Llamada>& llamadas = app.Servidas(g_ausentes);
    // As the bare side prepares its texts before it is timed: one day view
    // leaves the company database's pooled attachment with its statements.
    app.DayView(llamadas);
    g_tiempos.clear();
    for (auto _ : state) g_entradas = app.DayView(llamadas);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Service)->UseRealTime()->Unit(benchmark::kMillisecond);

// The statements of one day view made through the service, noted once (on a
// fresh hotel database, before any run prepared anything for it).
const std::vector<bench::Executed>& DayViewStatements() {
  static const std::vector<bench::Executed> statements = [] {
    App app(TheService().served->server->Port());
    const std::vector<Llamada>& llamadas = app.Servidas(g_ausentes);
    return bench::NoteRun([&] { app.DayView(llamadas); });
  }();
  return statements;
}

void BM_BareFbclient(benchmark::State& state) {
  try {
    const std::vector<bench::Executed>& statements = DayViewStatements();
    if (statements.empty()) throw std::runtime_error("no statement of the day view was noted");
    g_statements = int(statements.size());
    bench::RunNotedLoop(state, TheService().path, statements);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareFbclient)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the runs showed: the calls left out, the size of one day view, the
// time of each method and the rates of both sides with their ratio.
void Informe(bench::RateReporter& reporter) {
  for (const std::string& m : g_ausentes)
    std::printf("not served by this build, left out of both sides: %s\n", m.c_str());
  if (g_entradas > 0)
    std::printf("one day view answered %zu entries (rooms, grid lines, housekeeping entries)\n", g_entradas);
  if (g_statements > 0) std::printf("one day view ran %d statements\n", g_statements);
  for (const auto& [metodo, t] : g_tiempos)
    std::printf("%s over HTTPS: %.1f ms a call (%d calls)\n", metodo.c_str(), t.ms / t.llamadas, t.llamadas);
  const double servicio = reporter.rates["BM_Service"][1], bare = reporter.rates["BM_BareFbclient"][1];
  if (servicio > 0 && bare > 0)
    std::printf("mobile day view: HTTPS service / bare fbclient: %.3f / %.3f day views/s (bare runs %.2fx as many)\n",
                servicio, bare, bare / servicio);
}

}  // namespace

int main(int argc, char** argv) {
  bench::RateReporter reporter;
  if (!bench::RunBenchmarks(&argc, argv, &reporter)) return 1;
  g_service.reset();
  Informe(reporter);
  bench::Shutdown();
  return 0;
}
