// The booking site cancels a booking. On the older schema the site states the
// booking's kind, number, deadline, possible charge and arrival, and the fee
// is decided here; on the business-object schema the booking found by its
// locator applies its own stored terms. A booking that is not there is not
// cancelled and gets the error text.
#include <cmath>
#include <memory>
#include <string>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "api/payment_frame.h"
#include "foundation/svccontext.h"
#include "hotel/reservahotel.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/servicelog.h"

namespace {

const char* const kAnulada = "RESERVA ANULADA--";
const char* const kErrorAnular = "ERROR. NO SE PUDO ANULAR LA RESERVA";

// The fee of the older schema: nothing without a charge; the whole charge
// without a deadline, or when fewer whole days than the deadline remain until
// the arrival (a past arrival counts negative days); else nothing.
double GastoAnulacion(int plazo, double importe, TDateTime hoy, TDateTime entrada) {
  if (importe == 0) return 0;
  if (plazo < 1) return importe;
  const double dias = std::trunc(entrada.Val - hoy.Val);
  return dias < plazo ? importe : 0;
}

}  // namespace

std::string TCorvanaSvc::AnularReserva(const std::string& TipoReserva, int CodReserva, int PlazoAnulacion,
                                       double ImporteAnulacion, TDateTime FechaEntrada, TDateTime /*FechaSalida*/,
                                       const std::string& usLocalizador) {
  const bool older = booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older;
  const std::string referencia = older ? TipoReserva + " " + std::to_string(CodReserva) : usLocalizador;
  if (!payment::AccesoPermitido(contexto_, "AnularReserva", referencia)) return kErrorAnular;
  auto con = AbrirConexion();
  try {
    if (older) {
      const TDateTime hoy = Date();
      const double gasto = GastoAnulacion(PlazoAnulacion, ImporteAnulacion, hoy, FechaEntrada);
      const bool provisional = TipoReserva == "SINH";
      const int filas = ExecSQL(
          con->SQL,
          {provisional ? "UPDATE reserva_provisional" : "UPDATE reserva_corvana",
           "SET anulada=:anulada, fecha_anulacion=:fecha_anulacion, gasto_anulacion=:gasto_anulacion",
           provisional ? "WHERE reservaprov_ = :reserva_" : "WHERE reserva_ = :reserva_"},
          {{"reserva_", int32_t(CodReserva)}, {"anulada", "S"}, {"fecha_anulacion", SqlDate{hoy}},
           {"gasto_anulacion", gasto}});
      if (filas != 1) return kErrorAnular;  // no such booking: rolled back with the connection
      con->Transaccion().Commit();
      return kAnulada + payment::Importe(gasto);
    }
    TReservaHotel reserva;
    reserva.SetLocalizador(usLocalizador);
    if (reserva.CargarPorLocalizador(con->QueryGeneral) == 0 || reserva.Cargar(con->QueryGeneral) == 0)
      return kErrorAnular;
    // A cancellation that would charge a fee raises here: the error reply, nothing changed.
    if (reserva.Anular(con->SQL) != 1) return kErrorAnular;
    con->Transaccion().Commit();
    return kAnulada + payment::Importe(reserva.IMPORTEFINAL_ANULACION);
  } catch (const EDatabaseError& e) {
    contexto_.EscribirLog(kLogError, "Error al anular la reserva " + referencia + ": " + e.what());
    return kErrorAnular;  // rolled back with the call's connection
  }
}

void RegisterPaymentAnulacion(api::ClaseServidor& cls) {
  cls.Method("AnularReserva", &TCorvanaSvc::AnularReserva);
}
