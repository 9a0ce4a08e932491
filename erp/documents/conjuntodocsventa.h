#pragma once
// The sales documents open on one table position of the point of sale
// (tickets, point-of-sale invoices ...). The front end that serves the table
// fills the list; here it is only held and emptied.
//
// Ownership: the list owns its documents; emptying it (Limpiar, or the
// destructor) deletes them. Its table position (TLocalizador) owns the list.
// Threads: one thread at a time; no database work.
#include <memory>
#include <vector>

class TDocumentoVenta;

class TConjuntoDocsVenta {
 public:
  TConjuntoDocsVenta();
  ~TConjuntoDocsVenta();
  TConjuntoDocsVenta(const TConjuntoDocsVenta&) = delete;
  TConjuntoDocsVenta& operator=(const TConjuntoDocsVenta&) = delete;

  // Deletes every document held (empty entries skipped) and empties the
  // list; returns how many entries it had.
  int Limpiar();

  std::vector<std::unique_ptr<TDocumentoVenta>> Documentos;
};
