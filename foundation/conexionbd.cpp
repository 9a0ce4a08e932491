/*
 * Moves company database rows between table CONEXIONBD and memory, and works out where each row's
 * database is opened. CargarDeDataSet fills a row, and Insertar and Actualizar write it back
 * through the binding they share in EnlazarFila. The list finds a company by comparing parsed
 * locations, not connection texts. AbrirBaseEmpresa combines a row with the service's settings
 * file and hands server, port and file to the session module.
 */
#include "foundation/conexionbd.h"

#include <sstream>

#include "foundation/ajustesservicio.h"
#include "foundation/cargarlista.h"
#include "foundation/svccontext.h"
#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/db/location.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/picture.h"

TConexionBD::TConexionBD()
    : TObjetoGestion({"CONEXIONBD", "ID", "Conexi\xC3\xB3n BD", ""}), logo_(std::make_unique<TPicture>()) {}

TConexionBD::~TConexionBD() = default;

// The address and port repeat the header's initial values, so a cleared object and a new one agree
// on them.
void TConexionBD::Limpiar() {
  id_ = 0;
  descripcion_.clear();
  ip_ = "127.0.0.1";
  port_ = 3050;
  path_.clear();
  prefijoCfg_ = 0;
}

std::string TConexionBD::GetPath() const { return path_; }

// CargarDeDataSet also stores through here, so path_ holds either the normal form or nothing.
void TConexionBD::SetPath(const std::string& path) { path_ = NormalDatabasePath(path); }

DatabaseLocation TConexionBD::GetUbicacion() const { return DatabaseLocation::FromParts(ip_, port_, GetPath()); }

DatabaseLocation TConexionBD::UbicacionApertura(const std::string& bdServicio) const {
  const DatabaseLocation propia = GetUbicacion();
  const DatabaseLocation servicio = DatabaseLocation::Parse(bdServicio);
  // The row is replaced only when it has no server and the service's server is on this machine; on
  // another machine, that server would look for the row's local path on its own disks.
  if (propia.HasHost() || !servicio.HasHost() || !servicio.OnThisMachine()) return propia;
  // Only host and port change. A row without a server and with file D:\b.fdb, under a service on
  // localhost port 3051, gives localhost, 3051 and D:\b.fdb; the row's own port is dropped.
  DatabaseLocation porServidor = propia;
  porServidor.host = servicio.host;
  porServidor.port = servicio.port;
  return porServidor;
}

void TConexionBD::CargarDeDataSet(TDataSet& ds) {
  id_ = ds.FieldByName("ID").AsInteger();
  ReadIfPresent(ds, "DESCRIPCION", descripcion_);
  ReadIfPresent(ds, "IP", ip_);
  ReadIfPresent(ds, "PORT", port_);
  std::string path;
  // Read into a local first, because reading straight into path_ would skip the normalisation. An
  // absent column leaves the earlier path.
  if (ReadIfPresent(ds, "PATH", path)) SetPath(path);
  ReadIfPresent(ds, "PREFIJOCFG", prefijoCfg_);
  TField* logo = ds.FindField("LOGOEMPRESA");
  if (logo && !logo->IsNull()) {
    // A logo that cannot be read leaves the previous one; the row still loads.
    try {
      std::istringstream in(logo->AsBytes());
      std::unique_ptr<TPicture> pic = CargarImagenDeStream(in);
      if (pic) *logo_ = *pic;
    } catch (const std::exception&) {
    }
  }
  ReadIfPresent(ds, "ORDEN", orden_);
  MarcarLeido();
}

// Binds the seven parameters both statements share, by name, so the SQL text must be set first.
// ORDEN is left to Insertar because the UPDATE has no such parameter.
void TConexionBD::EnlazarFila(TIBSQL& sql) const {
  sql.ParamByName("ID").SetInteger(id_);
  sql.ParamByName("DESCRIPCION").SetString(descripcion_);
  sql.ParamByName("IP").SetString(ip_);
  sql.ParamByName("PORT").SetInteger(port_);
  sql.ParamByName("PATH").SetString(GetPath());
  sql.ParamByName("PREFIJOCFG").SetInteger(prefijoCfg_);
  // An empty picture is stored as NULL, which CargarDeDataSet skips when it reads the row back.
  if (logo_->Empty()) sql.ParamByName("LOGOEMPRESA").Clear();
  else sql.ParamByName("LOGOEMPRESA").SetBlob(logo_->Bytes());
}

int TConexionBD::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO CONEXIONBD ", " (ID, DESCRIPCION, IP, PORT, PATH, PREFIJOCFG, LOGOEMPRESA, ORDEN)",
               " VALUES (:ID, :DESCRIPCION, :IP, :PORT, :PATH, :PREFIJOCFG, :LOGOEMPRESA, :ORDEN)"});
  EnlazarFila(sql);
  sql.ParamByName("ORDEN").SetInteger(orden_);
  const int filas = ExecSQL(sql);
  // Reached only when ExecSQL did not throw, so a failed insert is not marked as saved.
  MarcarGuardado();
  return filas;
}

int TConexionBD::Actualizar(TIBSQL& sql) {
  SetSQL(sql,
         {"UPDATE CONEXIONBD SET DESCRIPCION=:DESCRIPCION, IP=:IP, PORT=:PORT, PATH=:PATH, PREFIJOCFG=:PREFIJOCFG, "
          "LOGOEMPRESA=:LOGOEMPRESA WHERE ID = :ID"});
  EnlazarFila(sql);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

Variant TConexionBD::GetClave() const { return Variant(id_); }

std::string TConexionBD::GetDescripcion() const { return descripcion_; }

// ---- the list ----

int TConjuntoConexiones::Cargar(TIBQuery& query) {
  Limpiar();
  return CargarLista(query, Elementos, {"SELECT *", "FROM CONEXIONBD", "ORDER BY ORDEN ASC"});
}

// The result points at an object the list holds, so do not keep it across Cargar, which starts by
// clearing the list.
const TConexionBD* TConjuntoConexiones::BuscarUbicacion(const std::string& nombreBD) const {
  const DatabaseLocation buscada = DatabaseLocation::Parse(nombreBD);
  for (const auto& c : Elementos)
    if (c->GetUbicacion().SameDatabase(buscada)) return c.get();
  return nullptr;
}

std::string TConjuntoConexiones::NumeroConexion(const std::string& nombreBD) const {
  const TConexionBD* c = BuscarUbicacion(nombreBD);
  // A company whose own number is 0 gives the same text as no match, so use BuscarUbicacion to
  // tell them apart.
  return c ? IntToStr(c->GetPrefijoCfg()) : "0";
}

void AbrirBaseEmpresa(TSvcContext& svc, IModuloDatosSesion& modulo, const TConexionBD& bd, bool cargarConfiguracion) {
  const TIniFile* ini = svc.GetIniServicio();
  const DatabaseLocation u = bd.UbicacionApertura(ini ? LeerAjusteTexto(*ini, "DB Access", "BD") : std::string());
  const std::string prefijo = IntToStr(bd.GetPrefijoCfg());
  if (u.HasHost()) modulo.AbrirBaseDatos(u.HostText(), u.port, u.file, prefijo, cargarConfiguracion);
  else modulo.AbrirBaseDatos(bd.GetIP(), bd.GetPort(), bd.GetPath(), prefijo, cargarConfiguracion);
}
