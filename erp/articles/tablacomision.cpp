/*
 * Keeps a commission table as an ordered list of lines and stores it as rows that share its
 * number. Loading and copying both add lines through AgregarLinea, which sets their owner and
 * position, so list order decides the numbering. Saving does not compare old and new lines:
 * Actualizar deletes the stored rows and lets Insertar write the list again.
 */
#include "erp/articles/tablacomision.h"

#include "erp/articles/elementolista.h"
#include "erp/articles/lineatablacomision.h"
#include "foundation/codigolibre.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Table numbers are small integers.
constexpr int32_t kUltimaTabla = 0x7FFF;

}  // namespace

TTablaComision::TTablaComision()
    : TObjetoGestion({"COMISIONVENDEDOR", "TABLACOMISION_", "Tabla de comisiones", "TCOMIS"}) {}

TTablaComision::~TTablaComision() = default;

int TTablaComision::LimpiarLineas() { return Vaciar(lineas_); }

void TTablaComision::Limpiar() {
  codigo_ = 0;
  LimpiarLineas();
  MarcarNuevo();
}

Variant TTablaComision::SiguienteCodigoLibre(TIBQuery& query) {
  // A table has one row per line, so GROUP BY reduces them to one entry per number, in ascending
  // order for the search.
  return Variant(PrimerCodigoLibre(
      query, {"SELECT tablacomision_ FROM COMISIONVENDEDOR GROUP BY tablacomision_ ORDER BY tablacomision_ ASC;"}, {},
      kUltimaTabla));
}

void TTablaComision::CargarDeDataSet(TDataSet& ds) {
  codigo_ = int16_t(ds.FieldByName("TABLACOMISION_").AsInteger());
  LimpiarLineas();
  // A data set without the line columns loads the number alone and leaves the list empty.
  if (ds.FindField("ARTICULO_")) {
    for (; !ds.Eof(); ds.Next()) {
      if (ds.FieldByName("NUM_LIN").AsInteger() < 0) continue;  // the placeholder of an empty table
      auto linea = std::make_unique<TLineaTablaComision>();
      linea->CargarDeDataSet(ds);
      AgregarLinea(linea.release());
    }
  }
  MarcarLeido();
}

int TTablaComision::Insertar(TIBSQL& sql) {
  if (lineas_.empty()) {
    // Without this row an empty table would leave no trace, and SiguienteCodigoLibre would not see
    // its number as taken.
    ExecSQL(sql, {"INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN) VALUES (:TABLACOMISION_, :NUM_LIN)"},
            {{"TABLACOMISION_", int32_t(codigo_)}, {"NUM_LIN", int32_t(-1)}});
    return 1;
  }
  int guardadas = 0;
  for (const auto& l : lineas_)
    if (l->Insertar(sql) > 0) ++guardadas;
  return guardadas;
}

int TTablaComision::Consultar(TIBQuery& query) {
  // The outer joins keep rows whose article, subfamily or family is NULL, the placeholder among
  // them; inner joins would drop them.
  OpenSQL(query,
          {"SELECT T.TABLACOMISION_, T.NUM_LIN, T.ARTICULO_, T.SUBFAMILIA_, T.FAMILIA_, T.COMISION, A.NOMBRE AS "
           "NOMART, F.NOMBRE AS NOMFAM, S.NOMBRE AS NOMSUBF",
           "FROM COMISIONVENDEDOR T LEFT OUTER JOIN ARTICULO A ON T.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN SUBFAMILIA S "
           "ON T.SUBFAMILIA_=S.SUBFAMILIA_ LEFT OUTER JOIN FAMILIA F ON T.FAMILIA_=F.FAMILIA_",
           "WHERE T.TABLACOMISION_=:CODIGO", "ORDER BY T.TABLACOMISION_ ASC, T.NUM_LIN ASC;"},
          {{"CODIGO", int32_t(codigo_)}});
  return CargarFilaConsultada(query);
}

int TTablaComision::Actualizar(TIBSQL& sql) {
  // The old rows go with a statement of its own: a delete that fails must
  // stop the update instead of leaving the old lines beside the new ones.
  ExecSQL(sql, {"DELETE FROM COMISIONVENDEDOR WHERE TABLACOMISION_ = :TABLACOMISION_"},
          {{"TABLACOMISION_", int32_t(codigo_)}});
  const int filas = Insertar(sql);
  MarcarLeido();
  return filas;
}

Variant TTablaComision::GetClave() const { return Variant(int(codigo_)); }
void TTablaComision::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? 0 : int16_t(clave.AsInteger()); }

TTablaComision& TTablaComision::Copiar(const TTablaComision& origen) {
  // Copying a table onto itself would otherwise free the very lines the loop is about to read.
  if (&origen == this) return *this;
  LimpiarLineas();
  codigo_ = origen.codigo_;
  for (const auto& l : origen.lineas_) {
    auto copia = std::make_unique<TLineaTablaComision>();
    copia->Copiar(*l);
    AgregarLinea(copia.release());
  }
  return *this;
}

void TTablaComision::AgregarLinea(TLineaTablaComision* linea) {
  if (!linea) return;
  linea->SetTabla(this);
  lineas_.emplace_back(linea);
  // Numbered after the append, so the size already counts this line: the first gives 1 - 1 = 0.
  linea->SetNumLinea(int32_t(lineas_.size()) - 1);
}

TLineaTablaComision* TTablaComision::GetLinea(int32_t index) const { return &ElementoDe(lineas_, index); }
