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

// The six fields of the change's header. Fields 3, 5 and 6 are only checked:
// one that does not convert ends the call before anything is read.
struct CabeceraCambio {
  std::string titular;
  std::string telefono;
  double deposito = 0;
};
CabeceraCambio LeerCabeceraCambio(const std::string& texto) {
  booking::LectorCampos campos(texto);
  CabeceraCambio c;
  c.titular = campos.Texto();
  c.telefono = campos.Texto();
  campos.Fecha("fecha de la reserva", booking::ReglaFecha::Obligatoria);
  c.deposito = campos.Decimal("depósito", ',');
  campos.Entero("plazo de anulación");
  // Field 6 is the whole rest: converted as the last field of a "--" text.
  const std::string resto = campos.Resto();
  if (!resto.empty()) booking::LectorCampos(resto + "--").Decimal("importe de anulación", ',');
  return c;
}

}  // namespace

std::string TCorvanaSvc::ModificarReserva(int32_t CodReserva, const std::string& localizador,
                                          const std::string& TipoRes, const std::string& CabeceraReserva,
                                          const std::string& DetallesReserva) {
  if (CabeceraReserva.empty()) return localizador;
  const CabeceraCambio cab = LeerCabeceraCambio(booking::AnsiLine(CabeceraReserva));
  const std::string lineas = booking::AnsiLine(DetallesReserva);

  std::unique_ptr<TConexionLlamada> con;
  try {
    con = AbrirConexion();
    bool hecho = false;
    if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older)
      hecho = ModificarReservaV4(*con, CodReserva, localizador, TipoRes, cab.titular, cab.telefono, cab.deposito,
                                 lineas);
    else
      // TODO(newer): the business-object change plugs in here.
      throw Exception("ModificarReserva: la generación nueva del esquema no está disponible en esta versión");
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

void RegisterBookingModificar(rest::ServerClass<TCorvanaSvc>& cls) {
  cls.Method("ModificarReserva", &TCorvanaSvc::ModificarReserva);
}
