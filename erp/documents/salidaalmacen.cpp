#include "erp/documents/salidaalmacen.h"

#include "customers/cliente.h"
#include "erp/receivables/formapago.h"
#include "foundation/serie.h"
#include "platform/formats.h"

namespace {
// "0001/0000045": the series and number as documents show them.
std::string SerieNumero(const TDocumento& d) {
  return FormatFloat("0000", d.GetSerie()->GetSerie()) + "/" + FormatFloat("0000000", d.GetNumero());
}
}  // namespace

TSalidaAlmacen::TSalidaAlmacen()
    : cliente_(std::make_unique<TCliente>()), formaPago_(std::make_unique<TFormaPago>()) {
  NombreClase = "TSalidaAlmacen";
  Cliente = cliente_.get();
}
TSalidaAlmacen::~TSalidaAlmacen() = default;

int TSalidaAlmacen::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TSalidaAlmacen::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TSalidaAlmacen::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TSalidaAlmacen::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
std::string TSalidaAlmacen::GetDescripcion() {
  return std::string(Tipo == 9 ? "Pedido " : "Albar\xC3\xA1n ") + SerieNumero(*this);
}
