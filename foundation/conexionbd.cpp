#include "foundation/conexionbd.h"

#include <sstream>

#include "foundation/cargarlista.h"
#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/picture.h"

namespace {

// Drops the double quotes, then turns each pair of backslashes into one
// (left to right, without looking at the replacement again).
std::string NormalPath(const std::string& s) {
  std::string noQuotes;
  noQuotes.reserve(s.size());
  for (char c : s)
    if (c != '"') noQuotes += c;
  std::string out;
  out.reserve(noQuotes.size());
  for (size_t i = 0; i < noQuotes.size(); ++i) {
    out += noQuotes[i];
    if (noQuotes[i] == '\\' && i + 1 < noQuotes.size() && noQuotes[i + 1] == '\\') ++i;
  }
  return out;
}

}  // namespace

TConexionBD::TConexionBD() : logo_(std::make_unique<TPicture>()) {
  Tabla = "CONEXIONBD";
  CampoClave = "ID";
  NombreEntidad = "Conexi\xC3\xB3n BD";
  CodigoNumerico = 1;
}

TConexionBD::~TConexionBD() = default;

void TConexionBD::Limpiar() {
  id_ = 0;
  descripcion_.clear();
  ip_ = "127.0.0.1";
  port_ = 3050;
  path_.clear();
  prefijoCfg_ = 0;
}

std::string TConexionBD::GetPath() const { return path_; }

void TConexionBD::SetPath(const std::string& path) { path_ = NormalPath(path); }

void TConexionBD::CargarDeDataSet(TDataSet& ds) {
  id_ = ds.FieldByName("ID").AsInteger();
  ReadIfPresent(ds, "DESCRIPCION", descripcion_);
  ReadIfPresent(ds, "IP", ip_);
  ReadIfPresent(ds, "PORT", port_);
  std::string path;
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
  Nuevo = 0;
  Modificado = 0;
  Cargado = 1;
}

void TConexionBD::BindRow(TIBSQL& sql) const {
  sql.ParamByName("ID").SetInteger(id_);
  sql.ParamByName("DESCRIPCION").SetString(descripcion_);
  sql.ParamByName("IP").SetString(ip_);
  sql.ParamByName("PORT").SetInteger(port_);
  sql.ParamByName("PATH").SetString(GetPath());
  sql.ParamByName("PREFIJOCFG").SetInteger(prefijoCfg_);
  if (logo_->Empty()) sql.ParamByName("LOGOEMPRESA").Clear();
  else sql.ParamByName("LOGOEMPRESA").SetBlob(logo_->Bytes());
}

int TConexionBD::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO CONEXIONBD ", " (ID, DESCRIPCION, IP, PORT, PATH, PREFIJOCFG, LOGOEMPRESA, ORDEN)",
               " VALUES (:ID, :DESCRIPCION, :IP, :PORT, :PATH, :PREFIJOCFG, :LOGOEMPRESA, :ORDEN)"});
  BindRow(sql);
  sql.ParamByName("ORDEN").SetInteger(orden_);
  const int filas = ExecSQL(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TConexionBD::Actualizar(TIBSQL& sql) {
  SetSQL(sql,
         {"UPDATE CONEXIONBD SET DESCRIPCION=:DESCRIPCION, IP=:IP, PORT=:PORT, PATH=:PATH, PREFIJOCFG=:PREFIJOCFG, "
          "LOGOEMPRESA=:LOGOEMPRESA WHERE ID = :ID"});
  BindRow(sql);
  const int filas = ExecSQL(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant TConexionBD::GetClave() const { return Variant(id_); }

std::string TConexionBD::GetDescripcion() const { return descripcion_; }

// ---- the list ----

TConjuntoConexiones::~TConjuntoConexiones() { Limpiar(); }

int TConjuntoConexiones::Cargar(TIBQuery& query) {
  Limpiar();
  return CargarLista(query, lista_, {"SELECT *", "FROM CONEXIONBD", "ORDER BY ORDEN ASC"});
}

void TConjuntoConexiones::Limpiar() { lista_.clear(); }

TConexionBD* TConjuntoConexiones::GetElemento(int32_t index) const {
  CheckIndex(index, int32_t(lista_.size()));
  return lista_[size_t(index)].get();
}

int32_t TConjuntoConexiones::GetNumElementos() const { return int32_t(lista_.size()); }
