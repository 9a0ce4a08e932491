/*
 * Keeps a list of attachments in memory and writes it to, or rebuilds it from, a database table.
 * The attachment columns are bound in one helper shared by the kinds of set, while the master-data
 * set asks its owner for the key value each time a statement is built. The owner must therefore
 * outlive the set and have its key in place before a save, load or delete.
 */
#include "foundation/ficherosobjeto.h"

#include "foundation/cargarlista.h"
#include "foundation/dbfields.h"
#include "foundation/objetogestion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

void TFicheroAdjunto::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "DESCRIPCION", Descripcion);
  ReadIfPresent(ds, "PATH", Path);
  if (TField* f = ds.FindField("DOCUMENTO")) {
    // NULL has to reset the content, or bytes from an earlier load would remain; a dataset without
    // the column leaves them alone.
    if (f->IsNull()) Documento.reset();
    else Documento = f->AsBytes();
  }
  ReadIfPresent(ds, "FECHA", Fecha);
}

// ---- the set ----

TConjuntoFicherosAdjuntos::TConjuntoFicherosAdjuntos(std::string tabla) : tabla_(std::move(tabla)) {}

TConjuntoFicherosAdjuntos::~TConjuntoFicherosAdjuntos() { Limpiar(); }

TFicheroAdjunto* TConjuntoFicherosAdjuntos::GetElemento(int32_t index) const {
  if (index < 0 || index >= int32_t(lista_.size())) throw EListError(Format("List index out of bounds (%d)", index));
  return lista_[size_t(index)].get();
}

// The returned pointer stays valid while the list grows, since the vector moves only the owning
// pointers, and ends with Limpiar, Cargar or the set itself.
TFicheroAdjunto* TConjuntoFicherosAdjuntos::Add(std::unique_ptr<TFicheroAdjunto> f) {
  lista_.push_back(std::move(f));
  return lista_.back().get();
}

void TConjuntoFicherosAdjuntos::Limpiar() { lista_.clear(); }

void TConjuntoFicherosAdjuntos::BindAttachment(TIBSQL& sql, const TFicheroAdjunto& f) {
  sql.ParamByName("DESCRIPCION").SetString(f.Descripcion);
  sql.ParamByName("PATH").SetString(f.Path);
  // Tests whether there is content, not its length: an empty but present document is still bound
  // as a blob.
  if (f.Documento) sql.ParamByName("DOCUMENTO").SetBlob(*f.Documento);
  else sql.ParamByName("DOCUMENTO").Clear();
  // A zero date, the default of a new attachment, stands for no date and is stored as NULL.
  if (f.Fecha.Val == 0.0) sql.ParamByName("FECHA").Clear();
  else sql.ParamByName("FECHA").SetDateTime(f.Fecha);
}

// ---- attachments of a master-data object ----

TConjuntoFicherosObjeto::TConjuntoFicherosObjeto(TObjetoGestion* owner, std::string tabla, std::string campoClave)
    : TConjuntoFicherosAdjuntos(std::move(tabla)), owner_(owner), campoClave_(std::move(campoClave)) {}

void TConjuntoFicherosObjeto::Guardar(TIBSQL& sql) {
  for (const auto& f : lista_) {
    SetSQL(sql, {"INSERT INTO " + tabla_ + " (" + campoClave_ + ",DESCRIPCION,PATH,DOCUMENTO,FECHA)",
                 "VALUES (:KEYVALUE,:DESCRIPCION,:PATH,:DOCUMENTO,:FECHA)"});
    // The statement text is set again for each attachment, so the key is bound again on each pass
    // too.
    sql.ParamByName("KEYVALUE").SetVariant(owner_->GetClave());
    BindAttachment(sql, *f);
    sql.ExecQuery();
  }
  sql.Close();
}

void TConjuntoFicherosObjeto::Eliminar(TIBSQL& sql) {
  SetSQL(sql, {"DELETE FROM " + tabla_ + " WHERE " + campoClave_ + "=:KEYVALUE"});
  sql.ParamByName("KEYVALUE").SetVariant(owner_->GetClave());
  ExecSQL(sql);
}

int TConjuntoFicherosObjeto::Cargar(TIBQuery& query) {
  // Drops attachments that were added but not yet saved.
  Limpiar();
  SetSQL(query,
         {"SELECT PATH,DESCRIPCION, DOCUMENTO, FECHA FROM " + tabla_ + " F", "WHERE F." + campoClave_ + "=:KEYVALUE"});
  query.ParamByName("KEYVALUE").SetVariant(owner_->GetClave());
  return CargarLista(query, lista_);
}
