#pragma once
// What the outgoing and incoming stock documents (TSalidaAlmacen,
// TEntradaAlmacen) are alike: their owned warehouse, seller, carriage VAT,
// payment method and lines, the header amounts both tables keep, and the
// work of their side through the routines of documentoalmacen.h with the
// side's tables (TLadoAlmacen): numbering, deleting, storing the lines in
// step with the list, the served and ordered states, the header's
// existence, stock flag and renumbering, and the lines taken over from
// another document. A subclass names its side and points each appended or
// copied line at itself (EnlazarLinea); the header's reading and writing
// stay its subclasses'.
//
// Ownership: the document owns its warehouse, seller, carriage VAT, payment
// method and lines, not the invoice holding it. Lifetime: the side's tables are constants of the
// program. Threads: one thread at a time; database work on the caller's
// statement or query, never committed here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/documento.h"

class TAlmacen;
class TFormaPago;
class TIva;
class TLineaAlmacen;
class TVendedor;
struct TClaveDocumento;
struct TLadoAlmacen;

class TDocumentoStock : public TDocumento {
 public:
  using Lineas = std::vector<std::unique_ptr<TLineaAlmacen>>;

  ~TDocumentoStock() override;

  // The header is the subclasses': these do nothing and give 0.
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override;
  // "Albarán de Venta : 0001/0000123": the document's name ("Albarán de
  // Compra" on the incoming side, "Pedido de Venta" for a customer order
  // ...), series and number.
  std::string GetDescripcion() override;

  // Given their meaning by the delivery notes; nothing here. CargarDeDataSet
  // reads the header from the row `ds` stands on, with what it refers to
  // read through a query of its own on the same connection and transaction.
  virtual int CargarDeDataSet(TIBQuery& ds);
  virtual int CargarCabecera(TIBQuery& query);
  virtual int CargarLineas(TIBQuery& query);
  // Numbers the lines from 0 and gives each the document's warehouse; the
  // lines themselves write nothing. The number of lines.
  virtual int InsertarLineas(TIBSQL& sql);
  // Brings the stored lines in step with the list (documentoalmacen.h); an
  // incoming document without lines keeps its Intrastat rows. The number of
  // lines.
  virtual int ActualizarLineas(TIBSQL& sql);

  // Deletes the lines with the rows keyed by them (EliminarLineasAlmacen);
  // the lines deleted.
  int EliminarLineas(TIBSQL& sql);
  // The lowest free number of the type and series from the type's start in
  // the series; it becomes the document's number.
  int32_t SiguienteNumeroLibre(TIBQuery& query);
  int GetEstadoServido() const;
  int GetEstadoPedido() const;
  // Whether exactly one header row has the document's key.
  bool Existe(TIBQuery& query);
  // Stores STOCK (and on the outgoing side SINCRONIZADO); the rows updated.
  int GuardarEstadoStock(TIBSQL& sql);
  // Moves the stored document and every row keyed by it, of its own type,
  // from the old series and number to those it now holds; header rows
  // moved. A failure is shown and raised.
  virtual int ActualizarNumeracion(TIBSQL& sql, int32_t serieAnterior, int32_t numeroAnterior);
  // The line's cascaded discount amounts from its price, quantity and four
  // percentages; nothing else of the line changes.
  virtual void CalcularDescuentosLinea(TLineaAlmacen& linea);

  // Lines: appended ones belong to this document (owned).
  TLineaAlmacen* AnadirLinea(std::unique_ptr<TLineaAlmacen> linea);
  int32_t GetNumLineas() const { return int32_t(lineas_.size()); }
  TLineaAlmacen& GetLinea(int32_t index) const;
  Lineas& GetLineas() { return lineas_; }

  TAlmacen& GetAlmacen() const { return *almacen_; }
  TVendedor& GetVendedor() const { return *vendedor_; }
  TIva& GetIvaPortes() const { return *ivaPortes_; }
  TFormaPago& GetFormaPago() const { return *formaPago_; }

  void SetPorDto(double v) { PORDTO = v; }
  void SetPortes(double v) { PORTES = v; }
  void SetSerieFactura(int32_t v) { SERIEFAC_ = v; }
  void SetFechaFactura(TDateTime v) { FECHAFAC = v; }
  void SetObservaciones(const std::string& v) { OBSERVACIONES = v; }
  void SetAnticipo(double v) { ANTICIPO = v; }
  void SetAnticipoTotal(double v) { ANTICIPOTOTAL = v; }
  void SetFinalizado(uint8_t v) { FINALIZADO = v; }
  // The invoice holding the document; not owned.
  TDocumento* GetFacturaContenedora() const { return factura_; }
  void SetFacturaContenedora(TDocumento* f) { factura_ = f; }
  // Hands the document to `factura`, in memory only: `copia`, the copy the
  // invoice keeps of it, takes its advance amounts, and both point at the
  // invoice; the document itself is marked invoiced and finished.
  void EntregarAFactura(TDocumentoStock& copia, TDocumento* factura);

  // ---- header fields both tables keep ----
  double TOTALIVA = 0, TOTALRECARGO = 0, IMPORTEDTO = 0;
  int32_t NUMBULTOS = 1;
  double PORDTO = 0, PORTES = 0;
  std::string REFERENCIA;
  double SUBTOTAL = 0, TOTALBASE = 0;
  double IVAPORTES = 0, RECPORTES = 0;
  TDateTime FECHAFAC = 0;
  std::string OBSERVACIONES;
  double PORRETENCION = 0, IMPRETENCION = 0, TOTALTASAS = 0;
  double ANTICIPO = 0, ANTICIPOTOTAL = 0;
  uint8_t FINALIZADO = 0;
  double TOTALIVA_TASAS = 0, TOTALRECARGO_TASAS = 0;
  double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
  std::string CodigoVendedor;  // the seller's VENDEDOR_ as loaded
  double IVA1 = 0, IVA2 = 0, IVA3 = 0;
  int32_t NUMLINEAS = 0;  // as read from the row
  double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;
  int32_t SERIEFAC_ = 0;

 protected:
  // `lado`: the side's tables; `nombre`: the class name the base reports.
  TDocumentoStock(const TLadoAlmacen& lado, const char* nombre);
  // Makes the document an order (9) or a quotation (8): the type, class
  // name and the name in descriptions; neither moves stock, fixes prices
  // nor starts collected.
  void HacerPrevio(int32_t tipo, const char* clase, const char* nombre);
  TClaveDocumento Clave() const;
  // Starts a new document in memory (new and changed) from another's
  // series (read with `query`), seller and warehouse, dated now.
  void EmpezarNuevo(int32_t serie, const TVendedor& vendedor, const TAlmacen& almacen, TIBQuery& query);
  // Points a line appended or copied to this document at it.
  virtual void EnlazarLinea(TLineaAlmacen& linea) = 0;
  // The end of a load, with `query` open on the header row: `leer` reads
  // the row when there is one, then the lines are loaded (conLineas), the
  // query is closed and the document marked stored. The header rows found.
  int TerminarCarga(TIBQuery& query, bool conLineas, const std::function<void()>& leer);
  // The header's INSERT (alta) or UPDATE, run; the rows written. The
  // subclasses' that store a header; nothing here (0).
  virtual int GrabarCabecera(TIBSQL& sql, bool alta);
  // The side's advances written again (TDocumentoAnticipos, documentoanticipos.h).
  virtual void RegrabarAnticipos(TIBSQL& sql) = 0;
  // What an insert writes once its checks passed: the header row, the lines
  // and a delivery note's (type 10) advances; the document is then stored.
  // The header rows written.
  int EscribirAlta(TIBSQL& sql);
  // What an update writes once its checks passed: the header row (raising
  // when it is missing: ExigirCabecera), a delivery note's advances and the
  // lines of a quotation, order or note. The header rows written.
  int EscribirCambio(TIBSQL& sql);
  // Copies what both sides copy alike: warehouse, series, carriage VAT,
  // seller, the header values of CopiarCabeceraAlmacen, copies of the lines
  // (pointing at this document), payment method, withholding and fees.
  void CopiarStock(const TDocumentoStock& origen);
  const Lineas& LineasStock() const { return lineas_; }
  // An order's amount not served yet: the total when nothing is served, 0
  // when all is; for a partly served one each stored line's share of its
  // amount with VAT and surcharge by the quantity not served (a line of
  // quantity 0 has none). Runs on `query` and closes it.
  double ImportePendiente(TIBQuery& query);
  // An order's references from and to it in both sides' tables (its own
  // side's first), then its lines; the rows the second delete took.
  int EliminarReferenciasPedido(TIBSQL& sql);
  // A copy of `origen` appended as this document's next line, the two
  // referring to each other until GuardarReferenciasLineas.
  TLineaAlmacen& TomarLinea(TLineaAlmacen& origen);
  // A line taken over for `cantidad`: that quantity and its amounts
  // (TomarCantidad with CalcularDescuentosLinea).
  void TomarCantidadLinea(TLineaAlmacen& linea, double cantidad);
  // Stores both ways the reference of each line made from another
  // document's line, then forgets the link.
  void GuardarReferenciasLineas(TIBSQL& sql);
  // Takes into this order what is left to order of `origen`, unless it is
  // fully ordered: `cabecera` starts the order from it (this order without
  // lines) or says whether it is of the same series and party (1, else 0).
  // Each line of `origen` not fully ordered becomes ordered in full, in
  // memory and in its row, and the references are stored. The transaction
  // is started when it is not. What `cabecera` said, 0 for a fully ordered
  // one.
  int PedirDocumento(TDocumentoStock& origen, TIBQuery& query, const std::function<int()>& cabecera);
  // Takes `cantidad` of the line into this order: the line's ordered
  // quantity grows in memory and in its row, and the references are stored.
  void PedirLinea(TLineaAlmacen& origen, double cantidad, TIBSQL& sql);
  // Loads each order of the list and stores its served state; the rows of
  // the last update (0 for none). A failure is shown and raised.
  int GuardarServido(TIBSQL& sql, const std::vector<TDocumento*>& pedidos);
  // The same for a list of orders the caller owns.
  template <class Pedido>
  int GuardarServido(TIBSQL& sql, const std::vector<std::unique_ptr<Pedido>>& pedidos) {
    std::vector<TDocumento*> lista;
    for (const auto& pedido : pedidos) lista.push_back(pedido.get());
    return GuardarServido(sql, lista);
  }
  // Calls `nuevo` for each document of type `tipo` this document's lines
  // refer to, once each, and gives the document it returns that type and
  // the series and number referred to; the distinct reference rows read.
  int CargarReferenciados(TIBSQL& sql, int32_t tipo, const std::function<TDocumentoStock&()>& nuevo);

 private:
  const TLadoAlmacen& lado_;
  const char* nombre_;  // the name in descriptions
  std::unique_ptr<TAlmacen> almacen_;
  std::unique_ptr<TVendedor> vendedor_;
  std::unique_ptr<TIva> ivaPortes_;
  std::unique_ptr<TFormaPago> formaPago_;
  Lineas lineas_;
  TDocumento* factura_ = nullptr;
};
