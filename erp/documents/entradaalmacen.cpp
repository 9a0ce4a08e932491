/*
 * Builds the incoming document on its side's tables and copies it. Copiar takes the supplier
 * first, then the shared stock part, then the special-tax amounts.
 */
#include "erp/documents/entradaalmacen.h"

#include "erp/articles/proveedor.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/iva.h"

TEntradaAlmacen::TEntradaAlmacen()
    : TDocumentoAnticipos(kLadoEntrada, "TEntradaAlmacen"),
      proveedor_(std::make_unique<TProveedor>()),
      ivaImpEspecial_(std::make_unique<TIva>()) {}

TEntradaAlmacen::~TEntradaAlmacen() = default;

// Setting the incoming owner also clears the line's outgoing one, so a line never points at both.
void TEntradaAlmacen::EnlazarLinea(TLineaAlmacen& linea) { linea.SetEntradaAlmacen(this); }

TEntradaAlmacen& TEntradaAlmacen::Copiar(const TEntradaAlmacen& o) {
  proveedor_->Copiar(*o.proveedor_);
  CopiarStock(o);
  NOMPROVEEDOR = o.NOMPROVEEDOR;
  ivaImpEspecial_->Copiar(*o.ivaImpEspecial_);
  TOTALIMPESPECIAL = o.TOTALIMPESPECIAL, IMPIVAIMPESPECIAL = o.IMPIVAIMPESPECIAL, RECIMPESPECIAL = o.RECIMPESPECIAL;
  return *this;
}
