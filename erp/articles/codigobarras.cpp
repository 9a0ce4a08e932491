/*
 * Writes, checks and looks up barcode rows. Insertar and Actualizar name the same parameters in
 * their SQL, so both set the statement first and then share Enlazar to fill it from the owning
 * article. That owner is resolved through the variant when there is one, so it must be linked
 * before any call except BuscarPorCodigo, which works from the text alone and keeps its answer in
 * the object.
 */
#include "erp/articles/codigobarras.h"

#include "erp/articles/articulo.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

SqlParam TextoONulo(std::string_view nombre, const std::string& v) {
  return v.empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, v);
}

}  // namespace

const TArticulo* TCodigoBarras::GetArticulo() const { return desglose ? desglose->Articulo : articulo; }

int32_t TCodigoBarras::GetNumeroDesglose() const { return desglose ? desglose->Desglose : 0; }

// Dereferences the owner unchecked: Insertar tests it beforehand, while callers of Actualizar must
// have linked one. Empty subfamily, family and unit codes, and a VAT code of 0 or less, go in as
// NULL, not as an empty text or a 0.
void TCodigoBarras::Enlazar(TIBSQL& sql) const {
  const TArticulo& a = *GetArticulo();
  const int32_t iva = a.GetIvaVenta().GetCodigo();
  BindParams(sql, {{"codigo_", codigo_},
                   {"tipo", tipo},
                   {"articulo_", a.GetCodigo()},
                   TextoONulo("subfamilia_", a.GetSubFamilia().GetCodigo()),
                   TextoONulo("familia_", a.GetSubFamilia().GetFamilia().GetCodigo()),
                   iva > 0 ? SqlParam("iva_", iva) : SqlParam("iva_", SqlNull),
                   TextoONulo("magnitud_", a.GetMagnitud().GetCodigo()),
                   {"desglose_", GetNumeroDesglose()}});
}

int TCodigoBarras::Insertar(TIBSQL& sql) {
  if (codigo_.empty() || !GetArticulo() || GetArticulo()->GetCodigo().empty()) return 0;
  SetSQL(sql, {"INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, SUBFAMILIA_, FAMILIA_, IVA_, MAGNITUD_, DESGLOSE_) "
               "VALUES (:codigo_, :tipo, :articulo_, :subfamilia_, :familia_, :iva_, :magnitud_, :desglose_)"});
  Enlazar(sql);
  return ExecSQL(sql);
}

int TCodigoBarras::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE CODIGOBARRAS SET magnitud_ = :magnitud_, iva_ = :iva_, subfamilia_ = :subfamilia_, familia_ = "
               ":familia_, tipo = :tipo, desglose_ = :desglose_ WHERE articulo_ = :articulo_ AND codigo_ = :codigo_"});
  Enlazar(sql);
  return ExecSQL(sql);
}

bool TCodigoBarras::Existe(TIBQuery& query) {
  OpenSQL(
      query,
      {"SELECT * FROM CODIGOBARRAS WHERE articulo_ = :articulo_ AND codigo_ = :codigo_  AND desglose_ = :desglose_"},
      {{"articulo_", GetArticulo()->GetCodigo()}, {"codigo_", codigo_}, {"desglose_", GetNumeroDesglose()}});
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

// A text held by two articles counts as not found, like one held by none: the results stay empty
// and 0, so no article is picked arbitrarily.
bool TCodigoBarras::BuscarPorCodigo(TIBQuery& query, const std::string& codigo) {
  ArticuloHallado.clear();
  DesgloseHallado = 0;
  OpenSQL(query, {"SELECT articulo_, desglose_ FROM CODIGOBARRAS WHERE codigo_ = :codigo"}, {{"codigo", codigo}});
  const bool hallado = query.RecordCount() == 1;
  if (hallado) {
    ArticuloHallado = query.FieldByName("ARTICULO_").AsString();
    DesgloseHallado = query.FieldByName("DESGLOSE_").AsInteger();
  }
  query.Close();
  return hallado;
}
