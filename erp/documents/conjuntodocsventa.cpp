/*
 * Empties the owned list, by call or on destruction, counting the entries before they go.
 */
#include "erp/documents/conjuntodocsventa.h"

#include "erp/documents/documentoventa.h"

TConjuntoDocsVenta::TConjuntoDocsVenta() = default;

TConjuntoDocsVenta::~TConjuntoDocsVenta() { Limpiar(); }

int TConjuntoDocsVenta::Limpiar() {
  const int n = int(Documentos.size());
  Documentos.clear();
  return n;
}
