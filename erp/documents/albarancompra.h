#pragma once
// The purchase delivery note (goods receipt, type 10) and the base of the
// purchase quotation (8) and the purchase order (9): one row of
// ENTRADAALMACEN with its lines in LINEAENTRADA, their variant values in
// VAL_PROP_LIN_ENT, the links to source documents in REFERENCIASENTRADA and
// its Intrastat header in INTST_DECLARACION (ES 'E', NUM_LIN 0). It loads
// and stores the header, computes totals, moves stock, renumbers, and takes
// over the pending lines of an order or quotation (turning a prospect
// supplier into a supplier on the way).
//
// Use: construct, set type, series and number, then Cargar; or fill and
// Guardar. Storing and loading branch on the type (8, 9, 10), so the
// subclasses reuse these operations.
// Ownership: the note owns its shipping method besides what the incoming
// document owns (lines, supplier, warehouse, seller, advances ...). Lists
// handed to the loaders of source documents receive objects the caller owns.
// Lifetime: one document, one caller. Threads: one thread at a time, on the
// caller's query or statement of an open transaction; nothing commits.
// Failures: a refusal before anything is written is shown (the notifier) and
// gives 0; a failure after a write is shown and raised again, so that the
// caller rolls the whole document back.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "erp/documents/entradaalmacen.h"

class TArticulo;
class TDesglose;
class TFormaEnvio;
class TLineaAlmacen;
class TPedidoCompra;
class TPosibleProveedor;
template <class T>
class TColumnas;

class TAlbaranCompra : public TEntradaAlmacen {
 public:
  TAlbaranCompra();
  ~TAlbaranCompra() override;

  // Its source links and lines, its advances and the links to them, then the
  // header row; rows deleted. Stock is not reverted here.
  int Eliminar(TIBSQL& sql) override;
  // Rewrites the header (not key, FACTURADO, SERVIDO, PEDIDO), its advances
  // (type 10) and lines (types 8, 9, 10); rows updated, 0 on a refusal.
  int Actualizar(TIBSQL& sql) override;
  // InsertarConComprobacion with its checks.
  int Insertar(TIBSQL& sql) override;
  // Header (with payment and shipping method, Intrastat data) and lines of
  // the type, series and number held; header rows found. A header that does
  // not read raises after its "SetDatos" message.
  int Cargar(TIBQuery& query) override;
  // The header totals from the lines, rounding upward while it runs.
  void CalcularTotales(TIBQuery& query) override;
  // Adds the quantities to the warehouse stock once (STOCK clear), making
  // the stock rows it lacks, or takes them out again (STOCK set); the flag is
  // stored.
  void AplicarStock(TIBSQL& sql) override;
  void RevertirStock(TIBSQL& sql) override;
  // The header from a row with the ENTRADAALMACEN columns and the joined
  // payment-method, shipping-method and Intrastat columns. Always 0; a
  // failure is shown ("SetDatos - ..." for an order or a note) and raised.
  int CargarDeDataSet(TIBQuery& ds) override;
  // The header row alone, no related record read; rows found.
  int CargarCabecera(TIBQuery& query) override;
  // Stores the served state of each order of the list (each loaded first);
  // rows updated by the last update. A failure is shown and raised.
  virtual int ActualizarServidoPedidos(TIBSQL& sql, std::vector<std::unique_ptr<TEntradaAlmacen>>& pedidos);
  // Appends a new purchase order (type, series, number set) for each order
  // this document's lines come from (the caller owns them); rows read, 0
  // after a failure, which is shown.
  virtual int CargarDocumentosReferenciados(TIBSQL& sql, std::vector<std::unique_ptr<TEntradaAlmacen>>& lista);

  // Checks (when `comprobar`; a quotation's always), numbers a new order or
  // note from its series, inserts the row, its lines and (type 10) its
  // advances. The rows inserted; 0 when refused before writing.
  virtual int InsertarConComprobacion(TIBSQL& sql, bool comprobar);
  // Takes the pending lines of an order or quotation, each with the amounts
  // of what it takes (TomarCantidadLinea): 1 when taken, 0 when
  // the source is absent, fully served or of another series or supplier.
  // Raises with the prompt's text when the prospect supplier's code is taken
  // and no other code can be asked for.
  virtual int ServirDocumento(TEntradaAlmacen* origen, TIBQuery& query, TIBSQL& sql);
  // Links from and to this document, then its lines (and their Intrastat
  // rows); link rows deleted.
  virtual int EliminarReferencias(TIBSQL& sql);
  // The stored lines, a variant's value rows folded into their line; rows
  // read. The query stays open for an order.
  int CargarLineas(TIBQuery& query) override;

  // Appends a new purchase quotation for each quotation the lines come from.
  int CargarPropuestasReferenciadas(TIBSQL& sql, std::vector<std::unique_ptr<TEntradaAlmacen>>& lista);

  TFormaEnvio& GetFormaEnvio() const { return *formaEnvio_; }

 protected:
  // For orders (9) and quotations (8): the type, class name and the name in
  // descriptions.
  TAlbaranCompra(int32_t tipo, const char* clase, const char* nombre);
  // "Presupuesto de Compra", "Pedido de Compra" or "Albarán de Compra" by
  // type; empty for another.
  std::string NombreMensajes() const;
  // Shows a failure of a store operation: a note's message on its advance
  // alone, any other as "<operacion> - <document>: \n\n<message>".
  // The message is kept as the last refusal.
  void MostrarFallo(const std::string& operacion, const std::string& mensaje);
  // The message of the last failure a store operation showed.
  const std::string& GetRechazo() const { return rechazo_; }
  // Raises when the advance exceeds the total (orders and notes); marks a
  // fully advanced note paid.
  void ComprobarAnticipo();
  // ComprobarAnticipo; a refusal is shown alone in an information box: false.
  bool AnticipoAdmitido();
  // Runs `leer` on a lookup query of the connection and transaction of
  // `fila`; a failure is shown ("SetDatos - <document>: ", when `mostrar`)
  // and raised.
  void LeerConConsulta(TIBQuery& fila, bool mostrar, const std::function<void(TIBQuery&)>& leer);
  // Opens the header row alone on the query; the rows found.
  int AbrirCabecera(TIBQuery& query);
  // An order's or quotation's header reader: the note's, then on the header
  // row opened again the prospect's code and the state (`columnaEstado`
  // into `estado`); the rows found. The query is left open on the row.
  int CargarCabeceraPrevia(TIBQuery& query, const char* columnaEstado, int16_t& estado);
  // The prospect supplier of an order or quotation; nullptr for a note.
  virtual TPosibleProveedor* GetPosibleProveedorDocumento() { return nullptr; }
  // Whether the supplier checks run on an insert without checks (quotations).
  virtual bool ComprobacionesSiempre() const { return false; }

 private:
  static const TColumnas<TAlbaranCompra>& Cabecera();
  void EnlazarCabecera(TIBSQL& sql, bool alta);
  // The header's INSERT (alta) or UPDATE, run; the rows written.
  int GrabarCabecera(TIBSQL& sql, bool alta) override;
  void LeerFactura(TDataSet& ds);
  void LeerCodigos(TDataSet& ds);
  void CargarCabeceraDeFila(TDataSet& ds, TIBQuery& consulta);
  double CantidadDeFila(TDataSet& ds) const;
  void LeerLinea(TDataSet& query, TIBQuery& consulta);
  void LeerArticuloDeFila(TLineaAlmacen& linea, TDataSet& query, TIBQuery& consulta);
  void LeerImportesDeFila(TLineaAlmacen& linea, TDataSet& query);
  void LeerVariante(TLineaAlmacen& linea, TDataSet& query, TIBQuery& consulta);
  void SeleccionarVariante(TArticulo& articulo, std::unique_ptr<TDesglose> variante, TIBQuery& consulta);
  void Comprobar(TIBQuery& consulta, bool comprobarProveedor);
  void ComprobarProveedor(TIBQuery& consulta);
  void Numerar(TIBQuery& consulta, TIBSQL& sql);
  void SumarLineas(double& retencion, double& tasas);
  void CalcularImpuestosPortes();
  void MoverStock(TIBSQL& sql, double signo);
  void EmpezarDesde(TEntradaAlmacen& origen, TIBQuery& query, TIBSQL& sql);
  void TraspasarPosibleProveedor(TPedidoCompra& pedido, TIBQuery& query, TIBSQL& sql);
  void TomarLineasPendientes(TEntradaAlmacen& origen, TIBQuery& query, TIBSQL& sql);
  void AsignarVariante(TLineaAlmacen& linea, const TDesglose& v);
  void DesglosarPorVariantes();
  int CargarFuentes(TIBSQL& sql, int32_t tipo, const std::function<std::unique_ptr<TEntradaAlmacen>()>& nuevo,
                    std::vector<std::unique_ptr<TEntradaAlmacen>>& lista, const char* aviso);

  std::unique_ptr<TFormaEnvio> formaEnvio_;
  // The variants whose quantity, entered in units, was already turned into
  // boxes when the lines were split (not owned).
  std::set<const TDesglose*> convertidas_;
  std::string rechazo_;
};
