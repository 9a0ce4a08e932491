/*
 * Holds what the settings program shares: its databases, ini files, log and version numbers,
 * reached through the global FDatosEscritorio. The constructor goes from folders to ini files and
 * log, and then to the databases, because paths, passwords and error reports depend on the earlier
 * steps. Failing to open the first system database ends the program, while failing to open the
 * second costs only the company list. The hotel database can be closed and opened again on another
 * path, and its settings storages are attached and detached with it. The remaining methods send
 * mail, limit network waits, query the service and start the update check.
 */
#include "config_app/fdatosescritorio.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "components/qt/trabajofondo.h"
#include "config_app/notificadorqt.h"
#include "foundation/ajustesservicio.h"
#include "foundation/conexionbd.h"
#include "foundation/configalmacen.h"
#include "foundation/datosservicio.h"
#include "foundation/vistapaths.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "platform/paths.h"
#include "platform/servicecontrol.h"
#include "platform/servicelog.h"
#include "platform/versioninfo.h"
#include "updater/toluclient.h"

// Set by the constructor once the ini file and log exist, and cleared first on destruction. Code
// that may run later, such as the completion in EnviarEmail, must test it for null.
TFDatosEscritorio* FDatosEscritorio = nullptr;

namespace {

constexpr const char* kSubcarpetaProducto = "\\Tavero\\Corvana";
constexpr const char* kSubcarpetaActualizaciones = "\\Tavero\\QXupdates";
// Firebird: the database file cannot be opened (missing); no server answers.
constexpr long kIscIoError = 335544344;
constexpr long kIscNetworkError = 335544721;

// The program systemd runs as the unit: "path=/usr/bin/x ; argv[]=..." of
// its ExecStart; empty without systemd or such a unit.
std::string EjecutableDeUnidad() {
  // This folder exists only where systemd is the running init, so systemctl is not started
  // elsewhere.
  if (!QFileInfo(QStringLiteral("/run/systemd/system")).isDir()) return {};
  QProcess p;
  p.start(QStringLiteral("systemctl"), {"show", "-p", "ExecStart", "--value", kServiceName});
  // A systemctl that does not start, takes more than 3 seconds or returns an error counts as no
  // unit, and the caller falls back to its own path.
  if (!p.waitForFinished(3000) || p.exitCode() != 0) return {};
  const QString salida = QString::fromUtf8(p.readAllStandardOutput());
  const int desde = salida.indexOf(QStringLiteral("path="));
  if (desde < 0) return {};
  // In "{ path=/usr/bin/x ; argv[]=..." path= is at 2 and the next space at 17, so 17 - 2 - 5 = 10
  // characters are taken from position 7: "/usr/bin/x". With no space after it, the rest of the
  // text is taken.
  const int hasta = salida.indexOf(QLatin1Char(' '), desde);
  return salida.mid(desde + 5, hasta < 0 ? -1 : hasta - desde - 5).trimmed().toStdString();
}

std::string TextoVersion(const TAppVersionInfo& vi) {
  return std::to_string(vi.FileVersionMajor()) + "." + std::to_string(vi.FileVersionMinor()) + "." +
         std::to_string(vi.FileVersionRelease()) + "." + std::to_string(vi.FileVersionBuild());
}

}  // namespace

TFDatosEscritorio::TFDatosEscritorio(const TOpcionesDatosConfig& opciones)
    : IBTransaction1(BDCorvana),
      tranCorvana(BDCorvana),
      TranSIS(BDSISTEMA),
      TranSISCorvana(BDCorvanaSistema),
      QSistemaCorvana(BDCorvanaSistema, TranSISCorvana),
      QueryCorvana(BDCorvana, tranCorvana),
      APPStorage(TranSIS),
      DBStorage(IBTransaction1),
      opciones_(opciones),
      rutas_(opciones.rutas ? opciones.rutas : &GetVistaPaths()) {
  // With nowait a lock conflict fails at once instead of blocking the window, and read_committed
  // lets each statement see what others have committed.
  TranSIS.Params = {"read_committed", "rec_version", "nowait"};
  tranCorvana.Params = {"read_committed", "rec_version", "nowait"};
  rutas_->SetSubcarpeta(kSubcarpetaProducto);
  CommonProductFolder = PathJoin(rutas_->GetCommonAppData(), kSubcarpetaProducto);
  UserProductFolder = PathJoin(rutas_->GetAppData(), kSubcarpetaProducto);
  ProgramFolder = opciones.carpetaPrograma.empty() ? ::ProgramFolder() : opciones.carpetaPrograma;

  // The updater's folder and settings; a settings file that cannot be used is told and left out.
  CarpetaActualizaciones = PathJoin(rutas_->GetAppData(), kSubcarpetaActualizaciones);
  // If this fails IniActualizar stays null, so whoever uses it must test it.
  try {
    std::filesystem::create_directories(CarpetaActualizaciones);
    IniActualizar = std::make_unique<TIniFile>(PathJoin(CarpetaActualizaciones, "QXupdates.ini"));
  } catch (const std::exception& e) {
    MessageBox(std::string("Algún problema con el fichero QXupdates.ini:\n\n") + e.what(),
               "Actualizaciones Tavero Software", MsgKind::Error);
  }

  TAppVersionInfo propia;
  propia.SetEnabled(true);
  VersionPropia = TVersion(int(propia.ProductVersionMajor()), int(propia.ProductVersionMinor()),
                           int(propia.ProductVersionRelease()), int(propia.ProductVersionBuild()));
  TAppVersionInfo principal;
  principal.SetFileName(ProgramFolder + "Corvana.exe");
  principal.SetEnabled(true);
  VersionMainApp = TVersion(1, 0, 0, 0);
  if (principal.HasVersionInfo())
    VersionMainApp = TVersion(int(principal.ProductVersionMajor()), int(principal.ProductVersionMinor()),
                              int(principal.ProductVersionRelease()), 0);

  QEWAIniPath = PathJoin(CommonProductFolder, "QEWA.ini");
  // Two objects over one file: AbrirHotel ties ConfigAlmacen to the open database and its numbered
  // ini files, while this one is left alone and keeps giving RutaBDSistema the server and folder.
  ConfigAlmacenRutas = std::make_unique<TConfigAlmacen>(QEWAIniPath);
  ConfigAlmacen = std::make_unique<TConfigAlmacen>(QEWAIniPath);
  IniFile = std::make_unique<TIniFile>(PathJoin(CommonProductFolder, "CorvanaSvc.ini"));
  log_ = std::make_unique<TServiceLog>(CommonProductFolder, Now());
  FDatosEscritorio = this;

  AbrirBDSistema();
  try {
    AbrirBDSistemaHotel();
  } catch (const std::exception& e) {
    // The program works without the company list; the log keeps why.
    EscribirLog(2, std::string("No se puede abrir la base de datos de sistema de Corvana: ") + e.what());
  }
  const std::string bd = LeerAjusteTexto(*IniFile, "DB Access", "BD", LectorAjuste::Dialogo);
  // The result is not needed here: on failure the program goes on with no hotel database and
  // ErrorBDHotel keeps the reason.
  if (!bd.empty()) AbrirBDHotel(bd);
}

TFDatosEscritorio::~TFDatosEscritorio() { DataModuleDestroy(); }

void TFDatosEscritorio::DataModuleDestroy() noexcept {
  if (FDatosEscritorio == this) FDatosEscritorio = nullptr;
  // Goes first because it detaches the settings storages, one of which works through TranSIS,
  // ended just below. Hotel transactions are rolled back there, while those of the system
  // databases are committed here.
  CerrarBDHotel();
  try {
    if (TranSIS.InTransaction()) TranSIS.Commit();
    BDSISTEMA.Close();
  } catch (const std::exception& e) {
    MessageBox(std::string("Ha ocurrido un problema cerrando la base de datos: ") + e.what(), ProductTitle,
               MsgKind::Error);
  }
  try {
    if (TranSISCorvana.InTransaction()) TranSISCorvana.Commit();
    BDCorvanaSistema.Close();
  } catch (...) {
    // Closing at the end: nothing is left to do about it.
  }
}

std::string TFDatosEscritorio::RutaBDSistema(const std::string& fichero) const {
  return ::RutaBDSistema(ConfigAlmacenRutas->GetIPServidor(), ConfigAlmacenRutas->GetRutaBD(), fichero);
}

// Logs the failure and tells the user. With sigue false it does not return: it throws
// EFinPrograma, and AbrirBDSistema relies on that to leave its loop.
void TFDatosEscritorio::AvisarBDSistema(const std::string& fichero, const std::string& error, bool sigue) {
  const std::string carpeta = ConfigAlmacenRutas->GetRutaBD();
  const std::string servidor = ConfigAlmacenRutas->GetIPServidor();
  std::string texto = "No se puede abrir la base de datos de sistema " + fichero + " en la carpeta " + carpeta;
  if (!servidor.empty() && servidor != "0.0.0.0") texto += " del servidor " + servidor;
  // Logged before the advice is added, so the log line holds just the place and the error.
  EscribirLog(2, texto + ": " + error);
  texto += ".\n\nCompruebe que esa es la carpeta de los datos de Corvana (" + QEWAIniPath +
           ", [Sistema] RutaBD), que el fichero está en ella y que el servidor Firebird está en marcha.";
  texto += sigue ? " El programa sigue sin la lista de empresas." : " El programa se cerrará.";
  MessageBoxDetalle(texto, error, ProductTitle, MsgKind::Error, mbOK);
  if (sigue) return;
  Tag = 666;
  throw EFinPrograma("No se puede abrir la base de datos de sistema " + fichero);
}

void TFDatosEscritorio::AbrirBDSistema() {
  bool creada = false;
  // Goes round twice at most: creada allows one creation, and any later failure reaches
  // AvisarBDSistema, which throws.
  for (;;) {
    BDSISTEMA.DatabaseName = RutaBDSistema("ZUBE.SISTEMA.FDB");
    BDSISTEMA.UserName = "SYSDBA";
    BDSISTEMA.Password = PasswordBD(IniFile.get());
    try {
      BDSISTEMA.Open();
      return;
    } catch (const EIBError& e) {
      // First use on this machine: the database is made once, then opened.
      if (e.IBErrorCode == kIscIoError && !creada) {
        creada = true;
        CrearBDSistema();
        continue;
      }
      AvisarBDSistema("ZUBE.SISTEMA.FDB", e.what(), false);
    }
  }
}

void TFDatosEscritorio::CrearBDSistema() {
  BDSISTEMA.DatabaseName = RutaBDSistema("ZUBE.SISTEMA.FDB");
  BDSISTEMA.UserName = "SYSDBA";
  BDSISTEMA.Password = PasswordBD(IniFile.get());
  ::CrearBDSistema(BDSISTEMA);
}

void TFDatosEscritorio::AbrirBDSistemaHotel() {
  // Created before the opening, so it exists, though empty, even if the database cannot be opened.
  Conexiones = std::make_unique<TConjuntoConexiones>();
  // intentosBDSistema counts all the tries: with 3, two missing-file errors are retried and the
  // third is reported. Any other error is reported at once.
  for (int intento = 1;; ++intento) {
    BDCorvanaSistema.DatabaseName = RutaBDSistema("CORVANA.SISTEMA.FDB");
    BDCorvanaSistema.UserName = "SYSDBA";
    BDCorvanaSistema.Password = PasswordBD(IniFile.get());
    try {
      BDCorvanaSistema.Open();
      Conexiones->Cargar(QSistemaCorvana);
      QSistemaCorvana.Close();
      if (TranSISCorvana.InTransaction()) TranSISCorvana.Commit();
      return;
    } catch (const EIBError& e) {
      // A file that is not there yet may come (a server still starting): a
      // few tries, then the administrator is told and the program goes on.
      if (e.IBErrorCode == kIscIoError && intento < opciones_.intentosBDSistema) continue;
      AvisarBDSistema("CORVANA.SISTEMA.FDB", e.what(), true);
      return;
    }
  }
}

// Throws on failure and may leave the connection open half way; the callers then run
// CerrarBDHotel.
void TFDatosEscritorio::AbrirHotel(const std::string& ruta) {
  BDCorvana.DatabaseName = ruta;
  BDCorvana.UserName = "SYSDBA";
  BDCorvana.Password = PasswordBD(IniFile.get());
  // An open connection is reused whatever ruta says, so to change database CerrarBDHotel must come
  // first. VersionBD is read only on a new connection.
  if (!BDCorvana.Connected()) {
    BDCorvana.Open();
    VersionBD = GetVersionMayorBD();
  }
  // The company database's number names its own settings files.
  const std::string numero = Conexiones ? Conexiones->NumeroConexion(ruta) : "0";
  rutas_->SetSubcarpeta(kSubcarpetaProducto);
  ConfigAlmacen->SetStorageHotel(&DBStorage);
  ConfigAlmacen->SetStorageSistema(&APPStorage);
  ConfigAlmacen->SetIniComun(PathJoin(CommonProductFolder, numero + "QEWA.ini"));
  ConfigAlmacen->SetIniUsuario(PathJoin(UserProductFolder, numero + "QEWA.ini"));
  bool vacia;
  {
    TIBQuery q(BDCorvana, IBTransaction1);
    vacia = OpenSQL(q, {"SELECT FIRST 1 SECTION FROM CONFIG"}).IsEmpty();
    q.Close();
  }
  // An empty CONFIG table is filled from the ini files before loading, so the first load already
  // finds those values in the database.
  if (vacia) ConfigAlmacen->ImportarIniABaseDatos();
  ConfigAlmacen->CargarConfiguracion();
}

// Repeats until the database opens or the user answers no. With preguntar false there is one try
// and no dialog, and ErrorBDHotel tells the caller why.
bool TFDatosEscritorio::AbrirBDHotel(const std::string& ruta, bool preguntar) {
  for (;;) {
    try {
      AbrirHotel(ruta);
      ErrorBDHotel.clear();
      return true;
    } catch (const std::exception& e) {
      // AbrirHotel can fail after connecting, for instance while reading CONFIG, so each new try
      // has to start from a closed connection.
      CerrarBDHotel();
      ErrorBDHotel = e.what();
      if (!preguntar ||
          MessageBoxDetalle("No se puede abrir la base de datos\n" + ruta + "\n\n¿Desea intentarlo de nuevo?",
                            ErrorBDHotel, ProductTitle, MsgKind::Confirmation, mbYesNo) != mrYes)
        return false;
    }
  }
}

bool TFDatosEscritorio::AbrirBDHotelLocal(int puerto, const std::string& ruta, bool preguntar) {
  const std::string remota = "127.0.0.1/" + std::to_string(puerto) + ":" + ruta;
  try {
    AbrirHotel(remota);
    ErrorBDHotel.clear();
    return true;
  } catch (const EIBError& e) {
    CerrarBDHotel();
    // No server on this machine: the file itself, opened by the embedded engine.
    if (e.IBErrorCode == kIscNetworkError) return AbrirBDHotel(ruta, preguntar);
  } catch (const std::exception&) {
    CerrarBDHotel();
  }
  // A server answered but the opening failed, or the error was of another kind: the same address
  // is tried again, this time with the retry question if preguntar allows it.
  return AbrirBDHotel(remota, preguntar);
}

// Can be called with nothing open. The storages are detached first, since DBStorage works through
// IBTransaction1, which is ended next. Uncommitted work is rolled back, so whoever wants to keep
// it must commit before.
void TFDatosEscritorio::CerrarBDHotel() {
  VersionBD = 0;
  if (ConfigAlmacen) {
    ConfigAlmacen->SetStorageHotel(nullptr);
    ConfigAlmacen->SetStorageSistema(nullptr);
  }
  for (TIBTransaction* t : {&tranCorvana, &IBTransaction1}) {
    // Each transaction has its own try, so an error in one does not keep the other from being
    // ended.
    try {
      if (t->InTransaction()) t->Rollback();
    } catch (...) {
      // A broken connection: closing below ends it anyway.
    }
  }
  try {
    QueryCorvana.Close();
    BDCorvana.Close();
  } catch (...) {
    // Closing a connection that already broke: nothing is left open.
  }
}

int TFDatosEscritorio::GetVersionMayorBD() { return ::GetVersionMayorBD(QueryCorvana); }

void TFDatosEscritorio::EscribirLog(uint8_t nivel, const std::string& texto) noexcept {
  if (log_) log_->EscribirLog(nivel, texto);
}

// Returns before the mail is sent. The account is read and the message built at once, and only the
// sending goes to the background. The completion uses the global and not this object, which may be
// gone by then.
void TFDatosEscritorio::EnviarEmail(const std::string& asunto, const std::string& cuerpo, QObject* receptor) {
  SmtpMessage mensaje;
  try {
    mensaje = MensajeCorreo(LeerCuentaCorreo(*IniFile), asunto, cuerpo);
  } catch (const std::exception& e) {
    // A notice that cannot go out must not stop the timer: the log keeps why.
    EscribirLog(2, LineaErrorCorreo(e.what()));
    return;
  }
  mensaje.timeoutMs = LimiteRedMs();
  EnFondo<std::string>(
      receptor, [mensaje] { return SmtpSend(mensaje); },
      [](std::string error) {
        if (!error.empty() && FDatosEscritorio) FDatosEscritorio->EscribirLog(2, LineaErrorCorreo(error));
      });
}

long TFDatosEscritorio::LimiteRedMs() const {
  // The setting is in seconds and the result in milliseconds: 30 gives 30000, while 0 or a
  // negative value gives 1000.
  return std::max(1, LeerAjusteEntero(*IniFile, "Escritorio", "LimiteRed", LectorAjuste::Dialogo)) * 1000L;
}

void TFDatosEscritorio::LimitarRed(HttpClientOptions& opciones) const {
  opciones.timeoutMs = LimiteRedMs();
  // The connection limit is only ever lowered: with a total of 5000 ms, 10000 becomes 5000 and
  // 3000 stays.
  opciones.connectTimeoutMs = std::min(opciones.connectTimeoutMs, opciones.timeoutMs);
}

int TFDatosEscritorio::GetEstadoServicio() const noexcept {
  try {
    return int(ServiceController(CarpetaRun()).Query().state);
  } catch (...) {
    return 0;  // no state could be read
  }
}

std::string TFDatosEscritorio::GetVersionServicio() const {
  try {
    // The unit's own program is preferred, as it may be installed in another folder than this one.
    // An empty result means the version is not known.
    std::string programa = EjecutableDeUnidad();
    if (programa.empty()) programa = ProgramaServicio();
    TAppVersionInfo vi;
    vi.SetFileName(programa);
    vi.SetEnabled(true);
    return vi.HasVersionInfo() ? TextoVersion(vi) : std::string();
  } catch (...) {
    return {};  // unknown version
  }
}

void TFDatosEscritorio::ComprobarActualizaciones(bool silencioso, QWidget* padre) {
  // Without the update service's address there is nothing to look for.
  const bool direccion = TdmTOLUClient(RutaTolu()).TieneDireccion();
  // A check asked for in this run, whatever its answer, leaves the silent one nothing to ask.
  if (silencioso && (!direccion || comprobadaAMano_)) return;
  // Set by a check the user asked for and kept while this object lives. Such a check goes on to
  // the update window even without an address; a silent one stops above.
  if (!silencioso) comprobadaAMano_ = true;
  if (direccion) EscribirLog(0, "Comprobando actualizaciones...");
  // A downloaded installer is handed to the administrator by the update
  // window (its folder opened), never run: the program goes on.
  if (mostrarActualizador) mostrarActualizador(silencioso, padre);
}

std::string TFDatosEscritorio::CarpetaRun() const { return ServiceRunFolder(CommonProductFolder); }
std::string TFDatosEscritorio::ProgramaServicio() const { return ProgramFolder + "CorvanaSvcService"; }
std::string TFDatosEscritorio::RutaTolu() const { return ProgramFolder + "tolu.ini"; }
std::string TFDatosEscritorio::LogPath() const { return log_ ? log_->ServiceLogPath() : std::string(); }
