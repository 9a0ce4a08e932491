// The number, the header, the lines and the commit of an invoice happen under
// one lock of this process, so two calls never take the same number; another
// program may still take it, and the unique key then refuses the header: the
// frame rolls the invoice back and writes it again under the next number, a
// few times at most. A booking (or fee) invoiced already is answered with its
// invoice and nothing is written (the invoice locks the booking's row, so a
// call of another program waits for it the same way).
#include "api/payment_facturas.h"

#include <functional>
#include <mutex>
#include <string>

#include "api/frame.h"
#include "api/generation.h"
#include "api/payment_frame.h"
#include "api/puerta.h"
#include "hotel/reservahotel.h"
#include "hotel/v4/facturav4.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "platform/rest/server.h"

namespace payment {

namespace {

// Tries of an invoice whose number another program took meanwhile.
constexpr int kIntentosNumero = 4;

std::mutex& NumeracionFacturas() {
  static std::mutex mu;
  return mu;
}

// What both invoicing methods share: the frame of `metodo` (a database
// error is `error`, logged after textoError; an invoice number another
// program took meanwhile gets kIntentosNumero tries), naming the booking by
// kind and number (older schema) or by locator; on the business-object schema the
// booking's look-up by its locator and no invoice (""); on the older one
// `factura`, given the invoice with its booking read, writing it under the
// numbering lock and committing. `error` answers a booking that is not there
// and any database failure.
std::string Facturacion(api::CallContext& llamada, const char* metodo, const char* textoError, const char* error,
                        int codigo, const std::string& tipo, const std::string& localizador,
                        const std::function<std::string(api::Trabajo&, TFacturaV4&)>& factura) {
  const api::Marco marco{.metodo = metodo,
                         .acceso = api::Acceso::Pasarela,
                         .conexion = api::Conexion::Llamada,
                         .fallo = api::Fallo::ValorBaseDatos,
                         .textoError = textoError,
                         .intentos = kIntentosNumero};
  const bool older = booking::CurrentGeneration(llamada.Svc()) == booking::SchemaGeneration::Older;
  return api::Enmarcar(
      llamada, marco, std::string(error),
      [&](api::Trabajo& t) -> std::string {
        // The tag is "SINH" or "CONH"; LOCALIZADOR_ of the older and the newer header.
        api::ComprobarTextos({{"TipoRes", tipo, 4}, {"usLocalizador", localizador, older ? 20 : 40}});
        TConexionLlamada& con = t.Propia();
        if (!older) {
          TReservaHotel reserva;
          reserva.SetLocalizador(localizador);
          reserva.CargarPorLocalizador(con.QueryGeneral);
          return "";
        }
        TFacturaV4 f;
        return factura(t, f);
      },
      older ? tipo + " " + std::to_string(codigo) : localizador);
}

// Writes `f` under the lock, then commits: its invoice number (the one the
// booking had, when it had one).
std::string Escribir(api::Trabajo& t, TFacturaV4& f, const std::function<void(TConexionLlamada&)>& escribir) {
  TConexionLlamada& con = t.Propia();
  f.iva = TFacturaV4::IvaEstancia(con.QueryGeneral);
  std::lock_guard lock(NumeracionFacturas());
  escribir(con);
  t.Confirmar();
  return NumeroFactura(f.numero);
}

}  // namespace

std::string Facturar(api::CallContext& llamada, int CodReserva, const std::string& TipoRes, TDateTime FechaFactura,
                     const std::string& CodTarifa, int FormaPago, double ImporteTotal, double deposito,
                     const std::string& usLocalizador) {
  const char* const kError = "ERROR. NO SE PUDO FACTURAR LA RESERVA";
  return Facturacion(llamada, __func__, "Error al facturar la reserva ", kError, CodReserva, TipoRes, usLocalizador,
                     [&](api::Trabajo& t, TFacturaV4& f) -> std::string {
                       if (TipoRes != "SINH") return "ERROR. ESTA RESERVA NO SE PUEDE FACTURAR POR ESTE MEDIO";
                       api::ComprobarImporteConSigno("ImporteTotal", ImporteTotal);
                       api::ComprobarImporteConSigno("deposito", deposito);
                       f.tarifa = StrToInt(CodTarifa);  // before anything is written
                       if (!f.LeerReserva(t.Propia().QueryGeneral, true, CodReserva)) return kError;
                       f.fecha = FechaFactura;
                       f.formaPago = FormaPago;
                       f.total = ImporteTotal;
                       return Escribir(t, f,
                                       [&](TConexionLlamada& con) { f.EscribirReserva(con.Query, con.SQL, deposito); });
                     });
}

std::string FacturarAnulacion(api::CallContext& llamada, int CodReserva, const std::string& TipoRes, double Importe,
                              TDateTime FechaFactura, const std::string& CodTarifa, int FormaPago,
                              const std::string& usLocalizador) {
  const char* const kError = "ERROR. NO SE PUDO FACTURAR LA ANULACIÓN DE LA RESERVA";
  return Facturacion(llamada, __func__, "Error al facturar la anulación de la reserva ", kError, CodReserva, TipoRes,
                     usLocalizador, [&](api::Trabajo& t, TFacturaV4& f) -> std::string {
                       api::ComprobarImporteConSigno("Importe", Importe);
                       f.tarifa = StrToInt(CodTarifa);  // before anything is written
                       if (!f.LeerReserva(t.Propia().QueryGeneral, TipoRes == "SINH", CodReserva)) return kError;
                       f.fecha = FechaFactura;
                       f.formaPago = FormaPago;
                       f.total = Importe;
                       return Escribir(t, f, [&](TConexionLlamada& con) { f.EscribirAnulacion(con.Query, con.SQL); });
                     });
}

void RegisterPaymentFacturas(api::ClaseServidor& cls) {
  cls.Method(API_METODO(Facturar)).Method(API_METODO(FacturarAnulacion));
}

}  // namespace payment
