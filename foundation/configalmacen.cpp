/*
 * Answers typed settings questions from two sources: the hotel database's storage, through three
 * private readers, and a settings file attached at construction. CargarConfiguracion runs a group
 * of these getters and keeps the results in public members, some of which serve in turn as the
 * fallback of their own getter. ImportarIniABaseDatos works in the other direction, writing the
 * common file's keys under the same paths the getters read. Bind the hotel storage before either
 * call: without it loading yields only fallbacks for the database settings, and importing throws.
 */
#include "foundation/configalmacen.h"

#include "foundation/dbsettingsstorage.h"
#include "platform/errors.h"
#include "platform/inifile.h"

TConfigAlmacen::TConfigAlmacen(const std::string& qewaIni, TDBSettingsStorage* sistema, TDBSettingsStorage* hotel)
    : ini_(std::make_unique<TIniFile>(qewaIni)), storageHotel_(hotel), storageSistema_(sistema) {
  // Two captions are split after \xB3 because a hex escape takes in every hex digit that follows,
  // and the d of "digo" is one. "Descripción" needs no split, since n is not a hex digit.
  const char* modos[][2] = {{"por C\xC3\xB3"
                             "digo",
                             "COD"},
                            {"por Descripci\xC3\xB3n", "DES"},
                            {"por C\xC3\xB3"
                             "digo de Barras",
                             "BAR"},
                            {"por Referencia de Proveedor", "PRO"}};
  for (const auto& m : modos) {
    TStringList par;
    par.Add(m[0]);
    par.Add(m[1]);
    // CommaText quotes an item that contains spaces, so the first entry is "por Código",COD and
    // can be split back into caption and code.
    ModosBusquedaArticulo.Add(par.CommaText());
  }
}

TConfigAlmacen::~TConfigAlmacen() = default;

// A second call destroys the previous TIniFile, so a pointer taken earlier from GetIniComun is no
// longer valid.
void TConfigAlmacen::SetIniComun(const std::string& path) { iniComun_ = std::make_unique<TIniFile>(path); }

// Replaces the object in the same way, ending any pointer obtained from GetIniUsuario.
void TConfigAlmacen::SetIniUsuario(const std::string& path) { iniUsuario_ = std::make_unique<TIniFile>(path); }

// ---- CONFIG reads ----

bool TConfigAlmacen::ReadBool(const char* path, bool def) {
  // Null is an accepted state, as the storage may be bound later, so the test must come before the
  // pointer is used.
  if (!storageHotel_) return def;
  // Activation is repeated at each read, so the readers do not depend on another caller having
  // done it.
  storageHotel_->Activate();
  return storageHotel_->ReadBoolean(path, def);
}

int TConfigAlmacen::ReadInt(const char* path, int def) {
  if (!storageHotel_) return def;
  storageHotel_->Activate();
  return storageHotel_->ReadInteger(path, def);
}

std::string TConfigAlmacen::ReadText(const char* path, const std::string& def) {
  if (!storageHotel_) return def;
  storageHotel_->Activate();
  return storageHotel_->ReadString(path, def);
}

// The fallback is the member itself, which starts as true. If a load has set it to false and the
// row is then removed, this returns false, not true. The getter does not update the member.
bool TConfigAlmacen::GetIvaIncPrecios() { return ReadBool("General\\IvaIncPrecios", IvaIncPrecios); }
bool TConfigAlmacen::GetRecIncPrecios() { return ReadBool("General\\RecIncPrecios", RecIncPrecios); }
bool TConfigAlmacen::GetIvaIncPreciosCompras() {
  return ReadBool("General\\IvaIncPreciosCompras", IvaIncPreciosCompras);
}
bool TConfigAlmacen::GetRecIncPreciosCompras() {
  return ReadBool("General\\RecIncPreciosCompras", RecIncPreciosCompras);
}
// From here on the database getters have literal fallbacks, except GetActivarOfertasAlmacen, so a
// missing row gives the same answer whatever was loaded before.
int TConfigAlmacen::GetSerieVentas() { return ReadInt("Ventas\\Serie", 1); }
int TConfigAlmacen::GetLongCtaConA3() { return ReadInt("A3\\LongCtaCon", 10); }
// The fallback here is 2 but the member NDecimales starts at 0, so code that reads the member
// needs CargarConfiguracion to have run. The two AjustarDecimales settings differ likewise: true
// here, false in a new object.
int TConfigAlmacen::GetNDecimales() { return ReadInt("General\\NDecimales", 2); }
bool TConfigAlmacen::GetActualizarPrecioCoste() { return ReadBool("Compras\\ActualizarPrecioCoste", false); }
bool TConfigAlmacen::GetAjustarDecimalesVentas() { return ReadBool("Ventas\\AjustarDecimales", true); }
int TConfigAlmacen::GetConceptoCobro() { return ReadInt("Ventas\\ConceptoCobro", 0); }
bool TConfigAlmacen::GetRedondearTotalesVentas() { return ReadBool("Ventas\\RedondearTotales", false); }
bool TConfigAlmacen::GetRedondearLineasVentas() { return ReadBool("Ventas\\RedondearLineas", false); }
bool TConfigAlmacen::GetRedondearTotalesCompras() { return ReadBool("Compras\\RedondearTotales", false); }
bool TConfigAlmacen::GetRedondearLineasCompras() { return ReadBool("Compras\\RedondearLineas", false); }
bool TConfigAlmacen::GetAjustarDecimalesCompras() { return ReadBool("Compras\\AjustarDecimales", true); }
bool TConfigAlmacen::GetActivarOfertasAlmacen() {
  return ReadBool("General\\ActivarOfertasAlmacen", ActivarOfertasAlmacen);
}
bool TConfigAlmacen::GetPermitirOverbooking() { return ReadBool("Corvana\\PermitirOverbooking", false); }
std::string TConfigAlmacen::GetRegimenDefecto() { return ReadText("Corvana\\RegimenDefecto", ""); }
bool TConfigAlmacen::GetHabitacionesMovibles() { return ReadBool("Corvana\\HabitacionesMovibles", true); }
std::string TConfigAlmacen::GetTarifaEstandar() { return ReadText("Corvana\\TarifaEstandar", ""); }
bool TConfigAlmacen::GetRecalcularComensales() { return ReadBool("Corvana\\RecalcularComensales", true); }
int TConfigAlmacen::GetIVAEstancia() { return ReadInt("Corvana\\IVAEstancia", 10); }
bool TConfigAlmacen::GetChannelManagerActivo() { return ReadBool("Corvana\\ChannelManagerActivo", false); }
std::string TConfigAlmacen::GetProveedorChannel() { return ReadText("ChannelManager\\ProveedorChannel", "WuBook"); }
std::string TConfigAlmacen::GetURLChannel() { return ReadText("ChannelManager\\URLChannel", ""); }
int TConfigAlmacen::GetIDHotelChannel() { return ReadInt("ChannelManager\\IDHotelChannel", 0); }
std::string TConfigAlmacen::GetUsrChannel() { return ReadText("ChannelManager\\UsrChannel", ""); }
std::string TConfigAlmacen::GetPassChannel() { return ReadText("ChannelManager\\PassChannel", ""); }
std::string TConfigAlmacen::GetPassTarjetasChannel() { return ReadText("ChannelManager\\PassTarjetasChannel", ""); }
std::string TConfigAlmacen::GetRegimenNBChannel() { return ReadText("ChannelManager\\RegimenNBChannel", ""); }
std::string TConfigAlmacen::GetRegimenBBChannel() { return ReadText("ChannelManager\\RegimenBBChannel", ""); }
std::string TConfigAlmacen::GetRegimenHBChannel() { return ReadText("ChannelManager\\RegimenHBChannel", ""); }
std::string TConfigAlmacen::GetRegimenFBChannel() { return ReadText("ChannelManager\\RegimenFBChannel", ""); }
std::string TConfigAlmacen::GetRegimenAIChannel() { return ReadText("ChannelManager\\RegimenAIChannel", ""); }
int TConfigAlmacen::GetTipoRecepcionChannel() { return ReadInt("ChannelManager\\TipoRecepcionChannel", 1); }
std::string TConfigAlmacen::GetIncrementarDisponibilidad() {
  return ReadText("ChannelManager\\IncrementarDisponibilidad", "P");
}
bool TConfigAlmacen::GetPermitirIncumplirTarifa() { return ReadBool("Corvana\\PermitirIncumplirTarifa", true); }
// This getter and the next two use the section CorvanaWS, which is separate from Corvana, so an
// import fills them only from a section of that name.
std::string TConfigAlmacen::GetEstadoResHotelWeb() { return ReadText("CorvanaWS\\EstadoResHotelWeb", "WEB"); }
int TConfigAlmacen::GetClienteReservasHotelWeb() { return ReadInt("CorvanaWS\\ClienteReservasHotelWeb", 0); }
bool TConfigAlmacen::GetAsignarHabReservasHotelWeb() { return ReadBool("CorvanaWS\\AsignarHabReservasHotelWeb", true); }

// ---- "QEWA.ini" ----

std::string TConfigAlmacen::GetIPServidor() { return ini_->ReadString("Sistema", "IPServidor", "127.0.0.1"); }
// Reads ini_, which the constructor creates, so it works with no storage bound.
std::string TConfigAlmacen::GetRutaBD() { return ini_->ReadString("Sistema", "RutaBD", ""); }
bool TConfigAlmacen::GetEPadInkActivo() {
  // Storing the result is part of the contract: CargarConfiguracion has no other assignment to
  // ePadInk.
  ePadInk = ini_->ReadBool("ePadInk", "Enabled", false);
  return ePadInk;
}

// ---- loading and import ----

bool TConfigAlmacen::CargarConfiguracion() {
  // The member is a 16-bit unsigned number: a stored 2 passes unchanged, while values outside 0 to
  // 65535 wrap.
  NDecimales = uint16_t(GetNDecimales());
  AjustarDecimalesVentas = GetAjustarDecimalesVentas();
  AjustarDecimalesCompras = GetAjustarDecimalesCompras();
  RedondearLineasVentas = GetRedondearLineasVentas();
  RedondearLineasCompras = GetRedondearLineasCompras();
  RedondearTotalesVentas = GetRedondearTotalesVentas();
  RedondearTotalesCompras = GetRedondearTotalesCompras();
  // For these four, and ActivarOfertasAlmacen below, a missing row leaves the member as it was.
  // The settings loaded above return to their fixed fallbacks instead.
  IvaIncPrecios = GetIvaIncPrecios();
  RecIncPrecios = GetRecIncPrecios();
  IvaIncPreciosCompras = GetIvaIncPreciosCompras();
  RecIncPreciosCompras = GetRecIncPreciosCompras();
  ActualizarPrecioCoste = GetActualizarPrecioCoste();
  ActivarOfertasAlmacen = GetActivarOfertasAlmacen();
  // This call also completes the load by setting ePadInk. A false result means the pad is off, not
  // that loading failed.
  return GetEPadInkActivo();
}

void TConfigAlmacen::ImportarIniABaseDatos() {
  // Unlike the readers, which fall back quietly, an import with nowhere to write must not look
  // finished.
  if (!storageHotel_) throw Exception("No settings database to import into");
  storageHotel_->Activate();
  // One transaction covers all the keys, so other connections do not see a half-done import.
  storageHotel_->StartTransaction();
  // With no common file set the loop is skipped, and an empty transaction is committed without
  // error.
  if (iniComun_) {
    TStringList secciones;
    iniComun_->ReadSections(secciones);
    for (int i = 0; i < secciones.Count(); ++i) {
      TStringList claves;
      iniComun_->ReadSection(secciones[i], claves);
      // Section Ventas with Serie=3 is written as "Ventas\Serie" with text 3, the path
      // GetSerieVentas reads. Nothing is deleted, so settings absent from the file keep their
      // rows.
      for (int j = 0; j < claves.Count(); ++j)
        storageHotel_->WriteString(secciones[i] + "\\" + claves[j], iniComun_->ReadString(secciones[i], claves[j], ""));
    }
  }
  // Flush precedes Commit so that writes the storage may still be holding are part of the
  // transaction.
  storageHotel_->Flush();
  storageHotel_->Commit();
}
