#pragma once
// Due dates (table VENCIMIENTO): one amount that falls due on one date, an
// instalment of an invoice or ticket or an advance payment (among them the
// deposits of hotel reservations). Every due date has its VENCIMIENTO row,
// one row in the table of its kind and its portfolio movements: NUMERO 1
// opens it with the amount, later movements settle it.
//
// TVencimiento is the common part of the five kinds, told apart by the kind
// letter their class gives (VENCIMIENTO.TIPO): 'C' TVencimientoCobro, 'P'
// TVencimientoPago, 'T' TVencimientoTPV, 'A' TVtoAnticipoCobro, 'B'
// TVtoAnticipoPago. All kinds share one numbering of VENCIMIENTO_, chosen by
// the first-gap walk; Insertar retries a code another transaction took.
//
// Ownership: the due date owns its movements (Movimientos) and frees them on
// LimpiarMovimientos, Insertar, CargarMovimientos and with itself; it creates
// its seller object on first use. Every operation works on the caller's
// query or statement and never commits.
// Threads: one thread at a time, like the caller's query or statement.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/objetocartera.h"
#include "platform/datetime.h"

class TMovimientoCartera;
class TVendedor;

class TVencimiento : public TObjetoCartera {
 public:
  ~TVencimiento() override;

  // Next free VENCIMIENTO_ (shared by every kind).
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // Reads the VENCIMIENTO columns of the current row; the advance kinds also
  // read their reference columns. The seller comes from MOV_VENDEDOR_ when
  // the row has that column (even NULL), else from VENDEDOR_.
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  // Writes the VENCIMIENTO row under a free code (a zero or taken code is
  // renumbered, a free one kept; a code another transaction takes meanwhile
  // is retried with the next free code above it, a bounded number of times)
  // and the opening movement NUMERO 1, which becomes the only movement of
  // the list. Returns the rows of the VENCIMIENTO insert.
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override = 0;
  // Refuses (a notice, 0, nothing deleted) a remitted or a posted due date;
  // else deletes the VENCIMIENTO row (the database deletes what hangs on it).
  int Eliminar(TIBSQL& sql) override;
  // Updates the VENCIMIENTO row (never REMESADO); the kind's row and the
  // movements are not touched.
  int Actualizar(TIBSQL& sql) override;

  // A due date is never emptied: Limpiar keeps what it holds.
  void Limpiar() override {}

  // Next free NUMERO within the due date's document.
  virtual int32_t SiguienteNumeroLibre(TIBQuery& query) = 0;
  // The opening movement, not stored yet: NUMERO 1 with the due date's date,
  // concept and amount, on DEBE for the customer kinds ('C', 'T', 'A') and
  // on HABER for the supplier kinds ('P', 'B'), no concept.
  virtual std::unique_ptr<TMovimientoCartera> CrearMovimientoInicial();
  // What is still open: the stored sum of the opening side minus that of the
  // other, each rounded to two decimals (a NULL sum counts 0).
  virtual double CalcularSaldo(TIBQuery& query);
  // Deletes the movements of the due date's side after the opening one (only
  // those of the kind's SUBTIPO when it has one); rows deleted.
  virtual int EliminarMovimientos(TIBSQL& sql);
  // The paid letter of the invoice and ticket kinds ('S' or 'N');
  // character 0 for advances, which have none.
  virtual char GetCobroPago() const { return '\0'; }

  // The kind letter ('C', 'P', 'T', 'A', 'B').
  char GetTipo() const { return tipo_; }
  // Frees the movements held; returns how many there were.
  int32_t LimpiarMovimientos();
  // Replaces the movements with the stored ones (with their concepts);
  // returns the rows read.
  int CargarMovimientos(TIBQuery& query);
  // True when the stored DEBE and HABER sums, each as a "#0.00" text, are
  // equal; false without movements.
  bool EstaSaldado(TIBQuery& query);
  // Settles this due date with `importe` of the advance movement `anticipo`:
  // stores a settling movement (SUBTIPO 'F' unless a kind's rule says
  // otherwise) and, when the due date is then settled, its paid flag 'S'.
  // Does nothing when the due date holds no movement.
  void AplicarAnticipo(TIBQuery& query, const TMovimientoCartera& anticipo, double importe);
  // What documents or invoices of series `serieDoc` and side `es` ('S'
  // sales, 'E' purchases) have used of this advance: those of one document
  // when numDoc > 0, else of one invoice when factura > 0, else all.
  double CalcularImporteUsado(TIBQuery& query, int32_t tipoDoc, int32_t serieDoc, int32_t numDoc, int32_t factura,
                              char es);

  int32_t GetVencimiento() const { return Vencimiento; }
  TDateTime GetFecha() const { return Fecha; }
  void SetFecha(TDateTime v) { Fecha = v; }
  const std::string& GetConcepto() const { return Concepto; }
  double GetImporte() const { return Importe; }
  // The seller (created on first use); only its code is stored.
  TVendedor& GetVendedor();
  // The seller's code; empty when there is none.
  std::string GetCodigoVendedor() const;

  int32_t Vencimiento = 0;     // VENCIMIENTO_
  TDateTime Fecha = 0;         // FECHA
  uint16_t Numero = 0;         // NUMERO of the kind's row
  std::string Referencia;      // REFERENCIA
  std::string Concepto;        // CONCEPTO
  double Importe = 0;          // IMPORTE
  std::string TipoPago;        // TIPOPAGO
  char Estado = 'N';           // ESTADO
  bool Remesado = false;       // REMESADO
  bool Contabilizado = false;  // CONTABILIZADO
  bool Devuelto = false;       // DEVUELTO
  std::vector<std::unique_ptr<TMovimientoCartera>> Movimientos;
  bool EsAlbaran = false;  // an advance held by a delivery note (type 10)
  bool EsPedido = false;   // an advance held by an order (type 9)

 protected:
  // `ficha`: the kind's card (its name and tag; kSinFicha for none);
  // `subtipo`: the SUBTIPO of the kind's own later movements, the only ones
  // EliminarMovimientos deletes ('T' point of sale, 'A' advances); character
  // 0 for a kind whose later movements are all deleted.
  TVencimiento(const TFichaObjeto& ficha, char tipo, char subtipo = '\0');
  // Copies the stored values of `origen`: code, date, NUMERO, concept,
  // amount, payment type, state, the remitted, posted and returned flags and
  // REFERENCIA (not the seller, the flags of the row state or the movements).
  void CopiarValores(const TVencimiento& origen);
  // Stores the paid letter of the invoice and ticket kinds (GuardarCobrado,
  // GuardarPagado); advances store nothing.
  virtual void GuardarCobroPago(TIBSQL& sql) {}
  // Sets the paid letter of the invoice and ticket kinds.
  virtual void SetCobroPago(char v) {}
  // Reads the advance kinds' reference columns (TIPO_REF ... FACTURA_REF).
  virtual void CargarReferencias(TDataSet& ds) {}
  // Makes this due date's seller a copy of `origen`'s (none when it has none).
  void AsignarVendedor(const TVencimiento& origen);

 private:
  const char tipo_;
  const char subtipo_;
  std::unique_ptr<TVendedor> vendedor_;
};
