#pragma once
// An invoice of series 1 on the older schema generation (FACTURA_CORVANA with
// LINEAFACTURA_CORVANA): a provisional booking's invoice, a room line per
// booking line and a line per extra charged, or the invoice of a booking's
// cancellation fee. Amounts given include VAT; the lines store them without.
//
// A booking is invoiced once: its room lines, or its cancellation fee, carry
// the invoice they went into, and while that invoice exists writing it again
// writes nothing and gives that invoice. The writers lock the booking's row
// first, so that two writers of one booking run one after the other (the
// second sees the first's invoice once it is committed; meanwhile the lock is
// its key or lock conflict).
//
// Ownership: a value holding what the invoice is made of; nothing of the
// database is kept. Every operation runs on the caller's query or statement
// and transaction, which the caller commits or rolls back; database errors
// reach it. Numbers come from the highest one in use, so two writers may take
// the same: the key refuses the second header (a key conflict), and the
// caller writes again under the next number. Threads: the caller's.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;
class TIBSQL;

class TFacturaV4 {
 public:
  // The next number of series 1: [Facturacion] CodigoInicialS1 of CONFIG
  // while no invoice reaches it, else one past the highest.
  static int32_t SiguienteNumero(TIBQuery& q);
  // The company's VAT percentage (the first of DATOSEMPRESA's); 0 without one.
  static double IvaEstancia(TIBQuery& q);

  // The invoice of booking `codigo`, provisional or with rooms: takes its
  // customer, stay and card; false when there is no such booking.
  bool LeerReserva(TIBQuery& q, bool provisional, int32_t codigo);

  // A provisional booking's invoice under the next number: a room line per
  // booking line with a line per extra after it, each booking line marked
  // with the invoice and its room line, and the header with the advance
  // `anticipo` and the amounts of the lines (base, VAT and total, to the
  // cent). Returns false, writing nothing, when a line of the booking is
  // invoiced already: `numero` is then that invoice's. Raises, writing
  // nothing, when the booking is gone or has no lines, and when `total`
  // differs from the lines' total by more than a cent.
  bool EscribirReserva(TIBQuery& q, TIBSQL& sql, double anticipo);
  // A cancellation fee's invoice under the next number: header, one line,
  // and the booking marked. Returns false, writing nothing, when the
  // booking's fee is invoiced already: `numero` is then that invoice's.
  // Raises, writing nothing, when the booking is gone.
  bool EscribirAnulacion(TIBQuery& q, TIBSQL& sql);

  int32_t numero = 0;  // the invoice written, or the one found
  TDateTime fecha = 0;
  int32_t formaPago = 0;
  int32_t tarifa = 0;
  double total = 0;  // with VAT, as the caller states it
  double iva = 0;    // percentage

 private:
  struct Linea;
  // The booking's row, locked; raises when it is gone.
  void BloquearReserva(TIBSQL& sql) const;
  // The invoice lines the booking's lines make, in their order.
  std::vector<Linea> LineasDeReserva(TIBQuery& q) const;
  // The invoice of the booking's first line invoiced already (while that
  // invoice exists); 0 when none is.
  int32_t FacturaDeLineas(TIBQuery& q) const;
  void InsertarCabecera(TIBSQL& sql, const double* anticipo, double base, double importeTotal) const;
  void InsertarLinea(TIBSQL& sql, int32_t linea, const Linea& l) const;

  bool provisional_ = false;
  int32_t reserva_ = 0;
  int32_t cliente_ = 0;
  TDateTime entrada_ = 0;
  TDateTime salida_ = 0;
  std::string tarjeta_;
};
