/*
 * Stores and loads a sales invoice together with its link to the invoice it corrects. Both storing
 * methods follow one path: check that the corrected invoice has a row, let the base class write,
 * then have Enlazar add the link with further updates. Both loaders let the base class read the
 * row and then build the corrected invoice from its key columns. That object carries just a series
 * and number, enough for the check and the link.
 */
#include "erp/invoices/facturasalidarectificativa.h"

#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/notifier.h"

TFacturaSalidaRectificativa::TFacturaSalidaRectificativa() {
  Tipo = 29;
  FRARECTIFICATIVA = 1;
}

void TFacturaSalidaRectificativa::SetRectificada(std::unique_ptr<TFacturaSalidaAlmacen> f) {
  rectificada_ = std::move(f);
}

bool TFacturaSalidaRectificativa::RectificadaExiste(TIBSQL& sql, const char* titulo) {
  // A query of its own in the statement's transaction, so rows not yet committed are seen and sql
  // is left free for the caller.
  TIBQuery consulta(sql.Database(), sql.Transaction());
  if (rectificada_ && rectificada_->Existe(consulta)) return true;
  MessageBox("\xC2\xA1La factura a rectificar no existe!", titulo, MsgKind::Error);
  return false;
}

// Names the corrected invoice on the row; without due dates of its own the
// invoice takes the corrected one's COBRADO.
int TFacturaSalidaRectificativa::Enlazar(TIBSQL& sql) {
  const SqlParams clave = {{"SERIE_", Serie->GetSerie()}, {"FACTURA_", Numero}};
  SetSQL(sql,
         {"UPDATE FACTURA SET ", "NUMFRA_RECTIFICADA_=:NUMFRA_RECTIFICADA, SERIEFRA_RECTIFICADA_=:SERIEFRA_RECTIFICADA",
          "WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_"});
  BindParams(sql, clave);
  BindParams(sql, {{"NUMFRA_RECTIFICADA", rectificada_->GetNumero()},
                   {"SERIEFRA_RECTIFICADA", rectificada_->GetSerie()->GetSerie()}});
  int filas = ExecSQL(sql);
  // Runs after the link is stored, because the subselect finds the corrected invoice through it.
  // If that one has COBRADO 'S', this one gets 'S'. Its row count replaces that of the first
  // update.
  if (GetVencimientos().empty())
    filas = ExecSQL(sql,
                    {"UPDATE FACTURA FR SET FR.COBRADO=",
                     "(SELECT FO.COBRADO FROM FACTURA FO WHERE FO.SERIE_=FR.SERIEFRA_RECTIFICADA_ AND "
                     "FO.FACTURA_=FR.NUMFRA_RECTIFICADA_)",
                     "WHERE FR.SERIE_=:SERIE_ AND FR.FACTURA_=:FACTURA_"},
                    clave);
  return filas;
}

int TFacturaSalidaRectificativa::Insertar(TIBSQL& sql) {
  if (!RectificadaExiste(sql, "Guardar Factura Rectificativa")) return 0;
  // The insert has to come first: Enlazar only updates, and would match no row before it.
  TFacturaSalidaAlmacen::Insertar(sql);
  return Enlazar(sql);
}

int TFacturaSalidaRectificativa::Actualizar(TIBSQL& sql) {
  if (!RectificadaExiste(sql, "Actualizar Factura Rectificativa")) return 0;
  TFacturaSalidaAlmacen::Actualizar(sql);
  return Enlazar(sql);
}

// Replaces the held object even when the row names no corrected invoice, so a pointer that is not
// null does not prove that the link exists; RectificadaExiste asks the database.
void TFacturaSalidaRectificativa::LeerRectificada(TDataSet& ds) {
  auto f = std::make_unique<TFacturaSalidaAlmacen>();
  int32_t v = 0;
  if (ReadIfPresent(ds, "SERIEFRA_RECTIFICADA_", v)) f->GetSerie()->SetSerie(v);
  v = 0;
  if (ReadIfPresent(ds, "NUMFRA_RECTIFICADA_", v)) f->SetNumero(v);
  rectificada_ = std::move(f);
}

void TFacturaSalidaRectificativa::CargarDeDataSet(TIBQuery& fila) {
  TFacturaSalidaAlmacen::CargarDeDataSet(fila);
  LeerRectificada(fila);
}

int TFacturaSalidaRectificativa::CargarDeListado(TDataSet& ds) {
  TFacturaSalidaAlmacen::CargarDeListado(ds);
  LeerRectificada(ds);
  return 1;
}
