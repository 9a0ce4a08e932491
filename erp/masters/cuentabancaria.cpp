/*
 * Maps one bank account to its CUENTABANCARIA row. The row key is split: bank and branch come from
 * the linked TBanco, the number from datos_, so the statements here go through Banco() and raise
 * when no bank is set. Insertar and Actualizar share Grabar, which sets the text, binds key and
 * values, runs it and marks the object's state; Eliminar and ActualizarIban follow the same order
 * with fewer values.
 */
#include "erp/masters/cuentabancaria.h"

#include "erp/masters/banco.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

TCuentaBancaria::TCuentaBancaria() : TObjetoGestion({"", "", "Cuenta Bancaria", "CTABAN", TFichaObjeto::kSinCodigo}) {}

void TCuentaBancaria::Limpiar() {
  MarcarNuevo();
  // Replaces only the account's own values; banco_ lies outside datos_, so the link survives.
  datos_ = {};
}

void TCuentaBancaria::CargarDeDataSet(TDataSet& ds) {
  // A column the row lacks leaves its field as it was, so a partial row overlays the current
  // values instead of resetting them.
  ReadIfPresent(ds, "cuenta_", datos_.cuenta);
  ReadIfPresent(ds, "DC", datos_.dc);
  // The second read runs only when the first reports no value, so a joined row with both columns
  // keeps ctacontable1.
  if (!ReadIfPresent(ds, "ctacontable1", datos_.ctaContable)) ReadIfPresent(ds, "ctacontable", datos_.ctaContable);
  ReadYesNoIfPresent(ds, "Propia", datos_.propia);
  ReadIfPresent(ds, "IBAN", datos_.iban);
  MarcarLeido();
}

const TBanco& TCuentaBancaria::Banco(const char* operacion) const {
  // The operation name goes into the message: an insert without a bank raises
  // "TCuentaBancaria.Insertar: la cuenta no tiene banco".
  if (!banco_) throw EDatabaseError(std::string("TCuentaBancaria.") + operacion + ": la cuenta no tiene banco");
  return *banco_;
}

// Call it after SetSQL, because the parameters it fills are those of the text set on `sql`.
void TCuentaBancaria::EnlazarClave(TIBSQL& sql, const char* operacion) const {
  const TBanco& banco = Banco(operacion);
  BindParams(sql, {{"ENTIDAD", banco.GetEntidad()}, {"SUCURSAL", banco.GetSucursal()}, {"CUENTA_", datos_.cuenta}});
}

int TCuentaBancaria::Consultar(TIBQuery& query) {
  const TBanco& banco = Banco("Consultar");
  OpenSQL(query,
          {"SELECT ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, PROPIA, IBAN", "FROM CUENTABANCARIA",
           "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"},
          {{"ENTIDAD", banco.GetEntidad()}, {"SUCURSAL", banco.GetSucursal()}, {"CUENTA_", datos_.cuenta}});
  return CargarFilaConsultada(query);
}

int TCuentaBancaria::Grabar(TIBSQL& sql, SqlLines texto, bool alta) {
  SetSQL(sql, texto);
  // Checks the bank before anything runs, so a missing one raises with the database and the
  // object's state untouched.
  EnlazarClave(sql, alta ? "Insertar" : "Actualizar");
  BindParams(sql, {{"DC", datos_.dc},
                   {"CTACONTABLE", datos_.ctaContable},
                   {"PROPIA", YesNo(datos_.propia)},
                   {"IBAN", datos_.iban}});
  const int filas = ExecSQL(sql);
  // The mark does not depend on `filas`: an update that matches no row reports that only through
  // the returned 0.
  if (alta) MarcarEliminado();
  else MarcarLeido();
  return filas;
}

int TCuentaBancaria::Insertar(TIBSQL& sql) {
  return Grabar(sql,
                {"INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, PROPIA, IBAN) ",
                 "VALUES (:ENTIDAD, :SUCURSAL, :CUENTA_, :DC, :CTACONTABLE, :PROPIA, :IBAN)"},
                true);
}

// The key columns stand only in the WHERE. After SetCuenta or a change in the bank's codes, the
// update addresses the row of the new key; it never renames the old one.
int TCuentaBancaria::Actualizar(TIBSQL& sql) {
  return Grabar(sql,
                {"UPDATE CUENTABANCARIA SET DC=:DC, CTACONTABLE=:CTACONTABLE, PROPIA=:PROPIA, IBAN=:IBAN ",
                 "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"},
                false);
}

int TCuentaBancaria::Eliminar(TIBSQL& sql) {
  SetSQL(sql, {"DELETE FROM CUENTABANCARIA WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"});
  EnlazarClave(sql, "Eliminar");
  const int filas = ExecSQL(sql);
  MarcarEliminado();
  return filas;
}

// Leaves CTACONTABLE and PROPIA as stored, so changes to them in memory still need Actualizar.
int TCuentaBancaria::ActualizarIban(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE CUENTABANCARIA SET IBAN=:IBAN, DC=:DC ",
               "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"});
  EnlazarClave(sql, "ActualizarIban");
  BindParams(sql, {{"IBAN", datos_.iban}, {"DC", datos_.dc}});
  const int filas = ExecSQL(sql);
  MarcarLeido();
  return filas;
}

TCuentaBancaria& TCuentaBancaria::Copiar(const TCuentaBancaria& o) {
  // The new or loaded state is not part of datos_, so the target keeps its own.
  datos_ = o.datos_;
  return *this;
}

void TCuentaBancaria::Localizar() {
  // Tested before the bank, so without a dataset the call does nothing, even for an account with
  // no bank.
  if (!DataSetNavegacion) return;
  const TBanco& banco = Banco("Localizar");
  DataSetNavegacion->Locate("entidad;sucursal;cuenta_",
                            {Variant(banco.GetEntidad()), Variant(banco.GetSucursal()), Variant(datos_.cuenta)});
}

// AsInt64 matters here: a number such as 9876543210 is beyond the 32-bit limit of 2147483647.
void TCuentaBancaria::TomarClave(TDataSet& ds) { datos_.cuenta = ds.FieldByName("cuenta_").AsInt64(); }
