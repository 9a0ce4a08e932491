/*
 * Moves contact persons between dataset rows, objects and the two contact tables. Reading and
 * copying go through a column table plus separate steps for province, country and municipality.
 * Writing uses one INSERT shared by customers and suppliers, which differ only in the table name
 * and the owner's key. The stored number comes from the caller or the list position, not from the
 * object.
 */
#include "erp/masters/contacto.h"

#include "erp/masters/ubicacion.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

// From here on municipio_ is never null, and the other methods dereference it without a check.
TContacto::TContacto() : municipio_(std::make_unique<TMunicipio>()) {
  provincia_.Limpiar();
  pais_.Limpiar();
}

TContacto::~TContacto() = default;

// No entry has a write flag: the table serves reading and copying only. A new stored column must
// also be added to the SQL and the parameters of InsertarFila.
const TColumnas<TContacto>& TContacto::Columnas() {
  using namespace columnas;
  // The province's and country's texts are read with their objects.
  static const TColumnas<TContacto> columnas{
      {"NUMEROCONT_", &TContacto::numero_, kLeer | kCopiar},
      {"CONTACTO_NOMBRE", &TContacto::nombre_, kLeer | kCopiar},
      {"CONTACTO_APELLIDO1", &TContacto::apellido1_, kLeer | kCopiar},
      {"CONTACTO_APELLIDO2", &TContacto::apellido2_, kLeer | kCopiar},
      {"CONTACTO_NIF", &TContacto::nif_, kLeer | kCopiar},
      {"CONTACTO_DIRECCION", &TContacto::direccion_, kLeer | kCopiar},
      {"CONTACTO_CPOSTAL", &TContacto::cpostal_, kLeer | kCopiar},
      {"CONTACTO_POBLACION", &TContacto::poblacion_, kLeer | kCopiar},
      {"CONTACTO_PROVINCIA", &TContacto::nombreProvincia_, kCopiar},
      {"CONTACTO_PAIS", &TContacto::nombrePais_, kCopiar},
      {"CONTACTO_TELEFONO1", &TContacto::telefono1_, kLeer | kCopiar},
      {"CONTACTO_TELEFONO2", &TContacto::telefono2_, kLeer | kCopiar},
      {"CONTACTO_FAX", &TContacto::fax_, kLeer | kCopiar},
      {"CONTACTO_EMAIL", &TContacto::email_, kLeer | kCopiar},
  };
  return columnas;
}

void TContacto::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  // The column table does not read these two texts, so this call is what fills nombreProvincia_
  // and nombrePais_ from the row.
  LeerNombresUbicacion(ds, "CONTACTO_PROVINCIA", "CONTACTO_PAIS", nombreProvincia_, nombrePais_, provincia_, pais_);
  LeerCodigosUbicacion(ds, provincia_, pais_, *municipio_);
}

TContacto& TContacto::Copiar(const TContacto& o) {
  Columnas().Copiar(*this, o);
  provincia_.Copiar(o.provincia_);
  pais_.Copiar(o.pais_);
  // Copies into the municipality this contact already owns, so the two contacts never share one
  // and references from GetMunicipio stay valid.
  municipio_->Copiar(*o.municipio_);
  return *this;
}

// Table and key names cannot be bound as parameters, so they are joined into the SQL text and must
// be constants of the code. For a customer the text starts "INSERT INTO CONTACTOCLI (cliente_,"
// and its first value is :cliente_.
int TContacto::InsertarFila(TIBSQL& sql, std::string_view tabla, const SqlParam& dueno, int32_t numero) const {
  const std::string k(dueno.Name());
  SetSQL(
      sql,
      {"INSERT INTO " + std::string(tabla) + " (" + k +
           ",numerocont_,CONTACTO_Nombre,CONTACTO_APELLIDO1,CONTACTO_APELLIDO2,"
           "CONTACTO_NIF,CONTACTO_Direccion,CONTACTO_Poblacion,CONTACTO_Provincia,CONTACTO_CPostal,CONTACTO_Pais,"
           "CONTACTO_Telefono1,CONTACTO_Telefono2,CONTACTO_Fax,CONTACTO_Email,Provincia_,Pais_,MUNICIPIO_, MUNICIPIO) ",
       "VALUES (:" + k +
           ",:numerocont_,:Nombre,:APELLIDO1,:APELLIDO2,:CONTACTO_NIF,:Direccion,:Poblacion,:Provincia,"
           ":CPostal,:Pais,:Telefono1,:Telefono2,:Fax,:Email,:Provincia_,:Pais_,:MUNICIPIO_, :MUNICIPIO)"});
  // The names here are those of the placeholders, which mostly drop the CONTACTO_ prefix of their
  // columns; CONTACTO_NIF keeps it. These 13 values and the 6 of the location make up the 19
  // columns.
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
  // Must run before ExecSQL, as it supplies the six location parameters. They come from the three
  // objects, so a text set only through SetNombreProvincia or SetNombrePais is not what gets
  // stored.
  BindUbicacion(sql, GetProvincia(), GetPais(), GetMunicipio());
  return ExecSQL(sql);
}

int TContactoCliente::Insertar(TIBSQL& sql, int32_t cliente, int32_t numero) const {
  return InsertarFila(sql, "CONTACTOCLI", {"cliente_", cliente}, numero);
}

// The result counts the contacts of the list, not the rows reported by the database. An empty list
// runs no statement and returns 0.
int TContactoCliente::InsertarLista(TIBSQL& sql, int32_t cliente, const Lista& contactos) {
  return InsertarFilas(sql, "CONTACTOCLI", {"cliente_", cliente}, contactos);
}

int TContactoCliente::EliminarDeCliente(TIBSQL& sql, int32_t cliente) {
  return ExecSQL(sql, {"DELETE FROM CONTACTOCLI WHERE cliente_ = :cliente_"}, {{"cliente_", cliente}});
}

// The supplier's key is text where the customer's is a number. If the third insert raises, the
// first two remain in the caller's transaction, which has to undo them.
int TContactoProveedor::InsertarLista(TIBSQL& sql, const std::string& proveedor, const Lista& contactos) {
  return InsertarFilas(sql, "CONTACTOPROV", {"proveedor_", proveedor}, contactos);
}

int TContactoProveedor::EliminarDeProveedor(TIBSQL& sql, const std::string& proveedor) {
  return ExecSQL(sql, {"DELETE FROM CONTACTOPROV WHERE proveedor_ = :proveedor_"}, {{"proveedor_", proveedor}});
}
