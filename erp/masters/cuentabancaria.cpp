#include "erp/masters/cuentabancaria.h"

#include "erp/masters/banco.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

TCuentaBancaria::TCuentaBancaria() {
  NombreEntidad = "Cuenta Bancaria";
  Tag = "CTABAN";
}

TCuentaBancaria::~TCuentaBancaria() = default;

void TCuentaBancaria::Limpiar() {
  MarcarNuevo();
  cuenta_ = 0;
  dc_ = 0;
  ctaContable_.clear();
  propia_ = false;
  iban_.clear();
}

void TCuentaBancaria::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "cuenta_", cuenta_);
  ReadIfPresent(ds, "DC", dc_);
  if (!ReadIfPresent(ds, "ctacontable1", ctaContable_)) ReadIfPresent(ds, "ctacontable", ctaContable_);
  ReadYesNoIfPresent(ds, "Propia", propia_);
  ReadIfPresent(ds, "IBAN", iban_);
  MarcarLeido();
}

const TBanco& TCuentaBancaria::Banco(const char* operacion) const {
  if (!banco_) throw EDatabaseError(std::string("TCuentaBancaria.") + operacion + ": la cuenta no tiene banco");
  return *banco_;
}

void TCuentaBancaria::EnlazarClave(TIBSQL& sql, const char* operacion) const {
  const TBanco& banco = Banco(operacion);
  BindParams(sql, {{"ENTIDAD", banco.GetEntidad()}, {"SUCURSAL", banco.GetSucursal()}, {"CUENTA_", cuenta_}});
}

int TCuentaBancaria::Consultar(TIBQuery& query) {
  const TBanco& banco = Banco("Consultar");
  OpenSQL(query,
          {"SELECT ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, PROPIA, IBAN", "FROM CUENTABANCARIA",
           "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"},
          {{"ENTIDAD", banco.GetEntidad()}, {"SUCURSAL", banco.GetSucursal()}, {"CUENTA_", cuenta_}});
  return LeerFilaConsultada(query);
}

int TCuentaBancaria::Grabar(TIBSQL& sql, SqlLines texto, bool alta) {
  SetSQL(sql, texto);
  EnlazarClave(sql, alta ? "Insertar" : "Actualizar");
  BindParams(sql, {{"DC", dc_}, {"CTACONTABLE", ctaContable_}, {"PROPIA", YesNo(propia_)}, {"IBAN", iban_}});
  const int filas = ExecSQL(sql);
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

int TCuentaBancaria::ActualizarIban(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE CUENTABANCARIA SET IBAN=:IBAN, DC=:DC ",
               "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"});
  EnlazarClave(sql, "ActualizarIban");
  BindParams(sql, {{"IBAN", iban_}, {"DC", dc_}});
  const int filas = ExecSQL(sql);
  MarcarLeido();
  return filas;
}

TCuentaBancaria& TCuentaBancaria::Copiar(const TCuentaBancaria& o) {
  cuenta_ = o.cuenta_;
  dc_ = o.dc_;
  ctaContable_ = o.ctaContable_;
  propia_ = o.propia_;
  iban_ = o.iban_;
  return *this;
}

void TCuentaBancaria::Localizar() {
  if (!DataSetNavegacion) return;
  const TBanco& banco = Banco("Localizar");
  DataSetNavegacion->Locate("entidad;sucursal;cuenta_",
                            {Variant(banco.GetEntidad()), Variant(banco.GetSucursal()), Variant(cuenta_)});
}

void TCuentaBancaria::TomarClave(TDataSet& ds) { cuenta_ = ds.FieldByName("cuenta_").AsInt64(); }
