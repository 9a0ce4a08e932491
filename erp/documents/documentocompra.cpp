#include "erp/documents/documentocompra.h"

#include "erp/articles/proveedor.h"
#include "erp/pos/localizador.h"
#include "erp/pos/turno.h"

TDocumentoCompra::TDocumentoCompra()
    : Turno(std::make_unique<TTurno>()),
      Localizador(std::make_unique<TLocalizador>()),
      Proveedor(std::make_unique<TProveedor>()) {
  EsFactura = 1;
  NombreClase = "TDocumentoCompra";
}

TDocumentoCompra::~TDocumentoCompra() = default;
