/*
 * Hosts the REST server and turns process signals into service states. The constructor reads the
 * settings and prepares the server without listening; Run then starts a control thread, which
 * starts the service and waits for signals, while the timers run on Run's own thread. DoStop ends
 * the timer loop, and that lets Run join the control thread and return an exit code. Session
 * events come in on the REST server's worker threads: connect prepares a session's connection, the
 * end of a call hands it back, disconnect frees it. An engine failure sets an atomic flag and
 * wakes the control thread with SIGTERM.
 */
#include "service/server/corvanasvcserver.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "api/acceso.h"
#include "api/corvanasvc.h"
#include "api/limitelogin.h"
#include "api/mobile_login.h"
#include "foundation/ajustesservicio.h"
#include "foundation/vistapaths.h"
#include "platform/addresslist.h"
#include "platform/datetime.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/rest/server.h"
#include "platform/servicelog.h"
#include "service/data/fcorvanasvcdata.h"

TCorvanaSvcServer* CorvanaSvcServer = nullptr;

namespace {

// Both contexts carry their own trailing slash, because ArrancarServidorREST joins them as they
// are: the path becomes cloud/service/TCorvanaSvc/.
const char* const kDataSnapContext = "cloud/";
const char* const kRestContext = "service/";

// The same set serves for blocking and for sigwait in Controlar. A signal that is waited for but
// not blocked could take its default action and kill the process.
sigset_t SenalesControl() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  return set;
}

}  // namespace

void TCorvanaSvcServer::BloquearSenalesControl() {
  sigset_t set = SenalesControl();
  // SIG_BLOCK adds to the thread's mask, so calling this both from the program entry and from Run
  // does no harm.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

std::string TCorvanaSvcServer::DireccionIPLocal() {
  struct ifaddrs* lista = nullptr;
  std::string ip = "127.0.0.1";
  if (getifaddrs(&lista) != 0) return ip;
  for (struct ifaddrs* i = lista; i; i = i->ifa_next) {
    // getifaddrs lists interfaces without an address too, with a null ifa_addr.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char buf[INET_ADDRSTRLEN];
    const auto* a = reinterpret_cast<const struct sockaddr_in*>(i->ifa_addr);
    if (inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf)) {
      ip = buf;
      break;
    }
  }
  freeifaddrs(lista);
  return ip;
}

// Unlike DireccionIPLocal this takes IPv6 as well and does not ask for IFF_UP, so an address of an
// interface that is down is listed too. When the interfaces cannot be read, the loopback blocks
// alone are returned.
std::string TCorvanaSvcServer::DireccionesDeEstaMaquina() {
  std::string lista = "127.0.0.0/8, ::1";
  struct ifaddrs* direcciones = nullptr;
  if (getifaddrs(&direcciones) != 0) return lista;
  for (struct ifaddrs* i = direcciones; i; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char buf[INET6_ADDRSTRLEN];
    const int familia = i->ifa_addr->sa_family;
    const void* a =
        familia == AF_INET    ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr)
        : familia == AF_INET6 ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr)
                              : nullptr;
    if (a && inet_ntop(familia, a, buf, sizeof buf)) lista.append(", ").append(buf);
  }
  freeifaddrs(direcciones);
  return lista;
}

std::string TCorvanaSvcServer::ProxiesDeConfianza(const TIniFile& ini) {
  if (LeerListaDirecciones(ini, "Server", "ProxiesDeConfianza").Written())
    return LeerAjusteTexto(ini, "Server", "ProxiesDeConfianza");
  return DireccionesDeEstaMaquina();
}

TCorvanaSvcServer::TCorvanaSvcServer(TFCorvanaSvcData& datos) : datos_(datos) {
  const TIniFile& ini = *datos_.IniFile;
  httpPort_ = LeerAjusteEntero(ini, "Server", "HttpPort");
  direccion_ = LeerAjusteTexto(ini, "Server", "Direccion");
  // The lower bounds also protect the size_t conversions below, where -1 would turn into a huge
  // limit. MaxSesionesUsuario may stay 0, which means no bound.
  maxSesiones_ = std::max(1, LeerAjusteEntero(ini, "Server", "MaxSesiones"));
  maxSesionesUsuario_ = std::max(0, LeerAjusteEntero(ini, "Server", "MaxSesionesUsuario"));
  maxConexiones_ = std::max(1, LeerAjusteEntero(ini, "Server", "MaxConexiones"));
  maxConexionesPorIP_ = std::max(1, LeerAjusteEntero(ini, "Server", "MaxConexionesPorIP"));
  maxKBPeticion_ = std::max(1, LeerAjusteEntero(ini, "Server", "MaxKBPeticion"));

  TimerNoIp.Interval = 600000;
  TimerNoIp.Enabled = LeerAjusteBool(ini, "No-Ip", "HabilitarNoIp");
  TimerNoIp.OnTimer = [this] { TimerNoIpTimer(); };
  if (LeerAjusteBool(ini, "Reservas", "AnularReservasNoPagadas")) {
    // Minutes to milliseconds, widened before multiplying: 15 gives 900000, while from 35792
    // minutes on the product no longer fits a 32-bit int. With an interval of 0 or less the loop
    // never fires the timer.
    TimerAnularReservasNoPagadas.Interval =
        int64_t(LeerAjusteEntero(ini, "Reservas", "IntervaloAnularReservas")) * 60000;
    TimerAnularReservasNoPagadas.Enabled = true;
  } else {
    TimerAnularReservasNoPagadas.Enabled = false;
  }
  TimerAnularReservasNoPagadas.OnTimer = [this] { TimerAnularReservasNoPagadasTimer(); };
  // The loop keeps pointers to these two members. Each timer's first tick comes one full interval
  // after the loop first sees it enabled, not at the start.
  bucle_.Add(TimerNoIp);
  bucle_.Add(TimerAnularReservasNoPagadas);

  carpetaCert_ = PathJoin(PathJoin(datos_.Rutas().GetCommonAppData(), kSubcarpetaProducto), "Cert");

  rest::ServerConfig cfg;
  cfg.DataSnapContext = kDataSnapContext;
  cfg.RestContext = kRestContext;
  cfg.ListenAddress = direccion_;
  cfg.CertFile = PathJoin(carpetaCert_, "server.crt");
  cfg.KeyFile = PathJoin(carpetaCert_, "server.key");
  cfg.KeyPassphrase = [this] { return DSCertFiles1GetPEMFilePasskey(); };
  cfg.MaxWaitingCalls = 150;
  // 2400000 ms are 40 minutes.
  cfg.SessionTimeout = std::chrono::milliseconds(2400000);
  cfg.MaxSessions = size_t(maxSesiones_);
  cfg.MaxSessionsPerUser = size_t(maxSesionesUsuario_);
  cfg.MaxConnections = size_t(maxConexiones_);
  cfg.MaxConnectionsPerAddress = size_t(maxConexionesPorIP_);
  // Widened to 64 bits before the conversion to bytes: 8192 KB give 8388608.
  cfg.MaxRequestBody = std::uint64_t(maxKBPeticion_) * 1024;
  // Log-ins from a caller no name logged in from lately are strangers' (rest::ServerClass::CheckingMethod).
  cfg.KnownCaller = [](const std::string& llamante) { return api::LimiteLoginProceso().Conocido(llamante); };
  // Worked out once, here: an address the machine gets later is not in the list until a new
  // container is built. The copy in proxiesDeConfianza_ is what ServiceStart logs.
  cfg.TrustedProxies = proxiesDeConfianza_ = ProxiesDeConfianza(ini);
  // Some literals are split right after an escape because a hex escape swallows every hex digit
  // that follows: without the split, the "d" of "dalo" would become part of \xA1.
  cfg.OnUntrustedProxy = [this](const std::string& par) {
    datos_.EscribirLog(
        kLogWarning,
        "Llegan llamadas con cabeceras de proxy (Forwarded, X-Forwarded-For o X-Real-IP) desde " + par +
            ", que no est\xC3\xA1 en [Server] ProxiesDeConfianza: todos los clientes que pase cuentan como " + par +
            "; si es un proxy delante del servicio, a\xC3\xB1\xC3\xA1" + "dalo a [Server] ProxiesDeConfianza en " +
            "CorvanaSvcConfig, Configuraci\xC3\xB3n, pesta\xC3\xB1" + "a \"Acceso\"");
  };
  cfg.OnLog = [this](int nivel, const std::string& texto) { datos_.EscribirLog(uint8_t(nivel), texto); };
  cfg.OnSessionConnect = [this](rest::Session& s) { DSServer1Connect(s); };
  cfg.OnSessionDisconnect = [this](rest::Session& s) { DSServer1Disconnect(s); };
  cfg.OnCallEnd = [this](rest::Session& s) { FinLlamada(s); };
  // Nothing listens yet; the port is opened by Start, after the class has been added.
  server_ = std::make_unique<rest::Server>(cfg);
  server_->AddClass(ClaseCorvanaSvc(datos_));

  // Set last, because the destructor does not run for a constructor that throws and the global
  // would be left dangling.
  CorvanaSvcServer = this;
}

TCorvanaSvcServer::~TCorvanaSvcServer() {
  if (CorvanaSvcServer == this) CorvanaSvcServer = nullptr;
  // Reset here and not left to member destruction, which would destroy bucle_, url_ and the other
  // members declared after server_ first, while the callbacks still capture this object.
  server_.reset();  // ends the sessions (their connections close) while the data module still exists
}

void TCorvanaSvcServer::Publicar(ServiceState s) {
  estado_ = s;
  if (publicador_) publicador_->Publish(s);
}

// ---------------------------------------------------------------- control

void TCorvanaSvcServer::ServiceStart(bool& started) {
  Publicar(ServiceState::StartPending);
  datos_.EscribirLog(kLogInfo, "Iniciando servicio CorvanaSvc");
  try {
    datos_.Rutas().SetSubcarpeta(kSubcarpetaProducto);
    // Cleared so that ArrancarServidorREST stamps a new start time. DoContinue does not clear it,
    // so a pause keeps the first one.
    inicio_ = TDateTime();
    ArrancarServidorREST();
    // Must follow ArrancarServidorREST, which sets inicio_.
    datos_.IniFile->WriteDateTime("Server", "StartTime", inicio_);
    datos_.EscribirLog(kLogInfo, "Servicio iniciado correctamente");
    api::AvisarSiAccesoAbierto(datos_);
    if (!api::DireccionLocal(direccion_)) api::AvisarSiPersonalAbierto(datos_);
    if (LeerAjusteTexto(*datos_.IniFile, "DB Access", "BD").empty())
      datos_.EscribirLog(kLogWarning,
                         "No se ha indicado la base de datos del hotel ([DB Access] BD): fallar\xC3\xA1n las llamadas "
                         "que la necesitan; ind\xC3\xADquela en CorvanaSvcConfig, Configuraci\xC3\xB3n, pesta\xC3\xB1"
                         "a \"Conexi\xC3\xB3n\"");
    for (const std::string& aviso : AvisosListasDirecciones(*datos_.IniFile)) datos_.EscribirLog(kLogWarning, aviso);
    if (!LeerListaDirecciones(*datos_.IniFile, "Server", "ProxiesDeConfianza").Written())
      datos_.EscribirLog(kLogInfo,
                         "[Server] ProxiesDeConfianza vac\xC3\xADo: se toma la palabra de los proxies de esta "
                         "m\xC3\xA1quina (" +
                             proxiesDeConfianza_ + ")");
  } catch (const rest::ListenAddressError& e) {
    // No start can listen there: the process ends, for its supervisor to say so.
    datos_.EscribirLog(kLogError, std::string("Error iniciando servicio: ") + e.what() +
                                      ". [Server] Direccion no es una direcci\xC3\xB3n de esta m\xC3\xA1quina: el "
                                      "servicio termina");
    PublicarDireccion(false);
    // Makes Controlar skip its wait and go straight to DoStop, after which Run returns
    // kSalidaErrorArranque.
    sinDireccion_ = true;
  } catch (const std::exception& e) {
    const std::string mensaje = e.what();
    // A certificate failure is recognised by its message text alone; with any other wording the
    // general line below is logged.
    if (mensaje.find("Could not load certificate") != std::string::npos)
      datos_.EscribirLog(kLogError, "Error cargando los certificados. Asegúrese de que están en " + carpetaCert_);
    else datos_.EscribirLog(kLogError, "Error iniciando servicio: " + mensaje);
    PublicarDireccion(false);
  }
  // Shown as running even when the REST server did not start: a stop and a
  // new start try again.
  started = true;
  // Since the state is Running even after a failed start, SIGUSR1 followed by SIGUSR2 also tries
  // the REST server again.
  Publicar(ServiceState::Running);
}

void TCorvanaSvcServer::ArrancarServidorREST() {
  // Comes first: when it throws, url_ and inicio_ keep their values.
  server_->Start(httpPort_);
  char url[512];
  // The address it listens on, when it listens on one alone.
  const bool todas = direccion_.empty() || direccion_ == "0.0.0.0" || direccion_ == "::";
  // An IPv6 address needs brackets in a URL, so that its colons are not taken for the port's:
  // "::1" becomes "[::1]".
  const std::string host = todas                                       ? DireccionIPLocal()
                           : direccion_.find(':') == std::string::npos ? direccion_
                                                                       : "[" + direccion_ + "]";
  std::snprintf(url, sizeof url, "https://%s:%d/%s%sTCorvanaSvc/", host.c_str(), server_->Port(), kDataSnapContext,
                kRestContext);
  url_ = url;
  if (inicio_.Val == 0) inicio_ = Now();
  PublicarDireccion(true);
}

// Called from exception handlers, hence noexcept: a settings file that cannot be written is logged
// and does not stop the start or the stop.
void TCorvanaSvcServer::PublicarDireccion(bool escuchando) noexcept {
  // The configuration program shows an address and a start only while the
  // REST server answers on them.
  if (publicador_) publicador_->SetStartTime(escuchando ? inicio_ : TDateTime());
  try {
    datos_.IniFile->WriteString("Server", "URL DS", escuchando ? url_ : std::string());
  } catch (const std::exception& e) {
    datos_.EscribirLog(kLogError, std::string("Error escribiendo la dirección del servicio: ") + e.what());
  }
}

// Only the REST server stops; the timer loop is not touched, so the timed jobs go on during a
// pause.
void TCorvanaSvcServer::DoPause() {
  Publicar(ServiceState::PausePending);
  server_->Stop();
  Publicar(ServiceState::Paused);
}

void TCorvanaSvcServer::DoContinue() {
  Publicar(ServiceState::ContinuePending);
  try {
    ArrancarServidorREST();
  } catch (const std::exception& e) {
    datos_.EscribirLog(kLogError, std::string("Error iniciando servicio: ") + e.what());
    PublicarDireccion(false);
  }
  Publicar(ServiceState::Running);
}

void TCorvanaSvcServer::DoStop() {
  Publicar(ServiceState::StopPending);
  server_->Stop();
  PublicarDireccion(false);
  Publicar(ServiceState::Stopped);
  // Last, because it releases Run's thread, which then waits only for this one to finish.
  bucle_.Terminate();
}

int TCorvanaSvcServer::Run() {
  BloquearSenalesControl();
  std::thread control([this] { Controlar(); });
  // Registered before MotorFallido is asked, so that no failure falls between the two: an earlier
  // one is found by the check, a later one calls back. If both happen, the second call returns at
  // once.
  datos_.SetAlFallarMotor([this] { TerminarPorFalloMotor(); });
  if (datos_.MotorFallido()) TerminarPorFalloMotor();
  bucle_.Run();
  control.join();
  // The callback captures this object, so it is taken out before Run's caller can destroy the
  // container.
  datos_.SetAlFallarMotor({});
  return finPorFalloMotor_ ? kSalidaFalloMotor : sinDireccion_ ? kSalidaErrorArranque : 0;
}

void TCorvanaSvcServer::Controlar() {
  {
    // From here on TerminarPorFalloMotor can signal this thread; a failure before this point is
    // seen through the flag below.
    std::lock_guard<std::mutex> lock(controlMutex_);
    control_ = pthread_self();
    conControl_ = true;
  }
  const sigset_t set = SenalesControl();
  bool started = false;
  if (!finPorFalloMotor_) ServiceStart(started);
  for (;;) {
    // After the engine failed nothing is waited for: the signal that says so may have come before.
    int senal = SIGTERM;
    // When the wait is skipped, senal keeps its initial SIGTERM and the loop ends. A SIGTERM sent
    // between the flag check and sigwait is not lost: being blocked, it stays pending.
    if (!finPorFalloMotor_ && !sinDireccion_ && sigwait(&set, &senal) != 0) continue;
    // A request that does not fit the state is dropped, such as a second SIGUSR1 while paused.
    if (senal == SIGUSR1 && Estado() == ServiceState::Running) DoPause();
    if (senal == SIGUSR2 && Estado() == ServiceState::Paused) DoContinue();
    if (senal == SIGTERM || senal == SIGINT) break;
  }
  // The calls that met the failure are answered (at once: the engine is
  // asked nothing more) before the server stops.
  if (finPorFalloMotor_) std::this_thread::sleep_for(kRespuestasTrasFalloMotor);
  DoStop();
  // Cleared under the mutex before the thread ends, so that pthread_kill never gets the id of a
  // finished thread.
  std::lock_guard<std::mutex> lock(controlMutex_);
  conControl_ = false;
}

void TCorvanaSvcServer::TerminarPorFalloMotor() noexcept {
  // Several calls may meet the same failure; the first one alone signals and starts the countdown.
  if (finPorFalloMotor_.exchange(true)) return;
  {
    // The control thread stops the service; before it has started it sees
    // the flag itself.
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (conControl_) pthread_kill(control_, SIGTERM);
  }
  // Whatever holds the stop up (a call or a job waiting on another server),
  // the process ends within a few seconds, so that systemd starts it again.
  try {
    // Ends the process after 2 + 8 = 10 seconds. The thread is detached and captures nothing, so
    // it may outlive the container; a stop that finishes sooner ends the process with it still
    // asleep. _Exit skips destructors and exit handlers, which could wait for the very call that
    // is stuck.
    std::thread([] {
      std::this_thread::sleep_for(kRespuestasTrasFalloMotor + kParadaTrasFalloMotor);
      std::_Exit(kSalidaFalloMotor);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the stop itself ends the process.
  }
}

// ---------------------------------------------------------------- events

std::string TCorvanaSvcServer::DSCertFiles1GetPEMFilePasskey() {
  try {
    datos_.Rutas().SetSubcarpeta(kSubcarpetaProducto);
    return datos_.PassphraseCertificado();
  } catch (const std::exception& e) {
    datos_.EscribirLog(kLogError, std::string("GetPEMFilePasskey Error: ") + e.what());
    // The exception stays here, logged, and does not pass into the REST server.
    return {};
  }
}

void TCorvanaSvcServer::DSServer1Connect(rest::Session& sesion) {
  // The mobile app's sessions open their company database per call.
  if (sesion.UserName() == kUsuarioMobile) return;
  for (const std::string& linea : registroConexiones_.NuevaSesion(sesion.RemoteAddress()))
    datos_.EscribirLog(kLogInfo, linea);
  sesion.PutData("ClientIP", sesion.RemoteAddress());
  CrearConexionSesion(sesion, datos_);
}

void TCorvanaSvcServer::DSServer1Disconnect(rest::Session& sesion) {
  // Taken out and freed here (an attachment still held goes back to the pool).
  std::unique_ptr<rest::SessionObject> conexion = sesion.TakeObject(kClaveConexionSesion);
}

void TCorvanaSvcServer::FinLlamada(rest::Session& sesion) { DevolverConexionSesion(sesion); }

void TCorvanaSvcServer::TimerNoIpTimer() { datos_.ActualizarNoIp(); }

// Runs on the thread that called Run, one job at a time, so a long check delays the No-Ip update.
// The next interval counts from the end of the job, and the loop swallows whatever it throws.
void TCorvanaSvcServer::TimerAnularReservasNoPagadasTimer() {
  datos_.EscribirLog(kLogInfo, "Comprobando reservas no pagadas...");
  datos_.AnularReservasNoPagadas();
}
