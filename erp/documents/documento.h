#pragma once
// Root of every stored document of the suite: hotel reservations, goods
// receipts, delivery notes, orders, quotes, invoices, point-of-sale invoices
// and tickets. It holds what all documents share and defines the operations
// each document class implements (load, insert, update, delete, totals,
// stock). Documents own no connection: every operation gets the caller's
// statement or query, and commit and rollback stay with the caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/estadofila.h"
#include "platform/datetime.h"

class TDataSet;
class TIBQuery;
class TIBSQL;
class TSerie;
class TCliente;
class TTicketBai;
class TTarjetaFidelizacion;
class TConjuntoFicherosDocumento;
class TPicture;
class TDocumentoVenta;

class TDocumento : public TEstadoFila {
 public:
  using TEventoDocumento = std::function<void(TDocumento&)>;

  TDocumento();
  virtual ~TDocumento();
  TDocumento(const TDocumento&) = delete;
  TDocumento& operator=(const TDocumento&) = delete;

  // Implemented by each document class: delete, update and insert the header
  // and its dependent rows (rows affected), load the document of the type,
  // series and number set in the object (rows), free the line objects.
  virtual int Eliminar(TIBSQL& sql) = 0;
  virtual int Actualizar(TIBSQL& sql) = 0;
  virtual int Insertar(TIBSQL& sql) = 0;
  virtual int Cargar(TIBQuery& query) = 0;
  virtual void LimpiarLineas() = 0;
  virtual void CalcularTotales(TIBQuery& query) {}
  virtual void AplicarStock(TIBSQL& sql) {}
  virtual void RevertirStock(TIBSQL& sql) {}
  // Computes the totals (on a query of the statement's transaction), then
  // inserts when the document is new, else updates.
  virtual void Guardar(TIBSQL& sql);
  virtual void SetValidado(TIBSQL& sql) {}
  // Forgets the captured signature (picture and date); a direct invoice also
  // forgets that of its invoice.
  virtual void LimpiarFirma();
  // Adds the loyalty points that the sale earns with the card to the points
  // moved by the document. Always returns 0; only a sales delivery note (and
  // the orders and quotes built on it) earns any.
  virtual int CalcularPuntosFidelizacion(TIBQuery& query, TTarjetaFidelizacion& tarjeta);
  // Stores the TicketBAI id on the document's row. The invoices answer (see
  // GuardarTicketBaiIdFactura); other documents run nothing and give 0.
  virtual int GuardarTicketBaiId(TIBSQL& sql);
  virtual std::string GetDescripcion() = 0;
  // Reads the captured signature from the row, each column only when the
  // dataset has it: a NULL picture leaves the document without one, a NULL
  // date leaves the date as it was.
  virtual void CargarFirma(TDataSet& ds, const std::string& campoImagen, const std::string& campoFecha);
  // Binds the signature picture (NULL without one) and its date (NULL when its
  // whole-day part is 0 or less).
  virtual void GuardarFirma(TIBSQL& sql, const std::string& paramImagen, const std::string& paramFecha);
  // What a line asks of the document it belongs to. The customer whose VAT
  // exemption and surcharge the lines follow (the referenced one; a sales
  // document answers the customer it embeds); whether the series of the
  // document's till adds the surcharge (only sales documents have a till);
  // the document as a sales document, for the lines written into the sale
  // line tables (nullptr for the others).
  virtual const TCliente* GetClienteLineas() const { return Cliente; }
  virtual bool GetRecargoSerieCaja() const { return false; }
  virtual TDocumentoVenta* GetDocumentoVenta() { return nullptr; }

  // ---- fields ----
  TEventoDocumento OnCambio;         // fired by subclasses after totals and stock
  TEventoDocumento OnAntesCalcular;  // fired by subclasses before totals

  int32_t GetTipo() const { return Tipo; }
  void SetTipo(int32_t v) { Tipo = v; }
  TSerie* GetSerie() const { return Serie.get(); }
  int32_t GetNumero() const { return Numero; }
  void SetNumero(int32_t v) { Numero = v; }
  TDateTime GetFecha() const { return Fecha; }
  void SetFecha(TDateTime v) { Fecha = v; }
  uint8_t GetStock() const { return Stock; }
  void SetStock(uint8_t v) { Stock = v; }
  uint8_t GetEFacturado() const { return EFacturado; }
  void SetEFacturado(uint8_t v) { EFacturado = v; }
  uint8_t GetCobrado() const { return Cobrado; }
  void SetCobrado(uint8_t v) { Cobrado = v; }
  double GetPorRecFinanciero() const { return PorRecFinanciero; }
  void SetPorRecFinanciero(double v) { PorRecFinanciero = v; }
  double GetImporteRecFinanciero() const { return ImporteRecFinanciero; }
  void SetImporteRecFinanciero(double v) { ImporteRecFinanciero = v; }
  double GetTotal() const { return Total; }
  void SetTotal(double v) { Total = v; }
  uint8_t GetSincronizado() const { return Sincronizado; }
  void SetSincronizado(uint8_t v) { Sincronizado = v; }
  uint8_t GetEFacEnviada() const { return EFacEnviada; }
  void SetEFacEnviada(uint8_t v) { EFacEnviada = v; }
  const std::string& GetIdTerminal() const { return IdTerminal; }
  void SetIdTerminal(const std::string& v) { IdTerminal = v; }
  TIBQuery* GetQueryLectura() const { return QueryLectura; }
  void SetQueryLectura(TIBQuery* q) { QueryLectura = q; }
  int32_t GetMovimientoPuntos() const { return MovimientoPuntos; }
  void SetMovimientoPuntos(int32_t v) { MovimientoPuntos = v; }
  const std::string& GetNumeroTarjeta() const { return NumeroTarjeta; }
  void SetNumeroTarjeta(const std::string& v) { NumeroTarjeta = v; }
  TCliente* GetCliente() const { return Cliente; }
  void SetCliente(TCliente* c) { Cliente = c; }
  // The TicketBAI record the document owns; nullptr when it has none.
  TTicketBai* GetTicketBai() const { return TicketBai.get(); }
  // Takes the record (nullptr drops it).
  void SetTicketBai(std::unique_ptr<TTicketBai> t);
  // Replaces the record with a new one of id `id` (not read) and returns it.
  TTicketBai& CrearTicketBai(int32_t id);
  TConjuntoFicherosDocumento* GetFicheros() const { return Ficheros.get(); }
  const std::string& GetNombreClase() const { return NombreClase; }
  TDateTime GetFechaFirma() const { return FechaFirma; }
  void SetFechaFirma(TDateTime v) { FechaFirma = v; }
  // The captured signature; nullptr when the document has none.
  TPicture* GetFirma() const { return Firma.get(); }
  // Takes the picture (nullptr forgets it).
  void SetFirma(std::unique_ptr<TPicture> p);
  int32_t GetTicketBaiId() const { return TicketBaiId; }
  void SetTicketBaiId(int32_t v) { TicketBaiId = v; }
  uint8_t GetMueveStock() const { return MueveStock; }
  uint8_t GetPreciosFijos() const { return PreciosFijos; }
  void SetPreciosFijos(uint8_t v) { PreciosFijos = v; }
  uint8_t GetFacturado() const { return Facturado; }
  void SetFacturado(uint8_t v) { Facturado = v; }
  uint8_t GetEsFactura() const { return EsFactura; }
  uint8_t GetValidado() const { return Validado; }
  void MarcarValidado(uint8_t v = 1) { Validado = v; }
  uint8_t GetEsPedido() const { return EsPedido; }
  int32_t GetServido() const { return Servido; }
  void SetServido(int32_t v) { Servido = v; }
  uint8_t GetEsPresupuesto() const { return EsPresupuesto; }
  int32_t GetPedido() const { return Pedido; }
  void SetPedido(int32_t v) { Pedido = v; }
  uint8_t GetEnviadoEmail() const { return EnviadoEmail; }
  void SetEnviadoEmail(uint8_t v) { EnviadoEmail = v; }

 protected:
  // For the operations a document class does not offer yet: raises
  // "<class>.<op>: operación no disponible".
  [[noreturn]] void NoDisponible(const char* op) const;
  // After the update of the stored header: when it touched no row (a
  // document flagged as stored whose row is missing, as after its
  // transaction was rolled back), raises "<documento> no está en la base de
  // datos: no se ha guardado nada", so that nothing is written around it.
  static void ExigirCabecera(int filas, const std::string& documento);
  // The book an invoice's row is kept in: FACTURA (sales, keyed by SERIE_)
  // or FACTURACOMPRA (purchases, keyed by SERIEFAC_).
  enum class TLibroFacturas { Ventas, Compras };
  // TICKETBAI_ID on the invoice's row of the book, by number and series;
  // the rows updated.
  int GuardarTicketBaiIdFactura(TIBSQL& sql, TLibroFacturas libro);

  int32_t Tipo = 0;               // TIPO_: 10 delivery note, 13 ticket, 40 hotel reservation ...
  std::unique_ptr<TSerie> Serie;  // its SERIE_ is the series part of the key
  int32_t Numero = 0;
  TDateTime Fecha = 0;              // FECHA
  uint8_t Stock = 0;                // STOCK: the stock movements are applied
  uint8_t EFacturado = 0;           // EFACTURADO
  uint8_t Cobrado = 1;              // COBRADO (sales) / PAGADO (purchases)
  double PorRecFinanciero = 0;      // PORRECFINANCIERO
  double ImporteRecFinanciero = 0;  // IMPORTERECFINANCIERO
  double Total = 0;
  uint8_t Sincronizado = 0;          // SINCRONIZADO
  uint8_t EFacEnviada = 0;           // EFAC_ENVIADA
  std::string IdTerminal;            // ID_TERMINAL
  TIBQuery* QueryLectura = nullptr;  // look-ups of the store operations, when set (not owned)
  int32_t MovimientoPuntos = 0;      // TFIDE_MOV_PUNTOS
  std::string NumeroTarjeta;         // TFIDE_NUMERO_
  TCliente* Cliente = nullptr;       // not owned
  std::unique_ptr<TTicketBai> TicketBai;
  // Created by the constructors of the documents that keep attached files.
  std::unique_ptr<TConjuntoFicherosDocumento> Ficheros;
  std::string NombreClase = "TDocumento";
  TDateTime FechaFirma = 0;
  std::unique_ptr<TPicture> Firma;
  int32_t TicketBaiId = 0;  // TICKETBAI_ID
  uint8_t MueveStock = 0;
  uint8_t PreciosFijos = 0;
  uint8_t Facturado = 0;  // FACTURADO
  uint8_t EsFactura = 0;
  uint8_t Validado = 0;  // VALIDADO (in memory)
  uint8_t EsPedido = 0;
  int32_t Servido = 0;  // SERVIDO: 0 none, 1 served, 2 partly
  uint8_t EsPresupuesto = 0;
  int32_t Pedido = 0;        // PEDIDO of a quote: 0 none, 1 ordered, 2 partly
  uint8_t EnviadoEmail = 0;  // ENVIADO_EMAIL
};
