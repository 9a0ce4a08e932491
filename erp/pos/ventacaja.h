#pragma once
// Base of the two sales a till rings up and stores with the same dependent
// rows: the ticket (TICKET) and the point-of-sale invoice (FACTURA). Both
// are identified by their number and the series of the till of their shift,
// keep a payment split (<table>_FP) and at most one on-account due date
// (VENCIMIENTOTPV), and store, load and delete themselves the same way:
//
//   insert  the row, the lines, the due date held (its amount on the
//           customer's DEBE) and the split; then neither new nor modified
//   update  refused before writing when a collected or remitted due date
//           would charge another amount or customer; raises, writing
//           nothing, when the row is not stored; then lines and split
//           rewritten and, unless a due date was collected or remitted, the
//           due dates rebuilt (a CUENTA other than 0 makes a new one). The
//           flags stay.
//   delete  refused (a warning, 0, nothing deleted) while a due date was
//           collected or remitted; else lines, due dates (their amounts off
//           the customer's balance), split and row
//   load    the row of the number in the till's series, the customer read in
//           full, lines, due date, TicketBAI record, then the split (emptied
//           when there is no such row); the rows found
//
// The subclass says how its rows are addressed (Filas) and writes, reads
// and deletes its own row and lines.
//
// Ownership: the sale owns its line list and lines, its payment split, its
// due date and its TicketBAI record. Lifetime: the due date returned lives
// until the next CrearVencimiento or load. Threads: one at a time. Every
// operation works on the caller's query or statement of an open
// transaction, never commits, and lets database errors reach the caller.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "erp/pos/documentocaja.h"

class SqlParam;
class TVencimientoTPV;
struct TDocumentoTPV;

class TVentaCaja : public TDocumentoCaja {
 public:
  // An empty payment split; the subclass sets the document type and the
  // class name.
  TVentaCaja();
  ~TVentaCaja() override;

  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  // The lines into their table numbered by their place from 0; their count.
  virtual int InsertarLineas(TIBSQL& sql) = 0;
  // The lines of the list, its empty entries left out.
  int32_t GetNumLineas() const;
  int Cargar(TIBQuery& query) override;
  // The row `fila` stands on, the customer read in full, then lines, due
  // date and TicketBAI record.
  void CargarDeDataSet(TIBQuery& fila) override;
  void LimpiarLineas() override;
  std::string GetDescripcion() override { return ""; }
  // Take the sold quantities (variants, extras, kit components, set-menu
  // dishes) out of the till's warehouse, or put exactly the same back.
  // Neither looks at or changes the STOCK flag.
  void AplicarStock(TIBSQL& sql) override;
  void RevertirStock(TIBSQL& sql) override;
  // One column each on the sale's row: VALIDADO and TICKETBAI_ID on its
  // till; CONTADO, CAMBIO with OBSERVACIONES and ENVIADO_EMAIL on every row
  // of the number and series whatever its till. The rows updated.
  void SetValidado(TIBSQL& sql) override;
  int GuardarTicketBaiId(TIBSQL& sql) override;
  int GuardarContado(TIBSQL& sql);
  int GuardarCambio(TIBSQL& sql);
  int GuardarEnviadoEmail(TIBSQL& sql);

  // Payment split: read back by NUMERO (emptied first; rows read), written
  // one row per item from NUMERO 0 (items), deleted (rows).
  int CargarFormasPago(TIBQuery& query);
  int InsertarFormasPago(TIBSQL& sql);
  int EliminarFormasPago(TIBSQL& sql);
  // Due date on the customer's account: built in memory (the table's text
  // before till/series/number, at FECHACIERRE; nothing written); the held
  // one written with its amount added to the customer's DEBE (0 without
  // one); the stored ones deleted with their movements taken off their
  // customer; the first stored one read (rows).
  void CrearVencimiento(double importe);
  int GuardarVencimiento(TIBSQL& sql);
  void EliminarVencimientos(TIBSQL& sql);
  int CargarVencimientos(TIBQuery& query);
  TVencimientoTPV* GetVencimiento() const { return vencimiento_.get(); }

  void SetNumComanda(int32_t v) { NUMCOMANDA = v; }
  void SetReferencia(const std::string& v) { REFERENCIA = v; }
  void SetId(const std::string& v) { ID = v; }

  int32_t NUMCOMANDA = 0;  // kitchen-order number
  std::string REFERENCIA;
  TDateTime HORAIMPCUENTA = 0;  // bill printing time
  std::string ID;
  std::string TPVPC_CECABANK;  // card terminal references
  std::string TPVPC_REDSYS;
  std::string CID;

 protected:
  // How its rows are addressed and its messages name it.
  virtual TDocumentoTPV Filas() const = 0;
  // Writes the row: its insert (alta) or its update; the rows written.
  virtual int GrabarFila(TIBSQL& sql, bool alta) = 0;
  // Deletes the row (its dependent rows are gone); the rows deleted.
  virtual int EliminarFila(TIBSQL& sql) = 0;
  // Reads the row the dataset stands on and the customer (with `consulta`).
  virtual void CargarFila(TDataSet& ds, TIBQuery& consulta) = 0;
  // The TicketBAI record of TicketBaiId (none below 1).
  virtual void CargarTicketBai(TIBQuery& consulta);
  // Before an update writes a new on-account due date.
  virtual void AntesDeVencimiento(TIBSQL&) {}

  // Opens `columnas` of the sale's row of the number in the till's series.
  void AbrirFila(TIBQuery& query, const char* columnas);
  bool ExisteFila(TIBQuery& query, const char* columnas);
  // Writes every line into `tabla`, each numbered by its place; the count.
  int EscribirLineas(TIBSQL& sql, const char* tabla);

  // Runs the single-column update `texto` (each '#' standing for the table)
  // keyed by number and series (and till with `conCaja`); the rows changed.
  int GuardarColumna(TIBSQL& sql, const char* texto, std::initializer_list<SqlParam> valores, bool conCaja);

  std::unique_ptr<TVencimientoTPV> vencimiento_;
};
