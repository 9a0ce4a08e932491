#pragma once
// A sales delivery note (SALIDAALMACEN, TIPO_ 10) with its stock lines, and
// the base of the customer order (9) and the sales quotation (8), which
// store the same header and lines and reuse its checks, numbering, header
// statements, loading, totals and renumbering; operations branch on the
// type where the three differ. A note is keyed by (TIPO_, SERIE_,
// NUMEROSALIDA_) in every statement.
//
// Ownership: the note owns the delivery objects it adds to its base
// (shipping address, shipping method, sub-account, sale type, delivery
// person, contact, authorised person); they are filled, never replaced. Lifetime: that of its holder. Threads: one
// thread at a time. Every database operation runs on the caller's query or statement of an open transaction and commits
// nothing.
//
// Failures: a store that is refused before it writes anything shows the
// refusal and returns 0; a failure once something was written is shown and
// raised again, for the caller to roll back. A header that does not read
// shows its "SetDatos" message and raises out of Cargar. Deleting, stock,
// totals and renumbering let database errors pass.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/salidaalmacen.h"

class TAlmacen;
class TContactoCliente;
class TDireccionEnvio;
class TFormaEnvio;
class TIva;
class TLineaAlmacen;
class TPedidoCliente;
class TPosibleCliente;
class TPresupuesto;
class TSubcuenta;
class TTipoVenta;
class TVendedor;

class TAlbaranVenta : public TSalidaAlmacen {
 public:
  TAlbaranVenta();
  ~TAlbaranVenta() override;

  // Deletes the note: refused (raises) when it moved loyalty points; then
  // its references and lines, the repair orders it closed are reopened and
  // the header goes. Returns the header rows deleted.
  int Eliminar(TIBSQL& sql) override;
  // Checks the series, payment method, customer and warehouse, then writes
  // the header (the key untouched) and recomputes the collected flag of the
  // invoice an invoiced note belongs to. Returns the header rows updated.
  int Actualizar(TIBSQL& sql) override;
  // The same checks, a number from the series when it is 0 (types 9 and
  // 10), the header row. Returns the header rows inserted.
  int Insertar(TIBSQL& sql) override;
  // The header of the type, series and number held, with its delivery data
  // and looked-up master data, then the lines; the header rows found.
  int Cargar(TIBQuery& query) override;
  // Header totals and margin from the lines, rounding upward (downward for
  // the cost of a returned quantity); the direction in force before comes
  // back. The lines keep the positions they were stored under, which the
  // store needs to keep each stored line's rows with it. The query is not
  // used.
  void CalcularTotales(TIBQuery& query) override;
  // Take the lines' quantities out of stock, respectively back, once: only
  // a stored note whose STOCK flag says the other way; a pack line moves its
  // components too, and applying makes the stock rows it lacks (below 0
  // then). STOCK and SINCRONIZADO are stored at once.
  void AplicarStock(TIBSQL& sql) override;
  void RevertirStock(TIBSQL& sql) override;
  // Adds the loyalty points the note's lines earn with the card (the card
  // type's minimum sale, its amount per step or a rule per article,
  // subfamily or brand; lines of the loyalty article itself earn none) to
  // the points moved by the document. Always returns 0.
  int CalcularPuntosFidelizacion(TIBQuery& query, TTarjetaFidelizacion& tarjeta) override;

  // The header from the current row of a query with the SALIDAALMACEN
  // columns; customer, series, warehouse, seller and carriage VAT are read
  // with a lookup query of the row's transaction. Returns 0.
  int CargarDeDataSet(TIBQuery& ds) override;
  // The header row alone, codes only (the prospect's code too); the rows
  // found.
  int CargarCabecera(TIBQuery& query) override;
  // The lines of the note from LINEASALIDA with their articles, fee, pack
  // and e-invoice data; the property-value rows of a line fold into one
  // selected variant of its article. The quantity is the ordered one of an
  // order line, the served one of a note line, when above 0. The served
  // state follows the lines. Returns the rows read (not the lines); an
  // order's query stays open.
  int CargarLineas(TIBQuery& query) override;
  // Serves `cantidad` of a line of an order (or another outgoing document)
  // into this note. A note without lines starts from the line's document
  // (turning an order's prospect into a customer when it has none) and is
  // stored first; a note that cannot be stored takes no line. 1 when the
  // line was taken; the references between the two lines are stored, and
  // so are the source line's served quantity and state (also in memory).
  virtual int ServirLinea(TLineaAlmacen* origen, TIBQuery& query, double cantidad);
  // Appends copies of the other note's lines (neither ordered nor served)
  // and takes its warehouse, carriage, contact, authorised person and sale
  // type. Returns this note.
  TAlbaranVenta& AgregarLineas(const TAlbaranVenta& otra);
  // Deletes the line references from and to the note, then its lines.
  virtual int EliminarReferencias(TIBSQL& sql);

  // One keyed, unloaded customer order (respectively sales quotation) per
  // document of that type that the note's lines refer to, appended to
  // `lista` (the caller owns them); the reference rows read.
  int CargarDocumentosReferenciados(TIBSQL& sql, std::vector<std::unique_ptr<TAlbaranVenta>>& lista);
  int CargarPresupuestosReferenciados(TIBSQL& sql, std::vector<std::unique_ptr<TAlbaranVenta>>& lista);
  // Loads each order and stores its served state; the rows of the last
  // update (0 for none). A failure is shown and raised.
  int ActualizarServidoPedidos(TIBSQL& sql, const std::vector<std::unique_ptr<TAlbaranVenta>>& pedidos);

  TDireccionEnvio& GetDireccionEnvio() const { return *direccionEnvio_; }
  TFormaEnvio& GetFormaEnvio() const { return *formaEnvio_; }
  TSubcuenta& GetSubcuenta() const { return *subcuenta_; }
  TTipoVenta& GetTipoVenta() const { return *tipoVenta_; }
  TVendedor& GetRepartidor() const { return *repartidor_; }
  TContactoCliente& GetContacto() const { return *contacto_; }
  TContactoCliente& GetAutorizado() const { return *autorizado_; }
  double GetPorcentajeMargen() const { return PorcentajeMargen; }
  double GetImporteMargen() const { return ImporteMargen; }

  // ---- delivery data (SALIDAALMACEN columns) ----
  std::string TRANSPORTISTA, CONDUCTOR, MATRICULA;

 protected:
  friend struct ColumnasAlbaranVenta;

  // For orders (9) and quotations (8): the type, class name and the name in
  // descriptions.
  TAlbaranVenta(int32_t tipo, const char* clase, const char* nombre);
  // The prospect customer of an order or a quotation; none for a note.
  virtual TPosibleCliente* GetPosible() const { return nullptr; }
  // The columns of its own that an order or a quotation reads with the
  // header row (CargarCabecera).
  virtual void LeerCabeceraPropia(TDataSet&) {}
  // POSIBLECLIENTE_ as the prospect's code, and with `consulta` the
  // prospect read on it.
  void LeerPosible(TDataSet& ds, TIBQuery* consulta);

  // What Insertar and Actualizar check before writing: the series, the
  // payment method, the customer (or prospect, for orders and quotations)
  // and the warehouse. Raises with the refusal's text.
  void Comprobar(TIBQuery& query);
  // The header's INSERT or UPDATE, run; the rows affected.
  int GrabarCabecera(TIBSQL& sql, bool alta) override;
  // "Save - Albarán de Venta: \n\n" and the like, by type and operation.
  std::string Prefijo(const char* operacion) const;
  // Shows a store's failure as the type says ("anticipo" texts alone in an
  // information box, the rest after the operation's prefix).
  void MostrarFallo(const char* operacion, const std::string& mensaje) const;
  // Raises "El anticipo no puede superar el total del documento" when the
  // advance, at 2 decimals, exceeds the total; with marcarCobrado, marks the
  // note collected when it covers a positive total.
  void ComprobarAnticipo(bool marcarCobrado);
  // The customer must exist; for orders and quotations a customer or a
  // prospect is needed, and the one given must exist.
  void ComprobarCliente(TIBQuery& query);
  // Insertar with `escrito` saying whether the caller already wrote rows
  // (a quotation's counter): then a refusal is raised as well.
  int InsertarVenta(TIBSQL& sql, bool escrito);

  // A number for a new order or note: the first free one + 1 stored as the
  // series' next number; the series' counter - 1.
  void Numerar(TIBQuery& query, TIBSQL& sql);
  void Avisar();
  // A new document taken from `d`: its series (read), seller, customer,
  // warehouse, discount and carriage VAT, dated now, with the first free
  // number (the series' counter unchanged).
  void EmpezarDesde(const TAlbaranVenta& d, TIBQuery& query);

  double PorcentajeMargen = 0;
  double ImporteMargen = 0;

 private:
  // SERIEFAC_, NUMEROFAC_ and FECHAFAC of an invoiced note: from the holding
  // invoice when there is one, else from the row. A note not invoiced keeps
  // them as they were.
  void LeerFactura(TDataSet& ds);
  void CobradoFactura(TIBSQL& sql);
  void MoverStock(TIBSQL& sql, double signo);
  void LeerLinea(TDataSet& fila, TIBQuery& consulta, TLineaAlmacen& linea);
  void LeerVariante(TDataSet& fila, TIBQuery& consulta, TLineaAlmacen& linea);
  void ClienteDePosible(TPosibleCliente& posible, TIBQuery& query, TIBSQL& sql);

  std::unique_ptr<TDireccionEnvio> direccionEnvio_;
  std::unique_ptr<TFormaEnvio> formaEnvio_;
  std::unique_ptr<TSubcuenta> subcuenta_;
  std::unique_ptr<TTipoVenta> tipoVenta_;
  std::unique_ptr<TVendedor> repartidor_;
  std::unique_ptr<TContactoCliente> contacto_;
  std::unique_ptr<TContactoCliente> autorizado_;
};
