// Throughput of RoomCloud's booking import: 1,000 new bookings downloaded in
// one reply from the fake RoomCloud service over HTTPS and imported with
// reception type 1 (each line placed in a free room), against the same rows
// inserted bare through fbclient, one transaction per booking.
//
// The import side is TRoomCloud::DescargarReservas as a job calls it: the
// download, the raw-reply file, and per booking its own transaction with the
// booking write lock, the duplicate check, the free-room search, the numbering,
// the insertion and its channel log rows. The bare side then copies, booking
// by booking, the rows the import stored (header, line, day prices, channel
// log rows, and the series counter it moved) into a second database built
// alike, with prepared INSERTs and one commit per booking. Two more bare
// sides run the very statements the import ran (noted at fbclient) on
// databases built alike: in one transaction, and committing where the import
// committed. Prints bookings per second of each and the ratios at the end.
//
// The hotel is the seeded one plus a room type of 40 rooms mapped to channel
// room 900; the stays are two nights, spread over 200 arrival days in 2027.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_fbclient.h"
#include "bench/fbclient_notes.h"
#include "channel/roomcloud.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "support/fake_roomcloud.h"
#include "support/fake_svc_context.h"

namespace {

constexpr int kReservas = 1000;

const char* const kData = R"SQL(
INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, PRECIO_DEFECTO,
  TIPOVENTAENWEB, ID_CHANNELMANAGER) VALUES ('BEN', 'Banco', 2, 2, 0, 90, 'N', '900');
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= 40) DO BEGIN
    INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, NUM_CAMAS, NUM_PLAZAS, PLANTA, DISPONIBLE,
      INE, HABVENTAENWEB, FECHAALTA) VALUES ('B' || LPAD(:I, 2, '0'), 'Banco ' || :I, 'BEN', 2, 2, '5', 'S', 'S', 'N',
      TIMESTAMP '2020-01-01 00:00:00');
    I = I + 1;
  END
END^
SET TERM ; ^
)SQL";

// The tables the import writes for a new booking, in the order the bare side
// inserts them, and how each names its booking.
struct Tabla {
  const char* nombre;
  const char* seleccion;
  const char* serie;
  const char* numero;
};
const Tabla kTablas[] = {
    {"RESERVA_HOTEL", "SELECT * FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL IS NOT NULL", "SERIE_", "RESERVAHOTEL_"},
    {"DETALLERESERVA_HOTEL",
     "SELECT D.* FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND "
     "R.RESERVAHOTEL_=D.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL IS NOT NULL",
     "SERIE_", "RESERVAHOTEL_"},
    {"DETALLERESERVA_PRECIODIAEST",
     "SELECT P.* FROM DETALLERESERVA_PRECIODIAEST P JOIN RESERVA_HOTEL R ON R.TIPO_=P.TIPO_ AND R.SERIE_=P.SERIE_ AND "
     "R.RESERVAHOTEL_=P.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL IS NOT NULL",
     "SERIE_", "RESERVAHOTEL_"},
    {"LOG_CHANNEL", "SELECT * FROM LOG_CHANNEL", "SERIERESERVA_", "NUMERORESERVA_"},
};

std::string Dia(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d, InvariantFormat()); }

// The two databases, the fake service with the bookings queued, and the
// settings the import reads.
struct Datos {
  bench::BenchDir dir;
  std::string importacion = dir.path + "/import.fdb";
  std::string bare = dir.path + "/bare.fdb";
  std::string replay = dir.path + "/replay.fdb";
  std::string replayCommits = dir.path + "/replay_commits.fdb";
  testing_support::FakeRoomCloud rc;
  std::unique_ptr<TIniFile> ini;
  TIBDatabase ajustesDb;
  std::unique_ptr<TIBTransaction> ajustesTr;
  std::unique_ptr<TDBSettingsStorage> storage;
  std::unique_ptr<TConfigAlmacen> config;
  FakeSvcContext contexto;
  std::string forcedWrites;

  // Rows of each booking (series, number) the import stored, table by table.
  using Fila = std::vector<bench::RawValue>;
  std::map<std::pair<int, int>, std::vector<std::pair<int, Fila>>> filas;
  std::vector<std::string> columnas[std::size(kTablas)];
  // The statements the import ran through fbclient, in order.
  std::vector<bench::Executed> anotadas;
  double importadasPorSegundo = 0, barePorSegundo = 0, anotadasPorSegundo = 0, confirmandoPorSegundo = 0;

  Datos() : rc(Cuenta()) {
    ::setenv("CORVANA_COMMON_DATA", dir.path.c_str(), 1);  // the raw replies
    for (const std::string& path : {importacion, bare, replay, replayCommits}) {
      schema::BuildDatabase(schema::Kind::Hotel, path, true);
      TIBDatabase db;
      db.DatabaseName = path;
      db.Open();
      db.ExecuteScript(kData);
    }
    ajustesDb.DatabaseName = importacion;
    ajustesDb.Open();
    {
      TIBTransaction tr(ajustesDb);
      tr.StartTransaction();
      TIBSQL sql(ajustesDb, tr);
      const std::pair<const char*, std::string> ajustes[] = {{"URLChannel", rc.Url()},
                                                             {"IDHotelChannel", "4321"},
                                                             {"PassChannel", "clave-banco"},
                                                             {"TipoRecepcionChannel", "1"}};
      for (const auto& [clave, valor] : ajustes)
        ExecSQL(sql,
                {"UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('ChannelManager', :CLAVE, "
                 ":VALOR) MATCHING (SECTION, OPTIONNAME)"},
                {{"CLAVE", std::string(clave)}, {"VALOR", valor}});
      TIBQuery q(ajustesDb, tr);
      q.SQL.Add("SELECT MON$FORCED_WRITES FROM MON$DATABASE");
      q.Open();
      forcedWrites = q.Fields(0).AsInteger() ? "on" : "off";
      q.Close();
      sql.Close();
      tr.Commit();
    }
    ajustesTr = std::make_unique<TIBTransaction>(ajustesDb);
    storage = std::make_unique<TDBSettingsStorage>(*ajustesTr);
    config = std::make_unique<TConfigAlmacen>(dir.path + "/QEWA.ini", nullptr, storage.get());
    ini = std::make_unique<TIniFile>(dir.path + "/CorvanaSvc.ini");
    ini->WriteString("ChannelManager", "APIKeyRoomCloud",
                     ScrambleString("clave-api", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
    ini->WriteString("Server", "FicheroCA", rc.CaFile());
    contexto.config = config.get();
    contexto.ini = ini.get();
    SetSvcContext(&contexto);

    const TDateTime primero = EncodeDate(2027, 4, 1);
    for (int i = 0; i < kReservas; ++i) {
      const TDateTime entrada = primero.Val + i % 200, salida = entrada.Val + 2;
      const std::string id = "B" + std::to_string(100000 + i);
      auto r = testing_support::RoomCloudReservation(id, "4");
      r.Set("checkin", Dia(entrada)).Set("checkout", Dia(salida)).Set("portalId", "BOOK");
      r.Add(testing_support::RoomCloudRoom("900", "5001", Dia(entrada), Dia(salida)).Set("price", "220.00"));
      rc.AddReservation(std::move(r));
    }
  }
  ~Datos() { SetSvcContext(nullptr); }

  static testing_support::RoomCloudAccount Cuenta() {
    testing_support::RoomCloudAccount a;
    a.password = "clave-banco";
    a.apiKey = "clave-api";
    return a;
  }

  // What the import stored, read back bare for the copy.
  void LeerFilas() {
    bench::BareConnection c(importacion);
    c.Start();
    for (size_t t = 0; t < std::size(kTablas); ++t) {
      bench::BareStatement s(c, kTablas[t].seleccion);
      const int serie = s.Column(kTablas[t].serie), numero = s.Column(kTablas[t].numero);
      columnas[t].clear();
      for (int i = 0; i < s.Columns(); ++i) columnas[t].push_back(s.ColumnName(i));
      s.Execute();
      while (s.Fetch()) {
        Fila f;
        for (int i = 0; i < s.Columns(); ++i) f.push_back(s.Raw(i));
        filas[{int(s.Integer(serie)), int(s.Integer(numero))}].emplace_back(int(t), std::move(f));
      }
      s.Close();
    }
  }
};

Datos& Data() {
  static Datos d;
  return d;
}

void BM_ImportarRoomCloud(benchmark::State& state) {
  Datos& d = Data();
  for (auto _ : state) {
    TIBDatabase db;
    db.DatabaseName = d.importacion;
    db.Open();
    TIBTransaction tr(db);
    tr.StartTransaction();
    TIBQuery q(db, tr);
    TIBSQL sql(db, tr);
    TRoomCloud cm;
    cm.Inicializar(q);
    q.Close();
    // The import stores every booking on a transaction of its own; the
    // caller's would only hold back the row versions its commits leave.
    tr.Commit();
    // Noting costs a copy of each statement's values, well under 1% here.
    int resultado = 0;
    const auto t0 = std::chrono::steady_clock::now();
    d.anotadas = bench::NoteRun([&] { resultado = cm.DescargarReservas(sql); });
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (resultado != 1) {
      state.SkipWithError(("the import gave result " + std::to_string(resultado)).c_str());
      return;
    }
    d.LeerFilas();
    if (d.filas.size() != size_t(kReservas)) {
      state.SkipWithError(("the import stored " + std::to_string(d.filas.size()) + " bookings").c_str());
      return;
    }
    d.importadasPorSegundo = kReservas / s;
  }
  state.counters["bookings/s"] = d.importadasPorSegundo;
}
BENCHMARK(BM_ImportarRoomCloud)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Copies the rows of every booking the import stored, one transaction each.
void BM_InsertarBare(benchmark::State& state) {
  Datos& d = Data();
  if (d.filas.empty()) {
    state.SkipWithError("the import did not run: nothing to copy");
    return;
  }
  for (auto _ : state) {
    bench::BareConnection c(d.bare);
    c.Start();
    // Every column but blobs (none is written for these bookings) and the
    // channel log's identity, which the database numbers.
    std::vector<std::unique_ptr<bench::BareStatement>> inserts;
    std::vector<std::vector<int>> usadas(std::size(kTablas));
    for (size_t t = 0; t < std::size(kTablas); ++t) {
      const auto& muestra = d.filas.begin()->second;
      const bench::RawValue* ejemplo = nullptr;
      std::string lista, marcas;
      for (size_t i = 0; i < d.columnas[t].size(); ++i) {
        for (const auto& [tabla, fila] : muestra)
          if (size_t(tabla) == t) ejemplo = &fila[i];
        if (d.columnas[t][i] == "LOG_CHANNEL_" || (ejemplo && ejemplo->type == SQL_BLOB)) continue;
        usadas[t].push_back(int(i));
        lista += (lista.empty() ? "" : ", ") + d.columnas[t][i];
        marcas += marcas.empty() ? "?" : ", ?";
      }
      inserts.push_back(std::make_unique<bench::BareStatement>(
          c, std::string("INSERT INTO ") + kTablas[t].nombre + " (" + lista + ") VALUES (" + marcas + ")"));
    }
    bench::BareStatement contador(c, "UPDATE SERIE SET SIGRESERVAHOTEL=:SIG WHERE SERIE_=:SERIE");
    c.Commit();

    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& [clave, filas] : d.filas) {
      c.Start();
      for (const auto& [tabla, fila] : filas) {
        bench::BareStatement& s = *inserts[size_t(tabla)];
        const std::vector<int>& cols = usadas[size_t(tabla)];
        for (size_t p = 0; p < cols.size(); ++p) {
          const auto& v = fila[size_t(cols[p])];
          s.SetParameter(int(p), v.type, v.subtype, v.scale, v.len, v.bytes, v.null);
        }
        s.Execute();
      }
      contador.SetInteger("SIG", clave.second + 1);
      contador.SetInteger("SERIE", clave.first);
      contador.Execute();
      c.Commit();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    d.barePorSegundo = double(d.filas.size()) / s;
  }
  state.counters["bookings/s"] = d.barePorSegundo;
}
BENCHMARK(BM_InsertarBare)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Runs bare, on a database built alike, every statement the import ran
// (searches, checks, numbering and inserts), prepared first, in order with
// their noted values: in one transaction, or committing wherever the import
// committed a transaction that wrote (once per booking, forced writes and all).
template <class Run>
void Anotadas(benchmark::State& state, const std::string& path, double& porSegundo, Run&& run) {
  Datos& d = Data();
  if (d.anotadas.empty()) {
    state.SkipWithError("the import did not run: nothing noted");
    return;
  }
  for (auto _ : state) {
    bench::BareConnection c(path);
    bench::BarePrepared prepared;  // ends before the connection
    bench::PrepareNoted(c, prepared, d.anotadas);
    uint64_t checksum = 0;
    const auto t0 = std::chrono::steady_clock::now();
    run(c, prepared, d.anotadas, checksum);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(checksum);
    porSegundo = kReservas / s;
  }
  state.counters["bookings/s"] = porSegundo;
  state.counters["statements"] = double(d.anotadas.size() - bench::NotedCommits(d.anotadas));
}

void BM_AnotadasBare(benchmark::State& state) {
  Anotadas(state, Data().replay, Data().anotadasPorSegundo, bench::RunNoted);
}
BENCHMARK(BM_AnotadasBare)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AnotadasBareConfirmando(benchmark::State& state) {
  Anotadas(state, Data().replayCommits, Data().confirmandoPorSegundo, bench::RunNotedCommitting);
  state.counters["commits"] = double(bench::NotedCommits(Data().anotadas));
}
BENCHMARK(BM_AnotadasBareConfirmando)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  bench::Shutdown();
  const Datos& d = Data();
  std::printf("\n%d RoomCloud bookings (forced writes %s; 0: not run or failed): imported over HTTPS %.1f per second; "
              "the same rows inserted bare %.1f per second\n",
              kReservas, d.forcedWrites.c_str(), d.importadasPorSegundo, d.barePorSegundo);
  if (d.importadasPorSegundo > 0 && d.barePorSegundo > 0)
    std::printf("bare / import: %.2f\n", d.barePorSegundo / d.importadasPorSegundo);
  const size_t sentencias = d.anotadas.size() - bench::NotedCommits(d.anotadas);
  if (d.importadasPorSegundo > 0 && d.anotadasPorSegundo > 0)
    std::printf("the import's own %zu statements run bare in one transaction %.1f per second; import / the same "
                "statements bare: %.2fx\n",
                sentencias, d.anotadasPorSegundo, d.anotadasPorSegundo / d.importadasPorSegundo);
  if (d.importadasPorSegundo > 0 && d.confirmandoPorSegundo > 0)
    std::printf("the same statements bare, committing where the import did (%zu commits) %.1f per second; import / "
                "the same statements and commits bare: %.2fx\n",
                bench::NotedCommits(d.anotadas), d.confirmandoPorSegundo,
                d.confirmandoPorSegundo / d.importadasPorSegundo);
  bench::PrintLoadAverage();
  return 0;
}
