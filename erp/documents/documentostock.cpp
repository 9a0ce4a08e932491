#include "erp/documents/documentostock.h"

#include <cstring>
#include <string>

#include "erp/articles/almacen.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/masters/formapago.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

TDocumentoStock::TDocumentoStock(const TLadoAlmacen& lado, const char* nombre)
    : lado_(lado),
      almacen_(std::make_unique<TAlmacen>()),
      vendedor_(std::make_unique<TVendedor>()),
      ivaPortes_(std::make_unique<TIva>()),
      formaPago_(std::make_unique<TFormaPago>()) {
  Cobrado = 0;
  Fecha = Now();
  Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, std::string("FICHERO_") + lado.cabecera);
  MueveStock = 1;
  PreciosFijos = 1;
  NombreClase = nombre;
}

TDocumentoStock::~TDocumentoStock() { TDocumentoStock::LimpiarLineas(); }

int TDocumentoStock::Eliminar(TIBSQL&) { return 0; }
int TDocumentoStock::Actualizar(TIBSQL&) { return 0; }
int TDocumentoStock::Insertar(TIBSQL&) { return 0; }
int TDocumentoStock::Cargar(TIBQuery&) { return 0; }
int TDocumentoStock::CargarDeDataSet(TDataSet&) { return 0; }
int TDocumentoStock::CargarCabecera(TIBQuery&) { return 0; }
void TDocumentoStock::LimpiarLineas() { lineas_.clear(); }

std::string TDocumentoStock::GetDescripcion() {
  const bool salida = std::strcmp(lado_.es, "S") == 0;
  return std::string(salida ? "Albar\xC3\xA1n de Venta : " : "Albar\xC3\xA1n de Compra : ") +
         FormatFloat("0000", GetSerie()->GetSerie()) + "/" + FormatFloat("0000000", Numero);
}

TLineaAlmacen* TDocumentoStock::AnadirLinea(std::unique_ptr<TLineaAlmacen> linea) {
  EnlazarLinea(*linea);
  lineas_.push_back(std::move(linea));
  return lineas_.back().get();
}

TLineaAlmacen& TDocumentoStock::GetLinea(int32_t index) const {
  if (index < 0 || index >= GetNumLineas())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *lineas_[size_t(index)];
}

int TDocumentoStock::EliminarLineas(TIBSQL& sql) {
  return EliminarLineasAlmacen(sql, lado_, {Tipo, GetSerie()->GetSerie(), Numero});
}

int32_t TDocumentoStock::SiguienteNumeroLibre(TIBQuery& query) {
  Numero = SiguienteNumeroAlmacen(query, lado_, Tipo, *GetSerie());
  return Numero;
}

int TDocumentoStock::InsertarLineas(TIBSQL& sql) { return InsertarLineasAlmacen(sql, lineas_, *almacen_); }

int TDocumentoStock::ActualizarLineas(TIBSQL& sql) {
  return ActualizarLineasAlmacen(sql, lado_, {Tipo, GetSerie()->GetSerie(), Numero}, lineas_, *almacen_);
}

int TDocumentoStock::GetEstadoServido() const { return EstadoServido(lineas_); }
int TDocumentoStock::GetEstadoPedido() const { return EstadoPedido(lineas_); }

void TDocumentoStock::CopiarStock(const TDocumentoStock& o) {
  almacen_->Copiar(*o.almacen_);
  GetSerie()->Copiar(*o.GetSerie());
  ivaPortes_->Copiar(*o.ivaPortes_);
  vendedor_->Asignar(*o.vendedor_);
  CopiarCabeceraAlmacen(*this, o);
  CopiarLineas(o.lineas_, lineas_, [this](TLineaAlmacen& l) { EnlazarLinea(l); });
  formaPago_->Copiar(*o.formaPago_);
  PORRETENCION = o.PORRETENCION, IMPRETENCION = o.IMPRETENCION, TOTALTASAS = o.TOTALTASAS;
  TOTALIVA_TASAS = o.TOTALIVA_TASAS, TOTALRECARGO_TASAS = o.TOTALRECARGO_TASAS;
}

void TDocumentoStock::EntregarAFactura(TDocumentoStock& copia, TDocumento* factura) {
  copia.SetAnticipo(ANTICIPO);
  copia.SetAnticipoTotal(ANTICIPOTOTAL);
  copia.SetFacturaContenedora(factura);
  SetFacturaContenedora(factura);
  SetFacturado(1);
  SetFinalizado(1);
}

double TDocumentoStock::ImportePendiente(TIBQuery& query) {
  if (Servido == 0) return Total;
  if (Servido != 2) return 0;
  const std::string select =
      std::string("SELECT L.CANTIDAD, L.CANT_SERVIDA, L.IMPORTETOTAL, L.IMPORTEIVA, L.IMPORTERECARGO FROM ") +
      lado_.lineas + " L";
  OpenSQL(query, {select, "WHERE L.TIPO_=:TIPO_ AND L.SERIE_=:SERIE_ AND L.NUMERO_=:NUMERO_"},
          {{"TIPO_", Tipo}, {"SERIE_", GetSerie()->GetSerie()}, {"NUMERO_", Numero}});
  double pendiente = 0;
  for (; !query.Eof(); query.Next()) {
    const double cantidad = query.FieldByName("CANTIDAD").AsFloat();
    const double resto = cantidad - query.FieldByName("CANT_SERVIDA").AsFloat();
    if (cantidad == 0 || resto <= 0) continue;
    pendiente += resto *
                 (query.FieldByName("IMPORTETOTAL").AsFloat() + query.FieldByName("IMPORTEIVA").AsFloat() +
                  query.FieldByName("IMPORTERECARGO").AsFloat()) /
                 cantidad;
  }
  query.Close();
  return pendiente;
}

int TDocumentoStock::EliminarReferenciasPedido(TIBSQL& sql) {
  const SqlParams clave = {
      {"NUMERO_", Numero}, {"SERIE_", GetSerie()->GetSerie()}, {"TIPO_", Tipo}, {"ES", lado_.es}, {"ES_REF", lado_.es}};
  const TLadoAlmacen& otro = &lado_ == &kLadoSalida ? kLadoEntrada : kLadoSalida;
  int filas = 0;
  for (const char* tabla : {lado_.referencias, otro.referencias})
    filas = ExecSQL(
        sql,
        {std::string("DELETE FROM ") + tabla, "WHERE (NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ ",
         "AND ES=:ES) ", "OR (NUMERO_REF=:NUMERO_ AND SERIE_REF=:SERIE_ AND TIPO_REF=:TIPO_ ", "AND ES_REF=:ES_REF) "},
        clave);
  EliminarLineas(sql);
  return filas;
}
