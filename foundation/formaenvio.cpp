#include "foundation/formaenvio.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TFormaEnvio::TFormaEnvio() : municipio_(std::make_unique<TMunicipio>()) {
  Tabla = "FORMAENVIO";
  CampoClave = "FORMAENVIO_";
  LongitudCodigo = 8;
  NombreEntidad = "Forma Env\xC3\xADo";
  Tag = "FRMENV";
  provincia_.Limpiar();
  pais_.Limpiar();
}

TFormaEnvio::~TFormaEnvio() = default;

void TFormaEnvio::Limpiar() {
  codigo_.clear();
  descripcion_.clear();
  razonSocial_.clear();
  nif_.clear();
  direccion_.clear();
  poblacion_.clear();
  cpostal_.clear();
  provincia_.Limpiar();
  pais_.Limpiar();
  tlf1_.clear();
  tlf2_.clear();
  email_.clear();
  fax_.clear();
  ropo_.clear();
  municipio_->Limpiar();
  Nuevo = 1;
  Modificado = 0;
}

void TFormaEnvio::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("formaenvio_").AsString();
  descripcion_ = ds.FieldByName("Descripcion").AsString();
  ReadIfPresent(ds, "RAZONSOCIAL", razonSocial_);
  ReadIfPresent(ds, "NIF", nif_);
  ReadIfPresent(ds, "DIRECCION", direccion_);
  ReadIfPresent(ds, "CPOSTAL", cpostal_);
  ReadIfPresent(ds, "POBLACION", poblacion_);
  ReadIfPresent(ds, "TLF1", tlf1_);
  ReadIfPresent(ds, "TLF2", tlf2_);
  ReadIfPresent(ds, "FAX", fax_);
  ReadIfPresent(ds, "EMAIL", email_);
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "PROVINCIA_", codigo)) provincia_.SetCodigo(codigo);
  if (ReadIfPresent(ds, "PAIS_", codigo)) {
    provincia_.GetPais().SetCodigo(codigo);
    pais_.SetCodigo(codigo);
  }
  // The province and country names stored with the row are kept too, so that
  // saving a method that was loaded but whose province and country were never
  // looked up writes back the same texts instead of blanking them.
  std::string nombre;
  if (ReadIfPresent(ds, "PROVINCIA", nombre)) provincia_.SetNombre(nombre);
  if (ReadIfPresent(ds, "PAIS", nombre)) pais_.SetNombre(nombre);
  if (ReadIfPresent(ds, "MUNICIPIO_", codigo)) municipio_->SetCodigo(codigo);
  if (ReadIfPresent(ds, "MUNICIPIO", nombre)) municipio_->SetNombre(nombre);
  ReadIfPresent(ds, "ROPO", ropo_);
  Nuevo = 0;
  Modificado = 0;
  Cargado = 1;
}

void TFormaEnvio::BindRow(TIBSQL& sql) const {
  sql.ParamByName("FORMAENVIO_").SetString(codigo_);
  sql.ParamByName("DESCRIPCION").SetString(descripcion_);
  sql.ParamByName("RAZONSOCIAL").SetString(razonSocial_);
  sql.ParamByName("NIF").SetString(nif_);
  sql.ParamByName("Direccion").SetString(direccion_);
  sql.ParamByName("Poblacion").SetString(poblacion_);
  sql.ParamByName("Provincia").SetString(provincia_.GetNombre());
  sql.ParamByName("CPostal").SetString(cpostal_);
  sql.ParamByName("Pais").SetString(pais_.GetNombre());
  sql.ParamByName("Fax").SetString(fax_);
  sql.ParamByName("Email").SetString(email_);
  BindCode(sql.ParamByName("Provincia_"), provincia_.GetCodigo());
  BindCode(sql.ParamByName("Pais_"), pais_.GetCodigo());
  if (municipio_->GetCodigo() >= 1) {
    sql.ParamByName("MUNICIPIO_").SetInteger(municipio_->GetCodigo());
    sql.ParamByName("MUNICIPIO").SetString(municipio_->GetNombre());
  } else {
    sql.ParamByName("MUNICIPIO_").Clear();
    sql.ParamByName("MUNICIPIO").Clear();
  }
  sql.ParamByName("ROPO").SetString(ropo_);
}

int TFormaEnvio::Insertar(TIBSQL& sql) {
  SetSQL(sql,
         {"INSERT INTO FORMAENVIO (FORMAENVIO_,DESCRIPCION,RAZONSOCIAL,NIF,Direccion,Poblacion,Provincia,CPostal,Pais,"
          "Tlf1,Tlf2,Fax,Email,Provincia_,Pais_,MUNICIPIO_, MUNICIPIO, ROPO) ",
          "VALUES (:FORMAENVIO_,:DESCRIPCION,:RAZONSOCIAL,:NIF,:Direccion,:Poblacion,:Provincia,:CPostal,:Pais,"
          ":Telefono1,:Telefono2,:Fax,:Email,:Provincia_,:Pais_,:MUNICIPIO_, :MUNICIPIO, :ROPO)"});
  BindRow(sql);
  sql.ParamByName("Telefono1").SetString(tlf1_);
  sql.ParamByName("Telefono2").SetString(tlf2_);
  const int filas = ExecSQL(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TFormaEnvio::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT *", "FROM FORMAENVIO", "WHERE formaenvio_=:formaenvio_"}, {{"formaenvio_", codigo_}});
  return LeerFilaConsultada(query);
}

int TFormaEnvio::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM FORMAENVIO WHERE formaenvio_=:formaenvio_"}, {{"formaenvio_", codigo_}});
  Nuevo = 0;
  Modificado = 0;
  Cargado = 0;
  return filas;
}

int TFormaEnvio::Actualizar(TIBSQL& sql) {
  SetSQL(sql,
         {"UPDATE FORMAENVIO SET DESCRIPCION=:DESCRIPCION, RAZONSOCIAL=:RAZONSOCIAL,NIF=:NIF,Direccion=:Direccion,"
          "Poblacion=:Poblacion,Provincia=:Provincia,CPostal=:CPostal,Pais=:Pais,Tlf1=:Tlf1,Tlf2=:Tlf2,Fax=:Fax,"
          "Email=:Email,Provincia_=:Provincia_,Pais_=:Pais_,MUNICIPIO_=:MUNICIPIO_,MUNICIPIO=:MUNICIPIO, ROPO=:ROPO",
          "WHERE FORMAENVIO_=:FORMAENVIO_"});
  BindRow(sql);
  sql.ParamByName("Tlf1").SetString(tlf1_);
  sql.ParamByName("Tlf2").SetString(tlf2_);
  const int filas = ExecSQL(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant TFormaEnvio::GetClave() const { return Variant(codigo_); }

void TFormaEnvio::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TFormaEnvio::GetDescripcion() const { return descripcion_; }

void TFormaEnvio::Copiar(const TFormaEnvio& o) {
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
  razonSocial_ = o.razonSocial_;
  nif_ = o.nif_;
  direccion_ = o.direccion_;
  poblacion_ = o.poblacion_;
  cpostal_ = o.cpostal_;
  tlf1_ = o.tlf1_;
  tlf2_ = o.tlf2_;
  email_ = o.email_;
  fax_ = o.fax_;
  provincia_.Copiar(o.provincia_);
  pais_.Copiar(o.pais_);
  municipio_->Copiar(*o.municipio_);
  ropo_ = o.ropo_;
}
