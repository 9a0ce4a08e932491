/*
 * Loads a sub-account from its row and copies one sub-account's data into another. Consultar looks
 * the row up by the customer code and number already held, so both must be set first; it passes
 * the row to CargarDeDataSet and then uses the same query again to load the customer.
 */
#include "customers/subcuenta.h"

#include "customers/cliente.h"
#include "foundation/dbfields.h"
#include "foundation/departamento.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TSubcuenta::TSubcuenta() : cliente_(std::make_unique<TCliente>()), ruta_(std::make_unique<TRuta>()) {
  GetProvincia().Limpiar();
  GetPais().Limpiar();
}

// Defaulted here because the header only forward-declares TCliente and TRuta, and unique_ptr needs
// the complete types to delete them.
TSubcuenta::~TSubcuenta() = default;

void TSubcuenta::CargarDeDataSet(TDataSet& ds) {
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "Cliente_", codigo)) cliente_->SetCliente(codigo);
  ReadIfPresent(ds, "numero", numero_);
  ReadIfPresent(ds, "referencia", referencia_);
  ReadIfPresent(ds, "descripcion", descripcion_);
  ReadIfPresent(ds, "NIF", nif_);
  LeerDomicilio(ds, "");
  ReadIfPresent(ds, "Tlffijo", tlfFijo_);
  ReadIfPresent(ds, "Tlfmovil", tlfMovil_);
  LeerFaxEmail(ds, "");
  if (TField* f = ds.FindField("Observaciones"); f && !f->IsNull()) observaciones_ = f->AsVariant().AsString();
  ReadIfPresent(ds, "EAN13", ean13_);
  if (TField* f = ds.FindField("RUTA_"); f && !f->IsNull()) ruta_->SetCodigo(f->AsString());
  ReadIfPresent(ds, "LONGITUD", longitud_);
  ReadIfPresent(ds, "LATITUD", latitud_);
}

int TSubcuenta::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM SUBCUENTA S", "WHERE S.CLIENTE_ = :CLIENTE_ AND S.NUMERO=:NUMERO"},
          {{"CLIENTE_", cliente_->GetCliente()}, {"NUMERO", numero_}});
  int filas = 0;
  if (!query.IsEmpty()) {
    query.First();
    CargarDeDataSet(query);
    filas = query.RecordCount();
    // The row count is taken before this point because the customer's own lookup runs on the same
    // query and replaces the sub-account's row.
    query.Close();
    cliente_->Consultar(query);
  }
  query.Close();
  return filas;
}

TSubcuenta& TSubcuenta::Copiar(const TSubcuenta& o) {
  numero_ = o.numero_;
  nif_ = o.nif_;
  descripcion_ = o.descripcion_;
  CopiarDomicilio(o);
  tlfFijo_ = o.tlfFijo_;
  tlfMovil_ = o.tlfMovil_;
  observaciones_ = o.observaciones_;
  ean13_ = o.ean13_;
  referencia_ = o.referencia_;
  ruta_->SetCodigo(o.ruta_->GetCodigo());
  longitud_ = o.longitud_;
  latitud_ = o.latitud_;
  return *this;
}
