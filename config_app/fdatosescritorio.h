#pragma once
// TFDatosEscritorio, the configuration program's data module: the folders and
// files it shares with the service (settings "CorvanaSvc.ini", the monthly
// service log and the channel log, "QEWA.ini"), the updater's settings
// "QXupdates.ini", the service's and the suite's system databases, the hotel
// database the settings name, and the queries on the service (state,
// version, control). The operations it shares with the service's module
// (mail, system database, database version, password) are those of
// foundation/datosservicio.h; its network calls run off the user-interface
// thread within [Escritorio] LimiteRed.
//
// Ownership: one instance, created by the program's entry (or a test) and
// destroyed before the application ends; FDatosEscritorio points at it while
// it lives. Questions and notices go through the notifier
// (platform/notifier.h), so tests answer them.
// Threads: the user-interface thread, except GetEstadoServicio and
// EscribirLog, which the restart worker calls too (neither keeps state
// between calls; the log writes whole records).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/dbsettingsstorage.h"
#include "foundation/version.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

class QObject;
class QWidget;
class TConfigAlmacen;
struct HttpClientOptions;
class TConjuntoConexiones;
class TIniFile;
class TServiceLog;
class TVistaPaths;

// The program cannot run (the service's system database cannot be opened),
// and the administrator has been told why; the entry returns without running it.
class EFinPrograma : public Exception {
 public:
  using Exception::Exception;
};

struct TOpcionesDatosConfig {
  TVistaPaths* rutas = nullptr;  // nullptr: the shared GetVistaPaths()
  std::string carpetaPrograma;   // with its closing separator; empty: this program's folder
  // Tries on a suite system database the server cannot open (its file is
  // missing: 335544344) before the administrator is told.
  int intentosBDSistema = 3;
};

class TFDatosEscritorio {
 public:
  // Builds everything (folders, settings, logs, system databases, the hotel
  // database of [DB Access] BD). Without the suite's system database it goes
  // on without the company list, once it has told so; raises EFinPrograma,
  // once told, when the service's own cannot be opened, and whatever keeps it
  // from being created.
  explicit TFDatosEscritorio(const TOpcionesDatosConfig& opciones = {});
  ~TFDatosEscritorio();
  TFDatosEscritorio(const TFDatosEscritorio&) = delete;
  TFDatosEscritorio& operator=(const TFDatosEscritorio&) = delete;

  // ---- components (databases first: transactions and queries refer to them)
  TIBDatabase BDCorvana;
  TIBDatabase BDSISTEMA;
  TIBDatabase BDCorvanaSistema;
  TIBTransaction IBTransaction1;  // of BDCorvana: CONFIG and the dialog's lists
  TIBTransaction tranCorvana;
  TIBTransaction TranSIS;
  TIBTransaction TranSISCorvana;
  TIBQuery QSistemaCorvana;
  TIBQuery QueryCorvana;
  TDBSettingsStorage APPStorage;
  TDBSettingsStorage DBStorage;

  // ---- operations
  void AbrirBDSistema();
  void AbrirBDSistemaHotel();
  // Opens the hotel database named `ruta`. On failure, with `preguntar`,
  // asks whether to try again, the engine's text under "Detalles" (Yes: tried
  // again; No, the default: left closed); ErrorBDHotel keeps that text. True
  // when it is open.
  bool AbrirBDHotel(const std::string& ruta, bool preguntar = true);
  // The settings dialog's way: through the local server on `puerto`, and
  // when no server answers there (a network error), `ruta` itself.
  bool AbrirBDHotelLocal(int puerto, const std::string& ruta, bool preguntar = true);
  void CerrarBDHotel();
  void CrearBDSistema();
  int GetVersionMayorBD();

  void EscribirLog(uint8_t nivel, const std::string& texto) noexcept;
  // The service-down notice with the [Email] settings, sent off the
  // user-interface thread within the network limit; a failure is logged.
  // `receptor` (a window) must still exist for the failure to be logged.
  void EnviarEmail(const std::string& asunto, const std::string& cuerpo, QObject* receptor);

  // [Escritorio] LimiteRed in milliseconds (at least one second): the whole
  // limit of each network call of this program.
  long LimiteRedMs() const;
  // A request bounded by that limit.
  void LimitarRed(HttpClientOptions& opciones) const;

  // 1 stopped ... 7 paused (ServiceState); 0 when no state can be read.
  int GetEstadoServicio() const noexcept;
  // "3.1.0.3" of the service program, empty when unknown. Read from
  // "CorvanaSvcService.version" beside the program systemd runs as the unit
  // (its ExecStart), else beside this program.
  std::string GetVersionServicio() const;

  // The update check. The window that asks the update service and offers
  // the download is handed in by the program (`mostrarActualizador`: silent
  // flag and the window to stack it on → path of a downloaded file or
  // empty); a download is never run (the update window opens its folder)
  // and the program goes on. Logged ("Comprobando actualizaciones...") only
  // when RutaTolu names the service's address; without one the silent check
  // does nothing, and the window asked for says why it cannot look. Once the
  // administrator has asked for a check, the silent one of the same run does
  // nothing either.
  void ComprobarActualizaciones(bool silencioso, QWidget* padre = nullptr);
  std::function<std::string(bool silencioso, QWidget* padre)> mostrarActualizador;

  // ---- paths and state
  std::string CarpetaRun() const;        // where the service publishes its state
  std::string ProgramaServicio() const;  // the service program beside this one
  std::string LogPath() const;           // this month's service log
  std::string RutaTolu() const;          // "tolu.ini" beside the program: the update service's address

  std::unique_ptr<TIniFile> IniFile;        // "CorvanaSvc.ini"
  std::unique_ptr<TIniFile> IniActualizar;  // "QXupdates.ini" (nullptr when it cannot be used)
  std::string CommonProductFolder;
  std::string UserProductFolder;
  std::string CarpetaActualizaciones;  // user's data folder + "/Tavero/QXupdates"
  std::string ProgramFolder;
  std::string QEWAIniPath;
  std::unique_ptr<TConfigAlmacen> ConfigAlmacenRutas;  // "QEWA.ini": the system databases
  std::unique_ptr<TConfigAlmacen> ConfigAlmacen;       // "QEWA.ini" and the hotel database's CONFIG
  std::unique_ptr<TConjuntoConexiones> Conexiones;
  TVersion VersionPropia;
  TVersion VersionMainApp;
  int VersionBD = 0;         // major version of the open hotel database; 0 when none
  std::string ErrorBDHotel;  // why the hotel database last failed to open; empty once it opened
  std::string UltimaIPPublica;
  int Tag = 0;  // 666 once the program cannot run
  std::string ProductTitle = "Corvana Web Service";

 private:
  std::string RutaBDSistema(const std::string& fichero) const;
  void AbrirHotel(const std::string& ruta);
  // Tells once that the system database `fichero` cannot be opened (its
  // folder, what to check, the engine's `error` under "Detalles") and logs
  // it; unless the program goes on without it (`sigue`), raises EFinPrograma.
  void AvisarBDSistema(const std::string& fichero, const std::string& error, bool sigue);
  void DataModuleDestroy() noexcept;

  TOpcionesDatosConfig opciones_;
  bool comprobadaAMano_ = false;  // the administrator asked for an update check in this run
  TVistaPaths* rutas_;
  std::unique_ptr<TServiceLog> log_;
};

extern TFDatosEscritorio* FDatosEscritorio;
