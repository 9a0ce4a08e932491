#pragma once
// The advance payments of a stock document, declared once for both sides:
// TSalidaAlmacen keeps customer advances (TVtoAnticipoCobro, VTOANTICOBRO)
// and TEntradaAlmacen supplier ones (TVtoAnticipoPago, VTOANTIPAGO). Each
// side derives from TDocumentoAnticipos<itself, its advance class>; the steps
// are written once, in anticipos.cpp, with the tables and texts of the side,
// and made there for the two sides only.
//
// Two lists: the document's own advances, and those referenced (for a
// delivery note the advances of other documents it uses, for an order the
// uses of its own).
//
// Ownership: the document owns both lists and every advance in them; an own
// advance points back at the document without owning it. Lifetime: the
// lists go with the document. Threads: one thread at a time; database work
// on the caller's statement or query, never committed here.
#include <memory>
#include <vector>

#include "erp/documents/documentostock.h"

class TEntradaAlmacen;
class TSalidaAlmacen;
class TVtoAnticipoCobro;
class TVtoAnticipoPago;

template <class Doc, class Vto>
class TDocumentoAnticipos : public TDocumentoStock {
 public:
  using Anticipos = std::vector<std::unique_ptr<Vto>>;

  ~TDocumentoAnticipos() override;

  // Load both lists (own advances, then the referenced ones of a type 9 or
  // 10 document), delete the stored ones with every reference, store them
  // with their collection or payment movements, and the references alone.
  // The Limpiar ones free a list and say how many it held.
  int CargarAnticipos(TIBQuery& query);
  void EliminarAnticipos(TIBSQL& sql);
  int GuardarAnticipos(TIBSQL& sql);
  int GuardarReferenciasAnticipos(TIBSQL& sql);
  void EliminarReferenciasAnticipos(TIBSQL& sql);
  // A save's: deletes the stored advances, then stores the own ones (with
  // the references) or, when there are none, the references alone. An
  // advance whose due date holds movements the save does not write (a
  // refund entered afterwards) is neither deleted nor written again.
  void RegrabarAnticipos(TIBSQL& sql) override;
  int LimpiarAnticipos();
  int LimpiarAnticiposReferenciados();
  Anticipos& GetAnticipos() { return anticipos_; }
  Anticipos& GetAnticiposReferenciados() { return anticiposReferenciados_; }

 protected:
  // `lado`, `nombre`: as TDocumentoStock takes them.
  TDocumentoAnticipos(const TLadoAlmacen& lado, const char* nombre);

 private:
  Anticipos anticiposReferenciados_;
  Anticipos anticipos_;
};

extern template class TDocumentoAnticipos<TSalidaAlmacen, TVtoAnticipoCobro>;
extern template class TDocumentoAnticipos<TEntradaAlmacen, TVtoAnticipoPago>;
