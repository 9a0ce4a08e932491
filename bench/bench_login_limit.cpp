// The bound on log-in attempts on its tables (INTENTOS_ACCESO,
// ACCESOS_CORRECTOS), as every log-in pays it: a successful log-in from an
// address where the name logged in before (the attempt checked against the
// account's count from that address, then the success that closes its
// window and renews the address's last success) and an attempt refused at
// its address's bound (what a guesser's flood costs), and a wrong password
// for a name nobody tried before from a new address (what a flood of
// strangers' log-ins costs: the attempt let through, then its failure
// counted, its keys written with the batch), against the same statements
// run bare through fbclient in the same transactions (and the statements a
// failure ran before the batches), each prepared once as the attachment
// keeps them (the read of the server's time
// and the tables' columns that each operation makes first, and the read of
// the known address, included). Prints the ratios and the load average at
// the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "api/limitelogin.h"
#include "bench/bare_fbclient.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"

namespace {

using api::Cuenta;

bench::SeededHotel& Data() {
  static bench::SeededHotel h("");
  return h;
}

std::unique_ptr<TIBDatabase> Abierta() {
  auto db = std::make_unique<TIBDatabase>();
  db->DatabaseName = Data().path;
  db->Open();
  return db;
}

constexpr const char* kEmail = "marta@example.com";
constexpr const char* kSitio = "192.0.2.1";
constexpr const char* kIntruso = "203.0.113.9";

double g_exitoNs = 0, g_bareExitoNs = 0, g_rechazoNs = 0, g_bareRechazoNs = 0, g_falloNs = 0, g_bareFalloNs = 0,
       g_bareLoteNs = 0;

void BM_LimiteTurnoYExito(benchmark::State& state) {
  const std::unique_ptr<TIBDatabase> base = Abierta();
  TIBDatabase& db = *base;
  api::LimiteLogin limite;
  api::Aviso aviso;
  limite.Exito(db, Cuenta::Web, kEmail, kSitio);  // the site's address, known from then on
  g_exitoNs = bench::Cronometrar(state, [&] {
    if (!limite.Intentar(db, Cuenta::Web, kEmail, kSitio, aviso).permitido) throw std::runtime_error("refused");
    limite.Exito(db, Cuenta::Web, kEmail, kSitio);
  });
}
BENCHMARK(BM_LimiteTurnoYExito)->Unit(benchmark::kMicrosecond);

void BM_LimiteRechazo(benchmark::State& state) {
  const std::unique_ptr<TIBDatabase> base = Abierta();
  TIBDatabase& db = *base;
  api::LimiteLogin limite;
  // A clock that stands still: the address's wait never ends, however long the run.
  const auto ahora = std::chrono::system_clock::now();
  limite.SetReloj([ahora] { return ahora; });
  api::Aviso aviso;
  while (limite.Intentar(db, Cuenta::Web, kEmail, kIntruso, aviso).permitido)
    limite.Fallido(db, Cuenta::Web, kEmail, kIntruso, aviso);
  g_rechazoNs = bench::Cronometrar(state, [&] {
    if (limite.Intentar(db, Cuenta::Web, kEmail, kIntruso, aviso).permitido) throw std::runtime_error("granted");
  });
}
BENCHMARK(BM_LimiteRechazo)->Unit(benchmark::kMicrosecond);

// A stranger's name and address, new at each call.
std::string Nuevo(const char* prefijo, long n) { return std::string(prefijo).append(std::to_string(n)); }
std::string DireccionNueva(long n) {
  return std::string("10.")
      .append(std::to_string(n / 65536 % 256))
      .append(".")
      .append(std::to_string(n / 256 % 256))
      .append(".")
      .append(std::to_string(n % 256));
}

void BM_LimiteFallo(benchmark::State& state) {
  const std::unique_ptr<TIBDatabase> base = Abierta();
  TIBDatabase& db = *base;
  api::LimiteLogin limite;
  api::Aviso aviso;
  static long n = 0;  // new keys in every run of the benchmark
  g_falloNs = bench::Cronometrar(state, [&] {
    ++n;
    const std::string nombre = Nuevo("x", n) + "@example.com", direccion = DireccionNueva(n);
    if (!limite.Intentar(db, Cuenta::Web, nombre, direccion, aviso).permitido) throw std::runtime_error("refused");
    limite.Fallido(db, Cuenta::Web, nombre, direccion, aviso);
  });
}
BENCHMARK(BM_LimiteFallo)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- bare

const char* const kLeer =
    "SELECT AHORA, DATEADD(MINUTE, :MINUTOS, AHORA) AS LIMITE, DATEADD(DAY, :DIAS, AHORA) AS CONOCIDA,\n"
    "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='INTENTOS_ACCESO'\n"
    "AND RDB$FIELD_NAME IN ('DIRECCION_', 'ULTIMO', 'NUMERO_')) AS COLUMNAS,\n"
    "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='ACCESOS_CORRECTOS'\n"
    "AND RDB$FIELD_NAME='ULTIMO') AS CORRECTOS\n"
    "FROM (SELECT COALESCE(CAST(:AHORA AS TIMESTAMP), CURRENT_TIMESTAMP) AS AHORA FROM RDB$DATABASE)";
const char* const kConocida =
    "SELECT COUNT(*) FROM ACCESOS_CORRECTOS\nWHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_ AND DIRECCION_=:DIRECCION_\n"
    "AND ULTIMO>:CONOCIDA";
const char* const kRenovar =
    "UPDATE ACCESOS_CORRECTOS SET ULTIMO=:ULTIMO\nWHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_ AND DIRECCION_=:DIRECCION_";
const char* const kFila =
    "SELECT FIRST 1 NUMERO_, FALLOS, INICIO, COALESCE(ULTIMO, INICIO) AS ULTIMO, AVISADO\n"
    "FROM INTENTOS_ACCESO\nWHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_ AND DIRECCION_=:DIRECCION_\nORDER BY NUMERO_ DESC";
// The statements of the bound, prepared once on one attachment (as the
// attachment's kept statements are). Reads before an operation's first write
// run, as the object layer's do, on a read-only read-committed transaction
// kept for the whole benchmark; the rest in the connection's current one.
struct Bare {
  bench::BareConnection con{Data().path};
  isc_tr_handle lectura = 0;
  std::map<std::pair<const char*, bool>, std::unique_ptr<bench::BareStatement>> preparadas;
  TDateTime ahora, limite;

  Bare() {
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    ISC_STATUS_ARRAY st{};
    if (isc_start_transaction(st, &lectura, 1, con.Db(), short(sizeof tpb), tpb)) throw bench::IscError(st);
  }
  ~Bare() {
    preparadas.clear();
    ISC_STATUS_ARRAY st{};
    isc_commit_transaction(st, &lectura);
  }

  bench::BareStatement& Preparada(const char* sql, bool enLectura) {
    std::unique_ptr<bench::BareStatement>& st = preparadas[{sql, enLectura}];
    if (!st) st = std::make_unique<bench::BareStatement>(con.Db(), enLectura ? &lectura : con.Tr(), sql);
    return *st;
  }
  // `numero` and `fallos`: the row a step writes (its key's next number and count).
  void Ejecutar(const char* sql, const std::string& direccion, bool enLectura = false, int32_t numero = 0,
                int32_t fallos = 0) {
    bench::BareStatement& st = Preparada(sql, enLectura);
    for (const char* nombre : {"TIPO_", "CLAVE_", "DIRECCION_"})
      if (std::string(sql).find(std::string(":") + nombre) != std::string::npos)
        st.SetText(nombre, nombre[0] == 'T' ? "W" : nombre[0] == 'C' ? kEmail : direccion);
    const std::string texto(sql);
    if (texto.find(":NUMERO_") != std::string::npos) st.SetInteger("NUMERO_", numero);
    if (texto.find(":FALLOS") != std::string::npos) st.SetInteger("FALLOS", fallos);
    if (texto.find(":INICIO") != std::string::npos) st.SetTimeStamp("INICIO", ahora);
    if (texto.find(":ULTIMO") != std::string::npos) st.SetTimeStamp("ULTIMO", ahora);
    if (texto.find(":AVISADO") != std::string::npos) st.SetText("AVISADO", "N");
    if (texto.find(":CONOCIDA") != std::string::npos) st.SetTimeStamp("CONOCIDA", ahora - 30);
    if (texto.find(":LIMITE") != std::string::npos) st.SetTimeStamp("LIMITE", ahora - 1.0 / 24);
    st.Execute();
    if (st.HasColumns())
      while (st.Fetch()) {
      }
    st.Close();
  }
  void LeerHora() {
    bench::BareStatement& st = Preparada(kLeer, true);
    st.SetInteger("MINUTOS", -15);
    st.SetInteger("DIAS", -30);
    st.SetNull("AHORA");
    st.Execute();
    st.Fetch();
    st.Close();
    ahora = Now();
    limite = ahora - 15.0 / (24 * 60);
  }
};

void BM_BareTurnoYExito(benchmark::State& state) {
  try {
    Bare b;
    // The site's address known, its count from there empty, whatever the object layer's run left.
    b.con.Start();
    b.Ejecutar("DELETE FROM INTENTOS_ACCESO", "");
    b.con.Commit();
    g_bareExitoNs = bench::Cronometrar(state, [&] {
      // The attempt: the address known, its key read (none: read once more).
      b.LeerHora();
      b.Ejecutar(kConocida, kSitio, true);
      b.Ejecutar(kFila, kSitio, true);
      b.Ejecutar(kFila, kSitio, true);
      // The success: the address's last success renewed (the key's window,
      // none running, closed with the batch).
      b.LeerHora();
      b.con.Start();
      b.Ejecutar(kRenovar, kSitio);
      b.con.Commit();
    });
  } catch (const bench::IscError& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_BareTurnoYExito)->Unit(benchmark::kMicrosecond);

void BM_BareRechazo(benchmark::State& state) {
  try {
    Bare b;
    g_bareRechazoNs = bench::Cronometrar(state, [&] {
      b.LeerHora();
      b.Ejecutar(kConocida, kIntruso, true);
      b.Ejecutar(kFila, kIntruso, true);
    });
  } catch (const bench::IscError& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_BareRechazo)->Unit(benchmark::kMicrosecond);

const char* const kNueva =
    "INSERT INTO INTENTOS_ACCESO (TIPO_, CLAVE_, DIRECCION_, NUMERO_, FALLOS, INICIO, ULTIMO, AVISADO)\n"
    "VALUES (:TIPO_, :CLAVE_, :DIRECCION_, :NUMERO_, :FALLOS, :INICIO, :ULTIMO, :AVISADO)";
const char* const kEncima =
    "SELECT FIRST 1 NUMERO_ FROM INTENTOS_ACCESO\nWHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_ AND DIRECCION_=:DIRECCION_\n"
    "AND NUMERO_>:NUMERO_";
const char* const kViejas = "DELETE FROM INTENTOS_ACCESO WHERE INICIO<=:LIMITE AND COALESCE(ULTIMO, INICIO)<=:LIMITE";

// A wrong password of a new name from a new address as the bound ran it
// before it wrote in batches, each of its keys written in the failure's own
// transaction as one row: the attempt (the
// address not known, both keys read), then the failure (both keys read, each
// one's first row written and checked, the rows past the longest window
// deleted, committed) and the name's wait read.
void BM_BareFallo(benchmark::State& state) {
  try {
    Bare b;
    static long n = 0;
    g_bareFalloNs = bench::Cronometrar(state, [&] {
      ++n;
      const std::string direccion = DireccionNueva(n);
      b.LeerHora();
      b.Ejecutar(kConocida, direccion, true);
      b.Ejecutar(kFila, direccion, true);
      b.Ejecutar(kFila, "", true);
      b.LeerHora();
      b.Ejecutar(kFila, direccion, true);
      b.Ejecutar(kFila, "", true);
      b.con.Start();
      for (const std::string& d : {direccion, std::string("n").append(std::to_string(n))}) {
        b.Ejecutar(kNueva, d, false, 1, 1);
        b.Ejecutar(kEncima, d, false, 1);
      }
      b.Ejecutar(kViejas, "");
      b.con.Commit();
      b.Ejecutar(kFila, "", true);
    });
  } catch (const bench::IscError& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_BareFallo)->Unit(benchmark::kMicrosecond);

// The same failure as the bound now runs it: its reads (each key found
// without rows read twice), no transaction of its own; its two keys' rows
// written with the batch, one commit for every 250 failures (500 keys).
void BM_BareFalloEnLote(benchmark::State& state) {
  try {
    Bare b;
    static long n = 5000000;  // keys of their own, apart from BM_BareFallo's
    long enLote = 0;
    b.con.Start();
    g_bareLoteNs = bench::Cronometrar(state, [&] {
      ++n;
      const std::string direccion = DireccionNueva(n), nombre = std::string("m").append(std::to_string(n));
      auto leer = [&](const std::string& d) {
        b.Ejecutar(kFila, d, true);
        b.Ejecutar(kFila, d, true);
      };
      b.LeerHora();
      b.Ejecutar(kConocida, direccion, true);
      leer(direccion);
      leer(nombre);
      b.LeerHora();
      leer(direccion);
      leer(nombre);
      leer(nombre);
      for (const std::string& d : {direccion, nombre}) {
        b.Ejecutar(kFila, d);
        b.Ejecutar(kNueva, d, false, 1, 1);
        b.Ejecutar(kEncima, d, false, 1);
      }
      if (++enLote == 250) {
        b.Ejecutar(kViejas, "");
        b.con.Commit();
        b.con.Start();
        enLote = 0;
      }
    });
    b.con.Commit();
  } catch (const bench::IscError& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_BareFalloEnLote)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  if (g_exitoNs > 0 && g_bareExitoNs > 0)
    std::printf("log-in turn and success / bare statements: %.1f us / %.1f us = %.2fx\n", g_exitoNs / 1e3,
                g_bareExitoNs / 1e3, g_exitoNs / g_bareExitoNs);
  if (g_rechazoNs > 0 && g_bareRechazoNs > 0)
    std::printf("refused attempt / bare statements: %.1f us / %.1f us = %.2fx\n", g_rechazoNs / 1e3,
                g_bareRechazoNs / 1e3, g_rechazoNs / g_bareRechazoNs);
  if (g_falloNs > 0 && g_bareFalloNs > 0 && g_bareLoteNs > 0)
    std::printf("wrong password of a new name / bare statements, batched: %.1f us / %.1f us = %.2fx "
                "(written at once: %.1f us)\n",
                g_falloNs / 1e3, g_bareLoteNs / 1e3, g_falloNs / g_bareLoteNs, g_bareFalloNs / 1e3);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
