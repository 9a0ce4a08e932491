#pragma once
// Incoming stock documents (header ENTRADAALMACEN keyed by TIPO_, SERIE_,
// NUMEROENTRADA_; lines LINEAENTRADA; Intrastat rows with ES 'E'): purchase
// quotations (8), purchase orders (9), goods receipts (10) and transfer,
// inventory and manufacturing documents (20-22). The purchase twin of
// TSalidaAlmacen: on what every stock document does (TDocumentoStock:
// numbering, stored lines in step with the line list, served and ordered
// states) it adds the copy and the supplier advances (anticipos.cpp). Reading and
// writing the header is the subclasses' (TAlbaranCompra and its heirs): here
// those operations do nothing. Plain objects also serve as data holders.
//
// Ownership: the document owns its supplier, special-tax VAT and both
// advance lists, and through TDocumentoStock its warehouse, seller, carriage
// VAT, payment method and lines; the holding purchase invoice is not owned.
// Threads: one thread at a time; database work on the caller's statement or
// query, never committed here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/documentostock.h"

class TIva;
class TLineaAlmacen;
class TProveedor;
class TVtoAnticipoPago;

class TEntradaAlmacen : public TDocumentoStock {
 public:
  using Anticipos = std::vector<std::unique_ptr<TVtoAnticipoPago>>;

  TEntradaAlmacen();
  ~TEntradaAlmacen() override;

  // Makes this document a copy of `origen`: its objects, amounts and flags
  // and copies of its lines (pointing at this document); not its remarks,
  // special-tax percentage, advances or invoice data. Returns *this.
  TEntradaAlmacen& Copiar(const TEntradaAlmacen& origen);

  // Supplier advances, as TSalidaAlmacen's customer ones (anticipos.cpp).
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
  Anticipos anticiposReferenciados_;
  Anticipos anticipos_;
};
