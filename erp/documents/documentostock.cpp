/*
 * Carries out the steps that stock documents of the sales and purchase sides share, with the
 * tables and texts of one side taken from lado_. Much of the work goes to the routines of
 * documentoalmacen.h, which get the document's key, lines and warehouse; ordering lines and adding
 * up the unserved amount are done here. Clave() reads type, series and number afresh at each call,
 * so these must be set before a method that finds rows by key. Nothing here commits: the
 * transaction stays the caller's.
 */
#include "erp/documents/documentostock.h"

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

// Starts with a delivery note's settings: nombre_, the name shown, is the side's delivery-note
// name, while the parameter nombre goes to NombreClase.
TDocumentoStock::TDocumentoStock(const TLadoAlmacen& lado, const char* nombre)
    : lado_(lado),
      nombre_(lado.nombreAlbaran),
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

// The qualified call picks this class's own LimpiarLineas: the derived part is already gone when
// this destructor runs.
TDocumentoStock::~TDocumentoStock() { TDocumentoStock::LimpiarLineas(); }

int TDocumentoStock::Eliminar(TIBSQL&) { return 0; }
int TDocumentoStock::Actualizar(TIBSQL&) { return 0; }
int TDocumentoStock::Insertar(TIBSQL&) { return 0; }
int TDocumentoStock::Cargar(TIBQuery&) { return 0; }
int TDocumentoStock::CargarDeDataSet(TIBQuery&) { return 0; }
int TDocumentoStock::CargarCabecera(TIBQuery&) { return 0; }
int TDocumentoStock::CargarLineas(TIBQuery&) { return 0; }
void TDocumentoStock::LimpiarLineas() { lineas_.clear(); }

// Replaces the constructor's delivery-note settings with those of a quotation (type 8) or an order
// (type 9), which move no stock. Both flags follow from tipo alone.
void TDocumentoStock::HacerPrevio(int32_t tipo, const char* clase, const char* nombre) {
  Tipo = tipo;
  NombreClase = clase;
  nombre_ = nombre;
  MueveStock = 0;
  PreciosFijos = 0;
  Cobrado = 0;
  EsPedido = tipo == 9;
  EsPresupuesto = tipo == 8;
}

// The series number is set before Consultar, which reads the series through the query. Numero is
// not assigned here; SiguienteNumeroLibre does that from the type and series.
void TDocumentoStock::EmpezarNuevo(int32_t serie, const TVendedor& vendedor, const TAlmacen& almacen, TIBQuery& query) {
  MarcarPorInsertar();
  GetSerie()->SetSerie(serie);
  GetSerie()->Consultar(query);
  Fecha = Now();
  vendedor_->Asignar(vendedor);
  almacen_->Copiar(almacen);
}

TClaveDocumento TDocumentoStock::Clave() const { return {Tipo, GetSerie()->GetSerie(), Numero}; }

// Series 3 and number 125 give "0003/0000125" after the name and colon.
std::string TDocumentoStock::GetDescripcion() {
  return Format("%s : %0.4d/%0.7d", nombre_, GetSerie()->GetSerie(), Numero);
}

// The list owns the line through a pointer of its own, so the address returned stays valid when
// the vector grows, until the line is removed.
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

int TDocumentoStock::EliminarLineas(TIBSQL& sql) { return EliminarLineasAlmacen(sql, lado_, Clave()); }

int32_t TDocumentoStock::SiguienteNumeroLibre(TIBQuery& query) {
  Numero = SiguienteNumeroAlmacen(query, lado_, Tipo, *GetSerie());
  return Numero;
}

// The row count is taken first because CargarLineas may reuse the same query for the lines. leer
// runs only when a header row exists, while the query still stands on it; a result of 0 tells the
// caller that there was none.
int TDocumentoStock::TerminarCarga(TIBQuery& query, bool conLineas, const std::function<void()>& leer) {
  const int filas = query.RecordCount();
  if (filas > 0) leer();
  if (conLineas) CargarLineas(query);
  query.Close();
  MarcarGuardado();
  return filas;
}

int TDocumentoStock::GrabarCabecera(TIBSQL&, bool) { return 0; }

// The header is written before the lines and advances that carry its key. Only a delivery note
// (type 10) stores advances.
int TDocumentoStock::EscribirAlta(TIBSQL& sql) {
  const int filas = GrabarCabecera(sql, true);
  InsertarLineas(sql);
  if (Tipo == 10) RegrabarAnticipos(sql);
  MarcarGuardado();
  return filas;
}

int TDocumentoStock::EscribirCambio(TIBSQL& sql) {
  const int filas = GrabarCabecera(sql, false);
  // Checks the count of header rows updated before advances or lines are touched.
  ExigirCabecera(filas, GetDescripcion());
  if (Tipo == 10) RegrabarAnticipos(sql);
  if (Tipo == 8 || Tipo == 9 || Tipo == 10) ActualizarLineas(sql);
  return filas;
}

int TDocumentoStock::InsertarLineas(TIBSQL& sql) { return InsertarLineasAlmacen(sql, lineas_, *almacen_); }

int TDocumentoStock::ActualizarLineas(TIBSQL& sql) {
  return ActualizarLineasAlmacen(sql, lado_, Clave(), lineas_, *almacen_);
}

int TDocumentoStock::GetEstadoServido() const { return EstadoServido(lineas_); }
int TDocumentoStock::GetEstadoPedido() const { return EstadoPedido(lineas_); }

bool TDocumentoStock::Existe(TIBQuery& query) { return ExisteDocumentoAlmacen(query, lado_, Clave()); }

int TDocumentoStock::GuardarEstadoStock(TIBSQL& sql) {
  const bool sincronizado = Sincronizado;
  // A null pointer leaves the SINCRONIZADO column out of the update, for the side that does not
  // store it.
  return GuardarStockAlmacen(sql, lado_, Clave(), Stock, lado_.sincronizado ? &sincronizado : nullptr);
}

// The document must already carry its new series and number, since Clave() supplies the target;
// the old pair comes from the arguments.
int TDocumentoStock::ActualizarNumeracion(TIBSQL& sql, int32_t serieAnterior, int32_t numeroAnterior) {
  MarcarGuardado();
  return RenumerarAlmacen(sql, lado_, Clave(), serieAnterior, numeroAnterior,
                          std::string("UpdateNumeraci\xC3\xB3n - ") + lado_.nombreAlbaran + ": \n\n");
}

void TDocumentoStock::CalcularDescuentosLinea(TLineaAlmacen& linea) { DescuentosEnCascada(linea); }

void TDocumentoStock::TomarCantidadLinea(TLineaAlmacen& linea, double cantidad) {
  TomarCantidad(linea, cantidad, [this](TLineaAlmacen& l) { CalcularDescuentosLinea(l); });
}

// Copies the line into this document and links the two both ways with plain pointers, so both must
// live until GuardarReferenciasLineas has stored and cleared the links. NUM_LIN_ART is the count
// before the append, which is the new line's index.
TLineaAlmacen& TDocumentoStock::TomarLinea(TLineaAlmacen& origen) {
  auto linea = std::make_unique<TLineaAlmacen>();
  linea->Copiar(origen);
  linea->NUM_LIN_ART = GetNumLineas();
  linea->LineaVinculada = &origen;
  origen.LineaVinculada = linea.get();
  return *AnadirLinea(std::move(linea));
}

void TDocumentoStock::GuardarReferenciasLineas(TIBSQL& sql) { GuardarReferenciasVinculadas(sql, lineas_); }

// Orders whatever is left of each line of origen in this document. cabecera writes the new header
// first, and any result but 1 ends the work before a line is touched. A transaction is started
// when none is active, and left open for the caller.
int TDocumentoStock::PedirDocumento(TDocumentoStock& origen, TIBQuery& query, const std::function<int()>& cabecera) {
  if (origen.GetPedido() == 1) return 0;
  TIBSQL sql(query.Database(), query.Transaction());
  if (!query.Transaction().InTransaction()) query.Transaction().StartTransaction();
  const int r = cabecera();
  if (r != 1) return r;
  for (const auto& fuente : origen.lineas_) {
    TLineaAlmacen& q = *fuente;
    if (q.PEDIDO == 1) continue;
    q.CargarImagen(query);
    TLineaAlmacen& linea = TomarLinea(q);
    // With 10 units of which 4 are ordered, resto is 6: the new line takes 6 and the source line's
    // ordered quantity reaches 10, so its PEDIDO becomes 1.
    const double resto = q.CANTIDAD - q.CANT_PEDIDA;
    // What remains is ordered now: the source line is ordered in full.
    q.CANT_PEDIDA += resto;
    if (q.CANT_PEDIDA >= q.CANTIDAD) q.PEDIDO = 1;
    TomarCantidadLinea(linea, resto);
    linea.CANT_PEDIDA = resto;
    q.IncrementarCantPedida(sql, resto);
  }
  // Runs after the loop, once each pair of lines is linked, and drops the links when stored.
  GuardarReferenciasLineas(sql);
  return r;
}

void TDocumentoStock::PedirLinea(TLineaAlmacen& origen, double cantidad, TIBSQL& sql) {
  TLineaAlmacen& linea = TomarLinea(origen);
  TomarCantidadLinea(linea, cantidad);
  origen.Pedir(linea, cantidad, sql);
  GuardarReferenciasLineas(sql);
}

int TDocumentoStock::GuardarServido(TIBSQL& sql, const std::vector<TDocumento*>& pedidos) {
  return GuardarServidoPedidos(sql, lado_, pedidos, std::string("Update - ") + lado_.nombreAlbaran + ": \n\n");
}

// Gives each document made by nuevo its key only; loading the rest is left to the caller.
int TDocumentoStock::CargarReferenciados(TIBSQL& sql, int32_t tipo, const std::function<TDocumentoStock&()>& nuevo) {
  TIBQuery query(sql.Database(), sql.Transaction());
  return LeerReferenciados(query, lado_, Clave(), tipo, [&](int32_t serie, int32_t numero) {
    TDocumentoStock& documento = nuevo();
    documento.SetTipo(tipo);
    documento.GetSerie()->SetSerie(serie);
    documento.SetNumero(numero);
  });
}

void TDocumentoStock::CopiarStock(const TDocumentoStock& o) {
  almacen_->Copiar(*o.almacen_);
  GetSerie()->Copiar(*o.GetSerie());
  ivaPortes_->Copiar(*o.ivaPortes_);
  vendedor_->Asignar(*o.vendedor_);
  CopiarCabeceraAlmacen(*this, o);
  // Each copied line is linked to this document, as the copies must not refer to the one they came
  // from.
  CopiarLineas(o.lineas_, lineas_, [this](TLineaAlmacen& l) { EnlazarLinea(l); });
  formaPago_->Copiar(*o.formaPago_);
  PORRETENCION = o.PORRETENCION, IMPRETENCION = o.IMPRETENCION, TOTALTASAS = o.TOTALTASAS;
  TOTALIVA_TASAS = o.TOTALIVA_TASAS, TOTALRECARGO_TASAS = o.TOTALRECARGO_TASAS;
}

// Both the original and its copy point at the invoice, but only the original is marked invoiced
// and finished; the copy receives the advance amounts.
void TDocumentoStock::EntregarAFactura(TDocumentoStock& copia, TDocumento* factura) {
  copia.SetAnticipo(ANTICIPO);
  copia.SetAnticipoTotal(ANTICIPOTOTAL);
  copia.SetFacturaContenedora(factura);
  SetFacturaContenedora(factura);
  SetFacturado(1);
  SetFinalizado(1);
}

// An unserved document owes its whole total and a fully served one nothing; only state 2, partly
// served, needs the lines read.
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
    // Skips a zero quantity, which would divide by zero below, and lines served in full or beyond,
    // which would otherwise lower the sum.
    if (cantidad == 0 || resto <= 0) continue;
    // A line of 10 with 4 served, 100 of base and 21 of VAT adds 6 × 121 / 10 = 72.6.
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
  // The side is told by address, so lado_ must refer to one of the two constants themselves, not
  // to a copy.
  const TLadoAlmacen& otro = &lado_ == &kLadoSalida ? kLadoEntrada : kLadoSalida;
  int filas = 0;
  // Both sides' tables are searched, as a reference may link documents across sides; the letter ES
  // keeps the other side's documents with the same key untouched.
  for (const char* tabla : {lado_.referencias, otro.referencias})
    filas = ExecSQL(
        sql,
        {std::string("DELETE FROM ") + tabla, "WHERE (NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ ",
         "AND ES=:ES) ", "OR (NUMERO_REF=:NUMERO_ AND SERIE_REF=:SERIE_ AND TIPO_REF=:TIPO_ ", "AND ES_REF=:ES_REF) "},
        clave);
  EliminarLineas(sql);
  return filas;
}
