// The mobile app's customers: the search by name that booking entry uses,
// and the sign-up of a new customer from the app's JSON.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "customers/cliente.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueoreservas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/json.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

rest::Json TCorvanaSvc::getClientesJSON(const std::string& patron, std::string& error) {
  mobile::JSON clientes = mobile::JSON::array();
  mobile::EjecutarMarco(
      contexto_, rest::CurrentSession(), mobile::TextosDe("getClientesJSON"), error, [&](IModuloDatosSesion& modulo) {
        TIBQuery& q = modulo.GetQuery();
        // The pattern is a bound value: its quotes are plain characters, while
        // "%" and "_" still act as wildcards. It is cast to the longest text a
        // parameter holds, so that a pattern longer than any joined name finds
        // nothing rather than failing. A NULL name part makes the joined name
        // NULL, which matches nothing.
        OpenSQL(q,
                {"SELECT CLIENTE_, NOMBRE,APELLIDO1,APELLIDO2,TARIFAHOTEL_,DTO_ESTANCIA,DTO_SUPLEMENTOS,DTO_GASTOS,"
                 "TLFFIJO,TLFMOVIL,EMAIL,EXENTOIVA FROM CLIENTE C",
                 "WHERE upper(C.NOMBRE)||' '||upper(C.APELLIDO1)||' '||upper(C.APELLIDO2) "
                 "LIKE CAST(:PATRON AS VARCHAR(8191))"},
                {{"PATRON", '%' + mobile::MayusculasAZ(patron) + '%'}});
        auto texto = [&](const char* columna) { return q.FieldByName(columna).AsString(); };
        auto real = [&](const char* columna) { return FloatToStr(q.FieldByName(columna).AsFloat()); };
        for (; !q.Eof(); q.Next())
          clientes.push_back({{"CLIENTE_", texto("CLIENTE_")},
                              {"NOMBRE", texto("NOMBRE")},
                              {"APELLIDO1", texto("APELLIDO1")},
                              {"APELLIDO2", texto("APELLIDO2")},
                              {"TLFFIJO", texto("TLFFIJO")},
                              {"TLFMOVIL", texto("TLFMOVIL")},
                              {"EMAIL_CLIENTE", texto("EMAIL")},
                              {"TARIFA_CLIENTE", texto("TARIFAHOTEL_")},
                              {"DTO_ESTANCIA_CLIENTE", real("DTO_ESTANCIA")},
                              {"DTO_SUPLEMENTOS_CLIENTE", real("DTO_SUPLEMENTOS")},
                              {"DTO_GASTOS_CLIENTE", real("DTO_GASTOS")},
                              {"EXENTO_IVA", texto("EXENTOIVA")}});
        q.Close();
        contexto_.EscribirLog(kLogInfo, "Devueltos " + IntToStr(int32_t(clientes.size())) + " clientes.");
      });
  return clientes;
}

int TCorvanaSvc::AltaClienteMobile(const std::string& DatosCliente, std::string& error) {
  int codigo = 0;
  rest::Session* sesion = rest::CurrentSession();
  mobile::EjecutarMarco(
      contexto_, sesion, mobile::TextosDe("AltaClienteMobile"), error, [&](IModuloDatosSesion& modulo) {
        if (DatosCliente.empty()) return;
        modulo.CargarConfiguracionSesion(*sesion);
        mobile::JSON datos;
        try {
          datos = rest::Json::Parse(DatosCliente).Value();
        } catch (const EConvertError&) {
          // not JSON: refused below like JSON that is not an object
        }
        if (!datos.is_object()) throw Exception("Error al obtener los datos del nuevo cliente.");

        // Customer codes are taken under the booking write lock (on
        // the sales series), so that two sign-ups from the app run
        // one after the other and never pick the same free code.
        BloquearReserva(modulo.GetSQL(), {}, StrToInt(modulo.GetAjusteSesion("SerieVentas")));
        TIBQuery& q = modulo.GetQuery();
        TCliente cliente;
        cliente.Limpiar();
        codigo = cliente.SiguienteCodigoLibreEnRango(q, 1, 999999);
        cliente.SetCliente(codigo);
        mobile::ClienteDesdeJSON(q, datos, cliente);
        cliente.GenerarCuentasContables(StrToInt(modulo.GetAjusteSesion("LongCtaConA3")));
        cliente.Insertar(modulo.GetSQL());
        mobile::Confirmar(modulo);
        contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Registrado cliente " + IntToStr(codigo) + ".");
      });
  return codigo;
}

void RegisterMobileClientes(api::ClaseServidor& cls) {
  cls.Method("getClientesJSON", &TCorvanaSvc::getClientesJSON)
      .Method("AltaClienteMobile", &TCorvanaSvc::AltaClienteMobile);
}
