#pragma once
// The data module of one mobile REST call: its own connection to one company
// database (with transaction, query, statement and settings storage), a
// settings store, the call's user and the hotel settings that travel between
// the calls of a REST session.
//
// Log-in call: create, AbrirBaseDatos(..., true), check the user,
// GuardarConfiguracionSesion. Later calls: create, AbrirBaseDatos(..., false),
// CargarConfiguracionSesion, check the user, work, commit or roll back.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "foundation/usuario.h"
#include "platform/db/ibx.h"

class TCorvanaSvcSessionData : public IModuloDatosSesion {
 public:
  // Never fails to its caller: a failure is logged and the module is
  // returned as far as it was built.
  TCorvanaSvcSessionData();
  ~TCorvanaSvcSessionData() override;
  TCorvanaSvcSessionData(const TCorvanaSvcSessionData&) = delete;
  TCorvanaSvcSessionData& operator=(const TCorvanaSvcSessionData&) = delete;

  // ---- components
  TIBDatabase CorvanaDB;
  TIBTransaction IBTransaction;
  TIBQuery IBQuery;
  TIBSQL IBSQL;
  TDBSettingsStorage DBStorage;  // CONFIG of CorvanaDB

  // ---- members
  std::unique_ptr<TConfigAlmacen> ConfigAlmacen;  // only after AbrirBaseDatos that loaded settings
  std::string RutaIniComun;                       // the common "QEWA.ini"
  std::unique_ptr<TUsuario> Usuario;

  // Session settings (REST session keys of the same names).
  int SerieVentas = 0;
  int IVAEstancia = 0;
  std::string RegimenDefecto;
  bool PermitirIncumplirTarifa = false;
  std::string TarifaEstandar;
  bool PermitirOverbooking = false;
  bool HabitacionesMovibles = false;
  bool RecalcularComensales = false;
  bool FijarPreciosReserva = false;
  int ConceptoCobro = 0;
  int LongCtaConA3 = 0;
  int NDecimales = 0;
  bool ChannelManagerActivo = false;
  std::string ProveedorChannel;
  std::string IncrementarDisponibilidad;
  int TipoRecepcionChannel = 0;
  std::string URLChannel;
  int IDHotelChannel = 0;
  std::string UsrChannel;
  std::string PassChannel;
  std::string RegimenBBChannel;
  std::string RegimenFBChannel;
  std::string RegimenHBChannel;
  std::string RegimenNBChannel;
  std::string RegimenAIChannel;
  std::string PassTarjetasChannel;

  bool EnviarDisponibilidadChannel = true;

  // The database name that AbrirBaseDatos opens: the path for the local
  // server ("0.0.0.0" or an empty host), else "host/port:path".
  static std::string NombreBaseDatos(const std::string& host, int puerto, const std::string& ruta);

  // ---- IModuloDatosSesion
  void AbrirBaseDatos(const std::string& host, int puerto, const std::string& ruta, const std::string& prefijoCfg,
                      bool cargarConfiguracion) override;
  void GuardarConfiguracionSesion(rest::Session& sesion) override;
  void CargarConfiguracionSesion(rest::Session& sesion) override;
  std::string GetAjusteSesion(const std::string& nombre) const override;
  bool SetAjusteSesion(const std::string& nombre, const std::string& valor) override;
  TIBDatabase& GetBaseDatos() override { return CorvanaDB; }
  TIBTransaction& GetTransaccion() override { return IBTransaction; }
  TIBQuery& GetQuery() override { return IBQuery; }
  TIBSQL& GetSQL() override { return IBSQL; }
  TUsuario& GetUsuario() override { return *Usuario; }
  TConfigAlmacen* GetConfigAlmacen() override { return ConfigAlmacen.get(); }
  bool GetEnviarDisponibilidadChannel() const override { return EnviarDisponibilidadChannel; }
  void SetEnviarDisponibilidadChannel(bool valor) override { EnviarDisponibilidadChannel = valor; }
};

// The instance the program entry creates at start-up (serves no request).
extern TCorvanaSvcSessionData* CorvanaSvcSessionData;
