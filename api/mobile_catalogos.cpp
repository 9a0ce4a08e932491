// The mobile app's catalogues and hotel settings: boards, one rate with its
// prices for a stay, geography, portfolio concepts, booking states with the
// app's default one, the settings that steer booking entry, and a probe.
// Nothing here writes to the database.
#include "api/mobile_catalogos.h"

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "platform/rest/server.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "erp/receivables/conceptocartera.h"
#include "foundation/svccontext.h"
#include "hotel/estadoreserva.h"
#include "hotel/regimen.h"
#include "hotel/tarifacorvana.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

// Every row of the open query as an object of its columns, each as text.
mobile::JSON FilasComoTexto(TIBQuery& q, std::initializer_list<const char*> columnas) {
  mobile::JSON filas = mobile::JSON::array();
  for (; !q.Eof(); q.Next()) {
    mobile::JSON fila = mobile::JSON::object();
    for (const char* columna : columnas) fila[columna] = q.FieldByName(columna).AsString();
    filas.push_back(std::move(fila));
  }
  q.Close();
  return filas;
}

// "1" when the setting holds exactly "TRUE" (a stored "True" is not).
std::string UnoSiTrue(TIBQuery& q) { return q.FieldByName("OPTIONVALUE").AsString() == "TRUE" ? "1" : "0"; }

// The frame of the two methods that leave `error` as the app sent it unless
// the call fails.
void MarcoConservandoError(api::CallContext& llamada, const char* metodo, std::string& error,
                           const mobile::Trabajo& trabajo) {
  std::string fallo;
  mobile::EjecutarMarco(llamada, mobile::TextosDe(metodo), fallo, trabajo);
  if (!fallo.empty()) error = fallo;
}

}  // namespace

namespace mobile {

rest::Json GetRegimenesJSONMobile(api::CallContext& llamada, std::string& error) {
  mobile::JSON regimenes = mobile::JSON::array();
  mobile::EjecutarMarco(llamada, mobile::TextosDe("GetRegimenesJSONMobile"), error,
                        [&](IModuloDatosSesion& modulo) {
                          TConjuntoRegimenes conjunto;
                          conjunto.Cargar(modulo.GetQuery());
                          for (int32_t i = 0; i < conjunto.GetNumElementos(); ++i)
                            regimenes.push_back(mobile::RegimenAJSON(*conjunto.GetElemento(i)));
                          llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Devueltos " +
                                                              IntToStr(conjunto.GetNumElementos()) + " regímenes.");
                        });
  return regimenes;
}

rest::Json GetDatosTarifaJSONMobile(api::CallContext& llamada, const std::string& codTarifa, TDateTime FEntrada, TDateTime FSalida,
                                                 std::string& error) {
  mobile::JSON resultado = mobile::JSON::object();
  // The hotel's standard rate stands in for "no rate"; the handler's text names
  // the rate asked for, so it is known before the frame opens anything.
  rest::Session* sesion = llamada.Sesion();
  std::string codigo = codTarifa;
  if ((codigo.empty() || codigo == "0") && sesion) codigo = sesion->GetData("TarifaEstandar");
  mobile::EjecutarMarco(llamada, mobile::TextosDe("GetDatosTarifaJSONMobile"), error,
      [&](IModuloDatosSesion& modulo) {
        TIBQuery& q = modulo.GetQuery();
        TTarifaCorvana tarifa;
        tarifa.SetCodigo(codigo);
        tarifa.Consultar(q);
        tarifa.CargarCondicionesDia(q);
        tarifa.CargarOfertas(q);
        tarifa.CargarPreciosDia(q, FEntrada, FSalida, nullptr, true);
        resultado = mobile::TarifaAJSON(q, tarifa);
        llamada.Svc().EscribirLog(kLogInfo, "Devuelta información de la tarifa " + codigo + " correctamente.");
      },
      codigo);
  return resultado;
}

rest::Json GetUbicacionesGeograficasJSONMobile(api::CallContext& llamada, std::string& error) {
  mobile::JSON ubicaciones = mobile::JSON::object();
  MarcoConservandoError(llamada, "GetUbicacionesGeograficasJSONMobile", error, [&](IModuloDatosSesion& modulo) {
    TIBQuery& q = modulo.GetQuery();
    OpenSQL(q, {"SELECT PAIS_,PAIS FROM PAIS", "ORDER BY PAIS ASC"});
    ubicaciones["PAISES"] = FilasComoTexto(q, {"PAIS_", "PAIS"});
    OpenSQL(q, {"SELECT AUTONOMIA_,PAIS_,AUTONOMIA FROM AUTONOMIA", "ORDER BY AUTONOMIA ASC"});
    ubicaciones["AUTONOMIAS"] = FilasComoTexto(q, {"AUTONOMIA_", "PAIS_", "AUTONOMIA"});
    OpenSQL(q, {"SELECT PROVINCIA_,PAIS_,AUTONOMIA_,PROVINCIA FROM PROVINCIA", "ORDER BY PROVINCIA ASC"});
    ubicaciones["PROVINCIAS"] = FilasComoTexto(q, {"PROVINCIA_", "PAIS_", "AUTONOMIA_", "PROVINCIA"});
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Obtenidas ubicaciones geográficas correctamente");
  });
  return ubicaciones;
}

rest::Json GetConceptosCarteraJSONMobile(api::CallContext& llamada, std::string& error) {
  mobile::JSON conceptos = mobile::JSON::array();
  mobile::EjecutarMarco(llamada, mobile::TextosDe("GetConceptosCarteraJSONMobile"), error,
                        [&](IModuloDatosSesion& modulo) {
                          TIBQuery& q = modulo.GetQuery();
                          OpenSQL(q, {"SELECT CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA from "
                                      "CONCEPTOCARTERA",
                                      "WHERE TIPO_ = 'C'"});
                          for (; !q.Eof(); q.Next()) {
                            TConceptoCarteraCliente concepto;
                            concepto.CargarDeDataSet(q);
                            conceptos.push_back(mobile::ConceptoCarteraAJSON(concepto));
                          }
                          q.Close();
                          llamada.Svc().EscribirLog(
                              kLogInfo, "Devueltos " + IntToStr(int32_t(conceptos.size())) + " conceptos de cartera.");
                        });
  return conceptos;
}

rest::Json GetEstadosReservaJSONMobile(api::CallContext& llamada, std::string& error) {
  mobile::JSON estados = mobile::JSON::array();
  mobile::EjecutarMarco(llamada, mobile::TextosDe("GetEstadosReservaJSONMobile"), error,
      [&](IModuloDatosSesion& modulo) {
        TIBQuery& q = modulo.GetQuery();
        // The state the app offers for a new booking; none when the setting is missing.
        OpenSQL(q, {"SELECT r.OPTIONVALUE", "FROM CONFIG r",
                    "where SECTION='CorvanaWS' and OPTIONNAME='EstadoResHotelMobile'"});
        const bool hayDefecto = !q.Eof();
        const std::string defecto = hayDefecto ? q.FieldByName("OPTIONVALUE").AsString() : std::string();
        q.Close();
        TConjuntoEstadosReserva conjunto;
        conjunto.Cargar(q);
        for (int32_t i = 0; i < conjunto.GetNumElementos(); ++i) {
          TEstadoReserva& estado = *conjunto.GetElemento(i);
          mobile::JSON e = mobile::EstadoReservaAJSON(estado);
          if (hayDefecto && estado.ESTADORESERVA_ == defecto) e["DEF_MOBILE"] = "1";
          estados.push_back(std::move(e));
        }
        llamada.Svc().EscribirLog(kLogInfo, "Devueltos " + IntToStr(conjunto.GetNumElementos()) + " estados de reserva.");
      });
  return estados;
}

bool Conectado(api::CallContext& /*llamada*/) { return true; }

rest::Json GetConfiguracionCorvana(api::CallContext& llamada, std::string& error) {
  mobile::JSON configuracion = mobile::JSON::object();
  MarcoConservandoError(llamada, "GetConfiguracionCorvana", error, [&](IModuloDatosSesion& modulo) {
    TIBQuery& q = modulo.GetQuery();
    // Each key only when its setting has a row; the first row counts.
    auto poner = [&](const char* clave, SqlLines lineas, std::string (*valor)(TIBQuery&)) {
      OpenSQL(q, lineas);
      if (!q.Eof()) configuracion[clave] = valor(q);
      q.Close();
    };
    auto texto = [](TIBQuery& c) { return c.FieldByName("OPTIONVALUE").AsString(); };
    poner("REGIMENDEFECTO",
          {"SELECT r.OPTIONNAME, r.OPTIONVALUE", "FROM CONFIG r", "WHERE UPPER(OPTIONNAME)='REGIMENDEFECTO'"}, texto);
    // The percentage of the VAT code the setting names; empty without a VAT row.
    poner("IVAESTANCIA",
          {"SELECT r.OPTIONNAME, r.OPTIONVALUE,IVA.IVA", "FROM CONFIG r", "LEFT JOIN IVA IVA ON R.OPTIONVALUE=IVA.IVA_",
           "WHERE UPPER(OPTIONNAME)='IVAESTANCIA'"},
          [](TIBQuery& c) {
            const TField& iva = c.FieldByName("IVA");
            return iva.IsNull() ? std::string() : FloatToStr(iva.AsFloat());
          });
    poner("PERMITIR_INCUMPLIR",
          {"SELECT r.OPTIONNAME, r.OPTIONVALUE", "FROM CONFIG r", "WHERE UPPER(OPTIONNAME)='PERMITIRINCUMPLIRTARIFA'"},
          UnoSiTrue);
    poner("CONCEPTOCOBRO_DEFECTO",
          {"SELECT r.OPTIONNAME, r.OPTIONVALUE", "FROM CONFIG r",
           "WHERE UPPER(OPTIONNAME)='CONCEPTOCOBRO' and UPPER(SECTION)='VENTAS'"},
          texto);
    poner("CHANNELMANAGERACTIVO",
          {"SELECT r.OPTIONNAME,r.OPTIONVALUE", "FROM CONFIG r",
           "WHERE UPPER(OPTIONNAME)='CHANNELMANAGERACTIVO' and UPPER(SECTION)='CORVANA'"},
          UnoSiTrue);
    poner("INCREMENTARDISPONIBILIDAD",
          {"SELECT r.OPTIONNAME,r.OPTIONVALUE", "FROM CONFIG r",
           "WHERE UPPER(OPTIONNAME)='INCREMENTARDISPONIBILIDAD' and UPPER(SECTION)='CHANNELMANAGER'"},
          texto);
    OpenSQL(q, {"SELECT TARIFAHOTEL_ FROM TARIFA_HOTEL"});
    mobile::JSON tarifas = mobile::JSON::array();
    for (; !q.Eof(); q.Next()) tarifas.push_back({{"CODIGO", q.FieldByName("TARIFAHOTEL_").AsString()}});
    q.Close();
    configuracion["TARIFAS"] = std::move(tarifas);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Obtenida la configuración inicial correctamente.");
  });
  return configuracion;
}

void RegisterMobileCatalogos(api::ClaseServidor& cls) {
  cls.Method("GetRegimenesJSONMobile", &GetRegimenesJSONMobile)
      .Method("GetDatosTarifaJSONMobile", &GetDatosTarifaJSONMobile)
      .Method("GetUbicacionesGeograficasJSONMobile", &GetUbicacionesGeograficasJSONMobile)
      .Method("GetConceptosCarteraJSONMobile", &GetConceptosCarteraJSONMobile)
      .Method("GetEstadosReservaJSONMobile", &GetEstadosReservaJSONMobile)
      .Method("Conectado", &Conectado)
      .Method("GetConfiguracionCorvana", &GetConfiguracionCorvana);
}

}  // namespace mobile
