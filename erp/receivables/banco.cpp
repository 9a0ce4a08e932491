/*
 * Keeps one bank branch, a BANCO row keyed by ENTIDAD plus SUCURSAL, together with its accounts
 * from CUENTABANCARIA. Consultar needs the key set first, fills the fields from the row and then
 * loads the accounts, province and country through the same query object. Insertar and Actualizar
 * share BindRow for the branch's own columns and then call GuardarCuentas, which makes the stored
 * accounts match the list in memory. That list must therefore be complete before a save. Nuevo,
 * Modificado and Cargado follow each of these steps.
 */
#include "erp/receivables/banco.h"

#include <algorithm>

#include "erp/receivables/cuentabancaria.h"
#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

TBanco::TBanco() {
  Tabla = "BANCO";
  // Two key columns, parted by a semicolon as Locate takes them; Localizar passes its values in
  // the same order.
  CampoClave = "ENTIDAD;SUCURSAL";
  CodigoNumerico = 1;
  NombreEntidad = "Banco";
  Tag = "BANCO";
  pais_.Limpiar();
}

TBanco::~TBanco() { LimpiarCuentas(); }

// Turns the object into a new, unsaved branch with key 0/0. The accounts are dropped from memory
// only; no row is deleted.
void TBanco::Limpiar() {
  LimpiarCuentas();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
  entidad_ = 0;
  sucursal_ = 0;
  // The loop goes through pointers to the members, so a text field added to the class must be
  // listed here too, or it would keep the previous branch's value.
  for (std::string* s : {&nombreEntidad_, &nombreSucursal_, &direccion_, &poblacion_, &provinciaNombre_, &telefono_,
                         &fax_, &email_, &nombreContacto1_, &cargoContacto1_, &telefonoContacto1_, &emailContacto1_,
                         &nombreContacto2_, &cargoContacto2_, &telefonoContacto2_, &emailContacto2_,
                         &sufijoCuaderno19_, &sufijoCuaderno58_, &ctaContable_, &bic_})
    s->clear();
  idCedenteCuaderno32_ = 0;
  codigoAba_ = 0;
  provincia_.Limpiar();
  pais_.Limpiar();
}

void TBanco::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "Entidad", entidad_);
  ReadIfPresent(ds, "Sucursal", sucursal_);
  ReadIfPresent(ds, "NombreEntidad", nombreEntidad_);
  ReadIfPresent(ds, "NombreSucursal", nombreSucursal_);
  ReadIfPresent(ds, "Direccion", direccion_);
  ReadIfPresent(ds, "Poblacion", poblacion_);
  ReadIfPresent(ds, "Provincia", provinciaNombre_);
  ReadIfPresent(ds, "Telefono", telefono_);
  ReadIfPresent(ds, "Fax", fax_);
  ReadIfPresent(ds, "Email", email_);
  ReadIfPresent(ds, "nombrecontacto1", nombreContacto1_);
  ReadIfPresent(ds, "cargocontacto1", cargoContacto1_);
  ReadIfPresent(ds, "telefonocontacto1", telefonoContacto1_);
  ReadIfPresent(ds, "emailcontacto1", emailContacto1_);
  ReadIfPresent(ds, "nombrecontacto2", nombreContacto2_);
  ReadIfPresent(ds, "cargocontacto2", cargoContacto2_);
  ReadIfPresent(ds, "telefonocontacto2", telefonoContacto2_);
  ReadIfPresent(ds, "emailcontacto2", emailContacto2_);
  ReadIfPresent(ds, "idcedentecuaderno32", idCedenteCuaderno32_);
  ReadIfPresent(ds, "sufijocuaderno19", sufijoCuaderno19_);
  ReadIfPresent(ds, "sufijocuaderno58", sufijoCuaderno58_);
  ReadIfPresent(ds, "ctacontable", ctaContable_);
  ReadIfPresent(ds, "BIC", bic_);
  ReadIfPresent(ds, "CODIGO_ABA", codigoAba_);
  // The codes are passed on only when the read reports success, so a leftover value in codigo is
  // never taken for a province or country.
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "PROVINCIA_", codigo)) provincia_.SetCodigo(codigo);
  if (ReadIfPresent(ds, "PAIS_", codigo)) {
    // The country is held twice, in the province's own country object and in pais_. Both get the
    // same code so that they agree.
    provincia_.GetPais().SetCodigo(codigo);
    pais_.SetCodigo(codigo);
  }
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

// Returns the number of rows read. When the key matches no row the result is 0 and the fields,
// accounts and flags stay as they were.
int TBanco::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT ENTIDAD,SUCURSAL,NOMBREENTIDAD,NOMBRESUCURSAL,TELEFONO,FAX,EMAIL,DIRECCION,POBLACION,PROVINCIA,"
           "NOMBRECONTACTO1,CARGOCONTACTO1,TELEFONOCONTACTO1,",
           "EMAILCONTACTO1,\tNOMBRECONTACTO2,CARGOCONTACTO2,TELEFONOCONTACTO2,EMAILCONTACTO2,CTACONTABLE,"
           "IDCEDENTECUADERNO32,SUFIJOCUADERNO19,SUFIJOCUADERNO58,BIC,",
           "CODIGO_ABA, PAIS, PAIS_, PROVINCIA_", "FROM BANCO", "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"},
          {{"ENTIDAD", entidad_}, {"SUCURSAL", sucursal_}});
  int filas = 0;
  if (!query.Eof()) {
    query.First();
    CargarDeDataSet(query);
    // The fields and the count have to be taken before the next calls, because CargarCuentas and
    // the province and country queries reuse this query and replace its result.
    filas = query.RecordCount();
    // False loads the accounts whatever their PROPIA value, which a later save relies on.
    CargarCuentas(query, false);
    provincia_.Consultar(query);
    pais_.Consultar(query);
    Nuevo = 0;
    Modificado = 0;
  }
  query.Close();
  return filas;
}

// Fills the parameters that the INSERT and the UPDATE have in common. A new column has to be added
// here, in both of those statements, in the SELECT of Consultar and in CargarDeDataSet.
void TBanco::BindRow(TIBSQL& sql) const {
  BindParams(sql, {{"ENTIDAD", entidad_},
                   {"SUCURSAL", sucursal_},
                   {"NOMBREENTIDAD", nombreEntidad_},
                   {"NOMBRESUCURSAL", nombreSucursal_},
                   {"TELEFONO", telefono_},
                   {"FAX", fax_},
                   {"EMAIL", email_},
                   {"DIRECCION", direccion_},
                   {"POBLACION", poblacion_},
                   {"PROVINCIA", provinciaNombre_},
                   {"NOMBRECONTACTO1", nombreContacto1_},
                   {"CARGOCONTACTO1", cargoContacto1_},
                   {"TELEFONOCONTACTO1", telefonoContacto1_},
                   {"EMAILCONTACTO1", emailContacto1_},
                   {"NOMBRECONTACTO2", nombreContacto2_},
                   {"CARGOCONTACTO2", cargoContacto2_},
                   {"TELEFONOCONTACTO2", telefonoContacto2_},
                   {"EMAILCONTACTO2", emailContacto2_},
                   {"CTACONTABLE", ctaContable_},
                   {"IDCEDENTECUADERNO32", idCedenteCuaderno32_},
                   {"SUFIJOCUADERNO19", sufijoCuaderno19_},
                   {"SUFIJOCUADERNO58", sufijoCuaderno58_},
                   {"BIC", bic_},
                   {"CODIGO_ABA", codigoAba_}});
  // The province is stored in two columns: PROVINCIA takes the text in provinciaNombre_, while
  // PROVINCIA_ takes the code held by provincia_.
  BindCode(sql.ParamByName("PROVINCIA_"), provincia_.GetCodigo());
  BindCode(sql.ParamByName("PAIS_"), pais_.GetCodigo());
}

int TBanco::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO BANCO (ENTIDAD,SUCURSAL,NOMBREENTIDAD,NOMBRESUCURSAL,TELEFONO,FAX,EMAIL,DIRECCION,",
               "POBLACION,PROVINCIA,NOMBRECONTACTO1,CARGOCONTACTO1,TELEFONOCONTACTO1,EMAILCONTACTO1,\t",
               "NOMBRECONTACTO2,CARGOCONTACTO2,TELEFONOCONTACTO2,EMAILCONTACTO2,CTACONTABLE,IDCEDENTECUADERNO32,",
               "SUFIJOCUADERNO19,SUFIJOCUADERNO58,BIC,CODIGO_ABA, PROVINCIA_, PAIS_)",
               " VALUES (:ENTIDAD,:SUCURSAL,:NOMBREENTIDAD,:NOMBRESUCURSAL,:TELEFONO,:FAX,:EMAIL,:DIRECCION,",
               ":POBLACION,:PROVINCIA,:NOMBRECONTACTO1,:CARGOCONTACTO1,:TELEFONOCONTACTO1,:EMAILCONTACTO1,\t",
               ":NOMBRECONTACTO2,:CARGOCONTACTO2,:TELEFONOCONTACTO2,:EMAILCONTACTO2,:CTACONTABLE,",
               ":IDCEDENTECUADERNO32,:SUFIJOCUADERNO19,:SUFIJOCUADERNO58, :BIC, :CODIGO_ABA, :PROVINCIA_, :PAIS_)"});
  BindRow(sql);
  // Kept in a variable because GuardarCuentas runs further statements on the same sql object. The
  // result counts BANCO rows only, not account changes.
  const int filas = ExecSQL(sql);
  GuardarCuentas(sql);
  Nuevo = 0;
  Modificado = 0;
  Cargado = 0;
  return filas;
}

// The row is found by the key now in memory, which the UPDATE itself does not change. A key
// without a row gives 0.
int TBanco::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE BANCO SET NOMBREENTIDAD=:NOMBREENTIDAD,NOMBRESUCURSAL=:NOMBRESUCURSAL,TELEFONO=:TELEFONO,",
               "FAX=:FAX,EMAIL=:EMAIL,DIRECCION=:DIRECCION,POBLACION=:POBLACION,PROVINCIA=:PROVINCIA,",
               "NOMBRECONTACTO1=:NOMBRECONTACTO1,CARGOCONTACTO1=:CARGOCONTACTO1,TELEFONOCONTACTO1=:TELEFONOCONTACTO1,",
               "EMAILCONTACTO1=:EMAILCONTACTO1,NOMBRECONTACTO2=:NOMBRECONTACTO2,CARGOCONTACTO2=:CARGOCONTACTO2,",
               "TELEFONOCONTACTO2=:TELEFONOCONTACTO2,EMAILCONTACTO2=:EMAILCONTACTO2,CTACONTABLE=:CTACONTABLE,",
               "IDCEDENTECUADERNO32=:IDCEDENTECUADERNO32,SUFIJOCUADERNO19=:SUFIJOCUADERNO19,"
               "SUFIJOCUADERNO58=:SUFIJOCUADERNO58,",
               "BIC=:BIC,CODIGO_ABA=:CODIGO_ABA, PROVINCIA_=:PROVINCIA_, PAIS_=:PAIS_",
               "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"});
  BindRow(sql);
  const int filas = ExecSQL(sql);
  GuardarCuentas(sql);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

// Deletes the row of the current key by a statement that names BANCO alone. The fields and the
// account list remain in memory.
int TBanco::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM BANCO WHERE entidad=:entidad_ AND sucursal=:sucursal_"},
                            {{"entidad_", entidad_}, {"sucursal_", sucursal_}});
  Nuevo = 0;
  Modificado = 0;
  Cargado = 0;
  return filas;
}

std::string TBanco::GetDescripcion() const { return nombreEntidad_; }

// Returns how many accounts were dropped. The list owns them, so references obtained from
// GetCuenta or AnadirCuenta end here.
int TBanco::LimpiarCuentas() {
  const int n = int(cuentas_.size());
  cuentas_.clear();
  return n;
}

// Empties the list first, so a repeated call does not double the accounts. With soloPropias the
// list holds only part of what is stored; load with false before saving, since GuardarCuentas
// deletes stored accounts that are not listed.
int TBanco::CargarCuentas(TIBQuery& query, bool soloPropias) {
  LimpiarCuentas();
  // The optional filter sits between the WHERE and ORDER BY lines and is an empty text when not
  // wanted. The hook links each loaded account to this bank.
  return CargarLista(query, cuentas_,
                     {"SELECT C.ENTIDAD, C.SUCURSAL, C.CUENTA_, C.DC, C.CTACONTABLE, C.PROPIA, C.IBAN",
                      "FROM CUENTABANCARIA C JOIN BANCO B ON C.ENTIDAD=B.ENTIDAD AND C.SUCURSAL=B.SUCURSAL",
                      "WHERE C.ENTIDAD=:ENTIDAD AND C.SUCURSAL=:SUCURSAL", soloPropias ? "AND C.PROPIA='S'" : "",
                      "ORDER BY C.ENTIDAD ASC, C.SUCURSAL ASC, C.CUENTA_ ASC;"},
                     {{"ENTIDAD", entidad_}, {"SUCURSAL", sucursal_}},
                     {.despues = [this](TCuentaBancaria& cuenta) { cuenta.SetBanco(this); }});
}

// Brings the stored accounts into line with the list. With 10, 20 and 30 stored, and a list of 20
// modified, 30 unchanged and 40 new, it deletes 10, updates 20, leaves 30 alone and inserts 40.
void TBanco::GuardarCuentas(TIBSQL& sql) {
  // The branch's stored numbers are read and the missing ones deleted one by
  // one with bound values: account numbers never go into the SQL text, where
  // a floating-point rendering would cut an 11-digit number to 6 digits.
  std::vector<int64_t> guardadas;
  SetSQL(sql, {"SELECT CUENTA_ FROM CUENTABANCARIA WHERE entidad=:entidad AND sucursal=:sucursal"});
  BindParams(sql, {{"entidad", entidad_}, {"sucursal", sucursal_}});
  // All numbers are collected before the first delete, because the deletes run on this same sql
  // object and would end the reading.
  for (sql.ExecQuery(); !sql.Eof(); sql.Next()) guardadas.push_back(sql.FieldByName("CUENTA_").AsInt64());
  sql.Close();
  for (int64_t numero : guardadas) {
    // Comparing the number is enough, as the SELECT was already limited to this bank and branch.
    const bool listada = std::any_of(cuentas_.begin(), cuentas_.end(),
                                     [numero](const auto& c) { return c->GetCuenta() == numero; });
    if (listada) continue;
    ExecSQL(sql, {"DELETE FROM CUENTABANCARIA WHERE entidad=:entidad AND sucursal=:sucursal AND cuenta_=:cuenta_"},
            {{"entidad", entidad_}, {"sucursal", sucursal_}, {"cuenta_", numero}});
  }
  for (const auto& cuenta : cuentas_) {
    // Nuevo is tested first, so an account that is both new and modified is inserted and not
    // updated. One with neither flag costs no statement.
    if (cuenta->GetNuevo())
      cuenta->Insertar(sql);
    else if (cuenta->GetModificado())
      cuenta->Actualizar(sql);
  }
}

// Writes the BIC column alone, without BindRow or GuardarCuentas, so the stored accounts are not
// touched.
int TBanco::ActualizarBic(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"UPDATE BANCO SET BIC=:BIC WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"},
                            {{"BIC", bic_}, {"ENTIDAD", entidad_}, {"SUCURSAL", sucursal_}});
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

// Takes ownership of the account, which must not be null because it is used at once. The list
// holds pointers, so the returned reference stays valid while more accounts are added. Nothing is
// stored until the bank is saved.
TCuentaBancaria& TBanco::AnadirCuenta(std::unique_ptr<TCuentaBancaria> cuenta) {
  cuenta->SetBanco(this);
  cuentas_.push_back(std::move(cuenta));
  return *cuentas_.back();
}

TCuentaBancaria& TBanco::GetCuenta(int32_t index) const {
  // The negative test is needed before the cast to size_t, which would turn -1 into a huge index.
  // With three accounts, 0 to 2 are valid and 3 raises EListError.
  if (index < 0 || index >= GetNumCuentas())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *cuentas_[size_t(index)];
}

// Moves the navigation dataset to this branch, or does nothing when none is attached. The outcome
// of Locate is not reported to the caller.
void TBanco::Localizar() {
  if (!DataSetNavegacion) return;
  DataSetNavegacion->Locate("ENTIDAD;SUCURSAL", {Variant(entidad_), Variant(sucursal_)});
}

// The reverse of Localizar: takes just the key from the dataset's current row. The other fields
// wait for a Consultar.
void TBanco::TomarClave(TDataSet& ds) {
  entidad_ = ds.FieldByName("ENTIDAD").AsInteger();
  sucursal_ = ds.FieldByName("SUCURSAL").AsInteger();
}
