/*
 * Stores one REFSPROVEEDOR row and checks whether it is already there. SetArticulo keeps only the
 * addresses of the article's related objects, and Insertar reads their codes through them when it
 * runs, so changes made in between reach the row. Existe needs no SetArticulo: it looks the row up
 * by the three public strings alone.
 */
#include "erp/articles/refproveedor.h"

#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/proveedor.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

void TRefProveedor::SetArticulo(const TMagnitud& magnitud, const TIva& iva, const TSubFamilia& subfamilia,
                                const TProveedor& habitual) {
  magnitud_ = &magnitud;
  iva_ = &iva;
  subfamilia_ = &subfamilia;
  habitual_ = &habitual;
}

int TRefProveedor::Insertar(TIBSQL& sql) const {
  // SetArticulo sets the four pointers together, so testing magnitud_ also covers the three
  // dereferenced further down.
  if (Referencia.empty() || !magnitud_) return 0;
  const std::string& magnitud = magnitud_->GetCodigo();
  const int32_t iva = iva_->GetCodigo();
  const std::string& subfamilia = subfamilia_->GetCodigo();
  // Taken from the subfamily's own family, so the row's two codes come from one object.
  const std::string& familia = subfamilia_->GetFamilia().GetCodigo();
  return ExecSQL(sql,
                 {"INSERT INTO REFSPROVEEDOR (ARTICULO_, PROVEEDOR_, REFARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, "
                  "FAMILIA_, PROVEEDORHABITUAL_) VALUES (:articulo_, :proveedor_, :refarticulo_, :magnitud_, :iva_, "
                  ":subfamilia_, :familia_, :proveedorhabitual_)"},
                 {{"articulo_", Articulo},
                  {"proveedor_", Proveedor},
                  {"refarticulo_", Referencia},
                  SqlNullIf(magnitud.empty(), "magnitud_", magnitud),
                  SqlNullIf(iva <= 0, "iva_", iva),
                  SqlNullIf(subfamilia.empty(), "subfamilia_", subfamilia),
                  SqlNullIf(familia.empty(), "familia_", familia),
                  {"proveedorhabitual_", habitual_->GetCodigo()}});
}

bool TRefProveedor::Existe(TIBQuery& query) const {
  OpenSQL(query,
          {"SELECT * FROM REFSPROVEEDOR WHERE (articulo_ = :articulo_ AND proveedor_ = :proveedor_ AND refarticulo_= "
           ":refarticulo_);"},
          {{"articulo_", Articulo}, {"proveedor_", Proveedor}, {"refarticulo_", Referencia}});
  // Eof straight after opening means that no row matched; it has to be read before Close ends the
  // result set.
  const bool existe = !query.Eof();
  query.Close();
  return existe;
}
