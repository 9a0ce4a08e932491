#pragma once
// A stored booking of the older schema generation: one with rooms
// (RESERVA_CORVANA with its lines in DETALLERESERVA_CORVANA) or a provisional
// one (RESERVA_PROVISIONAL), named by its key, by its key and stored locator,
// or, for a booking with rooms, by the payment gateway's locator. It carries
// only the name: every operation is
// one statement (two for the deletion) on the caller's statement, which
// reports the rows it changed (0: no such booking) and raises the database's
// errors. The caller owns the transaction and commits.
//
// Ownership: a small value; nothing of the database is kept. Threads: the
// caller's, with its statement.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetime.h"

class TIBSQL;

// The cancellation fee of the older generation: nothing without a charge; the
// whole charge without a deadline (below 1), or when fewer whole days than the
// deadline remain from `hoy` to the arrival (a past arrival counts negative
// days); else nothing.
double GastoAnulacionV4(int plazo, double importe, TDateTime hoy, TDateTime entrada);

class TReservaV4 {
 public:
  // By key: the kind "SINH" names a provisional booking, any other one with rooms.
  static TReservaV4 PorCodigo(std::string_view tipo, int32_t codigo);
  // By key as PorCodigo, and only while the booking carries exactly the
  // stored locator `localizador` (LOCALIZADOR_).
  static TReservaV4 PorCodigoYLocalizador(std::string_view tipo, int32_t codigo, std::string localizador);
  // A booking with rooms by the gateway's locator: its kind letter (character
  // 1 of the stored locator) and the seven digits the stored locator carries
  // from its character 10 on. `numero` must be digits (the deposit row names
  // the booking by it).
  static TReservaV4 PorLocalizador(std::string letra, std::string numero);

  bool Provisional() const { return provisional_; }

  // The older twin of TReservaHotel::Anular: marked cancelled on `hoy` with
  // the fee `gasto` (GastoAnulacionV4). A booking already cancelled is left
  // as it is (0 rows).
  int Anular(TIBSQL& sql, TDateTime hoy, double gasto) const;
  // The stored fee of the booking when it is cancelled (NULL: 0); none when
  // there is no such booking or it is not cancelled.
  std::optional<double> GastoSiAnulada(TIBSQL& sql) const;
  // The gateway's cancellation: marked cancelled at `ahora` with its reason.
  // A booking already cancelled keeps its reason and date and counts as the
  // one row a cancellation reports.
  int AnularConMotivo(TIBSQL& sql, TDateTime ahora, const std::string& motivo) const;
  // Appends `texto` to the remarks on a new line ("\r\n").
  int AnadirObservaciones(TIBSQL& sql, const std::string& texto) const;
  // Stores a deposit of `importe` under the payment method `formaPago`
  // (booked to `cuenta`) dated `fecha`, and adds it to the booking's deposit
  // total, with `observaciones` appended to its remarks as above when given.
  // The deposit row is written first: the caller rolls back when no booking
  // took the amount.
  int AnadirDeposito(TIBSQL& sql, int32_t formaPago, const std::string& cuenta, double importe, TDateTime fecha,
                     const std::string* observaciones) const;
  // Deletes the booking and its lines.
  int Eliminar(TIBSQL& sql) const;
  // Records the invoice of series 1 `numero` as the one of its cancellation fee (line 0).
  int MarcarFacturaAnulacion(TIBSQL& sql, int32_t numero) const;
  // The number of the fee invoice recorded on the booking, while that
  // invoice exists; 0 otherwise.
  int32_t FacturaAnulacion(TIBSQL& sql) const;
  // Locks the booking's row (SELECT ... WITH LOCK) until the transaction
  // ends, so that writers of the same booking run one after the other; a
  // lock another transaction holds is its key or lock conflict. False when
  // there is no such booking.
  bool Bloquear(TIBSQL& sql) const;

 private:
  TReservaV4() = default;
  const char* Tabla() const;
  const char* Donde() const;
  // Binds what Donde() names.
  void EnlazarClave(TIBSQL& sql) const;

  bool provisional_ = false;
  bool porLocalizador_ = false;
  bool conLocalizador_ = false;  // PorCodigoYLocalizador: the key and letra_ as the whole locator
  int32_t codigo_ = 0;
  std::string letra_, numero_;
};
