// Attachments of a document, keyed by its type, series and number.
#include "foundation/documento.h"
#include "foundation/ficherosobjeto.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"

namespace {
// Shared by the insert, the delete and the select, so each of them must name its key parameters
// exactly TIPO_, SERIE_ and NUMERO_. The document needs a series, because the number stored is
// read through it.
void BindDocumentKey(TIBCustomSQL& sql, const TDocumento& doc) {
  sql.ParamByName("TIPO_").SetInteger(doc.GetTipo());
  sql.ParamByName("SERIE_").SetInteger(doc.GetSerie()->GetSerie());
  sql.ParamByName("NUMERO_").SetInteger(doc.GetNumero());
}
}  // namespace

TConjuntoFicherosDocumento::TConjuntoFicherosDocumento(TDocumento* owner, std::string tabla)
    : TConjuntoFicherosAdjuntos(std::move(tabla)), owner_(owner) {}

// Inserts without removing what is stored, so replacing a saved set takes Eliminar first. The key
// is read from the document at this moment, so its type, series and number must be final before
// the call.
void TConjuntoFicherosDocumento::Guardar(TIBSQL& sql) {
  for (const auto& f : lista_) {
    sql.Close();
    sql.SQL.Clear();
    sql.SQL.Add("INSERT INTO " + tabla_ + " (TIPO_,SERIE_,NUMERO_,DESCRIPCION,PATH,DOCUMENTO,FECHA)");
    sql.SQL.Add("VALUES (:TIPO_,:SERIE_,:NUMERO_,:DESCRIPCION,:PATH,:DOCUMENTO,:FECHA)");
    BindDocumentKey(sql, *owner_);
    BindAttachment(sql, *f);
    sql.ExecQuery();
  }
  sql.Close();
}

void TConjuntoFicherosDocumento::Eliminar(TIBSQL& sql) {
  sql.Close();
  sql.SQL.Clear();
  sql.SQL.Add("DELETE FROM " + tabla_ + " WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_");
  BindDocumentKey(sql, *owner_);
  sql.ExecQuery();
  sql.Close();
}

int TConjuntoFicherosDocumento::Cargar(TIBQuery& query) {
  // Emptied before the query runs: attachments added but not saved are dropped, and a failing
  // query leaves an empty set.
  Limpiar();
  query.Close();
  query.SQL.Clear();
  query.SQL.Add("SELECT PATH,DESCRIPCION, DOCUMENTO, FECHA FROM " + tabla_ + " F");
  query.SQL.Add("WHERE F.TIPO_=:TIPO_ AND F.SERIE_=:SERIE_ AND F.NUMERO_=:NUMERO_");
  if (!query.Prepared()) query.Prepare();
  BindDocumentKey(query, *owner_);
  query.Open();
  return ReadRows(query);
}
