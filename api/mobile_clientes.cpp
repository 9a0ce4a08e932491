// The mobile app's customers: the search by name that booking entry uses,
// and the sign-up of a new customer from the app's JSON.
#include "api/mobile_clientes.h"

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "api/puerta.h"
#include "customers/cliente.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueoreservas.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/json.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace mobile {

rest::Json getClientesJSON(api::CallContext& llamada, const std::string& patron, std::string& error) {
  mobile::JSON clientes = mobile::JSON::array();
  mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    // A pattern, never stored: longer than any name it finds nothing,
    // up to the text the search binds it as (8191 characters, with "%" at either end).
    api::ComprobarTextos({{"patron", patron, 8189}});
    for (const TClienteEncontrado& c : BuscarClientesPorNombre(modulo.GetQuery(), mobile::MayusculasAZ(patron)))
      clientes.push_back({{"CLIENTE_", c.CLIENTE_},
                          {"NOMBRE", c.NOMBRE},
                          {"APELLIDO1", c.APELLIDO1},
                          {"APELLIDO2", c.APELLIDO2},
                          {"TLFFIJO", c.TLFFIJO},
                          {"TLFMOVIL", c.TLFMOVIL},
                          {"EMAIL_CLIENTE", c.EMAIL},
                          {"TARIFA_CLIENTE", c.TARIFAHOTEL_},
                          {"DTO_ESTANCIA_CLIENTE", FloatToStr(c.DTO_ESTANCIA)},
                          {"DTO_SUPLEMENTOS_CLIENTE", FloatToStr(c.DTO_SUPLEMENTOS)},
                          {"DTO_GASTOS_CLIENTE", FloatToStr(c.DTO_GASTOS)},
                          {"EXENTO_IVA", c.EXENTOIVA}});
    llamada.Svc().EscribirLog(kLogInfo, "Devueltos " + IntToStr(int32_t(clientes.size())) + " clientes.");
  });
  return clientes;
}

int AltaClienteMobile(api::CallContext& llamada, const std::string& DatosCliente, std::string& error) {
  int codigo = 0;
  rest::Session* sesion = llamada.Sesion();
  mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    if (DatosCliente.empty()) return;
    // Text that is not JSON is refused like JSON that is not an object.
    const mobile::JSON datos = mobile::ValorEnviado(DatosCliente);
    if (!datos.is_object()) throw Exception("Error al obtener los datos del nuevo cliente.");
    mobile::ComprobarTextosClienteJSON(datos);
    modulo.CargarConfiguracionSesion(*sesion);

    // Sign-ups from the app run one after the other under the
    // booking write lock (on the sales series); other writers of
    // customers may still take the same free code, which the
    // insert then passes over.
    BloquearReserva(modulo.GetSQL(), {}, StrToInt(modulo.GetAjusteSesion("SerieVentas")));
    TIBQuery& q = modulo.GetQuery();
    TCliente cliente;
    cliente.Limpiar();
    const int32_t longitudCuenta = StrToInt(modulo.GetAjusteSesion("LongCtaConA3"));
    // The customer is read from the JSON once its code is chosen: a
    // refused JSON still answers the code it was given.
    codigo = cliente.InsertarNuevo(q, modulo.GetSQL(), [&] {
      codigo = cliente.GetCliente();
      mobile::ClienteDesdeJSON(q, datos, cliente);
      cliente.GenerarCuentasContables(longitudCuenta);
    });
    mobile::Confirmar(modulo);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Registrado cliente " + IntToStr(codigo) + ".");
  });
  return codigo;
}

void RegisterMobileClientes(api::ClaseServidor& cls) {
  cls.Method(API_METODO(getClientesJSON)).Method(API_METODO(AltaClienteMobile));
}

}  // namespace mobile
