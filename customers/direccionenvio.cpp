#include "customers/direccionenvio.h"

#include "erp/masters/ubicacion.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TDireccionEnvio::TDireccionEnvio() : municipio_(std::make_unique<TMunicipio>()) {}

TDireccionEnvio::~TDireccionEnvio() = default;

void TDireccionEnvio::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "ENVIO_Direccion", direccion_);
  ReadIfPresent(ds, "ENVIO_Poblacion", poblacion_);
  ReadIfPresent(ds, "ENVIO_CPostal", cpostal_);
  LeerNombresUbicacion(ds, "ENVIO_Provincia", "ENVIO_Pais", nombreProvincia_, nombrePais_, provincia_, pais_);
  LeerCodigosUbicacion(ds, provincia_, pais_, *municipio_);
  ReadIfPresent(ds, "ENVIO_Telefono1", telefono1_);
  ReadIfPresent(ds, "ENVIO_Telefono2", telefono2_);
  ReadIfPresent(ds, "ENVIO_Fax", fax_);
  ReadIfPresent(ds, "ENVIO_Email", email_);
  ReadIfPresent(ds, "ENVIO_Obra", obra_);
}

TDireccionEnvio& TDireccionEnvio::Copiar(const TDireccionEnvio& o) {
  direccion_ = o.direccion_;
  poblacion_ = o.poblacion_;
  nombreProvincia_ = o.nombreProvincia_;
  cpostal_ = o.cpostal_;
  nombrePais_ = o.nombrePais_;
  telefono1_ = o.telefono1_;
  telefono2_ = o.telefono2_;
  fax_ = o.fax_;
  email_ = o.email_;
  obra_ = o.obra_;
  provincia_.Copiar(o.provincia_);
  pais_.Copiar(o.pais_);
  municipio_->Copiar(*o.municipio_);
  return *this;
}

int TDireccionEnvio::Insertar(TIBSQL& sql, int32_t cliente, int32_t numero) const {
  SetSQL(sql, {"INSERT INTO DIRECCIONENVIO (cliente_,numero,ENVIO_Direccion,ENVIO_Poblacion,ENVIO_Provincia,"
               "ENVIO_CPostal,ENVIO_Pais,ENVIO_Telefono1,ENVIO_Telefono2,ENVIO_Fax,ENVIO_Email,ENVIO_Obra,Provincia_,"
               "Pais_,MUNICIPIO_, MUNICIPIO) VALUES (:cliente_,:numero,:Direccion,:Poblacion,:Provincia,:CPostal,:Pais,"
               ":Telefono1,:Telefono2,:Fax,:Email,:Obra,:Provincia_,:Pais_,:MUNICIPIO_, :MUNICIPIO)"});
  BindParams(sql, {{"cliente_", cliente},
                   {"numero", numero},
                   {"Direccion", direccion_},
                   {"Poblacion", poblacion_},
                   {"CPostal", cpostal_},
                   {"Telefono1", telefono1_},
                   {"Telefono2", telefono2_},
                   {"Fax", fax_},
                   {"Email", email_},
                   {"Obra", obra_}});
  BindUbicacion(sql, provincia_, pais_, *municipio_);
  return ExecSQL(sql);
}

int TDireccionEnvio::InsertarLista(TIBSQL& sql, int32_t cliente, const Lista& direcciones) {
  int32_t numero = 0;
  for (const auto& d : direcciones) d->Insertar(sql, cliente, ++numero);
  return numero;
}

int TDireccionEnvio::EliminarDeCliente(TIBSQL& sql, int32_t cliente) {
  return ExecSQL(sql, {"DELETE FROM DIRECCIONENVIO WHERE cliente_ = :cliente_"}, {{"cliente_", cliente}});
}
