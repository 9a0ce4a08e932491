#pragma once
// The attached files of one document (a booking, a sale or purchase
// document), kept in the owner's own table keyed by type, series and number.
// Owned by the document (TDocumento::GetFicheros), which it points back to
// without owning; lives as long as the document. Not thread-safe: used by the
// thread that uses its document.
#include <string>

#include "foundation/ficherosobjeto.h"

class TDocumento;
class TIBQuery;
class TIBSQL;

// Attachments of a document, keyed by type, series and number.
class TConjuntoFicherosDocumento : public TConjuntoFicherosAdjuntos {
 public:
  TConjuntoFicherosDocumento(TDocumento* owner, std::string tabla);

  void Guardar(TIBSQL& sql) override;
  void Eliminar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;

  TDocumento* GetPropietario() const { return owner_; }

 private:
  TDocumento* owner_;  // not owned
};
