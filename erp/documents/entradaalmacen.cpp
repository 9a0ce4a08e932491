#include "erp/documents/entradaalmacen.h"

#include "erp/articles/almacen.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/articles/vendedor.h"
#include "erp/masters/formapago.h"
#include "erp/receivables/vtoanticipo.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

TEntradaAlmacen::TEntradaAlmacen()
    : almacen_(std::make_unique<TAlmacen>()),
      proveedor_(std::make_unique<TProveedor>()),
      vendedor_(std::make_unique<TVendedor>()),
      ivaPortes_(std::make_unique<TIva>()),
      ivaImpEspecial_(std::make_unique<TIva>()),
      formaPago_(std::make_unique<TFormaPago>()) {
  Cobrado = 0;
  Fecha = Now();
  Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, "FICHERO_ENTRADAALMACEN");
  MueveStock = 1;
  PreciosFijos = 1;
  NombreClase = "TEntradaAlmacen";
}

TEntradaAlmacen::~TEntradaAlmacen() {
  LimpiarAnticipos();
  LimpiarAnticiposReferenciados();
  TEntradaAlmacen::LimpiarLineas();
}

int TEntradaAlmacen::Eliminar(TIBSQL&) { return 0; }
int TEntradaAlmacen::Actualizar(TIBSQL&) { return 0; }
int TEntradaAlmacen::Insertar(TIBSQL&) { return 0; }
int TEntradaAlmacen::Cargar(TIBQuery&) { return 0; }
int TEntradaAlmacen::CargarDeDataSet(TDataSet&) { return 0; }
int TEntradaAlmacen::CargarCabecera(TIBQuery&) { return 0; }
void TEntradaAlmacen::LimpiarLineas() { lineas_.clear(); }

std::string TEntradaAlmacen::GetDescripcion() {
  return "Albar\xC3\xA1n de Compra : " + FormatFloat("0000", GetSerie()->GetSerie()) + "/" +
         FormatFloat("0000000", Numero);
}

TLineaAlmacen* TEntradaAlmacen::AnadirLinea(std::unique_ptr<TLineaAlmacen> linea) {
  linea->SetEntradaAlmacen(this);
  lineas_.push_back(std::move(linea));
  return lineas_.back().get();
}

TLineaAlmacen& TEntradaAlmacen::GetLinea(int32_t index) const {
  if (index < 0 || index >= GetNumLineas()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *lineas_[size_t(index)];
}

int TEntradaAlmacen::EliminarLineas(TIBSQL& sql) {
  return EliminarLineasAlmacen(sql, kLadoEntrada, {Tipo, GetSerie()->GetSerie(), Numero});
}

int32_t TEntradaAlmacen::SiguienteNumeroLibre(TIBQuery& query) {
  Numero = SiguienteNumeroAlmacen(query, kLadoEntrada, Tipo, *GetSerie());
  return Numero;
}

int TEntradaAlmacen::InsertarLineas(TIBSQL& sql) { return InsertarLineasAlmacen(sql, lineas_, *almacen_); }

int TEntradaAlmacen::ActualizarLineas(TIBSQL& sql) {
  return ActualizarLineasAlmacen(sql, kLadoEntrada, {Tipo, GetSerie()->GetSerie(), Numero}, lineas_, *almacen_);
}

int TEntradaAlmacen::GetEstadoServido() const { return EstadoServido(lineas_); }
int TEntradaAlmacen::GetEstadoPedido() const { return EstadoPedido(lineas_); }

TEntradaAlmacen& TEntradaAlmacen::Copiar(const TEntradaAlmacen& o) {
  almacen_->Copiar(*o.almacen_);
  proveedor_->Copiar(*o.proveedor_);
  GetSerie()->Copiar(*o.GetSerie());
  ivaPortes_->Copiar(*o.ivaPortes_);
  vendedor_->Asignar(*o.vendedor_);
  CopiarCabeceraAlmacen(*this, o);
  NOMPROVEEDOR = o.NOMPROVEEDOR;
  CopiarLineas(o.lineas_, lineas_, [this](TLineaAlmacen& l) { l.SetEntradaAlmacen(this); });
  formaPago_->Copiar(*o.formaPago_);
  PORRETENCION = o.PORRETENCION, IMPRETENCION = o.IMPRETENCION, TOTALTASAS = o.TOTALTASAS;
  TOTALIVA_TASAS = o.TOTALIVA_TASAS, TOTALRECARGO_TASAS = o.TOTALRECARGO_TASAS;
  ivaImpEspecial_->Copiar(*o.ivaImpEspecial_);
  TOTALIMPESPECIAL = o.TOTALIMPESPECIAL, IMPIVAIMPESPECIAL = o.IMPIVAIMPESPECIAL, RECIMPESPECIAL = o.RECIMPESPECIAL;
  return *this;
}
