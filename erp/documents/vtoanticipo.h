#pragma once
// Advance payments: money a customer pays (TVtoAnticipoCobro, kind 'A',
// table VTOANTICOBRO) or the hotel pays a supplier (TVtoAnticipoPago, kind
// 'B', VTOANTIPAGO) before the invoice it will pay. The holder is a document
// (order or delivery note; purchase order or goods receipt) or, on the
// customer side, a hotel reservation: reservation deposits are customer
// advances of document type 40. The holder writes the collection or payment
// movement NUMERO 2 right after the advance; invoices later use it
// (REFERENCIASVTO, USADO of that movement).
//
// Ownership: each creates and owns its customer or supplier object. Documento
// and Reserva are the holder's and not owned, unless the advance created the
// document itself (Consultar, a portfolio's loader): then it owns and frees
// it. Threads: one thread at a time, like the caller's query or statement.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "erp/documents/vencimiento.h"

class TCliente;
class TConceptoCartera;
class TDocumento;
class TEntradaAlmacen;
class TProveedor;
class TSalidaAlmacen;

// What both advance kinds share: the first reference of use read with the
// advance, the concept of its collection or payment movement, no instalment
// numbering and no balance of their own.
class TVtoAnticipo : public TVencimiento {
 public:
  // The caller sets NUMERO: 0.
  int32_t SiguienteNumeroLibre(TIBQuery& query) override { return 0; }
  // Always 0.
  double CalcularSaldo(TIBQuery& query) override { return 0; }

  void SetTipoRef(int32_t v) { TipoRef = v; }
  void SetSerieRef(int32_t v) { SerieRef = v; }
  void SetNumDocRef(int32_t v) { NumDocRef = v; }
  void SetImporteRef(double v) { ImporteRef = v; }
  void SetFacturaRef(int32_t v) { FacturaRef = v; }
  void SetConceptoCartera(int32_t v) { ConceptoCartera = v; }

  int32_t TipoRef = 0;          // TIPO_REF: type of the document that used it
  int32_t SerieRef = 0;         // SERIE_REF
  int32_t NumDocRef = 0;        // NUMDOC_REF
  double ImporteRef = 0;        // IMPORTE_REF: amount used
  int32_t FacturaRef = 0;       // FACTURA_REF
  int32_t ConceptoCartera = 0;  // concept of the collection or payment movement

 protected:
  // Kind 'A' or 'B'; EliminarMovimientos deletes the SUBTIPO 'A' movements
  // above NUMERO 1.
  explicit TVtoAnticipo(char tipo) : TVencimiento(kSinFicha, tipo, 'A') {}
  // The reference columns, each only when the row has it; NULL reads 0.
  void CargarReferencias(TDataSet& ds) override;
};

// An advance held by a document of class D: the holder, the caller's or,
// when the advance read it itself, its own; and its customer or supplier
// (T), made and owned by the advance.
template <class D, class T>
class TVtoAnticipoDe : public TVtoAnticipo {
 public:
  ~TVtoAnticipoDe() override;

  // Makes `d` the advance's holding document, owned by it.
  void SetDocumentoPropio(std::unique_ptr<D> d) {
    documentoPropio_ = std::move(d);
    Documento = documentoPropio_.get();
  }

  // The holding order or delivery note (customers), purchase order or goods
  // receipt (suppliers); see ownership above.
  D* Documento = nullptr;

 protected:
  explicit TVtoAnticipoDe(char tipo);

  // The advance's customer or supplier (T).
  T& Tercero() const { return *tercero_; }

 private:
  std::unique_ptr<T> tercero_;
  std::unique_ptr<D> documentoPropio_;
};

class TVtoAnticipoCobro : public TVtoAnticipoDe<TSalidaAlmacen, TCliente> {
 public:
  TVtoAnticipoCobro();

  // VENCIMIENTO (TIPO 'A'), the opening movement (DEBE = IMPORTE, SUBTIPO
  // 'A'), then VTOANTICOBRO with the holder's customer, series, number and
  // type (the advance's own customer when a reservation has none). Without a
  // holder only VENCIMIENTO_ and NUMERO get values. Returns the rows of the
  // last insert.
  int Insertar(TIBSQL& sql) override;
  // Loads the advance of the present code with its first reference of use,
  // its customer and its holding document (created and owned); returns the
  // rows (one per reference, at least one when the advance exists).
  int Consultar(TIBQuery& query) override;
  // Copies the stored values, customer, concept and seller of `origen` (not
  // its references, holder, flags or movements). Returns *this.
  TVtoAnticipoCobro& Copiar(const TVtoAnticipoCobro& origen);

  TCliente& GetCliente() const { return Tercero(); }

  // The holding hotel reservation (seen as its document: type 40, series,
  // number and customer are what is read of it); not owned.
  TDocumento* Reserva = nullptr;
};

class TVtoAnticipoPago : public TVtoAnticipoDe<TEntradaAlmacen, TProveedor> {
 public:
  TVtoAnticipoPago();

  // VENCIMIENTO (TIPO 'B'), the opening movement (HABER = IMPORTE, SUBTIPO
  // 'A'), then VTOANTIPAGO with the document's supplier, series, number and
  // type; without a document only VENCIMIENTO_ and NUMERO get values.
  int Insertar(TIBSQL& sql) override;
  // As the customer side; an advance whose supplier row is missing is not
  // found.
  int Consultar(TIBQuery& query) override;

  TProveedor& GetProveedor() const { return Tercero(); }
};

// Reads an advance that an invoice refers to from a row of REFERENCIASVTO
// joined with its due date: the due date's values, the concept of its
// collection or payment movement (CON_CARTERA, when not NULL) and, when
// `conTitular` or the holder is a delivery note or goods receipt (TIPODOC_
// 10), the holder the row names (TIPODOC_, SERIE_, NUMERODOC_ and its
// CLIENTE_ or PROVEEDOR_), made and owned by the advance.
void LeerAnticipoReferido(TDataSet& ds, TVtoAnticipoCobro& a, bool conTitular);
void LeerAnticipoReferido(TDataSet& ds, TVtoAnticipoPago& a, bool conTitular);

// Stores one deposit of a hotel reservation (deposito.Reserva set) inside
// the caller's transaction, as the reservation's save does for each of its
// deposits: a deposit that a document has already used (its used amount for
// the reservation's series is not 0) is left as stored and false returned.
// Otherwise CONCEPTO becomes "Depósito Reserva SSSS/NNNNNNN", the advance is
// inserted and then its collection movement NUMERO 2: the deposit's concept,
// or `conceptoDefecto` when it names none (below 1), created as "Cobro
// Depósito" when missing; the amount on the concept's side; its counterpart
// account. Returns true.
bool GuardarDepositoReserva(TIBSQL& sql, TVtoAnticipoCobro& deposito, int32_t conceptoDefecto);

// Appends to the advance its collection (or payment) movement `m`, not
// stored: the due date's next free NUMERO (read with `query`), the advance's
// date and text, the concept of code `concepto` as `leer` reads it, the
// advance's amount on that concept's side and its counterpart account. The
// movement as appended.
TMovimientoCartera& AnadirCobroAnticipo(TVtoAnticipo& a, std::unique_ptr<TMovimientoCartera> m, int32_t concepto,
                                        TIBQuery& query, const std::function<void(TConceptoCartera&)>& leer);

// An SQL condition on an advance's row of VTOANTICOBRO or VTOANTIPAGO under
// alias C: its due date holds what its holder's save did not write alone,
// a use by some document or invoice (REFERENCIASVTO, of any series), or a
// movement besides the opening one and the collection (or payment) one the
// save writes (a refund or a settlement entered afterwards). A holder's save
// neither deletes nor writes again such an advance: its rows stand as stored.
inline constexpr std::string_view kAnticipoAjeno =
    "(EXISTS (SELECT 1 FROM REFERENCIASVTO RV WHERE RV.VENCIMIENTO_=C.VENCIMIENTO_) OR "
    "EXISTS (SELECT 1 FROM MOVIMIENTOCARTERA M WHERE M.VENCIMIENTO_=C.VENCIMIENTO_ AND M.NUMERO>2))";
// Whether the advance of code `vencimiento`, held in `tabla` (VTOANTICOBRO or
// VTOANTIPAGO, number column `columnaNumero`) by `titular` (its type, series
// and number), is one kAnticipoAjeno keeps; false for a code below 1. Reads
// with `query`, closed afterwards.
bool AnticipoAjeno(TIBQuery& query, const char* tabla, const char* columnaNumero, const TDocumento& titular,
                   int32_t vencimiento);
// Whether `titular` still holds that advance's row at all: after a save's
// clean-up, which deleted every advance kAnticipoAjeno does not keep, the
// rows left are the kept ones (the clean-up may have removed the uses that
// made them so, to write them again).
bool AnticipoDelTitular(TIBQuery& query, const char* tabla, const char* columnaNumero, const TDocumento& titular,
                        int32_t vencimiento);
