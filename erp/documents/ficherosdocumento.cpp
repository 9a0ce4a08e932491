// Attachments of a document, keyed by its type, series and number.
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/documento.h"
#include "foundation/cargarlista.h"
#include "foundation/ficherosobjeto.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {
// Takes the common statement base, so inserts, deletes and queries bind the same key. The key is
// read from the document at each call, so its series must be set and its number settled
// beforehand.
void BindDocumentKey(TIBCustomSQL& sql, const TDocumento& doc) {
  sql.ParamByName("TIPO_").SetInteger(doc.GetTipo());
  sql.ParamByName("SERIE_").SetInteger(doc.GetSerie()->GetSerie());
  sql.ParamByName("NUMERO_").SetInteger(doc.GetNumero());
}
}  // namespace

TConjuntoFicherosDocumento::TConjuntoFicherosDocumento(TDocumento* owner, std::string tabla)
    : TConjuntoFicherosAdjuntos(std::move(tabla)), owner_(owner) {}

// Only inserts: rows already stored under the key stay, so saving a list again without Eliminar
// first sends the same files twice.
void TConjuntoFicherosDocumento::Guardar(TIBSQL& sql) {
  for (const auto& f : lista_) {
    SetSQL(sql, {"INSERT INTO " + tabla_ + " (TIPO_,SERIE_,NUMERO_,DESCRIPCION,PATH,DOCUMENTO,FECHA)",
                 "VALUES (:TIPO_,:SERIE_,:NUMERO_,:DESCRIPCION,:PATH,:DOCUMENTO,:FECHA)"});
    BindDocumentKey(sql, *owner_);
    BindAttachment(sql, *f);
    sql.ExecQuery();
  }
  sql.Close();
}

// Deletes by the document's key, whatever the list holds, and leaves the list in memory as it was.
void TConjuntoFicherosDocumento::Eliminar(TIBSQL& sql) {
  SetSQL(sql, {"DELETE FROM " + tabla_ + " WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_"});
  BindDocumentKey(sql, *owner_);
  ExecSQL(sql);
}

int TConjuntoFicherosDocumento::Cargar(TIBQuery& query) {
  // The list is emptied before the query runs, so attachments added but not saved are gone after a
  // load.
  Limpiar();
  SetSQL(query, {"SELECT PATH,DESCRIPCION, DOCUMENTO, FECHA FROM " + tabla_ + " F",
                 "WHERE F.TIPO_=:TIPO_ AND F.SERIE_=:SERIE_ AND F.NUMERO_=:NUMERO_"});
  BindDocumentKey(query, *owner_);
  return CargarLista(query, lista_);
}
