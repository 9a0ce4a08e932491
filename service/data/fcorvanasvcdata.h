#pragma once
// The service's global data module: its construction is the start-up of the
// data layer (folders, versions, settings files, logs, the two system
// databases, the hotel database and its version check); afterwards it is the
// state every REST call and timed job shares, reached through
// FCorvanaSvcData (and, from business code and the API, through TSvcContext).
//
// The hotel database is reached through a pool: every call and job takes an
// attachment and a transaction of its own (AbrirConexionHotel); the staff
// app's calls to a company database that is the hotel's share it
// (TIBConnectionPool::Shared). BDCorvana itself serves the start-up queries
// and the global settings store, and is closed after a minute unused (the
// pool's idle rule): an idle service keeps one attachment to the hotel
// database, the one its calls used last.
//
// A call waits for the database's answer [DB Access] LimiteEsperaBD seconds
// (0: as long as it takes) before the database is asked whether it answers
// at all (platform/db/reachability.h: SetDatabaseWaitLimit), set for the
// process while the module lives; a request of a database that answers is
// slow, and the log says so as it ends.
//
// When the database server stops or restarts, every attachment it dropped
// is replaced: the pool's when they are next leased, BDCorvana's when the
// settings store next reads (foundation/dbsettingsstorage.h), with the
// back-off of platform/db/reachability.h. The log says once that a database
// is lost and once that it answers again, with how many operations failed
// meanwhile; the calls that failed for it write no line of their own.
// When the engine inside the process fails (a bugcheck of a database opened
// by a plain path), the log says so once, the hotel database no longer
// answers (BaseDatosAlcanzable) and the service container is told
// (SetAlFallarMotor): only a new process has a working engine.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "foundation/version.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/loglimiter.h"
#include "platform/versioninfo.h"

class ISesionDatos;
class TChannelManager;
class TConfigAlmacen;
class TConjuntoConexiones;
class TIBConnectionPool;
class TIniFile;
class TServiceLog;
class TVistaPaths;
struct DatabaseStateChange;

// A start-up failure after which the service must not run.
class EArranqueServicio : public Exception {
 public:
  using Exception::Exception;
};

// Exit codes of the service program.
inline constexpr int kSalidaErrorArranque = 1;  // a fatal start-up error
inline constexpr int kSalidaVersionBD = 2;      // the hotel database is too old for this service
inline constexpr int kSalidaFalloMotor = 3;     // the database engine inside the process failed: start again

// Firebird's I/O error, which a missing database file gives.
inline constexpr long kIscIoError = 335544344;

// Product sub-folder of the suite under the application-data folders.
inline constexpr const char* kSubcarpetaProducto = "\\Tavero\\Corvana";

struct TOpcionesDatos {
  TVistaPaths* rutas = nullptr;  // the standard folders; nullptr: the shared GetVistaPaths()
  // Attempts at opening the system databases before the start is given up.
  int intentosBDSistema = 3;
  std::chrono::milliseconds esperaReintento{2000};
  // The clock of the minutes of the lines callers can cause (EscribirRechazo); empty: the steady clock.
  LogLimiter::Clock relojLineas;
};

class TFCorvanaSvcData : public TSvcContext {
 public:
  // Runs the whole start-up. Raises EArranqueServicio when a system database
  // cannot be opened; a hotel database that cannot be opened or is too old
  // leaves the module terminated (Terminado, CodigoSalida).
  explicit TFCorvanaSvcData(const TOpcionesDatos& opciones = {});
  ~TFCorvanaSvcData() override;  // DataModuleDestroy
  TFCorvanaSvcData(const TFCorvanaSvcData&) = delete;
  TFCorvanaSvcData& operator=(const TFCorvanaSvcData&) = delete;

  // ---- components (databases first: transactions and queries refer to them)
  TIBDatabase BDCorvana;          // the hotel database ([DB Access] BD)
  TIBDatabase BDSISTEMA;          // the service's own "ZUBE.SISTEMA.FDB"
  TIBDatabase BDCorvanaSistema;   // the suite's "CORVANA.SISTEMA.FDB"
  TIBTransaction IBTransaction1;  // of BDCorvana: the settings store's CONFIG
  TIBTransaction tranCorvana;     // of BDCorvana: the start-up queries
  TIBTransaction TranSIS;
  TIBTransaction TranSISCorvana;
  TIBQuery QSistema;
  TIBQuery QSistemaCorvana;
  TIBQuery QueryCorvana;
  TDBSettingsStorage APPStorage;       // CONFIG of BDSISTEMA
  TDBSettingsStorage DBStorage;        // CONFIG of BDCorvana
  TAppVersionInfo VersionInfo1;        // this program
  TAppVersionInfo MainAppVersionInfo;  // the suite's "Corvana.exe"

  // ---- operations
  void AbrirBDSistema();
  void CrearBDSistema();
  void AbrirBDSistemaHotel();
  void AbrirBDHotel(const std::string& nombre);
  int GetVersionMayorBD();
  bool ComprobarVersionBD();

  // A warning or error written while a REST call runs is a line its client
  // can cause at will: it is written as a refusal (EscribirRechazo) of the
  // call's client, its reason the text before its first ": ". A refusal is
  // written at most once a minute per client address and reason, then a
  // count of the rest, and past a few clients of a reason in a minute one
  // line a minute for the others (platform/loglimiter.h). The information
  // lines written so (a gateway's call) are counted apart from the warnings
  // and errors, so that a count is written at its lines' level and neither
  // takes the other's room. Every other line is written as it comes.
  void EscribirLog(uint8_t nivel, const std::string& texto) noexcept override;
  void EscribirRechazo(uint8_t nivel, const std::string& motivo, const std::string& direccion,
                       const std::string& texto) noexcept override;
  void EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept override;

  // Dynamic DNS (timer job, main thread only). The update is sent when the
  // public address is not the one No-IP last took ("good", "nochg"); one it
  // did not take is sent again at the next tick, except after a refusal that
  // would only repeat (bad account, unknown host...), which is logged once
  // and waits for another address.
  void GetIPPublica();
  void ActualizarNoIp();
  // E-mail notice to the configured recipient; never raises.
  void EnviarEmail(const std::string& asunto, const std::string& cuerpo) override;
  // Cancellation of unpaid web bookings (timer job): reads its [Reservas]
  // settings, selects the qualifying web bookings on an attachment of the
  // pool and cancels each one. Never raises; failures are logged, but a lost
  // connection ends the run with no line of its own: the outage's line says
  // it, and what was not committed qualifies again next run.
  void AnularReservasNoPagadas();
  // Run by that job between the selection (committed) and the first
  // cancellation; empty unless a test puts a change made elsewhere there.
  std::function<void()> TrasSeleccionarReservasNoPagadas;
  // One booking of that job, cancelled in a transaction of its own on `bd`
  // (an attachment of the hotel database): the older schema's by its number,
  // the newer schema's by type, series and number. The booking is locked and
  // read again with the selection's conditions first: one that no longer
  // qualifies is left as it is, with a level-0 line. A failure is logged as
  // that booking's error, its work rolled back, and never reaches the caller,
  // except a lost connection (EIBError::IsConnectionLost), which ends the run.
  void AnularReservaNoPagada(TIBDatabase& bd, int32_t reserva);
  void AnularReservaNoPagada_V5(TIBDatabase& bd, int32_t tipo, int32_t serie, int32_t numero);

  // The configured channel manager, initialised with `query` (an open query
  // on the hotel database): the provider that the session names (its
  // ProveedorChannel), or without a session (nullptr) the hotel's global
  // settings; the manager then reads its settings from the same place.
  // nullptr for a provider name other than "WuBook" or "RoomCloud" (a
  // level-2 channel-log line): the caller skips its channel step. The caller
  // owns the manager; the session must outlive it. Settings errors raise.
  std::unique_ptr<TChannelManager> CrearChannelManager(TIBQuery& query, ISesionDatos* sesion);

  // WuBook availability of the older schema (channel/wubookv4.h), with this
  // module's settings file ([ChannelManager] URLWuBook, TimeoutChannel,
  // [Server] FicheroCA) and logs. Callers commit their booking change first;
  // the queries lend their database and transaction.
  void DisminuirDisponibilidadChannel(TIBQuery& query, int32_t reserva, int32_t idHotel);
  void AumentarDisponibilidadChannel(TIBQuery& query, int32_t reserva, int32_t idHotel);
  std::string ObtenerTokenChannel(TIBQuery& query);
  int ContarHabitacionesLibresTipo(TIBQuery& query, const std::string& tipo, TDateTime f1, TDateTime f2);
  int GetDisponibilidadChannel(int32_t idHabitacion, int32_t idHotel, TDateTime dia, const std::string& token);
  int LiberarTokenChannel(const std::string& token);
  void ActualizarDisponibilidadChannel(int32_t idHabitacion, int32_t idHotel, TDateTime dia, int unidades,
                                       const std::string& token);

  // The engine inside the process has failed (platform/db/reachability.h):
  // from then on until the process ends.
  bool MotorFallido() const;
  // Called once when it fails, right after the log's line, on the thread
  // that met the failure; it must return at once and call nothing of
  // platform/db or of this module. Empty: nobody is told (the module keeps
  // answering that the database does not). Any thread; once it has returned
  // the notice it replaced is never called again.
  void SetAlFallarMotor(std::function<void()> aviso);

  // The application was told to end during start-up; the service must not start.
  bool Terminado() const { return terminado_; }
  int CodigoSalida() const { return codigoSalida_; }
  void Terminar(int codigo);

  // ---- settings kept out of the code (defaults are the values the suite always had)
  std::string PasswordBD() const;             // [DB Access] PasswordBD, scrambled; "qubitplow"
  std::string PassphraseCertificado() const;  // [Server] PassphraseCertificado, scrambled; "vuskeb"
  std::string FicheroCA() const;              // [Server] FicheroCA: CA bundle of outgoing TLS; "" = system store

  // ---- TSvcContext
  TConfigAlmacen* GetConfigAlmacen() override;
  std::unique_ptr<TIBLease> AbrirConexionHotel() override;
  bool BaseDatosAlcanzable() override;
  int GetVersionBD() const override { return VersionBD; }
  TIniFile* GetIniServicio() override { return IniFile.get(); }
  std::array<int, 4> GetVersionServicio() const override {
    return {VersionServicio.major, VersionServicio.minor, VersionServicio.release, VersionServicio.build};
  }
  TConjuntoConexiones* GetConexiones() override { return Conexiones.get(); }
  std::unique_ptr<IModuloDatosSesion> CrearModuloDatosSesion() override;

  TVistaPaths& Rutas() const { return *rutas_; }
  std::string ServiceLogPath() const;

  // ---- members
  std::unique_ptr<TIniFile> IniFile;  // "CorvanaSvc.ini" in the common product folder
  std::string CommonProductFolder;    // common application-data folder + "/Tavero/Corvana"
  std::string UserProductFolder;      // the user's application-data folder + "/Tavero/Corvana"
  std::string LogFolder;
  std::string ChannelLogPath;
  std::string ProgramFolder;  // with the closing separator
  std::string ProductTitle;
  std::string MainAppDescription;
  std::unique_ptr<TConfigAlmacen> ConfigAlmacenRutas;  // "QEWA.ini" only: the system databases' server and folder
  std::unique_ptr<TConfigAlmacen> ConfigAlmacen;       // "QEWA.ini" and the hotel database's CONFIG
  std::string QEWAIniPath;
  std::string UltimaIPPublica;
  TVersion VersionServicio;
  TVersion VersionMainApp;
  std::unique_ptr<TConjuntoConexiones> Conexiones;
  int VersionBD = 0;
  std::string ProductCode;

  // Path of a system database file by [Sistema] IPServidor and RutaBD of "QEWA.ini".
  std::string RutaBDSistema(const std::string& fichero);

 private:
  void DataModuleDestroy() noexcept;
  void Esperar() const;
  // The log's two lines of an outage of a database (platform/db/reachability.h).
  // The start's databases: the systems', then the hotel's the settings name.
  void Abrir();
  void RegistrarEstadoBD(const DatabaseStateChange& c) noexcept;
  void ConfirmarIPNoIp(const std::string& ip);

  TOpcionesDatos opciones_;
  TVistaPaths* rutas_;
  TServiceLog* log_ = nullptr;   // installed as the process's log; lives until the process ends
  LogLimiter lineasDeLlamadas_;  // the warnings and errors of REST calls, per client address
  LogLimiter avisosDeLlamadas_;  // the information lines of REST calls (a gateway's call), per client address
  std::shared_ptr<TIBConnectionPool> pool_;
  std::chrono::milliseconds limiteAnterior_{0};  // the process's wait limit before this module
  std::mutex falloMotorMutex_;
  std::function<void()> alFallarMotor_;  // guarded by falloMotorMutex_
  bool terminado_ = false;
  int codigoSalida_ = 0;
  std::string ipNoIpConfirmada_;  // the address No-IP last took
  std::string ipNoIpRechazada_;   // the address No-IP refused for good, until another is taken
};

// The program's global data module (set while one exists).
extern TFCorvanaSvcData* FCorvanaSvcData;

// The database administrator's password of the global data module's
// settings, or its default when there is no data module.
std::string PasswordBDServicio();
