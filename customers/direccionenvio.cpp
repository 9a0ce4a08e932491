/*
 * Maps delivery addresses to rows of DIRECCIONENVIO, adding two phones and the site to what the
 * base class reads and copies. A customer's list is stored again by deleting its rows first and
 * inserting the list after.
 */
#include "customers/direccionenvio.h"

#include "erp/masters/ubicacion.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TDireccionEnvio::TDireccionEnvio() = default;

TDireccionEnvio::~TDireccionEnvio() = default;

void TDireccionEnvio::CargarDeDataSet(TDataSet& ds) {
  LeerDomicilio(ds, "ENVIO_");
  ReadIfPresent(ds, "ENVIO_Telefono1", telefono1_);
  ReadIfPresent(ds, "ENVIO_Telefono2", telefono2_);
  LeerFaxEmail(ds, "ENVIO_");
  ReadIfPresent(ds, "ENVIO_Obra", obra_);
}

TDireccionEnvio& TDireccionEnvio::Copiar(const TDireccionEnvio& o) {
  CopiarDomicilio(o);
  telefono1_ = o.telefono1_;
  telefono2_ = o.telefono2_;
  obra_ = o.obra_;
  return *this;
}

int TDireccionEnvio::Insertar(TIBSQL& sql, int32_t cliente, int32_t numero) const {
  SetSQL(sql, {"INSERT INTO DIRECCIONENVIO (cliente_,numero,ENVIO_Direccion,ENVIO_Poblacion,ENVIO_Provincia,"
               "ENVIO_CPostal,ENVIO_Pais,ENVIO_Telefono1,ENVIO_Telefono2,ENVIO_Fax,ENVIO_Email,ENVIO_Obra,Provincia_,"
               "Pais_,MUNICIPIO_, MUNICIPIO) VALUES (:cliente_,:numero,:Direccion,:Poblacion,:Provincia,:CPostal,:Pais,"
               ":Telefono1,:Telefono2,:Fax,:Email,:Obra,:Provincia_,:Pais_,:MUNICIPIO_, :MUNICIPIO)"});
  BindParams(sql, {{"cliente_", cliente},
                   {"numero", numero},
                   {"Direccion", GetDireccion()},
                   {"Poblacion", GetPoblacion()},
                   {"CPostal", GetCPostal()},
                   {"Telefono1", telefono1_},
                   {"Telefono2", telefono2_},
                   {"Fax", GetFax()},
                   {"Email", GetEmail()},
                   {"Obra", obra_}});
  // Fills the six parameters the list above leaves open: Provincia, Pais, Provincia_, Pais_,
  // MUNICIPIO_ and MUNICIPIO. The names come from the records, so a text changed with
  // SetNombreProvincia alone does not reach the row.
  BindUbicacion(sql, GetProvincia(), GetPais(), GetMunicipio());
  return ExecSQL(sql);
}

int TDireccionEnvio::InsertarLista(TIBSQL& sql, int32_t cliente, const Lista& direcciones) {
  int32_t numero = 0;
  // The number grows before each insert, so three addresses get 1, 2 and 3, and an empty list
  // returns 0. When an insert raises, the rows before it are left to the caller's transaction.
  for (const auto& d : direcciones) d->Insertar(sql, cliente, ++numero);
  return numero;
}

int TDireccionEnvio::EliminarDeCliente(TIBSQL& sql, int32_t cliente) {
  return ExecSQL(sql, {"DELETE FROM DIRECCIONENVIO WHERE cliente_ = :cliente_"}, {{"cliente_", cliente}});
}
