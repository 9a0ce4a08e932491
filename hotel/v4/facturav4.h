#pragma once
// An invoice of series 1 on the older schema generation (FACTURA_CORVANA with
// LINEAFACTURA_CORVANA): a provisional booking's invoice, a room line per
// booking line and a line per extra charged, or the invoice of a booking's
// cancellation fee. Amounts given include VAT; the lines store them without.
//
// Ownership: a value holding what the invoice is made of; nothing of the
// database is kept. Every operation runs on the caller's query or statement
// and transaction, which the caller commits or rolls back; database errors
// reach it. Numbers come from the highest one in use, so two writers may take
// the same: the key refuses the second header (a key conflict), and the
// caller writes again under the next number. Threads: the caller's.
#include <cstdint>
#include <string>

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

  // A provisional booking's invoice: header with the advance `anticipo`, a
  // room line per booking line with a line per extra after it, each booking
  // line marked with the invoice and its room line.
  void EscribirReserva(TIBQuery& detalles, TIBSQL& sql, double anticipo) const;
  // A cancellation fee's invoice: header, one line, and the booking marked.
  void EscribirAnulacion(TIBSQL& sql) const;

  int32_t numero = 0;
  TDateTime fecha = 0;
  int32_t formaPago = 0;
  int32_t tarifa = 0;
  double total = 0;  // with VAT
  double iva = 0;    // percentage

 private:
  struct Linea;
  void InsertarCabecera(TIBSQL& sql, const double* anticipo) const;
  void InsertarLinea(TIBSQL& sql, int32_t linea, const Linea& l) const;

  bool provisional_ = false;
  int32_t reserva_ = 0;
  int32_t cliente_ = 0;
  TDateTime entrada_ = 0;
  TDateTime salida_ = 0;
  std::string tarjeta_;
};
