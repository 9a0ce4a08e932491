/*
 * Builds and destroys the purchase base here, where TProveedor is a complete type.
 */
#include "erp/documents/documentocompra.h"

#include "erp/articles/proveedor.h"

TDocumentoCompra::TDocumentoCompra() : Proveedor(std::make_unique<TProveedor>()) {
  EsFactura = 1;
  NombreClase = "TDocumentoCompra";
}

TDocumentoCompra::~TDocumentoCompra() = default;
