#pragma once
// What the outgoing and incoming stock documents (TSalidaAlmacen,
// TEntradaAlmacen) share about their stored lines: the next free number of a
// type and series, the deletion of all lines, keeping the stored lines in
// step with the line list (removed lines go with their dependent rows, the
// others move to their new positions) and the served, ordered and purchased
// states over the lines; and what the delivery notes of both sides
// (TAlbaranVenta, TAlbaranCompra) do alike with their header: checks and
// refusals, numbers from the series, existence, the stock flag, references,
// renumbering, the served state of orders and the documents referred to,
// cascaded discounts, packs. Each document passes the tables of its side
// (TLadoAlmacen, one constant per side).
//
// Ownership: nothing is kept; the lines and the warehouse stay the caller's.
// Threads: one thread at a time, on the caller's statement or query; nothing
// commits. Every database error reaches the caller; the routines that show
// a failure say so, and raise it again.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TAlmacen;
class TArticulo;
class TDataSet;
class TDesglose;
class TDocumento;
class TFormaPago;
class TIBQuery;
class TIBSQL;
class TLineaAlmacen;
class TSerie;

using TLineasAlmacen = std::vector<std::unique_ptr<TLineaAlmacen>>;

// A table whose rows are keyed by a stock document: the columns of its type,
// series and number, and the column holding the side's letter (nullptr: the
// table holds one side's documents only).
struct TTablaDocumento {
  const char* tabla;
  const char* tipo;
  const char* serie;
  const char* numero;
  const char* lado;
};

// The tables and texts of one side.
struct TLadoAlmacen {
  const char* cabecera;        // SALIDAALMACEN / ENTRADAALMACEN
  const char* lineas;          // LINEASALIDA / LINEAENTRADA
  const char* valoresProp;     // VAL_PROP_LIN_SAL / VAL_PROP_LIN_ENT
  const char* referencias;     // REFERENCIASSALIDA / REFERENCIASENTRADA
  const char* es;              // "S" / "E"
  const char* siguienteLibre;  // the numbers of a type and series from :ini up
  bool datosFACe;              // lines keep FACE_AMP_LIN_FAC rows
  bool intrastatSinLineas;     // a document without lines loses its Intrastat rows too
  // Series counters that numbering starts from: quotation, order, delivery
  // note and the note's first number.
  int presupuesto, pedido, albaran, iniAlbaran;
  const char* numero;  // the header's number column: NUMEROSALIDA_ / NUMEROENTRADA_
  // Store the series' next order, respectively delivery-note, number.
  int32_t (TSerie::*guardarPedido)(TIBSQL&, int32_t);
  int32_t (TSerie::*guardarAlbaran)(TIBSQL&, int32_t);
  // Every table renumbering moves, in order; the header last.
  std::span<const TTablaDocumento> numeradas;
  const char* nombreAlbaran;  // the delivery note's name: "Albarán de Venta" / "Albarán de Compra"
  bool sincronizado;          // the stock flag is stored with SINCRONIZADO
};

extern const TLadoAlmacen kLadoSalida;
extern const TLadoAlmacen kLadoEntrada;

// A document's key: TIPO_, SERIE_ and number.
struct TClaveDocumento {
  int32_t tipo, serie, numero;
};

// The lowest number of the type and series, not below the type's start in
// the series (quotation, order and part counters; for a delivery note the
// greater of its next and first numbers; 1 for other types), that no stored
// document uses.
int32_t SiguienteNumeroAlmacen(TIBQuery& query, const TLadoAlmacen& lado, int32_t tipo, const TSerie& serie);

// Deletes the document's Intrastat rows, its lines' variant values and (on
// the outgoing side) e-invoice rows, then its lines; the lines deleted.
int EliminarLineasAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave);

// Gives each line its position (index from 0) and a copy of the warehouse,
// then writes its row (InsertarLinea); the number of lines.
int InsertarLineasAlmacen(TIBSQL& sql, TLineasAlmacen& lineas, const TAlmacen& almacen);

// Brings the stored rows in step with the list, whose lines still carry the
// positions they were stored under (-1: not stored). Rows of positions no
// line carries are deleted with everything keyed by them (variant values,
// e-invoice rows, Intrastat rows, references from and to them); the others,
// and every row keyed by them, move to their line's new position (its index),
// in ascending order. Then each line is numbered, gets a copy of the
// warehouse and writes its row: a stored line rewrites it (ActualizarLinea),
// inserting it when it is missing; a new line inserts it. Any number of
// lines. Returns the number of lines.
int ActualizarLineasAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave, TLineasAlmacen& lineas,
                            const TAlmacen& almacen);

// Reads a document's stored lines: opens `query` on the line select
// `lineas` (the lines' own tables joined to ARTICULO, rows in line order;
// :NUMERO_, :SERIE_ and :TIPO_ bound from `clave`), reads the document's
// articles once (ARTICULO with its VAT rates and magnitude, then
// `masArticulo`, more columns of those tables, aliased I, IC, IVT, ICT and M)
// and calls `leer` on each line's first row with a view of it that finds a
// name among the line's columns first, then among its article's: the values
// one row joining all those tables would give, at a fraction of the cost.
// `leer` may move the view on over its line's further rows and leaves it on
// the line's last one. `query` is left open on the line rows.
void LeerLineasConArticulo(TIBQuery& query, const TLadoAlmacen& lado, const TClaveDocumento& clave,
                           std::initializer_list<std::string_view> lineas, std::string_view masArticulo,
                           const std::function<void(TDataSet& fila, TIBQuery& consulta)>& leer);

// Empties `destino` and appends a copy of each line of `origen`
// (TLineaAlmacen::Copiar), which `enlazar` then points at its document.
void CopiarLineas(const TLineasAlmacen& origen, TLineasAlmacen& destino,
                  const std::function<void(TLineaAlmacen&)>& enlazar);

// The header values both sides copy alike (TSalidaAlmacen::Copiar,
// TEntradaAlmacen::Copiar): amounts, seller code, date, type, number, flags,
// both notifications and the paid flag.
template <class Doc>
void CopiarCabeceraAlmacen(Doc& d, const Doc& o) {
  d.BASE1 = o.BASE1, d.BASE2 = o.BASE2, d.BASE3 = o.BASE3, d.BASEEXENTA = o.BASEEXENTA;
  d.CodigoVendedor = o.CodigoVendedor;
  d.TOTALBASE = o.TOTALBASE, d.TOTALIVA = o.TOTALIVA, d.TOTALRECARGO = o.TOTALRECARGO;
  d.SetFecha(o.GetFecha());
  d.IMPORTEDTO = o.IMPORTEDTO;
  d.SetImporteRecFinanciero(o.GetImporteRecFinanciero());
  d.IVA1 = o.IVA1, d.IVA2 = o.IVA2, d.IVA3 = o.IVA3;
  d.SetTotal(o.GetTotal());
  d.NUMBULTOS = o.NUMBULTOS;
  d.SetTipo(o.GetTipo());
  d.SetNumero(o.GetNumero());
  d.NUMLINEAS = o.NUMLINEAS;
  d.PORDTO = o.PORDTO;
  d.SetPorRecFinanciero(o.GetPorRecFinanciero());
  d.PORTES = o.PORTES, d.IVAPORTES = o.IVAPORTES, d.RECPORTES = o.RECPORTES;
  d.RECARGO1 = o.RECARGO1, d.RECARGO2 = o.RECARGO2, d.RECARGO3 = o.RECARGO3;
  d.REFERENCIA = o.REFERENCIA;
  d.SUBTOTAL = o.SUBTOTAL;
  d.SetFacturado(o.GetFacturado());
  d.FINALIZADO = o.FINALIZADO;
  d.SetStock(o.GetStock());
  d.OnCambio = o.OnCambio, d.OnAntesCalcular = o.OnAntesCalcular;
  d.SetCobrado(o.GetCobrado());
}

// A store in two steps: `comprobar` may refuse (raise) before anything is
// written, `escribir` writes and gives the rows written. A failure goes to
// `fallo`; then a refusal gives 0 (unless `escrito` says the caller wrote
// rows already) and a failure while writing is raised again, for the caller
// to roll back.
int GrabarDocumentoAlmacen(const std::function<void()>& comprobar, const std::function<int()>& escribir,
                           const std::function<void(const std::string&)>& fallo, bool escrito = false);

// Whether exactly one header row has the key.
bool ExisteDocumentoAlmacen(TIBQuery& query, const TLadoAlmacen& lado, const TClaveDocumento& clave);

// Stores the header's STOCK flag ('S'/'N'), and SINCRONIZADO when given; the
// rows updated.
int GuardarStockAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave, bool stock,
                        const bool* sincronizado = nullptr);

// Deletes the side's line references from and to the document; the rows
// deleted.
int EliminarReferenciasAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& clave);

// Moves the document of `nueva`'s type from (serieAnterior, numeroAnterior)
// to `nueva`'s series and number in every table of the side. A failure is
// shown after `aviso` and raised (rows already moved stay for the caller to
// roll back). Returns the header rows moved.
int RenumerarAlmacen(TIBSQL& sql, const TLadoAlmacen& lado, const TClaveDocumento& nueva, int32_t serieAnterior,
                     int32_t numeroAnterior, const std::string& aviso);

// Loads each order (type 9) and stores its served state; the rows of the
// last update (0 for none). A failure is shown after `aviso` and raised.
int GuardarServidoPedidos(TIBSQL& sql, const TLadoAlmacen& lado, const std::vector<TDocumento*>& pedidos,
                          const std::string& aviso);

// Calls `tomar(serie, numero)` for each document of type `tipo` the
// document's lines refer to, once each; the distinct reference rows read.
int LeerReferenciados(TIBQuery& query, const TLadoAlmacen& lado, const TClaveDocumento& clave, int32_t tipo,
                      const std::function<void(int32_t serie, int32_t numero)>& tomar);

// A new order's (type 9) or delivery note's (10) number: `siguiente` is
// stored as the series' next one and the number is that counter - 1. Other
// types keep `numero`.
int32_t NumeroDeSerie(TIBSQL& sql, const TLadoAlmacen& lado, int32_t tipo, TSerie& serie, int32_t siguiente,
                      int32_t numero);

// The header checks both sides make before writing: the series, the payment
// method (when one is given), `tercero` (customer or supplier), the
// warehouse. Raises with the refusal's text.
void ComprobarCabeceraAlmacen(TIBQuery& query, TSerie& serie, TFormaPago& formaPago, TAlmacen& almacen,
                              const std::function<void()>& tercero);

// Raises "El anticipo no puede superar el total del documento" when the
// advance, at 2 decimals, exceeds the total; whether a positive advance
// covers a positive total.
bool AnticipoCubreTotal(double anticipo, double total);

// Shows a store's failure: a delivery note's (type 10) message on its
// advance alone in an information box, any other after `prefijo`.
void MostrarFalloAlmacen(int32_t tipo, const std::string& prefijo, const std::string& mensaje);

// The line's four cascaded discount amounts from its price and quantity.
void DescuentosEnCascada(TLineaAlmacen& linea);

// Gives a line taken over from another document's line (served, ordered,
// received, bought, split by variant) the quantity `cantidad` and the
// amounts of it: `descuentos` recomputes the cascaded discounts (the
// document's CalcularDescuentosLinea); IMPORTEDTO is their sum, BASE and
// IMPORTETOTAL price × quantity less it, VAT and surcharge their percentages
// of that; withholding and fees keep their amount per unit (kept as they are
// when the quantity was 0).
void TomarCantidad(TLineaAlmacen& linea, double cantidad, const std::function<void(TLineaAlmacen&)>& descuentos);

// Stores both ways the reference of each line linked to another document's
// line, then both forget the link.
void GuardarReferenciasVinculadas(TIBSQL& sql, TLineasAlmacen& lineas);

// The line's pack, when its article is one: read and kept as its kit.
void CargarPackLinea(TLineaAlmacen& linea, TIBQuery& consulta);

// The factors a side moves stock by: the article's and its selected
// variant's (sales: FACTOR; purchases: FACTORCOMPRA).
struct TFactoresStock {
  double TArticulo::*articulo;
  double TDesglose::*variante;
};
extern const TFactoresStock kFactoresVenta;
extern const TFactoresStock kFactoresCompra;

// Moves one line's stock in its warehouse (a copy of `almacenDocumento` when
// it has none): `cantidad` of the line's units (signed as DescontarStock
// takes them: above 0 takes stock out) of its article by the article's
// factor, or by its selected variant's when the variant has no variable
// values; of each pack component by the component's factor; and of the
// selected variant. When `aplicar` (the document's stock is being applied),
// a stock row the article, a component or the variant lacks in the warehouse
// is made at 0 first (a variant not stored is stored), so that every unit
// applied is moved and comes back when reverted. The warehouse then points at
// no article.
void MoverStockLinea(TLineaAlmacen& linea, const TAlmacen& almacenDocumento, TIBQuery& consulta, TIBSQL& sql,
                     double cantidad, bool aplicar, const TFactoresStock& factores);

// A line's served or ordered state by its quantity done: 1 once it reaches
// the line's quantity, 2 while above 0, else 0 (as IncrementarCantServida and
// IncrementarCantPedida store it).
int32_t EstadoDeCantidad(double hecha, double cantidad);

// Served (SERVIDO) or ordered (PEDIDO) state over the lines: 0 when every
// line is 0 (also without lines), 1 when every line is 1, else 2.
int EstadoServido(const TLineasAlmacen& lineas);
int EstadoPedido(const TLineasAlmacen& lineas);
// Purchased state: 2 when every line is 2 (also without lines), else 1 when
// some line is 1, else 0.
int EstadoCompra(const TLineasAlmacen& lineas);
