#pragma once
// The data module of one mobile REST call: its own connection to one company
// database (with transaction, query, statement and settings storage), a
// settings store, the call's user and the hotel settings that travel between
// the calls of a REST session.
//
// Log-in call: create, AbrirBaseDatos(..., false), check the user, then for a
// user let in CargarConfiguracion and GuardarConfiguracionSesion. Later
// calls: create, AbrirBaseDatos(..., false), CargarConfiguracionSesion, check
// the user, work, commit or roll back.
//
// The connection is an attachment leased from the company database's pool
// (service/session/basesempresa.h) with the lease's transaction: a call that
// only reads starts none, and what the call did not commit is rolled back
// when the module ends and gives the attachment back. One module serves one
// call on one thread; its queries and statements end with it.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "foundation/usuario.h"
#include "platform/db/ibx.h"

class TIBLease;

class TCorvanaSvcSessionData : public IModuloDatosSesion {
 public:
  // Never fails to its caller: a failure is logged and the module is
  // returned as far as it was built.
  TCorvanaSvcSessionData();
  ~TCorvanaSvcSessionData() override;
  TCorvanaSvcSessionData(const TCorvanaSvcSessionData&) = delete;
  TCorvanaSvcSessionData& operator=(const TCorvanaSvcSessionData&) = delete;

  // ---- components
  // The company database before AbrirBaseDatos leased one, or when that
  // failed: never connected, so the call's first statement fails.
  TIBDatabase CorvanaDB;

  // ---- members
  std::unique_ptr<TConfigAlmacen> ConfigAlmacen;  // only once settings were loaded
  std::string RutaIniComun;                       // the common "QEWA.ini"
  // The password AbrirBaseDatos attaches with: the service's [DB Access]
  // PasswordBD when the module is made.
  std::string PasswordBD;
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
  void CargarConfiguracion() override;
  void GuardarConfiguracionSesion(rest::Session& sesion) override;
  void CargarConfiguracionSesion(rest::Session& sesion) override;
  std::string GetAjusteSesion(const std::string& nombre) const override;
  bool SetAjusteSesion(const std::string& nombre, const std::string& valor) override;
  TIBDatabase& GetBaseDatos() override;
  TIBTransaction& GetTransaccion() override;
  TIBQuery& GetQuery() override;
  TIBSQL& GetSQL() override;
  TUsuario& GetUsuario() override { return *Usuario; }
  TConfigAlmacen* GetConfigAlmacen() override { return ConfigAlmacen.get(); }
  bool GetEnviarDisponibilidadChannel() const override { return EnviarDisponibilidadChannel; }
  void SetEnviarDisponibilidadChannel(bool valor) override { EnviarDisponibilidadChannel = valor; }

 private:
  // The transaction, query, statement and settings storage (CONFIG) on the
  // leased attachment, or on CorvanaDB while there is none.
  struct Componentes;
  std::unique_ptr<TIBTransaction> sinBase_;  // CorvanaDB's
  std::unique_ptr<TIBLease> lease_;
  std::unique_ptr<Componentes> componentes_;
};

// The instance the program entry creates at start-up (serves no request).
extern TCorvanaSvcSessionData* CorvanaSvcSessionData;
