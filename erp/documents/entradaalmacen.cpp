#include "erp/documents/entradaalmacen.h"

#include "erp/articles/proveedor.h"
#include "erp/receivables/formapago.h"
#include "foundation/serie.h"
#include "platform/formats.h"

TEntradaAlmacen::TEntradaAlmacen()
    : proveedor_(std::make_unique<TProveedor>()), formaPago_(std::make_unique<TFormaPago>()) {
  NombreClase = "TEntradaAlmacen";
}
TEntradaAlmacen::~TEntradaAlmacen() = default;

int TEntradaAlmacen::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TEntradaAlmacen::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TEntradaAlmacen::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TEntradaAlmacen::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
std::string TEntradaAlmacen::GetDescripcion() {
  const char* nombre = Tipo == 9 ? "Pedido de compra " : Tipo == 8 ? "Presupuesto de compra " : "Albar\xC3\xA1n de compra ";
  return nombre + FormatFloat("0000", GetSerie()->GetSerie()) + "/" + FormatFloat("0000000", Numero);
}
