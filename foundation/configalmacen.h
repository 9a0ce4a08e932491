#pragma once
// Typed front of the suite's settings: "QEWA.ini" (database server and
// folder, device switches) and the CONFIG table of the hotel database
// (sales, purchases, rooms, rates, channel manager), each value through its
// own getter with a fixed default.
//
// The CONFIG getters read the database on every call. The settings that the
// price and rounding code reads for every line are loaded once into the
// public cached members by CargarConfiguracion.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/stringlist.h"

class TIniFile;
class TDBSettingsStorage;

class TConfigAlmacen {
 public:
  // qewaIni: path of "QEWA.ini". Either storage may be null and be bound later.
  explicit TConfigAlmacen(const std::string& qewaIni, TDBSettingsStorage* sistema = nullptr,
                          TDBSettingsStorage* hotel = nullptr);
  ~TConfigAlmacen();
  TConfigAlmacen(const TConfigAlmacen&) = delete;
  TConfigAlmacen& operator=(const TConfigAlmacen&) = delete;

  // The storages belong to the caller.
  void SetStorageHotel(TDBSettingsStorage* s) { storageHotel_ = s; }
  void SetStorageSistema(TDBSettingsStorage* s) { storageSistema_ = s; }
  TDBSettingsStorage* GetStorageHotel() const { return storageHotel_; }
  TDBSettingsStorage* GetStorageSistema() const { return storageSistema_; }

  // The common per-connection settings file: source of ImportarIniABaseDatos.
  void SetIniComun(const std::string& path);
  // The user's per-connection settings file (kept; no getter reads it).
  void SetIniUsuario(const std::string& path);

  // Loads the cached members; returns the signature-pad flag.
  bool CargarConfiguracion();
  // Copies every key of the common per-connection file into CONFIG
  // ("Section\Key" = value) and commits. Needs the hotel storage.
  void ImportarIniABaseDatos();

  // ---- CONFIG getters (a missing row gives the default; "cached" getters
  // default to the member's current value). Without a bound hotel storage
  // every getter returns its default.
  bool GetIvaIncPrecios();                     // General\IvaIncPrecios, cached
  bool GetRecIncPrecios();                     // General\RecIncPrecios, cached
  bool GetIvaIncPreciosCompras();              // General\IvaIncPreciosCompras, cached
  bool GetRecIncPreciosCompras();              // General\RecIncPreciosCompras, cached
  int GetSerieVentas();                        // Ventas\Serie, 1
  int GetLongCtaConA3();                       // A3\LongCtaCon, 10
  int GetNDecimales();                         // General\NDecimales, 2
  bool GetActualizarPrecioCoste();             // Compras\ActualizarPrecioCoste, false
  bool GetAjustarDecimalesVentas();            // Ventas\AjustarDecimales, true
  int GetConceptoCobro();                      // Ventas\ConceptoCobro, 0
  bool GetRedondearTotalesVentas();            // Ventas\RedondearTotales, false
  bool GetRedondearLineasVentas();             // Ventas\RedondearLineas, false
  bool GetRedondearTotalesCompras();           // Compras\RedondearTotales, false
  bool GetRedondearLineasCompras();            // Compras\RedondearLineas, false
  bool GetAjustarDecimalesCompras();           // Compras\AjustarDecimales, true
  bool GetActivarOfertasAlmacen();             // General\ActivarOfertasAlmacen, cached
  bool GetPermitirOverbooking();               // Corvana\PermitirOverbooking, false
  std::string GetRegimenDefecto();             // Corvana\RegimenDefecto, ""
  bool GetHabitacionesMovibles();              // Corvana\HabitacionesMovibles, true
  std::string GetTarifaEstandar();             // Corvana\TarifaEstandar, ""
  bool GetRecalcularComensales();              // Corvana\RecalcularComensales, true
  int GetIVAEstancia();                        // Corvana\IVAEstancia, 10
  bool GetChannelManagerActivo();              // Corvana\ChannelManagerActivo, false
  std::string GetProveedorChannel();           // ChannelManager\ProveedorChannel, "WuBook"
  std::string GetURLChannel();                 // ChannelManager\URLChannel, ""
  int GetIDHotelChannel();                     // ChannelManager\IDHotelChannel, 0
  std::string GetUsrChannel();                 // ChannelManager\UsrChannel, ""
  std::string GetPassChannel();                // ChannelManager\PassChannel, ""
  std::string GetPassTarjetasChannel();        // ChannelManager\PassTarjetasChannel, ""
  std::string GetRegimenNBChannel();           // ChannelManager\RegimenNBChannel, ""
  std::string GetRegimenBBChannel();           // ChannelManager\RegimenBBChannel, ""
  std::string GetRegimenHBChannel();           // ChannelManager\RegimenHBChannel, ""
  std::string GetRegimenFBChannel();           // ChannelManager\RegimenFBChannel, ""
  std::string GetRegimenAIChannel();           // ChannelManager\RegimenAIChannel, ""
  int GetTipoRecepcionChannel();               // ChannelManager\TipoRecepcionChannel, 1
  std::string GetIncrementarDisponibilidad();  // ChannelManager\IncrementarDisponibilidad, "P"
  bool GetPermitirIncumplirTarifa();           // Corvana\PermitirIncumplirTarifa, true
  std::string GetEstadoResHotelWeb();          // CorvanaWS\EstadoResHotelWeb, "WEB"
  int GetClienteReservasHotelWeb();            // CorvanaWS\ClienteReservasHotelWeb, 0
  bool GetAsignarHabReservasHotelWeb();        // CorvanaWS\AsignarHabReservasHotelWeb, true

  // ---- "QEWA.ini" getters (a missing file or key gives the default; a
  // present but empty key gives the empty text).
  std::string GetIPServidor();  // [Sistema] IPServidor, "127.0.0.1"
  std::string GetRutaBD();      // [Sistema] RutaBD, ""
  bool GetEPadInkActivo();      // [ePadInk] Enabled, false; also sets ePadInk

  // ---- cached members, written only by CargarConfiguracion (and ePadInk by
  // GetEPadInkActivo); the price code reads NDecimales and IvaIncPrecios.
  uint16_t NDecimales = 0;
  bool AjustarDecimalesVentas = false;
  bool AjustarDecimalesCompras = false;
  bool RedondearLineasVentas = false;
  bool RedondearLineasCompras = false;
  bool RedondearTotalesVentas = false;
  bool RedondearTotalesCompras = false;
  bool IvaIncPrecios = true;
  bool RecIncPrecios = false;
  bool IvaIncPreciosCompras = false;
  bool RecIncPreciosCompras = false;
  bool ActualizarPrecioCoste = false;
  bool ePadInk = false;
  // Article search modes: comma texts of a caption and a code.
  TStringList ModosBusquedaArticulo;
  bool ActivarOfertasAlmacen = false;

  TIniFile& GetIni() const { return *ini_; }
  TIniFile* GetIniComun() const { return iniComun_.get(); }
  TIniFile* GetIniUsuario() const { return iniUsuario_.get(); }

 private:
  bool ReadBool(const char* path, bool def);
  int ReadInt(const char* path, int def);
  std::string ReadText(const char* path, const std::string& def);

  std::unique_ptr<TIniFile> ini_;
  std::unique_ptr<TIniFile> iniComun_;
  std::unique_ptr<TIniFile> iniUsuario_;
  TDBSettingsStorage* storageHotel_ = nullptr;
  TDBSettingsStorage* storageSistema_ = nullptr;
};
