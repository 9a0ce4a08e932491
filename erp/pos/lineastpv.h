#pragma once
// What the point-of-sale ticket and the point-of-sale invoice both do with
// their dependent rows: rebuilding the sale lines from the joined rows of
// their line table (set menus, kits, variants, extras), moving the stock of
// those lines, the payment split (TICKET_FP / FACTURA_FP; a cash movement
// writes its MOVIMIENTOCAJA_FP with it too) and the one on-account due date
// (VENCIMIENTOTPV) with the customer's balance.
//
// Use: the document names its rows with a TDocumentoTPV (table, number
// column, number, till and series) and passes its own objects.
// Ownership: nothing here keeps anything; lines read are appended to the
// document's list (which owns them), a due date read or built is handed back
// to the caller.
// Threads: the caller's. Every function works on the caller's query or
// statement of an open transaction, commits nothing and lets database
// errors reach the caller.
#include <cstdint>
#include <memory>
#include <string>

class TCliente;
class TConjuntoImportesFP;
class TDocumentoCaja;
class TDocumentoVenta;
class TIBQuery;
class TIBSQL;
class TVencimientoTPV;

// How a document's rows are addressed and its messages name it.
struct TDocumentoTPV {
  const char* tabla;     // header table: "TICKET" or "FACTURA" (split in tabla + "_FP")
  const char* columna;   // number column in the split and due-date tables: "TICKET_" or "FACTURA_"
  const char* concepto;  // due-date text before till/series/number: "Vto. Ticket: "
  int32_t numero = 0;
  int32_t serie = 0;
  int32_t caja = 0;
  const char* articulo = "el";  // "el" ticket, "la" factura
  const char* nombre = "ticket";
};

// "el ticket 0002/0000015" (the article capitalised with `mayuscula`).
std::string NombreTPV(const TDocumentoTPV& d, bool mayuscula = false);

// Which line table the rows come from: the columns they carry and the kits
// a line may stand for.
enum class TOrigenLineas {
  Ticket,     // every line column; the line amount is computed
  Aparcado,   // as a ticket's, without redeemed loyalty points, with the kitchen state of lines and dishes
  Reservado,  // no seller name, barcode, boxes, diner position, kitchen or rebate columns; no vouchers
  Factura,    // every line column plus the ticket the line came from
};

// Opens the joined rows of the document's stored lines in `tabla` with their
// property values in VAL_PROP_ + `tabla` (matched on `enlace`), for its
// number and series, ordered by NUM_LIN.
void AbrirLineasTPV(TIBQuery& query, const std::string& tabla, const std::string& enlace, const TDocumentoTPV& d);

// Walks the open query (one row per line, variant value, menu dish and
// extra, ordered by NUM_LIN) to its end, appending one line per stored line
// to the document's list, and closes it. Related objects are read with one
// private query. A line cancelling a position not read yet raises; the
// message names the document as `documento` ("del ticket 0001/0000005").
// Returns the rows walked.
int LeerLineasTPV(TIBQuery& filas, TDocumentoVenta& doc, TOrigenLineas origen, const std::string& documento);

// Takes `signo` (1 or -1) times the sold quantities of the document's lines
// out of its till's warehouse: articles, variants, extras, kit components and
// set-menu dishes (each by its whole chosen quantity, with the line's sign).
// Reverting (-1) moves exactly the negation of applying.
void MoverStockTPV(TIBSQL& sql, TDocumentoCaja& doc, double signo);

// Payment split: emptied, then one item per stored row by NUMERO (rows read);
// one row per item numbered from 0 (items written); all rows deleted (rows
// deleted).
int CargarFormasPagoTPV(TIBQuery& query, TConjuntoImportesFP& formas, const TDocumentoTPV& d);
int InsertarFormasPagoTPV(TIBSQL& sql, const TConjuntoImportesFP& formas, const TDocumentoTPV& d);
int EliminarFormasPagoTPV(TIBSQL& sql, const TDocumentoTPV& d);

// Due date: the first stored one by NUMERO into `destino` (left alone when
// there is none; rows read); a new one of `importe`, instalment 1, dated at
// the document's closing date, for its customer (nothing written); the one
// given written with its amount added to the customer's DEBE (insert result,
// 0 without one); the stored ones deleted with their movements' DEBE and
// HABER taken off their customer (none stored: no customer touched).
int CargarVencimientoTPV(TIBQuery& query, TDocumentoVenta& doc, const TDocumentoTPV& d,
                         std::unique_ptr<TVencimientoTPV>& destino);
std::unique_ptr<TVencimientoTPV> NuevoVencimientoTPV(TDocumentoVenta& doc, const TDocumentoTPV& d, double importe);
int InsertarVencimientoTPV(TIBSQL& sql, TVencimientoTPV* vencimiento, TCliente& cliente);
void EliminarVencimientosTPV(TIBSQL& sql, const TDocumentoTPV& d);

// What the document's stored due dates (those the delete above takes) hold,
// read with a query of the statement's transaction.
struct TVencimientosTPV {
  bool cobrado = false;        // one has a movement after its opening one, or was remitted
  double importe = 0;          // the sum of their amounts
  int32_t cliente = 0;         // the customer of the first
  double debe = 0, haber = 0;  // over all their movements
};
TVencimientosTPV LeerVencimientosTPV(TIBSQL& sql, const TDocumentoTPV& d);
// The delete above with what was read before it.
void EliminarVencimientosTPV(TIBSQL& sql, const TDocumentoTPV& d, const TVencimientosTPV& guardados);

// Before an update writes anything: the stored due dates. A collected or
// remitted one is never deleted nor charged again, so an update that would
// charge another amount (`cuenta`, to the cent) or another customer than
// they do raises, naming the document.
TVencimientosTPV ComprobarCuentaTPV(TIBSQL& sql, const TDocumentoTPV& d, double cuenta, int32_t cliente);
// Before a delete: while a stored due date is collected or remitted, shows
// the warning "No se puede eliminar el ticket ... ya que tiene vencimientos
// cobrados y/o remesados" and answers true (the caller deletes nothing).
bool RehusarEliminarTPV(const TDocumentoTPV& d, const TVencimientosTPV& guardados);
