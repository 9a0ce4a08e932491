// The stock line's own database operations: references, discounts,
// quantities, picture and e-invoice data.
#include "erp/documents/lineaalmacen.h"

#include "platform/errors.h"

namespace {
[[noreturn]] void Pendiente(const char* op) {
  throw Exception(std::string("TLineaAlmacen.") + op + ": operaci\xC3\xB3n no disponible");
}
}  // namespace

bool TLineaAlmacen::Cargar(TIBQuery&) { Pendiente("Cargar"); }
void TLineaAlmacen::GuardarReferencia(TIBSQL&, TLineaAlmacen*, TLineaAlmacen*) { Pendiente("GuardarReferencia"); }
void TLineaAlmacen::ActualizarReferencias(TIBSQL&) { Pendiente("ActualizarReferencias"); }
int TLineaAlmacen::CargarDescuentos(TIBQuery&) { Pendiente("CargarDescuentos"); }
int TLineaAlmacen::GuardarDatosFACe(TIBSQL&) { Pendiente("GuardarDatosFACe"); }
int TLineaAlmacen::IncrementarCantServida(TIBSQL&, double) { Pendiente("IncrementarCantServida"); }
int TLineaAlmacen::IncrementarCantPedida(TIBSQL&, double) { Pendiente("IncrementarCantPedida"); }
int TLineaAlmacen::ActualizarCompra(TIBSQL&, double) { Pendiente("ActualizarCompra"); }
int TLineaAlmacen::CargarImagen(TIBQuery&) { Pendiente("CargarImagen"); }
