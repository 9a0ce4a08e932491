#pragma once
// The due dates with a paid letter: the base TVencimientoCobroPago of the
// invoice and ticket kinds, and TVencimientoTPV (a customer's instalment of
// a point-of-sale invoice or ticket, table VENCIMIENTOTPV). Each adds to its
// VENCIMIENTO row one row that ties it to its document, customer or
// supplier, instalment number and paid flag. The sales and purchase invoice
// kinds, which hold their invoice, sit with the invoices
// (erp/invoices/vencimientofactura.h).
//
// Ownership: TVencimientoTPV creates and owns its customer object and the
// values it keeps of its till documents (TOrigen); it holds no document.
// Threads: one thread at a time, like the caller's query or statement.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "customers/cliente.h"
#include "erp/documents/vencimiento.h"
#include "platform/db/statement.h"

class TDocumentoVenta;

// What the invoice and ticket kinds share: the paid letter (a member of the
// kind, named to the constructor) with the statement that stores it, and
// their reading through VIEW_VENCIMIENTOS.
class TVencimientoCobroPago : public TVencimiento {
 public:
  char GetCobroPago() const override { return *letra_; }

 protected:
  // `letra`: the kind's paid letter member; `guardar`: the update that
  // stores it (parameters `columna` and VENCIMIENTO_).
  TVencimientoCobroPago(const TFichaObjeto& ficha, char tipo, char subtipo, char& letra, const char* guardar,
                        const char* columna)
      : TVencimiento(ficha, tipo, subtipo), letra_(&letra), guardar_(guardar), columna_(columna) {}

  void GuardarCobroPago(TIBSQL& sql) override { GuardarLetra(sql); }
  void SetCobroPago(char v) override { *letra_ = v; }
  // Stores the paid letter; clears the flags and returns the rows updated.
  int GuardarLetra(TIBSQL& sql);
  // Reads the due date of its present code with the kind's `lineas`: on a
  // row, the kind's CargarDeDataSet, the paid letter from COBRO_PAGO ('N'
  // when empty), then `resto` for what the kind takes besides; the flags are
  // cleared. Returns the rows; none leaves the object as it was.
  int ConsultarVista(TIBQuery& query, SqlLines lineas, const std::function<void(TDataSet&)>& resto);
  // A reference column: NULL unless the code is positive.
  static SqlParam Positivo(const char* nombre, int32_t valor);
  // The first free instalment number by `select` with `params`.
  static int32_t NumeroLibre(TIBQuery& query, std::string_view select, SqlParams params);

 private:
  char* const letra_;
  const char* const guardar_;
  const char* const columna_;
};

// The customer of a row of VIEW_VENCIMIENTOS: TERCERO_, NOMTERCERO and
// CTACONTABLE.
void LeerClienteVista(TDataSet& ds, TCliente& cliente);

class TVencimientoTPV : public TVencimientoCobroPago {
 public:
  // A till document (a point-of-sale invoice or a ticket) as the due date
  // keeps it: the till, series and number its row stores, the customer, and
  // the dates the look-ups read with it.
  struct TOrigen {
    int32_t Caja = 0;
    int32_t Serie = 0;
    int32_t Numero = 0;
    TDateTime FechaCierre = 0;    // the look-up's FECHAFACTURA
    TDateTime FechaApertura = 0;  // the portfolio's FECHA_FACTURA or FECHA_TICKET
    TCliente Cliente;
  };

  TVencimientoTPV();

  // Reads only VENCIMIENTO_, FECHA, NUMERO, CONCEPTO, IMPORTE and CID.
  void CargarDeDataSet(TDataSet& ds) override;
  // VENCIMIENTO, the opening movement, then VENCIMIENTOTPV for the
  // point-of-sale invoice or else the ticket, with that document's customer.
  // Without either it raises before writing anything.
  int Insertar(TIBSQL& sql) override;
  // Loads the first row of the union of the view joined with the invoices
  // and with the tickets; returns the rows of the union (2 for a stored one).
  int Consultar(TIBQuery& query) override;
  // First free instalment number of the point-of-sale invoice (till, series,
  // number), which must be set.
  int32_t SiguienteNumeroLibre(TIBQuery& query) override;
  int GuardarCobrado(TIBSQL& sql) { return GuardarLetra(sql); }
  // Makes this a copy of `origen` (not the paid letter, seller or CID), with
  // copies of its invoice and ticket values. Returns *this.
  TVencimientoTPV& Copiar(const TVencimientoTPV& origen);

  TCliente& GetCliente() const { return *cliente_; }
  // Makes `d` the due date's point-of-sale invoice (ticket): keeps its till,
  // series, number and customer as they are now.
  void NombrarFacturaTPV(TDocumentoVenta& d) { FacturaTPV = Origen(d); }
  void NombrarTicket(TDocumentoVenta& d) { Ticket = Origen(d); }

  char Cobrado = 'N';
  std::unique_ptr<TOrigen> FacturaTPV;  // the point-of-sale invoice, if any
  std::unique_ptr<TOrigen> Ticket;      // the ticket, if any

 private:
  static std::unique_ptr<TOrigen> Origen(TDocumentoVenta& d);

  std::unique_ptr<TCliente> cliente_;
};
