#pragma once
// Incoming stock documents (header ENTRADAALMACEN keyed by TIPO_, SERIE_,
// NUMEROENTRADA_; lines LINEAENTRADA; Intrastat rows with ES 'E'): purchase
// quotations (8), purchase orders (9), goods receipts (10) and transfer,
// inventory and manufacturing documents (20-22). The purchase twin of
// TSalidaAlmacen: on what every stock document does (TDocumentoStock:
// numbering, stored lines in step with the line list, served and ordered
// states) it adds the copy; its supplier advances are TDocumentoAnticipos'
// (documentoanticipos.h). Reading and writing the header is the subclasses'
// (TAlbaranCompra and its heirs): here those operations do nothing. Plain
// objects also serve as data holders.
//
// Ownership: the document owns its supplier and special-tax VAT, through
// TDocumentoAnticipos both advance lists, and through TDocumentoStock its
// warehouse, seller, carriage VAT, payment method and lines; the holding
// purchase invoice is not owned.
// Threads: one thread at a time; database work on the caller's statement or
// query, never committed here.
#include <cstdint>
#include <memory>
#include <string>

#include "erp/documents/documentoanticipos.h"

class TIva;
class TLineaAlmacen;
class TProveedor;
class TVtoAnticipoPago;

class TEntradaAlmacen : public TDocumentoAnticipos<TEntradaAlmacen, TVtoAnticipoPago> {
 public:
  TEntradaAlmacen();
  ~TEntradaAlmacen() override;

  // Makes this document a copy of `origen`: its objects, amounts and flags
  // and copies of its lines (pointing at this document); not its remarks,
  // special-tax percentage, advances or invoice data. Returns *this.
  TEntradaAlmacen& Copiar(const TEntradaAlmacen& origen);

  TProveedor& GetProveedor() const { return *proveedor_; }
  TIva& GetIvaImpEspecial() const { return *ivaImpEspecial_; }
  const std::string& GetNomProveedor() const { return NOMPROVEEDOR; }

  void SetFactura(int32_t v) { FACTURA_ = v; }

  // ---- header fields of ENTRADAALMACEN beyond the shared ones ----
  std::string NOMPROVEEDOR;
  double PORIMPESPECIAL = 0, TOTALIMPESPECIAL = 0, IMPIVAIMPESPECIAL = 0, RECIMPESPECIAL = 0;
  int32_t FACTURA_ = 0;

 protected:
  void EnlazarLinea(TLineaAlmacen& linea) override;

 private:
  std::unique_ptr<TProveedor> proveedor_;
  std::unique_ptr<TIva> ivaImpEspecial_;
};
