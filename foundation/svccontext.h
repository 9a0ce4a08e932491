#pragma once
// What the business objects need of the service's data modules, without
// depending on service/: the settings of a mobile call's session data module
// and the global data module's settings store; and what the REST methods
// (api/) need of them: the hotel database per call, the settings file, the
// company list, the log and new session data modules. The service implements
// these interfaces; tests install their own. The REST methods get their
// TSvcContext when their server-methods instance is made; the process-wide
// one below serves business code only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TConfigAlmacen;
class TConjuntoConexiones;
class TIBDatabase;
class TIBLease;
class TIBQuery;
class TIBSQL;
class TIBTransaction;
class TIniFile;
class TUsuario;
namespace rest {
class Session;
}

// Settings of one mobile call's session data module. Business objects that a
// session is handed to (room types, reservations, channel managers) read these
// instead of the global settings store.
class ISesionDatos {
 public:
  virtual ~ISesionDatos() = default;
  // The session setting of that name, spelled as the REST session keys are
  // ("PermitirOverbooking", "TarifaEstandar", "NDecimales" ...), as the session
  // holds it: integers in decimal, flags "1" or "0", texts as they are; an
  // empty text when the name is unknown.
  virtual std::string GetAjusteSesion(const std::string& nombre) const = 0;
  // A flag setting: true exactly when its value is "1".
  bool GetAjusteSesionBool(const std::string& nombre) const { return GetAjusteSesion(nombre) == "1"; }
};

// The whole session data module of a mobile call, as the mobile methods use
// it: its own connection to one company database, the call's user and the
// settings that travel in the REST session. Made by TSvcContext::CrearModuloDatosSesion.
class IModuloDatosSesion : public ISesionDatos {
 public:
  // Opens the company database ("0.0.0.0" or an empty host: the path itself;
  // otherwise "host/port:path"); with cargarConfiguracion it also loads the
  // hotel settings from its CONFIG table. Errors are logged, never raised:
  // the caller's first statement then fails.
  virtual void AbrirBaseDatos(const std::string& host, int puerto, const std::string& ruta,
                              const std::string& prefijoCfg, bool cargarConfiguracion) = 0;
  // Loads the hotel settings of the database AbrirBaseDatos opened (without
  // them): what its cargarConfiguracion does, its error raised.
  virtual void CargarConfiguracion() = 0;
  virtual TIBDatabase& GetBaseDatos() = 0;
  virtual TIBTransaction& GetTransaccion() = 0;
  virtual TIBQuery& GetQuery() = 0;
  virtual TIBSQL& GetSQL() = 0;
  virtual TUsuario& GetUsuario() = 0;
  // The settings store loaded by AbrirBaseDatos; nullptr when it did not load settings.
  virtual TConfigAlmacen* GetConfigAlmacen() = 0;
  // Writes the 25 settings into the REST session (needs the loaded store).
  virtual void GuardarConfiguracionSesion(rest::Session& sesion) = 0;
  // Reads back each setting the session holds; EConvertError for an integer
  // key that holds no decimal number.
  virtual void CargarConfiguracionSesion(rest::Session& sesion) = 0;
  // Sets one session setting by its key, in the session's text form; false
  // when the name is unknown.
  virtual bool SetAjusteSesion(const std::string& nombre, const std::string& valor) = 0;
  // While clear, the channel-manager connection gives no freed nights back to
  // the channel after a booking change; nights taken are still lowered there
  // (true at first).
  virtual bool GetEnviarDisponibilidadChannel() const = 0;
  virtual void SetEnviarDisponibilidadChannel(bool valor) = 0;
};

// The global data module as the business objects see it.
class TSvcContext {
 public:
  virtual ~TSvcContext() = default;
  // The hotel database's settings store; nullptr while none is bound.
  virtual TConfigAlmacen* GetConfigAlmacen() = 0;

  // The hotel database for one call or job: an attachment of its own (from a
  // pool) with a fresh transaction, rolled back when the lease ends
  // uncommitted. Raises EDatabaseError when no hotel database is open, or the
  // database's error when it cannot be reached.
  virtual std::unique_ptr<TIBLease> AbrirConexionHotel();
  // Whether the hotel database answers now: a trivial query on an attachment
  // of the pool, or false at once while the database is known to be down
  // (platform/db/reachability.h). True without a hotel database.
  virtual bool BaseDatosAlcanzable() { return true; }
  // Major version of the hotel database (0 when none is open): below 5 the
  // older schema.
  virtual int GetVersionBD() const { return 0; }
  // The four parts of the service program's product version, read when the
  // service starts; zeros in programs without one.
  virtual std::array<int, 4> GetVersionServicio() const { return {0, 0, 0, 0}; }
  // The service's settings file "CorvanaSvc.ini"; nullptr in programs without one.
  virtual TIniFile* GetIniServicio() { return nullptr; }
  // The company databases of the suite's system database; nullptr when none was loaded.
  virtual TConjuntoConexiones* GetConexiones() { return nullptr; }
  // A new session data module for one mobile call; nullptr in programs without one.
  virtual std::unique_ptr<IModuloDatosSesion> CrearModuloDatosSesion() { return nullptr; }
  // Posts the database event "RESERVA_WEB" in the query's transaction and
  // commits it; database errors reach the caller.
  virtual void EnviarEventoReservaWeb(TIBQuery& query);
  // Mails a notice to the configured recipient; never raises (failures are logged).
  virtual void EnviarEmail(const std::string& asunto, const std::string& cuerpo) {}
  // Writes a line to the service log (level 0 information, 2 error); never
  // raises. Programs without a service log write nothing.
  virtual void EscribirLog(uint8_t nivel, const std::string& texto) noexcept {}
  // Writes a line its caller can cause at will (a log-in, credential or call
  // refused; at the information level, a call it can repeat): `motivo` names its kind and never the caller (the line's
  // key: "Acceso denegado a GetX", not "... desde 1.2.3.4"), `direccion` is the caller's address. The service log
  // writes such a line at most once a minute per caller and kind, and past a few callers of a kind in a minute one line
  // a minute for all of them (platform/loglimiter.h); a line without an address is written as it comes. Never raises.
  virtual void EscribirRechazo(uint8_t nivel, const std::string& motivo, const std::string& direccion,
                               const std::string& texto) noexcept {
    EscribirLog(nivel, texto);
  }
  // Writes a line to the channel-manager log (levels 0 a step starts, 1 a
  // notice, 2 an error, 3 an outcome); never raises. Programs without one
  // write nothing.
  virtual void EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept {}
};

// The process-wide context, installed by the service at start-up (nullptr
// before that, and in programs without one). Not owned.
TSvcContext* GetSvcContext();
void SetSvcContext(TSvcContext* ctx);

// The global settings store, or nullptr when no context or store is set.
TConfigAlmacen* GetConfigAlmacenGlobal();
