#include "erp/documents/salidaalmacen.h"

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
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

TSalidaAlmacen::TSalidaAlmacen()
    : almacen_(std::make_unique<TAlmacen>()),
      cliente_(std::make_unique<TCliente>()),
      vendedor_(std::make_unique<TVendedor>()),
      ivaPortes_(std::make_unique<TIva>()),
      formaPago_(std::make_unique<TFormaPago>()) {
  Cobrado = 0;
  Cliente = cliente_.get();
  Fecha = Now();
  Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, "FICHERO_SALIDAALMACEN");
  MueveStock = 1;
  PreciosFijos = 1;
  NombreClase = "TSalidaAlmacen";
}

TSalidaAlmacen::~TSalidaAlmacen() {
  LimpiarAnticipos();
  LimpiarAnticiposReferenciados();
  TSalidaAlmacen::LimpiarLineas();
}

int TSalidaAlmacen::Eliminar(TIBSQL&) { return 0; }
int TSalidaAlmacen::Actualizar(TIBSQL&) { return 0; }
int TSalidaAlmacen::Insertar(TIBSQL&) { return 0; }
int TSalidaAlmacen::Cargar(TIBQuery&) { return 0; }
int TSalidaAlmacen::CargarDeDataSet(TDataSet&) { return 0; }
int TSalidaAlmacen::CargarCabecera(TIBQuery&) { return 0; }
int TSalidaAlmacen::CargarLineas(TIBQuery&) { return 0; }
void TSalidaAlmacen::LimpiarLineas() { lineas_.clear(); }

std::string TSalidaAlmacen::GetDescripcion() {
  return "Albar\xC3\xA1n de Venta : " + FormatFloat("0000", GetSerie()->GetSerie()) + "/" +
         FormatFloat("0000000", Numero);
}

TLineaAlmacen* TSalidaAlmacen::AnadirLinea(std::unique_ptr<TLineaAlmacen> linea) {
  linea->SetSalidaAlmacen(this);
  lineas_.push_back(std::move(linea));
  return lineas_.back().get();
}

TLineaAlmacen& TSalidaAlmacen::GetLinea(int32_t index) const {
  if (index < 0 || index >= GetNumLineas()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *lineas_[size_t(index)];
}

int TSalidaAlmacen::GuardarEnviadoEmail(TIBSQL& sql) {
  return ExecSQL(sql,
                 {"UPDATE SALIDAALMACEN SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND "
                  "NUMEROSALIDA_=:NUMEROSALIDA_"},
                 {{"ENVIADO_EMAIL", EnviadoEmail ? "S" : "N"},
                  {"TIPO_", Tipo},
                  {"SERIE_", GetSerie()->GetSerie()},
                  {"NUMEROSALIDA_", Numero}});
}

int TSalidaAlmacen::EliminarLineas(TIBSQL& sql) {
  return EliminarLineasAlmacen(sql, kLadoSalida, {Tipo, GetSerie()->GetSerie(), Numero});
}

int32_t TSalidaAlmacen::SiguienteNumeroLibre(TIBQuery& query) {
  Numero = SiguienteNumeroAlmacen(query, kLadoSalida, Tipo, *GetSerie());
  return Numero;
}

int TSalidaAlmacen::InsertarLineas(TIBSQL& sql) { return InsertarLineasAlmacen(sql, lineas_, *almacen_); }

int TSalidaAlmacen::ActualizarLineas(TIBSQL& sql) {
  return ActualizarLineasAlmacen(sql, kLadoSalida, {Tipo, GetSerie()->GetSerie(), Numero}, lineas_, *almacen_);
}

int TSalidaAlmacen::GetEstadoServido() const { return EstadoServido(lineas_); }
int TSalidaAlmacen::GetEstadoPedido() const { return EstadoPedido(lineas_); }
int TSalidaAlmacen::GetEstadoCompra() const { return EstadoCompra(lineas_); }

TSalidaAlmacen& TSalidaAlmacen::Copiar(const TSalidaAlmacen& o) {
  almacen_->Copiar(*o.almacen_);
  cliente_->Copiar(*o.cliente_);
  GetSerie()->Copiar(*o.GetSerie());
  ivaPortes_->Copiar(*o.ivaPortes_);
  vendedor_->Asignar(*o.vendedor_);
  CopiarCabeceraAlmacen(*this, o);
  NOMCLI = o.NOMCLI;
  CopiarLineas(o.lineas_, lineas_, [this](TLineaAlmacen& l) { l.SetSalidaAlmacen(this); });
  formaPago_->Copiar(*o.formaPago_);
  OBSERVACIONES = o.OBSERVACIONES;
  IMPRETENCION = o.IMPRETENCION, PORRETENCION = o.PORRETENCION, TOTALTASAS = o.TOTALTASAS;
  TOTALIVA_TASAS = o.TOTALIVA_TASAS, TOTALRECARGO_TASAS = o.TOTALRECARGO_TASAS;
  return *this;
}
