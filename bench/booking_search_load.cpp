// The booking-site search under load, from outside the service: N guests at
// once, each on a kept-alive HTTPS connection of its own with its own REST
// session, each doing one search after another (bench/booking_site.h: free
// room types for 7 nights, the calendar, the final price of every type).
// For 1, 4 and 16 connections prints searches per second, the 50th and 99th
// percentile of one search's time, and the server's CPU per search (user and
// system time of the service process, from /proc/<pid>/stat, over the run),
// with the load average before and after, and this program's own CPU per
// search (its callers: TLS, the replies read and checked); through a
// Firebird server, the round trips the service made to it per search (its
// requests, counted as the TCP segments it sent there; the background
// writes' and the pool's own checks included). On a service of
// its own it first prints the one round trip each call makes to the
// database (the read of the change counters as the call's transaction starts
// it), timed bare through fbclient. On a service of
// its own, then, where the service ran the calls of each step (on the I/O
// thread that read the request, or handed to a worker and back), and what
// its threads waited on a run queue, and slept, per search. Then, on the
// first number of connections, each method alone (the free room types, the calendar, the
// prices of the listed types): calls per second, the server's CPU per call
// and what that method costs one search. Last, the server's CPU while idle
// and while calls come one every 20 ms.
//
//   booking_search_load                      # serves the season hotel itself
//   booking_search_load --port 8443 --pid 1234 --ca server.crt  # a service already running
//   booking_search_load --server 127.0.0.1/3051  # the season hotel through a Firebird server
//   booking_search_load --hotel-file /path/hotel.fdb  # only writes the season hotel's database
//   options: --seconds S (each step, default 10), --connections 1,4,16,
//            --stay 2027-06-10/2027-06-17 (arrival/departure; default seven
//            nights from 180 days after today),
//            --types-only 1 (each "search" is its first call alone, the free room types),
//            --per-method 0 (leaves out the methods alone),
//            --only-method NAME (that method alone and nothing else; see
//            bench/reply_syscalls.sh),
//            --saves N (N writes a second in the background while the
//            searches run, on a connection of their own: a web booking
//            saved with GuardarReserva, then cancelled with AnularReserva,
//            in turn; the searches' table then also prints the writes made
//            and, on a service of this program's own, the kept parts the
//            service built whole and renewed for some days a second),
//            --alternate K (with --saves: on each number of connections,
//            K steps without the writes and K with them, in turn, and the
//            ratio of each pair),
//            --minutes M (with --saves: on the first number of connections,
//            a step without the writes, M minutes with them, a line every
//            --seconds, a step without them again, and each line against
//            the two without),
//            --service-cpus 0,1 (the CPUs the service of this program's own
//            runs on; the caller pins itself with taskset)
//
// Without --port the program forks a service of its own before it touches
// the database engine: the child builds the season hotel of
// bench/hotel_year.h (100 rooms, 5 types, 2,000 stays spread over nine
// months from next week with their per-night price rows, the web rate WEB)
// in a folder of its own, serves the real TCorvanaSvc on it with 16
// workers, reports its port and serves until this program ends. The
// database carries the version the service requires (9.0.5.0), so the file
// that --hotel-file writes serves as it is. With --server the hotel's file is handed to that Firebird
// server once built (it must reach $TMPDIR; ISC_USER and ISC_PASSWORD in the
// environment log in) and the service opens it through the server.
// A running service must serve that hotel's shape (rate WEB, room only, the
// stay of --stay free in some type) on 127.0.0.1.
// Each connection makes one search before it is timed (its session, and the
// attachments' prepared statements and the calendar as a running service has
// them).
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/booking_site.h"
#include "foundation/stringsutils.h"
#include "hotel/datosguardados.h"
#include "platform/inifile.h"
#include "platform/nowait.h"
#include "platform/rest/giveback.h"
#include "platform/rest/server.h"

namespace {

constexpr int kWorkers = 16;

struct Opciones {
  int port = 0;
  pid_t pid = 0;
  std::string ca;            // the running service's certificate (or its issuer's)
  std::string servidor;      // "host/port" of the Firebird server of our own service
  std::string ficheroHotel;  // only write the hotel's database there
  bench::Estancia estancia = bench::EstanciaPorDefecto();
  bool soloTipos = false;  // the free room types alone instead of the whole search
  bool porMetodo = true;   // each method alone after the searches
  std::string soloMetodo;  // only this method alone
  int segundos = 10;
  std::vector<int> conexiones = {1, 4, 16};
  int escrituras = 0;             // writes a second in the background
  int alternar = 0;               // rounds of a step without and with the writes
  int minutos = 0;                // minutes of writes for the long run
  std::vector<int> cpusServicio;  // the CPUs of the service of our own
};

// What the background writes need besides the searched hotel: the series
// the site's bookings take, their state and their origin.
constexpr const char* kParaGuardar = R"SQL(
INSERT INTO SERIE (SERIE_, DESCRIPCION, RECTIFICATIVA) VALUES (1, 'Serie 1', 'N');
INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA,
  OBS_ESTADORESERVA) VALUES ('WEB', 'Web', 65535, 1, NULL, 'Reservas de la web');
INSERT INTO PROCEDENCIA_RESERVA (PROCEDENCIA_, PROCEDENCIA, OBS_PROCEDENCIA) VALUES ('WEB', 'Web', '');
)SQL";

// Kept parts the service of this program's own has built whole and renewed
// for some days, as its child process publishes them (shared memory, written
// every 100 ms); and where its calls ran, counted as each ends (the
// server's OnCallEnd runs on the thread that ran the call, inside the
// NoWaiting scope of a short call run on the I/O thread that read it; a
// short call that would have waited there ends once there, with its
// WaitRefused being handled, and once more on a worker). Null with a service
// running elsewhere.
struct PartesPublicadas {
  std::atomic<uint64_t> hechas{0}, renovadas{0};
  std::atomic<uint64_t> enLector{0}, enTrabajador{0}, rehechas{0};
  // One round trip of a call's read of the change counters, bare (ns).
  std::atomic<uint64_t> idaYVuelta{0};
  // Through a server: the requests the service has sent it so far (TCP data
  // segments out on its connections to the server's port; a request of the
  // client library is one), each a round trip.
  std::atomic<uint64_t> idasServidor{0};
  // The threads (Linux ids) that ran a call as a worker, in the first free
  // places; the service has fewer.
  std::atomic<int> trabajadores[64] = {};

  void AnotarTrabajador() {
    thread_local bool anotado = false;
    if (anotado) return;
    anotado = true;
    const int yo = int(gettid());
    for (auto& t : trabajadores) {
      int libre = 0;
      if (t.load() == yo || t.compare_exchange_strong(libre, yo)) return;
    }
  }
  bool EsTrabajador(int tid) const {
    for (const auto& t : trabajadores)
      if (t.load() == tid) return true;
    return false;
  }
};
PartesPublicadas* g_partes = nullptr;

bench::Estancia LeerEstancia(const std::string& texto) {
  const size_t barra = texto.find('/');
  if (barra == std::string::npos) throw std::runtime_error("--stay is arrival/departure, yyyy-mm-dd/yyyy-mm-dd");
  return {texto.substr(0, barra), texto.substr(barra + 1)};
}

std::vector<int> Lista(const std::string& texto) {
  std::vector<int> v;
  std::stringstream ss(texto);
  for (std::string n; std::getline(ss, n, ',');) v.push_back(std::stoi(n));
  return v;
}

Opciones LeerOpciones(int argc, char** argv) {
  Opciones o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing the value of " + a);
    const std::string v = argv[++i];
    if (a == "--port") o.port = std::stoi(v);
    else if (a == "--pid") o.pid = pid_t(std::stoi(v));
    else if (a == "--ca") o.ca = v;
    else if (a == "--server") o.servidor = v;
    else if (a == "--types-only") o.soloTipos = v == "1";
    else if (a == "--per-method") o.porMetodo = v == "1";
    else if (a == "--only-method") o.soloMetodo = v;
    else if (a == "--stay") o.estancia = LeerEstancia(v);
    else if (a == "--hotel-file") o.ficheroHotel = v;
    else if (a == "--seconds") o.segundos = std::stoi(v);
    else if (a == "--connections") o.conexiones = Lista(v);
    else if (a == "--saves") o.escrituras = std::stoi(v);
    else if (a == "--alternate") o.alternar = std::stoi(v);
    else if (a == "--minutes") o.minutos = std::stoi(v);
    else if (a == "--service-cpus") o.cpusServicio = Lista(v);
    else throw std::runtime_error("unknown option " + a);
  }
  if (o.port && !o.pid) throw std::runtime_error("--port needs --pid (the service process, for its CPU time)");
  if ((o.alternar > 0 || o.minutos > 0) && o.escrituras <= 0)
    throw std::runtime_error("--alternate and --minutes need --saves");
  return o;
}

// User plus system CPU time of a process, in seconds.
double CpuDe(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t fin = stat.rfind(')');
  if (fin == std::string::npos) throw std::runtime_error("no process " + std::to_string(pid));
  std::istringstream campos(stat.substr(fin + 2));
  std::string c;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && campos >> c; ++i) {  // fields 3 .. 15 of proc(5)
    if (i == 14) utime = std::stoull(c);
    if (i == 15) stime = std::stoull(c);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// What the threads of a process have waited on a run queue (ready to run,
// not running: after a wake-up until a CPU takes them, and behind other
// threads) in seconds, and how often they went to sleep, over a step: each
// thread's counts (/proc/<pid>/task/<tid>/schedstat and status) at its start
// (Hilos) taken from those at its end (Colas::Entre).
struct Hilo {
  double espera = 0;
  long long dormidas = 0;
};
using Hilos = std::map<int, Hilo>;
Hilos HilosDe(pid_t pid) {
  Hilos hilos;
  for (const auto& dir : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    Hilo& h = hilos[std::stoi(dir.path().filename().string())];
    std::ifstream stat(dir.path() / "schedstat");
    unsigned long long enCpu = 0, enCola = 0;
    if (stat >> enCpu >> enCola) h.espera = double(enCola) / 1e9;
    std::ifstream status(dir.path() / "status");
    for (std::string linea; std::getline(status, linea);)
      if (linea.rfind("voluntary_ctxt_switches:", 0) == 0) h.dormidas = std::stoll(linea.substr(24));
  }
  return hilos;
}
struct Colas {
  double espera = 0;
  double esperaTrabajadores = 0;  // of it, the threads that ran a call as workers
  long long dormidas = 0;

  static Colas Entre(const Hilos& antes, const Hilos& despues) {
    Colas c;
    for (const auto& [tid, h] : despues) {
      const auto a = antes.find(tid);
      const Hilo desde = a == antes.end() ? Hilo{} : a->second;
      c.espera += h.espera - desde.espera;
      c.dormidas += h.dormidas - desde.dormidas;
      if (g_partes && g_partes->EsTrabajador(tid)) c.esperaTrabajadores += h.espera - desde.espera;
    }
    return c;
  }
};

std::string Carga() {
  double l[3];
  if (getloadavg(l, 3) != 3) return "?";
  char b[64];
  std::snprintf(b, sizeof b, "%.2f %.2f %.2f", l[0], l[1], l[2]);
  return b;
}

// What a call of the search asks of the database while nothing has changed:
// the one statement its transaction's start runs (the schema's change
// counter with the booking counter's sequence), bare through fbclient on an
// attachment of its own to `base`, prepared once, run and fetched as the
// service runs it; the mean of 2,000 in ns, after 200 unmeasured.
uint64_t IdaYVuelta(const std::string& base) {
  bench::BareConnection c(base);
  c.Start();
  bench::BareStatement s(c, "SELECT (SELECT MAX(N) FROM CAMBIOS_ESQUEMA), CAST((GEN_ID(SEQ_CALENDARIO_CAMBIOS, 0)) AS "
                            "BIGINT) FROM RDB$DATABASE");
  const auto una = [&] {
    s.Execute();
    if (!s.Fetch()) throw std::runtime_error("the counters' read gave no row");
    s.Close();
  };
  for (int i = 0; i < 200; ++i) una();
  constexpr int kVeces = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kVeces; ++i) una();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
  c.Commit();
  return uint64_t(ns / kVeces);
}

// The kernel's TCP_INFO as far as its count of data segments sent: the C
// library's tcp_info stops short of it, and the kernel only appends.
struct InfoTcp {
  tcp_info base;
  uint64_t pacingRate, maxPacingRate, bytesAcked, bytesReceived;
  uint32_t segsOut, segsIn, notsentBytes, minRtt, dataSegsIn, dataSegsOut;
};
static_assert(offsetof(InfoTcp, dataSegsOut) == 156, "the kernel's tcp_info places tcpi_data_segs_out at 156");

// The requests this process has sent to the Firebird server on `puerto` of
// 127.0.0.1: the TCP data segments out of its connections there, each
// connection's count as last seen (`vistas`, by socket inode) kept after it
// closes. A request of the client library fits in one segment.
uint64_t IdasAlServidor(int puerto, std::map<ino_t, uint64_t>& vistas) {
  for (const auto& f : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = -1;
    try {
      fd = std::stoi(f.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    sockaddr_in par{};
    socklen_t largo = sizeof par;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&par), &largo) != 0 || par.sin_family != AF_INET ||
        ntohs(par.sin_port) != puerto)
      continue;
    InfoTcp info{};
    socklen_t largoInfo = sizeof info;
    struct stat st {};
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &largoInfo) != 0 || largoInfo < sizeof info || fstat(fd, &st) != 0)
      continue;
    vistas[st.st_ino] = info.dataSegsOut;
  }
  uint64_t total = 0;
  for (const auto& [inodo, idas] : vistas) total += idas;
  return total;
}

// The service of this program: a child that builds the hotel and serves it,
// writing its port to `aviso`, until `fin` closes (this program ended).
[[noreturn]] void Servir(int aviso, int fin, const Opciones& o) {
  int codigo = 0;
  try {
    if (!o.cpusServicio.empty()) {
      cpu_set_t cpus;
      CPU_ZERO(&cpus);
      for (int c : o.cpusServicio) CPU_SET(c, &cpus);
      if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) throw std::runtime_error("cannot pin the service");
    }
    const auto contarHilos = [](rest::ServerConfig& config) {
      config.OnCallEnd = [servicio = std::move(config.OnCallEnd)](rest::Session& s) {
        servicio(s);
        if (WaitAllowed()) {
          ++g_partes->enTrabajador;
          g_partes->AnotarTrabajador();
        } else if (std::current_exception()) ++g_partes->rehechas;
        else ++g_partes->enLector;
      };
    };
    bench::ServedHotel hotel(bench::HotelBusquedaWeb() + kParaGuardar, kWorkers, o.servidor, contarHilos);
    // The cancellations of the background writes come from this machine.
    hotel.served->context->GetIniServicio()->WriteString("Pasarela", "IPsPermitidas", "127.0.0.1");
    g_partes->idaYVuelta.store(IdaYVuelta(hotel.path));
    std::atomic<bool> publicando{true};
    const size_t barra = o.servidor.rfind('/');
    const int puertoServidor = barra == std::string::npos ? 0 : std::stoi(o.servidor.substr(barra + 1));
    std::thread publicar([&] {
      std::map<ino_t, uint64_t> conexiones;
      while (publicando) {
        g_partes->hechas.store(PartesGuardadasHechas());
        g_partes->renovadas.store(PartesGuardadasRenovadas());
        if (puertoServidor) g_partes->idasServidor.store(IdasAlServidor(puertoServidor, conexiones));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    const int port = hotel.served->server->Port();
    if (write(aviso, &port, sizeof port) != sizeof port) throw std::runtime_error("cannot report the port");
    close(aviso);
    char c;
    while (read(fin, &c, 1) > 0) {
    }
    publicando = false;
    publicar.join();
    // The methods' error lines (a background write that failed says why).
    for (const auto& [nivel, texto] : hotel.served->context->log.Lineas())
      if (nivel >= 2) std::fprintf(stderr, "service: %s\n", texto.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the service did not start: %s\n", e.what());
    codigo = 1;
  }
  std::fflush(nullptr);
  _exit(codigo);
}

// The background writes: on a connection and session of their own, `n` a
// second, alternately a web booking of two nights saved (GuardarReserva;
// types and arrivals spread over the season) and that booking cancelled
// (AnularReserva), so that the hotel never fills. Counts what it made; a
// write answered with an error stops the program.
class Escritor {
 public:
  Escritor(const Opciones& o) : o_(o) {
    activo_ = o.alternar == 0 && o.minutos == 0;  // those steps turn the writes on themselves
    if (o.escrituras > 0) hilo_ = std::thread([this] { Escribir(); });
  }
  ~Escritor() {
    parar_ = true;
    if (hilo_.joinable()) hilo_.join();
  }
  long long Hechas() const { return hechas_; }
  // Writes only while on (from the start, unless the steps turn them on).
  void Escribiendo(bool si) { activo_ = si; }
  // The error that stopped the writes, if any.
  std::string Error() {
    std::lock_guard lock(mu_);
    return error_;
  }

 private:
  static std::string Dia(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

  // The i-th booking: type T1..T5, two nights from 14 to 253 days ahead.
  std::string Guardar(bench::BookingSite& site, long long i, TDateTime& entrada, TDateTime& salida) {
    entrada = Date() + 14 + double((i * 37) % 240);
    salida = entrada + 2;
    const std::string cabecera = "Ana Ruiz--600111222--" + Dia(Date()) + "--0--5--20,5--Bench--";
    const std::string cliente =
        "DNI--11111111H--2015-06-01--Ana--Ruiz--Sanz--M--1980-02-29--724--Calle Mayor 1--Bilbao--48--16--724--"
        "944000000--600000000--48001--ana@example.com--VISA--4111111111111111--2030-03-31--";
    const std::string linea = "[T" + std::to_string(1 + i % 5) + "--SA--" + Dia(entrada) + "--" + Dia(salida) +
                              "--N--N--N--N--N--N--N--0--2--0--2--200--------------]";
    const std::string loc =
        site.Call("GuardarReserva/" + SegmentoURL(cabecera) + "/" + SegmentoURL(cliente) + "/" + SegmentoURL(linea));
    if (loc.size() != 20) throw std::runtime_error("GuardarReserva answered " + loc);
    return loc;
  }

  void Escribir() {
    try {
      bench::BookingSite site(o_.port, o_.ca, o_.estancia);
      const auto paso = std::chrono::nanoseconds(1000000000LL / o_.escrituras);
      auto siguiente = std::chrono::steady_clock::now();
      std::string localizador;
      TDateTime entrada = 0, salida = 0;
      for (long long i = 0; !parar_; ++i) {
        if (!activo_) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          siguiente = std::chrono::steady_clock::now();
          --i;
          continue;
        }
        if (localizador.empty()) {
          localizador = Guardar(site, i, entrada, salida);
        } else {
          const std::string r = site.Call("AnularReserva/CONH/0/0/0/" + Dia(entrada) + "/" + Dia(salida) + "/" +
                                          SegmentoURL(localizador));
          if (r.rfind("RESERVA ANULADA--", 0) != 0) throw std::runtime_error("AnularReserva answered " + r);
          localizador.clear();
        }
        ++hechas_;
        siguiente += paso;
        std::this_thread::sleep_until(siguiente);
      }
    } catch (const std::exception& e) {
      std::lock_guard lock(mu_);
      error_ = e.what();
    }
  }

  const Opciones& o_;
  std::thread hilo_;
  std::atomic<bool> parar_{false}, activo_{true};
  std::atomic<long long> hechas_{0};
  std::mutex mu_;
  std::string error_;
};

struct Paso {
  int conexiones = 0;
  std::vector<double> ms;  // every timed round
  long long llamadas = 0;  // calls made in the timed rounds
  double segundos = 0, cpu = 0;
  double cpuCliente = 0;  // this program's own, every thread
  std::string cargaAntes, cargaDespues;
  long long escrituras = 0;  // background writes made during the step
  long long partes = -1;     // kept parts the service built whole during it (-1: unknown)
  long long renovadas = -1;  // and renewed for some days
  long long idas = -1;       // requests the service sent a Firebird server (-1: unknown, or none)
  // Calls that ran on the I/O thread that read them, on a worker, and that
  // went from the first to a worker (-1: unknown); the service's threads'
  // run-queue wait and sleeps (Colas).
  long long enLector = -1, enTrabajador = -1, rehechas = -1;
  Colas colas;
};

double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// What one connection does per round: the calls it makes on `site`; returns
// how many.
using Ronda = std::function<int(bench::BookingSite& site)>;

// `n` connections making rounds for `segundos` seconds (beside the
// background writes of `escritor`, when given).
Paso Medir(const Opciones& o, int n, const Ronda& ronda, const Escritor* escritor = nullptr) {
  Paso paso;
  paso.conexiones = n;
  std::vector<std::vector<double>> tiempos(static_cast<size_t>(n));
  std::vector<long long> llamadas(static_cast<size_t>(n), 0);
  std::vector<std::string> errores(static_cast<size_t>(n));
  std::atomic<int> listos{0};
  std::atomic<bool> empezar{false}, parar{false};
  std::vector<std::thread> hilos;
  for (int i = 0; i < n; ++i)
    hilos.emplace_back([&, i] {
      try {
        bench::BookingSite site(o.port, o.ca, o.estancia);
        ronda(site);
        ++listos;
        while (!empezar) std::this_thread::yield();
        while (!parar) {
          const auto t0 = std::chrono::steady_clock::now();
          llamadas[size_t(i)] += ronda(site);
          tiempos[size_t(i)].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
      } catch (const std::exception& e) {
        errores[size_t(i)] = e.what();
        ++listos;
      }
    });
  while (listos < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  paso.cargaAntes = Carga();
  const long long escritas0 = escritor ? escritor->Hechas() : 0;
  const long long partes0 = g_partes ? (long long)g_partes->hechas.load() : -1;
  const long long renovadas0 = g_partes ? (long long)g_partes->renovadas.load() : -1;
  const long long idas0 = g_partes && !o.servidor.empty() ? (long long)g_partes->idasServidor.load() : -1;
  const long long lector0 = g_partes ? (long long)g_partes->enLector.load() : -1;
  const long long trabajador0 = g_partes ? (long long)g_partes->enTrabajador.load() : -1;
  const long long rehechas0 = g_partes ? (long long)g_partes->rehechas.load() : -1;
  const Hilos hilos0 = HilosDe(o.pid);
  const double cpu0 = CpuDe(o.pid), cliente0 = CpuDe(getpid());
  const auto t0 = std::chrono::steady_clock::now();
  empezar = true;
  std::this_thread::sleep_for(std::chrono::seconds(o.segundos));
  parar = true;
  for (auto& h : hilos) h.join();
  paso.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  paso.cpu = CpuDe(o.pid) - cpu0;
  paso.cpuCliente = CpuDe(getpid()) - cliente0;
  paso.colas = Colas::Entre(hilos0, HilosDe(o.pid));
  if (escritor) paso.escrituras = escritor->Hechas() - escritas0;
  if (g_partes) {
    paso.partes = (long long)g_partes->hechas.load() - partes0;
    paso.renovadas = (long long)g_partes->renovadas.load() - renovadas0;
    if (idas0 >= 0) paso.idas = (long long)g_partes->idasServidor.load() - idas0;
    paso.enLector = (long long)g_partes->enLector.load() - lector0;
    paso.enTrabajador = (long long)g_partes->enTrabajador.load() - trabajador0;
    paso.rehechas = (long long)g_partes->rehechas.load() - rehechas0;
  }
  paso.cargaDespues = Carga();
  for (const std::string& e : errores)
    if (!e.empty()) throw std::runtime_error(e);
  for (auto& t : tiempos) paso.ms.insert(paso.ms.end(), t.begin(), t.end());
  for (long long c : llamadas) paso.llamadas += c;
  return paso;
}

// Where the service ran the calls of each step: on the I/O thread that read
// the request (no hand-off) or on a worker (the I/O thread hands it over and
// takes the reply back), and what its threads waited, ready, for a CPU (a
// thread woken for a hand-off waits so until it runs) per search; of that,
// what the workers waited per call handed to them (the hand-off's wake-up,
// and any wait behind other threads while the call ran).
void ImprimirHilos(const std::vector<Paso>& pasos) {
  std::printf("\n%-11s %12s %17s %15s %21s %21s %14s\n", "connections", "on reader %", "to worker/search",
              "retried/search", "run-queue ms/search", "workers' ms/handoff", "sleeps/search");
  for (const Paso& p : pasos) {
    const double busquedas = std::max(1.0, double(p.ms.size()));
    char lector[32] = "?", trabajador[32] = "?", rehechas[32] = "?", porTraspaso[32] = "?";
    if (p.enLector >= 0) {
      const double todas = std::max(1.0, double(p.enLector + p.enTrabajador - p.rehechas));
      std::snprintf(lector, sizeof lector, "%.1f", 100.0 * double(p.enLector) / todas);
      std::snprintf(trabajador, sizeof trabajador, "%.2f", double(p.enTrabajador) / busquedas);
      std::snprintf(rehechas, sizeof rehechas, "%.3f", double(p.rehechas) / busquedas);
      if (p.enTrabajador > 0)
        std::snprintf(porTraspaso, sizeof porTraspaso, "%.3f",
                      1000.0 * p.colas.esperaTrabajadores / double(p.enTrabajador));
    }
    std::printf("%-11d %12s %17s %15s %21.3f %21s %14.1f\n", p.conexiones, lector, trabajador, rehechas,
                1000.0 * p.colas.espera / busquedas, porTraspaso, double(p.colas.dormidas) / busquedas);
  }
  std::fflush(stdout);
}

// One step's line of the searches' table.
double PorSegundo(const Paso& p) { return double(p.ms.size()) / p.segundos; }
void ImprimirPaso(const Paso& p) {
  const double busquedas = double(p.ms.size());
  char partes[32] = "?", renovadas[32] = "?", idas[32] = "-";
  if (p.partes >= 0) std::snprintf(partes, sizeof partes, "%.1f", double(p.partes) / p.segundos);
  if (p.renovadas >= 0) std::snprintf(renovadas, sizeof renovadas, "%.1f", double(p.renovadas) / p.segundos);
  if (p.idas >= 0 && busquedas > 0) std::snprintf(idas, sizeof idas, "%.2f", double(p.idas) / busquedas);
  std::printf("%-11d %10.1f %9.1f %9.1f %14.2f %14.2f %9.1f %9s %10s %15s  %s / %s\n", p.conexiones, PorSegundo(p),
              Percentil(p.ms, 0.5), Percentil(p.ms, 0.99), busquedas > 0 ? 1000.0 * p.cpu / busquedas : 0.0,
              busquedas > 0 ? 1000.0 * p.cpuCliente / busquedas : 0.0, double(p.escrituras) / p.segundos, partes,
              renovadas, idas, p.cargaAntes.c_str(), p.cargaDespues.c_str());
  std::fflush(stdout);
}

// The searches with the background writes off then on, `rondas` times in
// turn on each number of connections, in the same service: each pair's
// ratio (with / without), and their median. Pairs taken minutes apart on a
// shared machine differ by more than the writes cost; a pair shares its
// minute.
void MedirAlternando(const Opciones& o, const Ronda& busqueda, Escritor& escritor) {
  for (int n : o.conexiones) {
    std::vector<double> razones;
    for (int r = 0; r < o.alternar; ++r) {
      escritor.Escribiendo(false);
      const Paso sin = Medir(o, n, busqueda, &escritor);
      ImprimirPaso(sin);
      escritor.Escribiendo(true);
      const Paso con = Medir(o, n, busqueda, &escritor);
      ImprimirPaso(con);
      if (const std::string error = escritor.Error(); !error.empty())
        throw std::runtime_error("the background writes stopped: " + error);
      razones.push_back(PorSegundo(con) / std::max(1.0, PorSegundo(sin)));
      std::printf("  round %d: with / without the writes %.2f\n", r + 1, razones.back());
    }
    std::printf("%d connection(s): median with / without the writes %.2f over %d rounds (lowest %.2f)\n", n,
                Percentil(razones, 0.5), o.alternar, *std::min_element(razones.begin(), razones.end()));
    std::fflush(stdout);
  }
}

// The long run: the searches on the first number of connections without the
// writes, then with them for `minutos` minutes (a line every --seconds),
// then without them again; each line with the writes against the mean of the
// two without.
void MedirLargo(const Opciones& o, const Ronda& busqueda, Escritor& escritor) {
  const int n = o.conexiones.front();
  escritor.Escribiendo(false);
  const Paso antes = Medir(o, n, busqueda, &escritor);
  ImprimirPaso(antes);
  escritor.Escribiendo(true);
  std::vector<Paso> con;
  const auto fin = std::chrono::steady_clock::now() + std::chrono::minutes(o.minutos);
  while (std::chrono::steady_clock::now() < fin) {
    ImprimirPaso(con.emplace_back(Medir(o, n, busqueda, &escritor)));
    if (const std::string error = escritor.Error(); !error.empty())
      throw std::runtime_error("the background writes stopped: " + error);
  }
  escritor.Escribiendo(false);
  const Paso despues = Medir(o, n, busqueda, &escritor);
  ImprimirPaso(despues);
  const double sin = (PorSegundo(antes) + PorSegundo(despues)) / 2;
  std::vector<double> razones;
  for (const Paso& p : con) razones.push_back(PorSegundo(p) / std::max(1.0, sin));
  const size_t tercio = std::max<size_t>(1, razones.size() / 3);
  const auto media = [](auto a, auto b) { return std::accumulate(a, b, 0.0) / double(std::max<long>(1, b - a)); };
  std::printf("%d minute(s) of writes on %d connection(s), against %.1f searches/s without them: median %.2f, lowest "
              "%.2f; first third %.2f, last third %.2f\n",
              o.minutos, n, sin, Percentil(razones, 0.5), *std::min_element(razones.begin(), razones.end()),
              media(razones.begin(), razones.begin() + long(tercio)),
              media(razones.end() - long(tercio), razones.end()));
  std::fflush(stdout);
}

// The whole search (or its first call alone) on each number of connections.
void MedirBusquedas(const Opciones& o) {
  const Ronda busqueda = [&](bench::BookingSite& site) {
    if (o.soloTipos) {
      site.FreeTypes();
      return 1;
    }
    return site.Search();
  };
  Escritor escritor(o);
  if (o.escrituras > 0)
    std::printf("with %d writes a second in the background (saves and cancellations)\n", o.escrituras);
  std::printf("%-11s %10s %9s %9s %14s %14s %9s %9s %10s %15s  %s\n", "connections", "searches/s", "p50 ms", "p99 ms",
              "server CPU ms", "client CPU ms", "writes/s", "builds/s", "renewed/s", "db trips/search",
              "load average before / after");
  if (o.alternar > 0) return MedirAlternando(o, busqueda, escritor);
  if (o.minutos > 0) return MedirLargo(o, busqueda, escritor);
  std::vector<Paso> pasos;
  for (int n : o.conexiones) {
    ImprimirPaso(pasos.emplace_back(Medir(o, n, busqueda, &escritor)));
    const std::string error = escritor.Error();
    if (!error.empty()) throw std::runtime_error("the background writes stopped: " + error);
  }
  ImprimirHilos(pasos);
}

// The server's CPU while idle, and while one connection makes a call (the
// free room types) every 20 ms: what the threads spend between calls.
void MedirReposo(const Opciones& o) {
  constexpr int kSegundos = 3;
  const double cpu0 = CpuDe(o.pid);
  std::this_thread::sleep_for(std::chrono::seconds(kSegundos));
  const double reposo = CpuDe(o.pid) - cpu0;
  bench::BookingSite site(o.port, o.ca, o.estancia);
  site.Call(site.FreeTypesPath());
  int llamadas = 0;
  const double cpu1 = CpuDe(o.pid);
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(kSegundos);
  while (std::chrono::steady_clock::now() < fin) {
    site.Call(site.FreeTypesPath());
    ++llamadas;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double ligera = CpuDe(o.pid) - cpu1;
  std::printf("\nidle: server CPU %.1f ms a second; a call every 20 ms: %.3f ms a call (load average %s)\n",
              1000.0 * reposo / kSegundos, llamadas ? 1000.0 * ligera / llamadas : 0.0, Carga().c_str());
  std::fflush(stdout);
}

// Each method of the search alone on the first number of connections: its
// calls per second, the server's CPU per call and per search (times the
// calls one search makes of it).
void MedirMetodos(const Opciones& o) {
  std::vector<std::string> tipos;
  {
    bench::BookingSite site(o.port, o.ca, o.estancia);
    for (const auto& t : site.FreeTypes()) tipos.push_back(t.at("TIPOHAB_").get<std::string>());
  }
  const struct {
    const char* nombre;
    int porBusqueda;
    Ronda ronda;
  } metodos[] = {
      {"GetTiposHabitacionConLibresJSON", 1, [](bench::BookingSite& s) { return s.Call(s.FreeTypesPath()), 1; }},
      {"GetDatosCalendarioJSON", 1, [](bench::BookingSite& s) { return s.Call("GetDatosCalendarioJSON"), 1; }},
      {"CalcularPrecioFinalDetalle", int(tipos.size()),
       [&](bench::BookingSite& s) {
         for (const std::string& t : tipos) s.Call(s.PricePath(t));
         return int(tipos.size());
       }},
  };
  const int n = o.conexiones.front();
  std::printf("\neach method alone, %d connection(s):\n%-32s %9s %12s %16s  %s\n", n, "method", "calls/s",
              "CPU ms/call", "CPU ms/search", "load average before / after");
  for (const auto& m : metodos) {
    if (!o.soloMetodo.empty() && o.soloMetodo != m.nombre) continue;
    const Paso p = Medir(o, n, m.ronda);
    const double porLlamada = p.llamadas > 0 ? 1000.0 * p.cpu / double(p.llamadas) : 0.0;
    std::printf("%-32s %9.1f %12.3f %16.3f  %s / %s\n", m.nombre, double(p.llamadas) / p.segundos, porLlamada,
                porLlamada * m.porBusqueda, p.cargaAntes.c_str(), p.cargaDespues.c_str());
    std::printf("%lld calls timed\n", p.llamadas);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // The callers read replies of some hundred KB (the calendar's) one after
    // another: the allocator keeps their memory as the server does, instead
    // of handing it back and faulting it in again on every call.
    rest::detail::KeepFreedMemory();
    Opciones o = LeerOpciones(argc, argv);
    if (!o.ficheroHotel.empty()) {
      bench::BuildHotelDatabase(o.ficheroHotel, bench::HotelBusquedaWeb() + kParaGuardar + bench::kVersionServicio);
      std::printf("wrote the season hotel to %s\n", o.ficheroHotel.c_str());
      EndFirebirdClient();
      return 0;
    }
    int fin[2] = {-1, -1};
    pid_t hijo = 0;
    if (!o.port) {
      void* compartida =
          mmap(nullptr, sizeof(PartesPublicadas), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
      if (compartida == MAP_FAILED) throw std::runtime_error("mmap failed");
      g_partes = new (compartida) PartesPublicadas();
      int aviso[2];
      if (pipe(aviso) != 0 || pipe(fin) != 0) throw std::runtime_error("pipe failed");
      rest_test::Cert();  // one certificate for the service and its callers
      std::fflush(nullptr);
      hijo = fork();
      if (hijo < 0) throw std::runtime_error("fork failed");
      if (hijo == 0) {
        close(aviso[0]);
        close(fin[1]);
        Servir(aviso[1], fin[0], o);
      }
      close(aviso[1]);
      close(fin[0]);
      if (read(aviso[0], &o.port, sizeof o.port) != sizeof o.port)
        throw std::runtime_error("the service did not start");
      close(aviso[0]);
      o.pid = hijo;
      std::printf("serving the season hotel in process %d on port %d (%d workers)%s%s\n", int(hijo), o.port, kWorkers,
                  o.servidor.empty() ? ", embedded" : " through the Firebird server ", o.servidor.c_str());
      const double us = double(g_partes->idaYVuelta.load()) / 1000.0;
      std::printf("a call's read of the change counters, bare through fbclient: %.1f us a round trip (%.3f ms for "
                  "the 7 calls of a search)\n",
                  us, 7 * us / 1000.0);
      if (!o.cpusServicio.empty()) {
        std::printf("the service runs on cores");
        for (int c : o.cpusServicio) std::printf(" %d", c);
        std::printf("\n");
      }
      std::fflush(stdout);
    }
    std::printf("the stay searched: %s to %s\n", o.estancia.llegada.c_str(), o.estancia.salida.c_str());
    std::fflush(stdout);
    if (!o.soloMetodo.empty()) {
      MedirMetodos(o);
    } else {
      MedirBusquedas(o);
      if (o.porMetodo) MedirMetodos(o);
      MedirReposo(o);
    }
    if (hijo) {
      close(fin[1]);
      waitpid(hijo, nullptr, 0);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "booking_search_load: %s\n", e.what());
    return 1;
  }
}
