// Booking site: a customer changes a web booking (holder, telephone, deposit
// and the whole set of lines). The header is checked first; the change is
// then one transaction of the call, committed only when every line found its
// room, and rolled back on any failure after its first write.
#include <memory>
#include <string>

#include "api/booking_entrada.h"
#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace {

constexpr const char* kErrorModificar = "ERROR. NO SE PUDO MODIFICAR LA RESERVA";

}  // namespace

std::string TCorvanaSvc::ModificarReserva(int32_t CodReserva, const std::string& localizador,
                                          const std::string& TipoRes, const std::string& CabeceraReserva,
                                          const std::string& DetallesReserva) {
  if (CabeceraReserva.empty()) return localizador;
  const booking::CabeceraCambio cab = booking::LeerCabeceraCambio(booking::AnsiLine(CabeceraReserva), {});
  const std::string lineas = booking::AnsiLine(DetallesReserva);

  std::unique_ptr<TConexionLlamada> con;
  try {
    con = AbrirConexion();
    bool hecho = false;
    if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older)
      hecho = ModificarReservaV4(*con, CodReserva, localizador, TipoRes, cab.titular, cab.telefono, cab.deposito,
                                 lineas);
    else
      hecho = ModificarReservaV5(*con, localizador, cab.titular, cab.telefono, cab.deposito, lineas);
    if (!hecho) {
      con->Transaccion().Rollback();
      return kErrorModificar;
    }
    con->Transaccion().Commit();
    return localizador;
  } catch (const Exception& e) {
    if (con && con->Transaccion().InTransaction()) con->Transaccion().Rollback();
    contexto_.EscribirLog(2, "No se ha podido modificar la reserva " + localizador + ". Error: " + e.what());
    return kErrorModificar;
  }
}

void RegisterBookingModificar(api::ClaseServidor& cls) {
  cls.Method("ModificarReserva", &TCorvanaSvc::ModificarReserva);
}
