// The mobile app's housekeeping and kitchen lists: plain reads of the booking
// tables of the session's company database, one flat JSON object of strings
// per row.
#include "api/mobile_gobernanta.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "api/puerta.h"
#include "foundation/svccontext.h"
#include "hotel/listadogobernanta.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

// A date in the one regional format every date of these lists uses ("" for none).
std::string FechaTexto(const std::optional<TDateTime>& fecha) {
  // Tests the optional before reading it, so a row without the date still carries its key, with ""
  // as the value.
  return fecha ? DateToStr(*fecha, SpanishFormat()) : std::string();
}

}  // namespace

namespace mobile {

rest::Json GetListadoGobernanta(api::CallContext& llamada, TDateTime Fecha, const std::string& Plantas,
                                std::string& error) {
  // Declared outside the frame so that a refused call, whose work never runs, still answers an
  // empty array; `error` tells that apart from a day without rows.
  mobile::JSON lista = mobile::JSON::array();
  // `__func__` is the key for both the handler texts and the right: renaming this function without
  // its table rows makes the call fail.
  mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    // One floor, HABITACION.PLANTA.
    api::ComprobarTextos({{"Plantas", Plantas, 20}});
    // Checked before the date is turned into text or reaches the query.
    api::ComprobarFecha("Fecha", Fecha);
    // The requested day, the same in every row, so it is formatted once before the loop.
    const std::string fechaListado = DateToStr(Fecha, SpanishFormat());
    for (const TLineaGobernanta& l :
         ListadoGobernanta(modulo.GetQuery(), modulo.GetBaseDatos(), modulo.GetTransaccion(), Fecha, Plantas)) {
      mobile::JSON entrada = mobile::JSON::object();
      entrada["SERIE_"] = IntToStr(l.SERIE_);
      entrada["RESERVAHOTEL_"] = IntToStr(l.RESERVAHOTEL_);
      entrada["HABITACION_"] = l.HABITACION_;
      entrada["DISPONIBLE"] = l.DISPONIBLE;
      entrada["PLANTA"] = l.PLANTA;
      entrada["TIPO"] = l.TIPOHABITACION_;
      entrada["HUESPEDES"] = IntToStr(l.huespedes);
      entrada["FECHALISTADO"] = fechaListado;
      entrada["FECHAIN"] = FechaTexto(l.FECHAIN);
      entrada["FECHAOUT"] = FechaTexto(l.FECHAOUT);
      // Each note becomes an object of its own: notes "a" and "b" give
      // [{"NOTAHABITACION":"a"},{"NOTAHABITACION":"b"}], and a row without notes gives an empty
      // array.
      mobile::JSON textos = mobile::JSON::array();
      for (const std::string& texto : l.notas) textos.push_back(mobile::JSON{{"NOTAHABITACION", texto}});
      entrada["NOTAS"] = std::move(textos);
      // `entrada` is moved from here, so nothing may read it afterwards; the next row starts with
      // a new object.
      lista.push_back(std::move(entrada));
    }
    // Written inside the work, so it appears only once all rows are built. The figure counts rows:
    // a room with two booking lines that day counts twice.
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Devueltas un total de " + IntToStr(int64_t(lista.size())) +
                                            " habitaciones a través del listado de gobernanta.");
  });
  return lista;
}

rest::Json GetListadoCocina(api::CallContext& llamada, TDateTime FechaInicial, TDateTime FechaFinal,
                            std::string& error) {
  mobile::JSON lista = mobile::JSON::array();
  mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    // Both ends belong to the range, so the same day given twice asks for that one day; the check
    // comes before the query.
    api::ComprobarIntervalo(FechaInicial, FechaFinal);
    for (const TComidaCocina& c : ListadoCocina(modulo.GetQuery(), FechaInicial, FechaFinal)) {
      mobile::JSON entrada = mobile::JSON::object();
      // The same constant in every row; it does not come from the query.
      entrada["TIPO"] = "R";
      entrada["RESERVA_"] = c.RESERVA;
      entrada["NOMBRECLIENTE"] = c.TITULAR;
      entrada["HABITACION_"] = c.HABITACION_;
      entrada["FECHA"] = FechaTexto(c.FECHA);
      entrada["FECHAIN"] = FechaTexto(c.FECHAIN);
      entrada["FECHAOUT"] = FechaTexto(c.FECHAOUT);
      entrada["DESAYUNO"] = c.DESAYUNO;
      entrada["COMIDA"] = c.COMIDA;
      entrada["CENA"] = c.CENA;
      entrada["OBSERVACIONES"] = c.OBS_COMIDA;
      lista.push_back(std::move(entrada));
    }
    llamada.Svc().EscribirLog(kLogInfo,
                              "Corvana Mobile. Devueltas un total de " + IntToStr(int64_t(lista.size())) + " comidas.");
  });
  // A refused call reaches this line too, with the array still empty, because the frame reports
  // through `error`.
  return lista;
}

void RegisterMobileGobernanta(api::ClaseServidor& cls) {
  // The names registered here must match the rows of the rights table, which is searched by exact,
  // case-sensitive name.
  cls.Method(API_METODO(GetListadoGobernanta)).Method(API_METODO(GetListadoCocina));
}

}  // namespace mobile
