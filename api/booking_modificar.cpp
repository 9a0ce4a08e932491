// Booking site: a customer changes a web booking. The header is checked
// first, then the texts and values of the change; the change is then one transaction of the call in the one request
// frame, committed only when every line found its room, and rolled back on
// any failure after its first write.
#include "api/booking_modificar.h"

#include <string>
#include <vector>

#include "api/booking_entrada.h"
#include "api/booking_frame.h"
#include "api/frame.h"
#include "api/generation.h"
#include "api/puerta.h"
#include "api/servicesettings.h"
#include "api/textlines.h"
#include "hotel/reservawebv5.h"
#include "hotel/v4/reservawebv4.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/rest/server.h"

namespace booking {
namespace {

constexpr const char* kErrorModificar = "ERROR. NO SE PUDO MODIFICAR LA RESERVA";

}  // namespace

std::string ModificarReserva(api::CallContext& llamada, int32_t CodReserva, const std::string& localizador,
                             const std::string& TipoRes, const std::string& CabeceraReserva,
                             const std::string& DetallesReserva) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Web,
                                     .conexion = api::Conexion::Llamada,
                                     .fallo = api::Fallo::Valor,
                                     .textoError = "No se ha podido modificar la reserva "};
  if (CabeceraReserva.empty()) return localizador;
  const CabeceraCambio cab = LeerCabeceraCambio(AnsiLine(CabeceraReserva), {});
  const std::string texto = AnsiLine(DetallesReserva);
  return api::Enmarcar(
      llamada, kMarco, std::string(kErrorModificar),
      [&](api::Trabajo& t) -> std::string {
        const bool older = CurrentGeneration(t.Svc()) == SchemaGeneration::Older;
        // LOCALIZADOR_ of the older and the newer header; the tag is "SINH" or "CONH".
        api::ComprobarTextos({{"localizador", localizador, older ? 20 : 40}, {"TipoRes", TipoRes, 4}});
        ComprobarTextosEnviados(CabeceraReserva, std::string(), DetallesReserva);
        const std::vector<LineaWeb> lineas = LeerLineas(texto, older ? LecturaV4() : LecturaEntrada{});
        ComprobarNumeroLineas(lineas.size(), MaxLineasReserva(t.Svc()));
        ComprobarCambio(cab, lineas, older, Date());
        bool hecho = false;
        if (older) {
          TReservaWebV4 escritor(t.BD(), t.Transaccion(), t.Svc(), LibresWebV4(t));
          hecho = escritor.Modificar(CodReserva, localizador, TipoRes, cab.titular, cab.telefono, cab.deposito, lineas);
        } else {
          TReservaWebV5 escritor(t.BD(), t.Transaccion(), t.Svc(), [&t] { return PorcentajeIvaEstancia(t); });
          hecho = escritor.Modificar(localizador, cab.titular, cab.telefono, cab.deposito, lineas);
        }
        // Refused: nothing is committed, and the frame rolls the change back.
        if (!hecho) return kErrorModificar;
        t.Confirmar();
        return localizador;
      },
      localizador);
}

void RegisterBookingModificar(api::ClaseServidor& cls) { cls.Method(API_METODO(ModificarReserva)); }

}  // namespace booking
