// The mobile app's catalogues and hotel settings: boards, one rate with its
// prices for a stay, geography, portfolio concepts, booking states with the
// app's default one, the settings that steer booking entry, and a probe.
// Nothing here writes to the database.
#include "api/mobile_catalogos.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "api/puerta.h"
#include "erp/masters/conceptocartera.h"
#include "foundation/listageografica.h"
#include "foundation/svccontext.h"
#include "hotel/configuracionmobile.h"
#include "hotel/estadoreserva.h"
#include "hotel/regimen.h"
#include "hotel/tarifacorvana.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

// Every row as an object of the app's column names, in the order given, each value as text.
mobile::JSON Filas(const std::vector<TFilaGeografica>& filas,
                   std::initializer_list<std::pair<const char*, std::string TFilaGeografica::*>> columnas) {
  // Starts as an explicit array, so a table without rows answers [] and not null.
  mobile::JSON json = mobile::JSON::array();
  for (const TFilaGeografica& f : filas) {
    mobile::JSON fila = mobile::JSON::object();
    // `campo` is a pointer to a member of TFilaGeografica, so the caller's list alone decides
    // which fields go out and under which key: {"PAIS_", &F::codigo} puts f.codigo under "PAIS_".
    // A key given twice would keep its last value.
    for (const auto& [nombre, campo] : columnas) fila[nombre] = f.*campo;
    json.push_back(std::move(fila));
  }
  return json;
}

// The frame of the two methods that leave `error` as the app sent it unless
// the call fails.
void MarcoConservandoError(api::CallContext& llamada, const char* metodo, std::string& error,
                           const mobile::Trabajo& trabajo) {
  // The frame writes to a string of its own, so nothing it does to it on success reaches the
  // caller's. With "x" sent in `error`, a call that works leaves "x"; one that fails with "y"
  // replaces it.
  std::string fallo;
  mobile::EjecutarMarco(llamada, metodo, fallo, trabajo);
  if (!fallo.empty()) error = fallo;
}

}  // namespace

namespace mobile {

rest::Json GetRegimenesJSONMobile(api::CallContext& llamada, std::string& error) {
  mobile::JSON regimenes = mobile::JSON::array();
  // `__func__` is read here, outside the lambda, where it is the method's name; inside the lambda
  // it would name the lambda's own call operator.
  mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    TConjuntoRegimenes conjunto;
    conjunto.Cargar(modulo.GetQuery());
    for (int32_t i = 0; i < conjunto.GetNumElementos(); ++i)
      regimenes.push_back(mobile::RegimenAJSON(*conjunto.GetElemento(i)));
    // Written after the loop and inside the frame, so a load that throws leaves no line saying
    // that boards were returned.
    llamada.Svc().EscribirLog(kLogInfo,
                              "Corvana Mobile. Devueltos " + IntToStr(conjunto.GetNumElementos()) + " regímenes.");
  });
  return regimenes;
}

rest::Json GetDatosTarifaJSONMobile(api::CallContext& llamada, const std::string& codTarifa, TDateTime FEntrada,
                                    TDateTime FSalida, std::string& error) {
  mobile::JSON resultado = mobile::JSON::object();
  // The hotel's standard rate stands in for "no rate"; the handler's text names
  // the rate asked for, so it is known before the frame opens anything.
  rest::Session* sesion = llamada.Sesion();
  std::string codigo = codTarifa;
  // Only "" and exactly "0" are replaced; "00" is looked up as sent. Without a session there is no
  // standard rate to take, and the code goes on unchanged into the frame.
  if ((codigo.empty() || codigo == "0") && sesion) codigo = sesion->GetData("TarifaEstandar");
  mobile::EjecutarMarco(
      llamada, __func__, error,
      [&](IModuloDatosSesion& modulo) {
        // Both checks look at the final code, after the standard rate took its place, and come
        // before the first query. They run inside the frame so that a refusal ends up in `error`
        // like other failures.
        api::ComprobarTextos({{"codTarifa", codigo, 8}});
        api::ComprobarIntervalo(FEntrada, FSalida);
        TIBQuery& q = modulo.GetQuery();
        TTarifaCorvana tarifa;
        // The code has to be set first: the loads below are given only the query, and for the
        // prices the dates, so the object itself says which rate they read.
        tarifa.SetCodigo(codigo);
        tarifa.Consultar(q);
        tarifa.CargarCondicionesDia(q);
        tarifa.CargarOfertas(q);
        tarifa.CargarPreciosDia(q, FEntrada, FSalida, nullptr, true);
        // Assigned only once all the loads have worked, so a failure in one of them answers {} and
        // never a rate with part of its data.
        resultado = mobile::TarifaAJSON(q, tarifa);
        llamada.Svc().EscribirLog(kLogInfo, "Devuelta información de la tarifa " + codigo + " correctamente.");
      },
      codigo);
  return resultado;
}

rest::Json GetUbicacionesGeograficasJSONMobile(api::CallContext& llamada, std::string& error) {
  mobile::JSON ubicaciones = mobile::JSON::object();
  MarcoConservandoError(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    TIBQuery& q = modulo.GetQuery();
    using F = TFilaGeografica;
    // The three lists are stored one after another: if the second read fails, the answer holds
    // "PAISES" alone. "PAIS_" comes from `codigo` here, where it is the row's own key, but from
    // `pais` in the other two lists.
    ubicaciones["PAISES"] = Filas(LeerPaisesPorNombre(q), {{"PAIS_", &F::codigo}, {"PAIS", &F::nombre}});
    ubicaciones["AUTONOMIAS"] =
        Filas(LeerAutonomiasPorNombre(q), {{"AUTONOMIA_", &F::codigo}, {"PAIS_", &F::pais}, {"AUTONOMIA", &F::nombre}});
    ubicaciones["PROVINCIAS"] = Filas(
        LeerProvinciasPorNombre(q),
        {{"PROVINCIA_", &F::codigo}, {"PAIS_", &F::pais}, {"AUTONOMIA_", &F::autonomia}, {"PROVINCIA", &F::nombre}});
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Obtenidas ubicaciones geográficas correctamente");
  });
  return ubicaciones;
}

rest::Json GetConceptosCarteraJSONMobile(api::CallContext& llamada, std::string& error) {
  mobile::JSON conceptos = mobile::JSON::array();
  mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    for (const auto& concepto : LeerConceptosCobro(modulo.GetQuery()))
      conceptos.push_back(mobile::ConceptoCarteraAJSON(*concepto));
    llamada.Svc().EscribirLog(kLogInfo, "Devueltos " + IntToStr(int32_t(conceptos.size())) + " conceptos de cartera.");
  });
  return conceptos;
}

rest::Json GetEstadosReservaJSONMobile(api::CallContext& llamada, std::string& error) {
  mobile::JSON estados = mobile::JSON::array();
  mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    TIBQuery& q = modulo.GetQuery();
    // The state the app offers for a new booking; none when the setting is missing.
    const std::optional<std::string> defecto = EstadoReservaMobile(q);
    TConjuntoEstadosReserva conjunto;
    conjunto.Cargar(q);
    for (int32_t i = 0; i < conjunto.GetNumElementos(); ++i) {
      TEstadoReserva& estado = *conjunto.GetElemento(i);
      mobile::JSON e = mobile::EstadoReservaAJSON(estado);
      // An exact comparison of texts: a setting of "1" does not mark a state "01", and one that
      // matches no state marks none. `defecto` is tested first because an empty optional must not
      // be dereferenced. The key is added before `e` is moved into the array.
      if (defecto && estado.ESTADORESERVA_ == *defecto) e["DEF_MOBILE"] = "1";
      estados.push_back(std::move(e));
    }
    llamada.Svc().EscribirLog(kLogInfo, "Devueltos " + IntToStr(conjunto.GetNumElementos()) + " estados de reserva.");
  });
  return estados;
}

// Runs outside the frame and has no `error`: its result is all that the app learns.
bool Conectado(api::CallContext& llamada) { return llamada.Svc().BaseDatosAlcanzable(); }

rest::Json GetConfiguracionCorvana(api::CallContext& llamada, std::string& error) {
  mobile::JSON configuracion = mobile::JSON::object();
  MarcoConservandoError(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    const TConfiguracionMobile c = TConfiguracionMobile::Leer(modulo.GetQuery());
    auto uno = [](bool si) { return std::string(si ? "1" : "0"); };
    // Each setting is an optional, and an empty one leaves its key out, so the app can tell "not
    // set" from "set to no". For permitirIncumplir, empty gives no key, false gives "0" and true
    // gives "1"; the test is on the optional, the value is read with `*`.
    if (c.regimenDefecto) configuracion["REGIMENDEFECTO"] = *c.regimenDefecto;
    // The percentage of the VAT code the setting names; empty without a VAT row.
    if (c.hayIvaEstancia) configuracion["IVAESTANCIA"] = c.ivaEstancia ? FloatToStr(*c.ivaEstancia) : std::string();
    if (c.permitirIncumplir) configuracion["PERMITIR_INCUMPLIR"] = uno(*c.permitirIncumplir);
    if (c.conceptoCobro) configuracion["CONCEPTOCOBRO_DEFECTO"] = *c.conceptoCobro;
    if (c.channelActivo) configuracion["CHANNELMANAGERACTIVO"] = uno(*c.channelActivo);
    if (c.incrementarDisponibilidad) configuracion["INCREMENTARDISPONIBILIDAD"] = *c.incrementarDisponibilidad;
    mobile::JSON tarifas = mobile::JSON::array();
    // The double braces make each entry an object, {"CODIGO":"A1"}; with a single pair the array
    // would receive the list ["CODIGO","A1"]. Unlike the settings above, "TARIFAS" is written even
    // when there are no rates, as [].
    for (const std::string& codigo : c.tarifas) tarifas.push_back({{"CODIGO", codigo}});
    configuracion["TARIFAS"] = std::move(tarifas);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Obtenida la configuración inicial correctamente.");
  });
  return configuracion;
}

void RegisterMobileCatalogos(api::ClaseServidor& cls) {
  // Each method must be chained here to be in the server class; declaring it in the header does
  // not register it.
  cls.Method(API_METODO(GetRegimenesJSONMobile))
      .Method(API_METODO(GetDatosTarifaJSONMobile))
      .Method(API_METODO(GetUbicacionesGeograficasJSONMobile))
      .Method(API_METODO(GetConceptosCarteraJSONMobile))
      .Method(API_METODO(GetEstadosReservaJSONMobile))
      .Method(API_METODO(Conectado))
      .Method(API_METODO(GetConfiguracionCorvana));
}

}  // namespace mobile
