/*
 * Builds the queries shared by the prospects from the table and key column that each object
 * reports, so one text serves both integer and text codes. The public overloads differ only in the
 * type of the code they bind.
 */
#include "erp/articles/posibletercero.h"

#include "foundation/dbfields.h"
#include "foundation/geografia.h"
#include "foundation/objetogestion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Table and column names cannot be parameters in SQL, so they are joined into the text, while the
// code is always bound.
bool Existe(TIBQuery& query, const TObjetoGestion& posible, const SqlParam& codigo) {
  const std::string& campo = posible.GetCampoClave();
  OpenSQL(query, {"SELECT " + campo + " FROM " + posible.GetTabla() + " WHERE " + campo + " = :CODIGO"}, {codigo});
  const bool existe = query.RecordCount() > 0;
  query.Close();
  return existe;
}

// Leaves the query open on the row for the caller to read and close, unlike Existe.
void Abrir(TIBQuery& query, const TObjetoGestion& posible, const SqlParam& codigo) {
  OpenSQL(query, {"SELECT * FROM " + posible.GetTabla() + " WHERE " + posible.GetCampoClave() + " = :CODIGO"},
          {codigo});
}

}  // namespace

bool ExistePosible(TIBQuery& query, const TObjetoGestion& posible, int32_t codigo) {
  return Existe(query, posible, {"CODIGO", codigo});
}

bool ExistePosible(TIBQuery& query, const TObjetoGestion& posible, const std::string& codigo) {
  return Existe(query, posible, {"CODIGO", codigo});
}

void AbrirPosible(TIBQuery& query, const TObjetoGestion& posible, int32_t codigo) {
  Abrir(query, posible, {"CODIGO", codigo});
}

void AbrirPosible(TIBQuery& query, const TObjetoGestion& posible, const std::string& codigo) {
  Abrir(query, posible, {"CODIGO", codigo});
}

// The variable is reused for both codes, so each one is taken over only when its own read
// succeeds; otherwise the province's code could end up as the country's.
void LeerProvinciaPais(TDataSet& ds, TProvincia& provincia, TPais& pais) {
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "PROVINCIA_", codigo)) provincia.SetCodigo(codigo);
  if (ReadIfPresent(ds, "PAIS_", codigo)) {
    provincia.GetPais().SetCodigo(codigo);
    pais.SetCodigo(codigo);
  }
}
