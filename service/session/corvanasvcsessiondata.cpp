#include "service/session/corvanasvcsessiondata.h"

#include "foundation/vistapaths.h"
#include "platform/db/pool.h"
#include "platform/formats.h"
#include "platform/paths.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"
#include "service/data/fcorvanasvcdata.h"
#include "service/session/basesempresa.h"

TCorvanaSvcSessionData* CorvanaSvcSessionData = nullptr;

namespace {

using M = TCorvanaSvcSessionData;

// One session setting: its key and the member that holds it (exactly one of the three).
struct Ajuste {
  const char* clave;
  int M::*entero;
  bool M::*flag;
  std::string M::*texto;
};

constexpr Ajuste E(const char* c, int M::*m) { return {c, m, nullptr, nullptr}; }
constexpr Ajuste F(const char* c, bool M::*m) { return {c, nullptr, m, nullptr}; }
constexpr Ajuste T(const char* c, std::string M::*m) { return {c, nullptr, nullptr, m}; }

// In the order in which a session is read back.
const Ajuste kAjustes[] = {
    E("SerieVentas", &M::SerieVentas),
    E("IVAEstancia", &M::IVAEstancia),
    F("PermitirOverbooking", &M::PermitirOverbooking),
    T("TarifaEstandar", &M::TarifaEstandar),
    E("NDecimales", &M::NDecimales),
    F("PermitirIncumplirTarifa", &M::PermitirIncumplirTarifa),
    T("RegimenDefecto", &M::RegimenDefecto),
    F("HabitacionesMovibles", &M::HabitacionesMovibles),
    F("RecalcularComensales", &M::RecalcularComensales),
    F("FijarPreciosReserva", &M::FijarPreciosReserva),
    E("ConceptoCobro", &M::ConceptoCobro),
    E("LongCtaConA3", &M::LongCtaConA3),
    F("ChannelManagerActivo", &M::ChannelManagerActivo),
    T("ProveedorChannel", &M::ProveedorChannel),
    T("IncrementarDisponibilidad", &M::IncrementarDisponibilidad),
    E("TipoRecepcionChannel", &M::TipoRecepcionChannel),
    T("URLChannel", &M::URLChannel),
    E("IDHotelChannel", &M::IDHotelChannel),
    T("UsrChannel", &M::UsrChannel),
    T("PassChannel", &M::PassChannel),
    T("RegimenBBChannel", &M::RegimenBBChannel),
    T("RegimenFBChannel", &M::RegimenFBChannel),
    T("RegimenHBChannel", &M::RegimenHBChannel),
    T("RegimenNBChannel", &M::RegimenNBChannel),
    T("RegimenAIChannel", &M::RegimenAIChannel),
    T("PassTarjetasChannel", &M::PassTarjetasChannel),
    F("EnviarDisponibilidadChannel", &M::EnviarDisponibilidadChannel),
};

const Ajuste* BuscarAjuste(const std::string& clave) {
  for (const Ajuste& a : kAjustes)
    if (clave == a.clave) return &a;
  return nullptr;
}

const char* Flag(bool v) { return v ? "1" : "0"; }

void Log(uint8_t nivel, const std::string& texto) {
  if (FCorvanaSvcData) FCorvanaSvcData->EscribirLog(nivel, texto);
  else ServiceLog().EscribirLog(nivel, texto);
}

}  // namespace

struct TCorvanaSvcSessionData::Componentes {
  Componentes(TIBDatabase& db, TIBTransaction& transaccion)
      : tr(transaccion), query(db, tr), sql(db, tr), storage(tr) {}
  TIBTransaction& tr;
  TIBQuery query;
  TIBSQL sql;
  TDBSettingsStorage storage;
};

TCorvanaSvcSessionData::TCorvanaSvcSessionData()
    : sinBase_(std::make_unique<TIBTransaction>(CorvanaDB)),
      componentes_(std::make_unique<Componentes>(CorvanaDB, *sinBase_)) {
  sinBase_->Params = {"read_committed", "rec_version", "nowait"};
  try {
    TVistaPaths& rutas = FCorvanaSvcData ? FCorvanaSvcData->Rutas() : GetVistaPaths();
    rutas.SetSubcarpeta(kSubcarpetaProducto);
    RutaIniComun = PathJoin(PathJoin(rutas.GetCommonAppData(), kSubcarpetaProducto), "QEWA.ini");
    CorvanaDB.UserName = "SYSDBA";
    PasswordBD = PasswordBDServicio();
    EnviarDisponibilidadChannel = true;
    Usuario = std::make_unique<TUsuario>();
  } catch (...) {
    Log(kLogError, "Error al crear CorvanaSvcSessionData.");
  }
  if (!Usuario) Usuario = std::make_unique<TUsuario>();
}

TCorvanaSvcSessionData::~TCorvanaSvcSessionData() {
  ConfigAlmacen.reset();
  componentes_.reset();
  lease_.reset();  // rolls back what the call did not commit
}

TIBDatabase& TCorvanaSvcSessionData::GetBaseDatos() { return componentes_->tr.Database(); }
TIBTransaction& TCorvanaSvcSessionData::GetTransaccion() { return componentes_->tr; }
TIBQuery& TCorvanaSvcSessionData::GetQuery() { return componentes_->query; }
TIBSQL& TCorvanaSvcSessionData::GetSQL() { return componentes_->sql; }

std::string TCorvanaSvcSessionData::NombreBaseDatos(const std::string& host, int puerto, const std::string& ruta) {
  const std::string h = Trim(host);
  if (h.empty() || h == "0.0.0.0") return ruta;
  return h + "/" + std::to_string(puerto) + ":" + ruta;
}

void TCorvanaSvcSessionData::AbrirBaseDatos(const std::string& host, int puerto, const std::string& ruta,
                                            const std::string& /*prefijoCfg*/, bool cargarConfiguracion) {
  try {
    CorvanaDB.DatabaseName = NombreBaseDatos(host, puerto, ruta);
    std::unique_ptr<TIBLease> lease = ArrendarBaseEmpresa(CorvanaDB.DatabaseName, PasswordBD);
    ConfigAlmacen.reset();
    componentes_.reset();
    lease_ = std::move(lease);
    componentes_ = std::make_unique<Componentes>(lease_->Database(), lease_->Transaction());
    if (cargarConfiguracion) CargarConfiguracion();
  } catch (const EDatabaseError& e) {
    Log(kLogError, "Error abriendo BD " + host + ":" + ruta + ": " + e.what());
  } catch (const std::exception& e) {
    Log(kLogError, std::string("Error abriendo BD en la sesión: ") + e.what());
  }
}

void TCorvanaSvcSessionData::CargarConfiguracion() {
  if (!componentes_) throw Exception("La base de datos de la sesión no se ha abierto");
  auto config = std::make_unique<TConfigAlmacen>(RutaIniComun, nullptr, &componentes_->storage);
  config->CargarConfiguracion();
  ConfigAlmacen = std::move(config);
}

void TCorvanaSvcSessionData::GuardarConfiguracionSesion(rest::Session& sesion) {
  if (!ConfigAlmacen) throw Exception("La configuración de la sesión no se ha cargado");
  TConfigAlmacen& c = *ConfigAlmacen;
  sesion.PutData("SerieVentas", IntToStr(c.GetSerieVentas()));
  sesion.PutData("IVAEstancia", IntToStr(c.GetIVAEstancia()));
  sesion.PutData("PermitirOverbooking", Flag(c.GetPermitirOverbooking()));
  sesion.PutData("TarifaEstandar", c.GetTarifaEstandar());
  sesion.PutData("NDecimales", IntToStr(c.NDecimales == 0 ? 2 : c.NDecimales));
  sesion.PutData("PermitirIncumplirTarifa", Flag(c.GetPermitirIncumplirTarifa()));
  sesion.PutData("RegimenDefecto", c.GetRegimenDefecto());
  sesion.PutData("HabitacionesMovibles", Flag(c.GetHabitacionesMovibles()));
  sesion.PutData("RecalcularComensales", Flag(c.GetRecalcularComensales()));
  sesion.PutData("ConceptoCobro", IntToStr(c.GetConceptoCobro()));
  sesion.PutData("LongCtaConA3", IntToStr(uint16_t(c.GetLongCtaConA3())));
  sesion.PutData("ChannelManagerActivo", Flag(c.GetChannelManagerActivo()));
  sesion.PutData("ProveedorChannel", c.GetProveedorChannel());
  sesion.PutData("IncrementarDisponibilidad", c.GetIncrementarDisponibilidad());
  sesion.PutData("TipoRecepcionChannel", IntToStr(c.GetTipoRecepcionChannel()));
  sesion.PutData("URLChannel", c.GetURLChannel());
  sesion.PutData("IDHotelChannel", IntToStr(c.GetIDHotelChannel()));
  sesion.PutData("UsrChannel", c.GetUsrChannel());
  sesion.PutData("PassChannel", c.GetPassChannel());
  sesion.PutData("PassTarjetasChannel", c.GetPassTarjetasChannel());
  sesion.PutData("RegimenBBChannel", c.GetRegimenBBChannel());
  sesion.PutData("RegimenFBChannel", c.GetRegimenFBChannel());
  sesion.PutData("RegimenHBChannel", c.GetRegimenHBChannel());
  sesion.PutData("RegimenNBChannel", c.GetRegimenNBChannel());
  sesion.PutData("RegimenAIChannel", c.GetRegimenAIChannel());
}

void TCorvanaSvcSessionData::CargarConfiguracionSesion(rest::Session& sesion) {
  for (const Ajuste& a : kAjustes) {
    // The channel switch belongs to the call, not to the session.
    if (a.flag == &M::EnviarDisponibilidadChannel) continue;
    if (!sesion.HasData(a.clave)) continue;
    SetAjusteSesion(a.clave, sesion.GetData(a.clave));
  }
}

std::string TCorvanaSvcSessionData::GetAjusteSesion(const std::string& nombre) const {
  const Ajuste* a = BuscarAjuste(nombre);
  if (!a) return {};
  if (a->entero) return IntToStr(this->*(a->entero));
  if (a->flag) return Flag(this->*(a->flag));
  return this->*(a->texto);
}

bool TCorvanaSvcSessionData::SetAjusteSesion(const std::string& nombre, const std::string& valor) {
  const Ajuste* a = BuscarAjuste(nombre);
  if (!a) return false;
  if (a->entero) this->*(a->entero) = StrToInt(valor);
  else if (a->flag) this->*(a->flag) = (valor == "1");
  else this->*(a->texto) = valor;
  return true;
}
