#include "erp/documents/lineaalmacen.h"

#include "erp/articles/articulo.h"
#include "erp/documents/documento.h"

TLineaAlmacen::TLineaAlmacen() : articulo_(std::make_unique<TArticulo>()) {}
TLineaAlmacen::~TLineaAlmacen() = default;
