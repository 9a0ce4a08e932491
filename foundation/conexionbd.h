#pragma once
// The company databases that the suite's programs may open (table CONEXIONBD
// of the suite's system database), one TConexionBD per row.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/objetogestion.h"
#include "platform/db/location.h"

class IModuloDatosSesion;
class TPicture;
class TSvcContext;

class TConexionBD : public TObjetoGestion {
 public:
  TConexionBD();
  ~TConexionBD() override;

  // Order and logo stay as they were.
  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  // Does not write ORDEN.
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  std::string GetDescripcion() const override;

  // The database path in normal form: double quotes removed, every pair of
  // backslashes made one.
  std::string GetPath() const;
  void SetPath(const std::string& path);

  // Where the row's database lives (address "0.0.0.0" or blank: the path on
  // this machine).
  DatabaseLocation GetUbicacion() const;
  // The location this process opens for the row while its own hotel
  // database is `bdServicio` (a connection string): a row without a server
  // goes through the service's server when that server runs on this machine,
  // so that no file a server may hold is opened in-process; any other row
  // as it stands.
  DatabaseLocation UbicacionApertura(const std::string& bdServicio) const;

  int32_t GetId() const { return id_; }
  const std::string& GetIP() const { return ip_; }
  int32_t GetPort() const { return port_; }
  int32_t GetPrefijoCfg() const { return prefijoCfg_; }
  int32_t GetOrden() const { return orden_; }
  TPicture& GetLogo() const { return *logo_; }

  void SetId(int32_t v) { id_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  void SetIP(const std::string& v) { ip_ = v; }
  void SetPort(int32_t v) { port_ = v; }
  void SetPrefijoCfg(int32_t v) { prefijoCfg_ = v; }
  void SetOrden(int32_t v) { orden_ = v; }

 private:
  void EnlazarFila(TIBSQL& sql) const;

  int32_t id_ = 0;
  std::string descripcion_;
  std::string ip_ = "127.0.0.1";
  int32_t port_ = 3050;
  int32_t prefijoCfg_ = 0;
  std::unique_ptr<TPicture> logo_;
  int32_t orden_ = 1;
  std::string path_;
};

class TConjuntoConexiones : public TConjuntoLista<TConexionBD> {
 public:
  TConjuntoConexiones() = default;

  // Every row of CONEXIONBD in ascending ORDEN.
  int Cargar(TIBQuery& query) override;

  // The first company, in list order, whose database is the one the
  // connection string `nombreBD` names (same server and file, however
  // written); nullptr when none is.
  const TConexionBD* BuscarUbicacion(const std::string& nombreBD) const;
  // That company's settings number (PREFIJOCFG) in decimal, which names its
  // own settings files ("<n>QEWA.ini"); "0" when no company is.
  std::string NumeroConexion(const std::string& nombreBD) const;
};

// The same list under the name some callers use.
using TConjuntoConexionesBD = TConjuntoConexiones;

// Opens the company database of `bd` on a mobile call's module
// (IModuloDatosSesion::AbrirBaseDatos) at its UbicacionApertura for the hotel
// database the service opened ([DB Access] BD of svc's settings file).
void AbrirBaseEmpresa(TSvcContext& svc, IModuloDatosSesion& modulo, const TConexionBD& bd, bool cargarConfiguracion);
