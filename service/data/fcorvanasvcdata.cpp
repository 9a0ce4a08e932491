#include "service/data/fcorvanasvcdata.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "channel/canalreservaschannel.h"
#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "foundation/ajustesservicio.h"
#include "foundation/conexionbd.h"
#include "foundation/configalmacen.h"
#include "foundation/datosservicio.h"
#include "foundation/vistapaths.h"
#include "platform/addresslist.h"
#include "platform/db/pool.h"
#include "platform/db/reachability.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "platform/paths.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"
#include "service/session/basesempresa.h"
#include "service/session/corvanasvcsessiondata.h"

TFCorvanaSvcData* FCorvanaSvcData = nullptr;

namespace {

// "9.0.5.0" -> its four numbers; EConvertError when it is not four numbers.
TVersion VersionDeTexto(const std::string& texto) {
  std::vector<std::string> partes;
  size_t desde = 0;
  for (;;) {
    const size_t punto = texto.find('.', desde);
    partes.push_back(texto.substr(desde, punto == std::string::npos ? std::string::npos : punto - desde));
    if (punto == std::string::npos) break;
    desde = punto + 1;
  }
  if (partes.size() < 4) throw EConvertError("'" + texto + "' is not a valid version");
  return TVersion(StrToInt(partes[0]), StrToInt(partes[1]), StrToInt(partes[2]), StrToInt(partes[3]));
}

// [DB Access] LimiteEsperaBD: 0 lets a call wait for the database as long as
// it takes; below 0, or not a number, the default.
std::chrono::seconds LimiteEsperaBD(const TIniFile& ini) {
  const int segundos = LeerAjusteEntero(ini, "DB Access", "LimiteEsperaBD");
  if (segundos >= 0) return std::chrono::seconds(segundos);
  return std::chrono::seconds(StrToInt(AjusteServicio("DB Access", "LimiteEsperaBD").defectoServicio));
}

// The log's line of a slow request: its database, how long, and its SQL on
// one line, cut to what a record holds.
std::string LineaPeticionLenta(const SlowRequest& r) {
  const auto decimas = (r.took.count() + 50) / 100;
  std::string linea = std::string("Petición lenta a la base de datos ").append(r.database);
  linea.append(" (").append(std::to_string(decimas / 10)).append(",").append(std::to_string(decimas % 10));
  linea.append(r.cut ? " s, cortada al vencer su llamada): " : " s): ");
  std::string sql = r.statement.empty() ? std::string("(sin sentencia)") : r.statement;
  std::replace_if(
      sql.begin(), sql.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  if (sql.size() > 300) sql.resize(300);
  return linea.append(sql);
}

}  // namespace

std::string PasswordBDServicio() { return FCorvanaSvcData ? FCorvanaSvcData->PasswordBD() : ::PasswordBD(nullptr); }

TFCorvanaSvcData::TFCorvanaSvcData(const TOpcionesDatos& opciones)
    : IBTransaction1(BDCorvana),
      tranCorvana(BDCorvana),
      TranSIS(BDSISTEMA),
      TranSISCorvana(BDCorvanaSistema),
      QSistema(BDSISTEMA, TranSIS),
      QSistemaCorvana(BDCorvanaSistema, TranSISCorvana),
      QueryCorvana(BDCorvana, tranCorvana),
      APPStorage(TranSIS),
      DBStorage(IBTransaction1),
      opciones_(opciones),
      rutas_(opciones.rutas ? opciones.rutas : &GetVistaPaths()),
      lineasDeLlamadas_(opciones.relojLineas),
      avisosDeLlamadas_(opciones.relojLineas) {
  // The service's own system database and the shared hotel transaction read
  // what others committed and never wait for a lock.
  TranSIS.Params = {"read_committed", "rec_version", "nowait"};
  tranCorvana.Params = {"read_committed", "rec_version", "nowait"};

  // Product code, own version information, title.
  ProductCode = "QEWA";
  VersionInfo1.SetEnabled(true);
  ProductTitle = "Corvana Web Service";

  // Folders.
  rutas_->SetSubcarpeta(kSubcarpetaProducto);
  CommonProductFolder = PathJoin(rutas_->GetCommonAppData(), kSubcarpetaProducto);
  UserProductFolder = PathJoin(rutas_->GetAppData(), kSubcarpetaProducto);
  ProgramFolder = ::ProgramFolder();

  // Versions of this service and of the suite's main program beside it.
  VersionServicio = TVersion(int(VersionInfo1.ProductVersionMajor()), int(VersionInfo1.ProductVersionMinor()),
                             int(VersionInfo1.ProductVersionRelease()), int(VersionInfo1.ProductVersionBuild()));
  VersionMainApp = TVersion(1, 0, 0, 0);
  MainAppVersionInfo.SetEnabled(false);
  MainAppVersionInfo.SetFileName(ProgramFolder + "Corvana.exe");
  MainAppVersionInfo.SetEnabled(true);
  ProductCode = UpperCase(Copy(MainAppVersionInfo.ProductName(), 1, 4));
  MainAppDescription = MainAppVersionInfo.FileDescription();
  VersionMainApp =
      TVersion(int(MainAppVersionInfo.ProductVersionMajor()), int(MainAppVersionInfo.ProductVersionMinor()),
               int(MainAppVersionInfo.ProductVersionRelease()), 0);

  // Suite settings file, through two stores without databases.
  QEWAIniPath = PathJoin(CommonProductFolder, "QEWA.ini");
  ConfigAlmacenRutas = std::make_unique<TConfigAlmacen>(QEWAIniPath);
  ConfigAlmacen = std::make_unique<TConfigAlmacen>(QEWAIniPath);

  // The service's settings file and its logs.
  IniFile = std::make_unique<TIniFile>(PathJoin(CommonProductFolder, "CorvanaSvc.ini"));
  auto log = std::make_unique<TServiceLog>(CommonProductFolder, Now());
  log_ = log.get();
  LogFolder = log->LogFolder();
  ChannelLogPath = log->ChannelLogPath();
  InstallServiceLog(std::move(log));
  SetDatabaseStateListener([this](const DatabaseStateChange& c) { RegistrarEstadoBD(c); });
  SetSlowRequestListener([this](const SlowRequest& r) {
    if (log_) log_->EscribirLog(kLogWarning, LineaPeticionLenta(r));
  });
  limiteAnterior_ = DatabaseWaitLimit();
  SetDatabaseWaitLimit(LimiteEsperaBD(*IniFile));
  try {
    Abrir();
  } catch (...) {
    // A start that ends in an error runs no destructor: the listener must not
    // outlive the module it calls.
    SetDatabaseStateListener({});
    SetSlowRequestListener({});
    SetDatabaseWaitLimit(limiteAnterior_);
    if (pool_) pool_->SetOwnerCheck({});
    throw;
  }

  FCorvanaSvcData = this;
  SetSvcContext(this);
  // The jobs' channel steps go to the provider classes. The factory holds
  // nothing of this module: it reads the process-wide context when called.
  SetFabricaCanalReservas(FabricaCanalReservasChannel);
}

// The databases of the start: the systems', then the hotel's named by the
// settings, with its version check.
void TFCorvanaSvcData::Abrir() {
  AbrirBDSistema();
  AbrirBDSistemaHotel();

  std::string bd = LeerAjusteTexto(*IniFile, "DB Access", "BD");
  if (!bd.empty()) AbrirBDHotel(bd);
  bd = LeerAjusteTexto(*IniFile, "DB Access", "BD");
  if (!bd.empty() && !ComprobarVersionBD()) Terminar(kSalidaErrorArranque);

  // The start-up reads are done: no transaction stays open on their behalf.
  for (TIBTransaction* tr : {&tranCorvana, &IBTransaction1, &TranSIS, &TranSISCorvana}) {
    try {
      if (tr->InTransaction()) tr->Commit();
    } catch (...) {
    }
  }
}

TFCorvanaSvcData::~TFCorvanaSvcData() { DataModuleDestroy(); }

void TFCorvanaSvcData::DataModuleDestroy() noexcept {
  SetDatabaseStateListener({});
  SetSlowRequestListener({});
  if (GetSvcContext() == this) SetSvcContext(nullptr);
  if (FCorvanaSvcData == this) FCorvanaSvcData = nullptr;
  // The pool may outlive the module (the company databases' share it).
  if (pool_) pool_->SetOwnerCheck({});
  pool_.reset();
  SetDatabaseWaitLimit(limiteAnterior_);
  IniFile.reset();
  try {
    BDSISTEMA.Close();
  } catch (const std::exception& e) {
    MessageBox(std::string("Ha ocurrido un problema cerrando la base de datos: ") + e.what(), ProductTitle,
               MsgKind::Error);
  }
  for (TIBDatabase* db : {&BDCorvana, &BDCorvanaSistema}) {
    try {
      db->Close();
    } catch (...) {
    }
  }
  ConfigAlmacen.reset();
  ConfigAlmacenRutas.reset();
}

void TFCorvanaSvcData::Terminar(int codigo) {
  if (terminado_) return;
  terminado_ = true;
  codigoSalida_ = codigo;
}

void TFCorvanaSvcData::Esperar() const {
  if (opciones_.esperaReintento.count() > 0) std::this_thread::sleep_for(opciones_.esperaReintento);
}

std::string TFCorvanaSvcData::ServiceLogPath() const { return log_ ? log_->ServiceLogPath() : std::string(); }

void TFCorvanaSvcData::EscribirLog(uint8_t nivel, const std::string& texto) noexcept {
  if (!log_) return;
  try {
    const std::string direccion =
        nivel == kLogError || nivel == kLogWarning ? rest::CurrentPeerAddress() : std::string();
    if (direccion.empty()) return log_->EscribirLog(nivel, texto);
    EscribirRechazo(nivel, texto.substr(0, texto.find(": ")), direccion, texto);
  } catch (const std::exception&) {
    // Out of memory for the reason: the line itself still goes out.
    log_->EscribirLog(nivel, texto);
  }
}

void TFCorvanaSvcData::EscribirRechazo(uint8_t nivel, const std::string& motivo, const std::string& direccion,
                                       const std::string& texto) noexcept {
  if (!log_) return;
  try {
    if (direccion.empty()) return log_->EscribirLog(nivel, texto);
    LogLimiter& limite = nivel == kLogInfo ? avisosDeLlamadas_ : lineasDeLlamadas_;
    for (const std::string& linea :
         limite.Line(direccion, motivo, texto,
                     "l\xC3\xADneas m\xC3\xA1s como \"" + motivo + "\" desde " + CallerKey(direccion)))
      log_->EscribirLog(nivel, linea);
  } catch (const std::exception&) {
    // Out of memory for the count: the line itself still goes out.
    log_->EscribirLog(nivel, texto);
  }
}

void TFCorvanaSvcData::RegistrarEstadoBD(const DatabaseStateChange& c) noexcept {
  // The database's lines, not a client's: written as they come, whichever
  // call's thread met the change, never counted among that client's lines.
  if (!log_) return;
  if (c.engineFailed) {
    log_->EscribirLog(kLogError, "Error interno del motor de base de datos con " + c.database + ": " + c.error +
                                     "; el servicio termina para arrancar de nuevo");
    // Under the lock, so that whoever takes the notice away is not called after.
    std::lock_guard<std::mutex> lock(falloMotorMutex_);
    if (alFallarMotor_) alFallarMotor_();
  } else if (c.reachable) {
    log_->EscribirLog(kLogWarning, "La base de datos " + c.database + " responde de nuevo; " +
                                       std::to_string(c.failures) + " operaciones fallaron sin conexión");
  } else {
    log_->EscribirLog(kLogError, "Sin conexión con la base de datos " + c.database + ": " + c.error);
  }
}

void TFCorvanaSvcData::SetAlFallarMotor(std::function<void()> aviso) {
  std::lock_guard<std::mutex> lock(falloMotorMutex_);
  alFallarMotor_ = std::move(aviso);
}

bool TFCorvanaSvcData::MotorFallido() const { return InProcessEngineFailed(); }

void TFCorvanaSvcData::EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept {
  if (log_) log_->EscribirLogChannel(nivel, texto);
}

std::unique_ptr<TChannelManager> TFCorvanaSvcData::CrearChannelManager(TIBQuery& query, ISesionDatos* sesion) {
  return ::CrearChannelManager(query, sesion);
}

std::string TFCorvanaSvcData::PasswordBD() const { return ::PasswordBD(IniFile.get()); }

std::string TFCorvanaSvcData::PassphraseCertificado() const {
  if (!IniFile) return AjusteServicio("Server", "PassphraseCertificado").defectoServicio;
  return LeerAjusteSecreto(*IniFile, "Server", "PassphraseCertificado");
}

std::string TFCorvanaSvcData::FicheroCA() const { return ::FicheroCA(IniFile.get()); }

void TFCorvanaSvcData::EnviarEmail(const std::string& asunto, const std::string& cuerpo) {
  ::EnviarEmail(*IniFile, asunto, cuerpo,
                [this](uint8_t nivel, const std::string& texto) { EscribirLog(nivel, texto); });
}

std::string TFCorvanaSvcData::RutaBDSistema(const std::string& fichero) {
  return ::RutaBDSistema(ConfigAlmacenRutas->GetIPServidor(), ConfigAlmacenRutas->GetRutaBD(), fichero);
}

// ---------------------------------------------------------------- system databases

void TFCorvanaSvcData::AbrirBDSistema() {
  std::string ultimoError;
  bool creada = false;
  for (int intento = 0; intento < opciones_.intentosBDSistema; ++intento) {
    if (!ultimoError.empty()) Esperar();
    BDSISTEMA.DatabaseName = RutaBDSistema("ZUBE.SISTEMA.FDB");
    BDSISTEMA.UserName = "SYSDBA";
    BDSISTEMA.Password = PasswordBD();
    try {
      BDSISTEMA.Open();
      return;
    } catch (const EIBError& e) {
      if (e.IBErrorCode == kIscIoError) {
        // First use on this machine: the database is made, then opened.
        try {
          CrearBDSistema();
          ultimoError.clear();
          // Opening what was just made belongs to this attempt, even the last one.
          if (!creada) {
            creada = true;
            --intento;
          }
          continue;
        } catch (const std::exception& c) {
          ultimoError = std::string("Algún problema creando BD Sistema: ") + c.what();
        }
      } else {
        ultimoError = std::string("No se puede abrir la base de datos de sistema: ") + e.what();
      }
    }
    // Nobody can answer a question here: the failure is logged and retried.
    MessageBox(ultimoError, ProductTitle, MsgKind::Error);
  }
  if (ultimoError.empty()) ultimoError = "No se puede abrir la base de datos de sistema";
  throw EArranqueServicio(ultimoError);
}

void TFCorvanaSvcData::CrearBDSistema() {
  BDSISTEMA.DatabaseName = RutaBDSistema("ZUBE.SISTEMA.FDB");
  BDSISTEMA.UserName = "SYSDBA";
  BDSISTEMA.Password = PasswordBD();
  ::CrearBDSistema(BDSISTEMA);
}

void TFCorvanaSvcData::AbrirBDSistemaHotel() {
  Conexiones = std::make_unique<TConjuntoConexiones>();
  for (int intento = 1;; ++intento) {
    BDCorvanaSistema.DatabaseName = RutaBDSistema("CORVANA.SISTEMA.FDB");
    BDCorvanaSistema.UserName = "SYSDBA";
    BDCorvanaSistema.Password = PasswordBD();
    try {
      BDCorvanaSistema.Open();
      Conexiones->Cargar(QSistemaCorvana);
      QSistemaCorvana.Close();
      if (TranSISCorvana.InTransaction()) TranSISCorvana.Commit();
      return;
    } catch (const EIBError& e) {
      const std::string linea = std::string("No se puede abrir la base de datos de sistema de Corvana: ") + e.what();
      EscribirLog(kLogError, linea);
      // Any other error leaves the company list empty; a missing file is waited for, a few times.
      if (e.IBErrorCode != kIscIoError) return;
      if (intento >= opciones_.intentosBDSistema) throw EArranqueServicio(linea);
      Esperar();
    }
  }
}

// ---------------------------------------------------------------- hotel database

void TFCorvanaSvcData::AbrirBDHotel(const std::string& nombre) {
  try {
    BDCorvana.DatabaseName = nombre;
    BDCorvana.UserName = "SYSDBA";
    BDCorvana.Password = PasswordBD();
    if (!BDCorvana.Connected()) {
      BDCorvana.Open();
      VersionBD = GetVersionMayorBD();
    }
    pool_ = TIBConnectionPool::Shared(nombre, "SYSDBA", BDCorvana.Password);
    // The settings store's attachment goes with the pool's after a bugcheck
    // through a server (which takes the database again only once all are
    // closed) or a wait past the limit, and when it has gone unused as long
    // as the pool lets an idle attachment wait.
    pool_->SetOwnerCheck([this](std::chrono::milliseconds sinUso) { DBStorage.CloseIfBrokenOrUnused(sinUso); });
    // Prepared statements kept per pooled attachment; 0 keeps none.
    if (IniFile) {
      const int sentencias = LeerAjusteEntero(*IniFile, "DB Access", "SentenciasPorConexion");
      pool_->SetStatementCache(size_t(std::max(0, sentencias)), TIBDatabase().StatementIdleLimit);
      SetSentenciasBasesEmpresa(size_t(std::max(0, sentencias)));
    }

    // The company database's number names its own settings files.
    const std::string numero = Conexiones->NumeroConexion(BDCorvana.DatabaseName);
    rutas_->SetSubcarpeta(kSubcarpetaProducto);
    const std::string iniComun = PathJoin(CommonProductFolder, numero + "QEWA.ini");
    const std::string iniUsuario = PathJoin(UserProductFolder, numero + "QEWA.ini");

    ConfigAlmacen->SetStorageHotel(&DBStorage);
    ConfigAlmacen->SetStorageSistema(&APPStorage);
    ConfigAlmacen->SetIniComun(iniComun);
    ConfigAlmacen->SetIniUsuario(iniUsuario);

    // A database whose CONFIG is still empty takes the settings of the common file once.
    bool vacia;
    {
      TIBQuery q(BDCorvana, IBTransaction1);
      vacia = OpenSQL(q, {"SELECT FIRST 1 SECTION FROM CONFIG"}).IsEmpty();
      q.Close();
    }
    if (vacia) ConfigAlmacen->ImportarIniABaseDatos();
    ConfigAlmacen->CargarConfiguracion();
  } catch (const std::exception& e) {
    EscribirLog(kLogError, std::string("No se puede abrir la base de datos seleccionada: ") + e.what());
  }
}

int TFCorvanaSvcData::GetVersionMayorBD() { return ::GetVersionMayorBD(QueryCorvana); }

bool TFCorvanaSvcData::ComprobarVersionBD() {
  try {
    OpenSQL(QueryCorvana, {"SELECT V_MAYOR,V_MENOR,V_RELEASE,V_COMPILACION FROM APP_VERSION"});
    TVersion bd;
    if (!QueryCorvana.IsEmpty()) {
      bd = TVersion(QueryCorvana.FieldByName("V_MAYOR").AsInteger(), QueryCorvana.FieldByName("V_MENOR").AsInteger(),
                    QueryCorvana.FieldByName("V_RELEASE").AsInteger(),
                    QueryCorvana.FieldByName("V_COMPILACION").AsInteger());
    }
    QueryCorvana.Close();

    const std::string textoMinimo = VersionInfo1.QueryStringValue("DBVersionCorvana");
    const TVersion minimo = VersionDeTexto(textoMinimo);
    if (bd.major >= 8 && bd < minimo) {
      Terminar(kSalidaVersionBD);
      EscribirLog(kLogError,
                  "No es posible iniciar el servicio. La versión mínima compatible de Corvana es: " + textoMinimo);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    // The start ends on this answer: the log says why.
    EscribirLog(kLogError, std::string("No se puede comprobar la versión de la base de datos: ") + e.what());
    return false;
  } catch (...) {
    EscribirLog(kLogError, "No se puede comprobar la versión de la base de datos: error desconocido");
    return false;
  }
}

// ---------------------------------------------------------------- TSvcContext

TConfigAlmacen* TFCorvanaSvcData::GetConfigAlmacen() {
  return ConfigAlmacen && ConfigAlmacen->GetStorageHotel() ? ConfigAlmacen.get() : nullptr;
}

std::unique_ptr<TIBLease> TFCorvanaSvcData::AbrirConexionHotel() {
  if (!pool_) throw EDatabaseError("No hay ninguna base de datos de hotel abierta");
  return pool_->Acquire();
}

// Without a hotel database ([DB Access] BD empty, or not opened at the start)
// there is none to reach: every call that needs it fails.
bool TFCorvanaSvcData::BaseDatosAlcanzable() { return pool_ && pool_->Answers(); }

std::unique_ptr<IModuloDatosSesion> TFCorvanaSvcData::CrearModuloDatosSesion() {
  return std::make_unique<TCorvanaSvcSessionData>();
}
