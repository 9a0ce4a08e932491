#include "erp/masters/contacto.h"

#include "erp/masters/ubicacion.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TContacto::TContacto() : municipio_(std::make_unique<TMunicipio>()) {
  provincia_.Limpiar();
  pais_.Limpiar();
}

TContacto::~TContacto() = default;

void TContacto::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "NUMEROCONT_", numero_);
  ReadIfPresent(ds, "CONTACTO_NOMBRE", nombre_);
  ReadIfPresent(ds, "CONTACTO_APELLIDO1", apellido1_);
  ReadIfPresent(ds, "CONTACTO_APELLIDO2", apellido2_);
  ReadIfPresent(ds, "CONTACTO_NIF", nif_);
  ReadIfPresent(ds, "CONTACTO_DIRECCION", direccion_);
  ReadIfPresent(ds, "CONTACTO_CPOSTAL", cpostal_);
  ReadIfPresent(ds, "CONTACTO_POBLACION", poblacion_);
  LeerNombresUbicacion(ds, "CONTACTO_PROVINCIA", "CONTACTO_PAIS", nombreProvincia_, nombrePais_, provincia_, pais_);
  ReadIfPresent(ds, "CONTACTO_TELEFONO1", telefono1_);
  ReadIfPresent(ds, "CONTACTO_TELEFONO2", telefono2_);
  ReadIfPresent(ds, "CONTACTO_FAX", fax_);
  ReadIfPresent(ds, "CONTACTO_EMAIL", email_);
  LeerCodigosUbicacion(ds, provincia_, pais_, *municipio_);
}

TContacto& TContacto::Copiar(const TContacto& o) {
  numero_ = o.numero_;
  nombre_ = o.nombre_;
  apellido1_ = o.apellido1_;
  apellido2_ = o.apellido2_;
  nif_ = o.nif_;
  cpostal_ = o.cpostal_;
  direccion_ = o.direccion_;
  poblacion_ = o.poblacion_;
  nombreProvincia_ = o.nombreProvincia_;
  nombrePais_ = o.nombrePais_;
  telefono1_ = o.telefono1_;
  telefono2_ = o.telefono2_;
  email_ = o.email_;
  fax_ = o.fax_;
  provincia_.Copiar(o.provincia_);
  pais_.Copiar(o.pais_);
  municipio_->Copiar(*o.municipio_);
  return *this;
}

int TContacto::InsertarFila(TIBSQL& sql, std::string_view tabla, const SqlParam& dueno, std::string_view clave,
                            int32_t numero) const {
  const std::string k(clave);
  SetSQL(sql, {"INSERT INTO " + std::string(tabla) + " (" + k +
                   ",numerocont_,CONTACTO_Nombre,CONTACTO_APELLIDO1,CONTACTO_APELLIDO2,"
                   "CONTACTO_NIF,CONTACTO_Direccion,CONTACTO_Poblacion,CONTACTO_Provincia,CONTACTO_CPostal,CONTACTO_Pais,"
                   "CONTACTO_Telefono1,CONTACTO_Telefono2,CONTACTO_Fax,CONTACTO_Email,Provincia_,Pais_,MUNICIPIO_, MUNICIPIO) ",
               "VALUES (:" + k +
                   ",:numerocont_,:Nombre,:APELLIDO1,:APELLIDO2,:CONTACTO_NIF,:Direccion,:Poblacion,:Provincia,"
                   ":CPostal,:Pais,:Telefono1,:Telefono2,:Fax,:Email,:Provincia_,:Pais_,:MUNICIPIO_, :MUNICIPIO)"});
  BindParams(sql, {dueno,
                   {"numerocont_", numero},
                   {"Nombre", GetNombre()},
                   {"APELLIDO1", GetApellido1()},
                   {"APELLIDO2", GetApellido2()},
                   {"CONTACTO_NIF", GetNIF()},
                   {"Direccion", GetDireccion()},
                   {"Poblacion", GetPoblacion()},
                   {"CPostal", GetCPostal()},
                   {"Telefono1", GetTelefono1()},
                   {"Telefono2", GetTelefono2()},
                   {"Fax", GetFax()},
                   {"Email", GetEmail()}});
  BindUbicacion(sql, GetProvincia(), GetPais(), GetMunicipio());
  return ExecSQL(sql);
}

int TContactoCliente::Insertar(TIBSQL& sql, int32_t cliente, int32_t numero) const {
  return InsertarFila(sql, "CONTACTOCLI", {"cliente_", cliente}, "cliente_", numero);
}

int TContactoCliente::InsertarLista(TIBSQL& sql, int32_t cliente, const Lista& contactos) {
  int32_t numero = 0;
  for (const auto& c : contactos) c->Insertar(sql, cliente, ++numero);
  return numero;
}

int TContactoCliente::EliminarDeCliente(TIBSQL& sql, int32_t cliente) {
  return ExecSQL(sql, {"DELETE FROM CONTACTOCLI WHERE cliente_ = :cliente_"}, {{"cliente_", cliente}});
}

int TContactoProveedor::InsertarLista(TIBSQL& sql, const std::string& proveedor, const Lista& contactos) {
  int32_t numero = 0;
  for (const auto& c : contactos) c->InsertarFila(sql, "CONTACTOPROV", {"proveedor_", proveedor}, "proveedor_", ++numero);
  return numero;
}

int TContactoProveedor::EliminarDeProveedor(TIBSQL& sql, const std::string& proveedor) {
  return ExecSQL(sql, {"DELETE FROM CONTACTOPROV WHERE proveedor_ = :proveedor_"}, {{"proveedor_", proveedor}});
}
