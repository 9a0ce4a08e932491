#pragma once
// The service container "CorvanaSvcServer": hosts the HTTPS REST server,
// answers the control requests (start, pause, continue, stop), keeps a
// little state per REST session and fires the program's timed jobs.
//
// Threads: Run() keeps the timers on the calling (main) thread and answers
// the control signals on a control thread of its own; the REST server runs
// the session events and the methods on its worker threads.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/servicecontrol.h"
#include "service/server/registroconexiones.h"
#include "service/server/temporizadores.h"

namespace rest {
class Server;
class Session;
}  // namespace rest
class TFCorvanaSvcData;
class TIniFile;

class TCorvanaSvcServer {
 public:
  // Reads the port and the timer switches from the data module's settings file.
  explicit TCorvanaSvcServer(TFCorvanaSvcData& datos);
  ~TCorvanaSvcServer();  // stops the REST server and ends its sessions
  TCorvanaSvcServer(const TCorvanaSvcServer&) = delete;
  TCorvanaSvcServer& operator=(const TCorvanaSvcServer&) = delete;

  // The signals the service is controlled with, blocked in the calling thread
  // and in every thread created after it: the program entry calls this first.
  static void BloquearSenalesControl();

  // Runs the service until it is stopped: the start, then the control
  // signals (SIGTERM or SIGINT stop, SIGUSR1 pauses, SIGUSR2 continues) on a
  // control thread, and the timers on the calling thread. Returns the exit
  // code: 0 after a stop; kSalidaErrorArranque at once when [Server]
  // Direccion is no address of this machine (the start says so in the log);
  // kSalidaFalloMotor once the database engine inside
  // the process has failed (TFCorvanaSvcData::MotorFallido), which stops the
  // service by itself after kRespuestasTrasFalloMotor (the calls that met
  // the failure are answered meanwhile); should the stop not be over
  // kParadaTrasFalloMotor later, the process ends there with that code.
  int Run();
  static constexpr std::chrono::seconds kRespuestasTrasFalloMotor{2};
  static constexpr std::chrono::seconds kParadaTrasFalloMotor{8};

  // ---- control requests (Run calls them on its control thread)
  // Loads the certificates, starts the REST server and writes [Server]
  // "URL DS" and StartTime. A failure is logged and empties "URL DS";
  // `started` is left true (a stop and a new start try again), except that
  // an address of [Server] Direccion that is none of this machine's ends Run.
  // A stop empties "URL DS" too, so that it names an address only while the
  // REST server answers there (the published state's start time likewise).
  // The start's log warns of what the settings leave open or cannot read.
  void ServiceStart(bool& started);
  void DoPause();
  void DoContinue();
  void DoStop();

  // ---- events
  std::string DSCertFiles1GetPEMFilePasskey();
  // A new session other than the mobile app's: its address in "ClientIP",
  // its connection prepared, and its address logged (TRegistroConexiones).
  void DSServer1Connect(rest::Session& sesion);
  void DSServer1Disconnect(rest::Session& sesion);
  // After every REST call: the session's connection goes back to the pool,
  // what the call did not commit rolled back.
  void FinLlamada(rest::Session& sesion);
  void TimerNoIpTimer();
  void TimerAnularReservasNoPagadasTimer();

  // ---- components
  TTemporizador TimerNoIp;                     // 600000 ms; enabled by [No-Ip] HabilitarNoIp
  TTemporizador TimerAnularReservasNoPagadas;  // [Reservas] IntervaloAnularReservas minutes
  TBucleTemporizadores& Temporizadores() { return bucle_; }
  rest::Server& DSServer1() { return *server_; }

  int GetHttpPort() const { return httpPort_; }        // as configured
  int GetMaxSesiones() const { return maxSesiones_; }  // [Server] MaxSesiones: live REST sessions at most
  // [Server] MaxSesionesUsuario (0: no bound), MaxConexiones, MaxConexionesPorIP (rest::ServerConfig).
  int GetMaxSesionesUsuario() const { return maxSesionesUsuario_; }
  int GetMaxConexiones() const { return maxConexiones_; }
  int GetMaxConexionesPorIP() const { return maxConexionesPorIP_; }
  std::string CarpetaCertificados() const { return carpetaCert_; }
  ServiceState Estado() const { return estado_.load(); }
  // Where the state is published (the program entry's publisher); may be null.
  void SetPublicador(ServiceStatePublisher* p) { publicador_ = p; }

  // The machine's local IPv4 address: the first interface address that is up
  // and not a loopback, else "127.0.0.1".
  static std::string DireccionIPLocal();
  // The proxies whose word on the client the REST server takes
  // (rest::ServerConfig::TrustedProxies): [Server] ProxiesDeConfianza, or,
  // while it is empty, every proxy on this machine (DireccionesDeEstaMaquina).
  static std::string ProxiesDeConfianza(const TIniFile& ini);
  // Loopback's blocks and every address of the machine's interfaces, now.
  static std::string DireccionesDeEstaMaquina();

 private:
  void Publicar(ServiceState s);
  // Starts the REST server and publishes its address (the start time of the
  // first start that worked).
  void ArrancarServidorREST();
  void PublicarDireccion(bool escuchando) noexcept;
  // Run's control thread: the start, then the control signals until a stop.
  void Controlar();
  // The engine failed: the control thread stops the service, the process
  // ends. Any thread; returns at once.
  void TerminarPorFalloMotor() noexcept;

  TFCorvanaSvcData& datos_;
  int httpPort_ = 8090;
  std::string direccion_;  // [Server] Direccion: the address it listens on, "" every interface
  int maxSesiones_ = 10000;
  int maxSesionesUsuario_ = 10;
  int maxConexiones_ = 2000;
  int maxConexionesPorIP_ = 200;
  int maxKBPeticion_ = 8192;        // [Server] MaxKBPeticion
  std::string proxiesDeConfianza_;  // rest::ServerConfig::TrustedProxies (ProxiesDeConfianza)
  std::string carpetaCert_;
  TRegistroConexiones registroConexiones_;  // before server_: its sessions log through it
  std::unique_ptr<rest::Server> server_;
  TBucleTemporizadores bucle_;
  std::atomic<ServiceState> estado_{ServiceState::Stopped};
  ServiceStatePublisher* publicador_ = nullptr;
  std::atomic<bool> finPorFalloMotor_{false};
  std::atomic<bool> sinDireccion_{false};  // [Server] Direccion is none of this machine's
  std::mutex controlMutex_;                // guards control_ and conControl_
  pthread_t control_{};                    // Run's control thread, while conControl_
  bool conControl_ = false;
  std::string url_;   // the REST server's base address once it has started
  TDateTime inicio_;  // when it first started; 0 until then
};

// The program's service container (set while one exists).
extern TCorvanaSvcServer* CorvanaSvcServer;
