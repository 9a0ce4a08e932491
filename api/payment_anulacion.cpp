// Cancellation by the booking site. The older schema's booking is the one of
// the kind and number given that carries the locator given; the newer one's
// is found by its locator. A booking that is not there is not cancelled and
// gets the error text; a database failure too. A booking already cancelled is
// answered as cancelled with the fee it was cancelled with, and left as it is.
// A booking of the business-object schema that refuses its cancellation (a fee
// would be due) gets the error reply with the refusal's text, nothing changed.
#include "api/payment_anulacion.h"

#include <optional>
#include <string>

#include "api/frame.h"
#include "api/generation.h"
#include "api/payment_frame.h"
#include "api/puerta.h"
#include "hotel/reservahotel.h"
#include "hotel/v4/reservav4.h"
#include "platform/db/ibx.h"
#include "platform/rest/server.h"

namespace payment {

namespace {

const char* const kAnulada = "RESERVA ANULADA--";
const char* const kErrorAnular = "ERROR. NO SE PUDO ANULAR LA RESERVA";

}  // namespace

std::string AnularReserva(api::CallContext& llamada, const std::string& TipoReserva, int CodReserva, int PlazoAnulacion,
                          double ImporteAnulacion, TDateTime FechaEntrada, TDateTime /*FechaSalida*/,
                          const std::string& usLocalizador) {
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .acceso = api::Acceso::Pasarela,
                                     .conexion = api::Conexion::Llamada,
                                     .fallo = api::Fallo::ValorBaseDatos,
                                     .textoError = "Error al anular la reserva ",
                                     // A second cancellation of the same booking waits for the first.
                                     .intentos = 2};
  const bool older = booking::CurrentGeneration(llamada.Svc()) == booking::SchemaGeneration::Older;
  const std::string referencia = older ? TipoReserva + " " + std::to_string(CodReserva) : usLocalizador;
  return api::Enmarcar(
      llamada, kMarco, std::string(kErrorAnular),
      [&](api::Trabajo& t) -> std::string {
        // The tag is "SINH" or "CONH"; LOCALIZADOR_ of the older and the newer header.
        api::ComprobarTextos({{"TipoReserva", TipoReserva, 4}, {"usLocalizador", usLocalizador, older ? 20 : 40}});
        api::ComprobarImporteConSigno("ImporteAnulacion", ImporteAnulacion);
        TConexionLlamada& con = t.Propia();
        if (older) {
          const TDateTime hoy = Date();
          const double gasto = GastoAnulacionV4(PlazoAnulacion, ImporteAnulacion, hoy, FechaEntrada);
          const TReservaV4 reserva = TReservaV4::PorCodigoYLocalizador(TipoReserva, CodReserva, usLocalizador);
          if (reserva.Anular(con.SQL, hoy, gasto) != 1) {
            const std::optional<double> anterior = reserva.GastoSiAnulada(con.SQL);
            return anterior ? kAnulada + Importe(*anterior) : kErrorAnular;
          }
          t.Confirmar();
          return kAnulada + Importe(gasto);
        }
        TReservaHotel reserva;
        reserva.SetLocalizador(usLocalizador);
        if (reserva.CargarPorLocalizador(con.QueryGeneral) == 0 || reserva.Cargar(con.QueryGeneral) == 0)
          return kErrorAnular;
        // The site asks again for a booking it has cancelled: its answer stands.
        if (reserva.ANULADA) return kAnulada + Importe(reserva.IMPORTEFINAL_ANULACION);
        if (reserva.Anular(con.SQL) != 1) return kErrorAnular;
        t.Confirmar();
        return kAnulada + Importe(reserva.IMPORTEFINAL_ANULACION);
      },
      referencia);
}

void RegisterPaymentAnulacion(api::ClaseServidor& cls) { cls.Method(API_METODO(AnularReserva)); }

}  // namespace payment
