#pragma once
// The column tables of a sales invoice, shared by its storing and loading
// sources (not for other callers): the FACTURA row and the joined FACe
// header. Built once, read-only afterwards (foundation/columnas.h).
#include "foundation/columnas.h"

class TFacturaSalidaAlmacen;

struct ColumnasFacturaVenta {
  // FACTURA: the insert's and update's columns, read back by the loaders.
  static const TColumnas<TFacturaSalidaAlmacen>& Todas();
  // FACE_AMP_CABE_FAC as the header load joins it (read only).
  static const TColumnas<TFacturaSalidaAlmacen>& Face();
};
