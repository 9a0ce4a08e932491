/*
 * Loads and stores a bank branch, keyed by ENTIDAD and SUCURSAL, together with its list of
 * accounts. A look-up reads the branch, then its accounts, province and country, reusing one query
 * for them all. Saving writes the branch row and then brings the stored accounts into line with
 * the list in memory, which therefore has to be complete. The new and modified marks of the
 * accounts decide which of them are written.
 */
#include "erp/masters/banco.h"

#include <algorithm>

#include "erp/masters/cuentabancaria.h"
#include "erp/masters/ubicacion.h"
#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

TBanco::TBanco() : TObjetoGestion({"BANCO", "ENTIDAD;SUCURSAL", "Banco", "BANCO"}) { pais_.Limpiar(); }

// The accounts were given this bank through SetBanco, so they go while its other members still
// exist.
TBanco::~TBanco() { LimpiarCuentas(); }

// One entry puts a member into the select list, the saved columns and the clearing at once.
// PROVINCIA holds the province's name and PROVINCIA_ its code; the two code entries have no
// member, so CargarDeDataSet reads them and EnlazarAparte binds them.
const TColumnas<TBanco>& TBanco::Columnas() {
  using namespace columnas;
  // The province's and country's codes go by hand.
  static const TColumnas<TBanco> columnas{
      {"ENTIDAD", &TBanco::entidad_, kLeer | kGrabar | kLimpiar | kClave},
      {"SUCURSAL", &TBanco::sucursal_, kLeer | kGrabar | kLimpiar | kClave},
      {"NOMBREENTIDAD", &TBanco::nombreEntidad_, kLeer | kGrabar | kLimpiar},
      {"NOMBRESUCURSAL", &TBanco::nombreSucursal_, kLeer | kGrabar | kLimpiar},
      {"TELEFONO", &TBanco::telefono_, kLeer | kGrabar | kLimpiar},
      {"FAX", &TBanco::fax_, kLeer | kGrabar | kLimpiar},
      {"EMAIL", &TBanco::email_, kLeer | kGrabar | kLimpiar},
      {"DIRECCION", &TBanco::direccion_, kLeer | kGrabar | kLimpiar},
      {"POBLACION", &TBanco::poblacion_, kLeer | kGrabar | kLimpiar},
      {"PROVINCIA", &TBanco::provinciaNombre_, kLeer | kGrabar | kLimpiar},
      {"NOMBRECONTACTO1", &TBanco::nombreContacto1_, kLeer | kGrabar | kLimpiar},
      {"CARGOCONTACTO1", &TBanco::cargoContacto1_, kLeer | kGrabar | kLimpiar},
      {"TELEFONOCONTACTO1", &TBanco::telefonoContacto1_, kLeer | kGrabar | kLimpiar},
      {"EMAILCONTACTO1", &TBanco::emailContacto1_, kLeer | kGrabar | kLimpiar},
      {"NOMBRECONTACTO2", &TBanco::nombreContacto2_, kLeer | kGrabar | kLimpiar},
      {"CARGOCONTACTO2", &TBanco::cargoContacto2_, kLeer | kGrabar | kLimpiar},
      {"TELEFONOCONTACTO2", &TBanco::telefonoContacto2_, kLeer | kGrabar | kLimpiar},
      {"EMAILCONTACTO2", &TBanco::emailContacto2_, kLeer | kGrabar | kLimpiar},
      {"CTACONTABLE", &TBanco::ctaContable_, kLeer | kGrabar | kLimpiar},
      {"IDCEDENTECUADERNO32", &TBanco::idCedenteCuaderno32_, kLeer | kGrabar | kLimpiar},
      {"SUFIJOCUADERNO19", &TBanco::sufijoCuaderno19_, kLeer | kGrabar | kLimpiar},
      {"SUFIJOCUADERNO58", &TBanco::sufijoCuaderno58_, kLeer | kGrabar | kLimpiar},
      {"BIC", &TBanco::bic_, kLeer | kGrabar | kLimpiar},
      {"CODIGO_ABA", &TBanco::codigoAba_, kLeer | kGrabar | kLimpiar},
      {"PROVINCIA_"},
      {"PAIS_"},
  };
  return columnas;
}

// The key columns are cleared as well, so the object no longer stands for a branch until a new key
// is set.
void TBanco::Limpiar() {
  LimpiarCuentas();
  MarcarNuevo();
  Columnas().Limpiar(*this);
  provincia_.Limpiar();
  pais_.Limpiar();
}

void TBanco::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  // Shared by both reads below; each code is used just when its column is in the row, so a dataset
  // without it leaves the present province or country in place.
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "PROVINCIA_", codigo)) provincia_.SetCodigo(codigo);
  if (ReadIfPresent(ds, "PAIS_", codigo)) {
    // The country is set twice because the province keeps a country of its own beside the bank's,
    // and both have to carry the same code.
    provincia_.GetPais().SetCodigo(codigo);
    pais_.SetCodigo(codigo);
  }
  MarcarLeido();
}

int TBanco::Consultar(TIBQuery& query) {
  // The row's columns and the country's name, which the country's look-up reads.
  OpenSQL(query,
          {"SELECT " + Columnas().Lista() + ", PAIS", "FROM BANCO", "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"},
          {{"ENTIDAD", entidad_}, {"SUCURSAL", sucursal_}});
  // Without a matching row the result is 0 and the members and accounts stay as they were.
  int filas = 0;
  if (!query.Eof()) {
    query.First();
    CargarDeDataSet(query);
    // Counted now because the look-ups that follow reopen this same query. For the same reason
    // CargarDeDataSet must have taken what it needs from the row before CargarCuentas runs.
    filas = query.RecordCount();
    CargarCuentas(query, false);
    provincia_.Consultar(query);
    pais_.Consultar(query);
    // Set last, once the accounts, province and country have been loaded as well.
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

const TColumnasBase* TBanco::TablaColumnas() const { return &Columnas(); }

// Supplies the two codes that have no member in the column table, in the same way for insert and
// update.
void TBanco::EnlazarAparte(TIBSQL& sql, bool) const { BindCodigosProvincia(sql, provincia_, pais_); }

int TBanco::Insertar(TIBSQL& sql) { return Guardar(sql, true); }

int TBanco::Actualizar(TIBSQL& sql) { return Guardar(sql, false); }

int TBanco::Guardar(TIBSQL& sql, bool alta) {
  // The branch row is stored before its accounts, which carry its ENTIDAD and SUCURSAL. The count
  // returned is that of the branch row; accounts written or deleted do not add to it.
  const int filas = GrabarColumnas(sql, alta);
  GuardarCuentas(sql);
  // After the insert the bank is neither new nor loaded, after the update
  // it is loaded.
  if (alta) MarcarEliminado();
  else MarcarLeido();
  return filas;
}

int TBanco::Eliminar(TIBSQL& sql) {
  // A key that matches no row gives 0, and the object is marked as deleted all the same.
  const int filas = ExecSQL(sql, {"DELETE FROM BANCO WHERE entidad=:entidad_ AND sucursal=:sucursal_"},
                            {{"entidad_", entidad_}, {"sucursal_", sucursal_}});
  MarcarEliminado();
  return filas;
}

std::string TBanco::GetDescripcion() const { return nombreEntidad_; }

int TBanco::LimpiarCuentas() {
  const int n = int(cuentas_.size());
  cuentas_.clear();
  return n;
}

int TBanco::CargarCuentas(TIBQuery& query, bool soloPropias) {
  // Emptied first so that loading again does not list the accounts twice. With soloPropias the
  // list is partial and must not be followed by a save, since GuardarCuentas deletes the stored
  // accounts it does not find in the list.
  LimpiarCuentas();
  return CargarLista(query, cuentas_,
                     {"SELECT C.ENTIDAD, C.SUCURSAL, C.CUENTA_, C.DC, C.CTACONTABLE, C.PROPIA, C.IBAN",
                      "FROM CUENTABANCARIA C JOIN BANCO B ON C.ENTIDAD=B.ENTIDAD AND C.SUCURSAL=B.SUCURSAL",
                      "WHERE C.ENTIDAD=:ENTIDAD AND C.SUCURSAL=:SUCURSAL", soloPropias ? "AND C.PROPIA='S'" : "",
                      "ORDER BY C.ENTIDAD ASC, C.SUCURSAL ASC, C.CUENTA_ ASC;"},
                     {{"ENTIDAD", entidad_}, {"SUCURSAL", sucursal_}},
                     {.despues = [this](TCuentaBancaria& cuenta) { cuenta.SetBanco(this); }});
}

void TBanco::GuardarCuentas(TIBSQL& sql) {
  // The branch's stored numbers are read and the missing ones deleted one by
  // one with bound values: account numbers never go into the SQL text, where
  // a floating-point rendering would cut an 11-digit number to 6 digits.
  std::vector<int64_t> guardadas;
  SetSQL(sql, {"SELECT CUENTA_ FROM CUENTABANCARIA WHERE entidad=:entidad AND sucursal=:sucursal"});
  BindParams(sql, {{"entidad", entidad_}, {"sucursal", sucursal_}});
  // The numbers are collected before anything is deleted, because the deletes run on this same
  // statement and would end the reading.
  for (sql.ExecQuery(); !sql.Eof(); sql.Next()) guardadas.push_back(sql.FieldByName("CUENTA_").AsInt64());
  sql.Close();
  // With 10, 20 and 30 stored and 20, 30 and a new 40 in the list, 10 is deleted here and 40
  // inserted below; 20 and 30 are written just if modified. An empty list deletes all the branch's
  // accounts.
  for (int64_t numero : guardadas) {
    const bool listada =
        std::any_of(cuentas_.begin(), cuentas_.end(), [numero](const auto& c) { return c->GetCuenta() == numero; });
    if (listada) continue;
    ExecSQL(sql, {"DELETE FROM CUENTABANCARIA WHERE entidad=:entidad AND sucursal=:sucursal AND cuenta_=:cuenta_"},
            {{"entidad", entidad_}, {"sucursal", sucursal_}, {"cuenta_", numero}});
  }
  for (const auto& cuenta : cuentas_) {
    // New is tested before modified, so an account created and then edited is inserted rather than
    // updated without a row to match.
    if (cuenta->GetNuevo()) cuenta->Insertar(sql);
    else if (cuenta->GetModificado()) cuenta->Actualizar(sql);
  }
}

int TBanco::ActualizarBic(TIBSQL& sql) {
  // Writes this one column of the branch; the others keep their stored values, whatever the
  // members hold.
  const int filas = ExecSQL(sql, {"UPDATE BANCO SET BIC=:BIC WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"},
                            {{"BIC", bic_}, {"ENTIDAD", entidad_}, {"SUCURSAL", sucursal_}});
  MarcarLeido();
  return filas;
}

TCuentaBancaria& TBanco::AnadirCuenta(std::unique_ptr<TCuentaBancaria> cuenta) {
  // The pointer must not be null. The bank takes ownership, and the returned reference stays valid
  // when more accounts are added, because the list holds pointers and not the accounts themselves;
  // LimpiarCuentas ends it.
  cuenta->SetBanco(this);
  cuentas_.push_back(std::move(cuenta));
  return *cuentas_.back();
}

TCuentaBancaria& TBanco::GetCuenta(int32_t index) const {
  // Valid positions run from 0 to the number of accounts less one; an empty list refuses any
  // index.
  if (index < 0 || index >= GetNumCuentas())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *cuentas_[size_t(index)];
}

void TBanco::Localizar() {
  // Without a navigation dataset there is nothing to move. The values passed to Locate follow the
  // order of the field names.
  if (!DataSetNavegacion) return;
  DataSetNavegacion->Locate("ENTIDAD;SUCURSAL", {Variant(entidad_), Variant(sucursal_)});
}

void TBanco::TomarClave(TDataSet& ds) {
  // Takes the key and nothing else from the row; Consultar can then load the rest of the branch by
  // it.
  entidad_ = ds.FieldByName("ENTIDAD").AsInteger();
  sucursal_ = ds.FieldByName("SUCURSAL").AsInteger();
}
