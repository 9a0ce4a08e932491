// The mobile app's rooms, occupancy and free rooms: the housekeeping room
// list, the occupancy grid of a range of days, the blocks of a range, a room's
// availability flag, and the free rooms of a stay (also for a line being
// edited on the phone).
#include "api/mobile_habitaciones.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "api/puerta.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/conjuntoreservashotel.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/reservahotel.h"
#include "hotel/temporadahotel.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

using mobile::JSON;

// The occupancy grid and the blocks write their reals with '.', whatever the
// regional format says; dates stay in the regional short format.
using mobile::FormatoPunto;

// The blocks that touch the days [f1, f2], in block order, reals with '.'.
JSON BloqueosIntervalo(TIBQuery& q, TDateTime f1, TDateTime f2) {
  TConjuntoBloqueosHabitaciones bloqueos;
  bloqueos.CargarIntervalo(q, f1, f2);
  JSON lista = JSON::array();
  for (int32_t i = 0; i < bloqueos.GetNumElementos(); ++i)
    lista.push_back(mobile::BloqueoHabitacionAJSON(*bloqueos.GetElemento(i), FormatoPunto()));
  return lista;
}

// The state whose colours a line of the occupancy grid takes: invoiced and
// checked out "F", checked out "O", checked in "P" (allotment booking) or
// "I", else its booking's own. A role no state carries fails the call with
// the list's index error.
TEstadoReserva& EstadoDeLinea(const TConjuntoEstadosReserva& estados, TReservaHotel& reserva,
                              const TDetalleReservaHotel& linea) {
  const char* papel = nullptr;
  if (linea.FACTURADA && linea.CHECKOUT) papel = "F";
  else if (linea.CHECKOUT) papel = "O";
  else if (linea.CHECKIN) papel = reserva.POR_CUPO ? "P" : "I";
  if (!papel) return *reserva.EstadoReserva;
  return *estados.GetElemento(estados.BuscarPorValorDefecto(papel));
}

// The free units of the stay and the free rooms, as the app's answer. `linea`:
// the line being edited (its booking's stored lines give way to the booking's
// lines in memory), or nullptr. `conLibres` adds the count to every room.
JSON HabitacionesLibres(IModuloDatosSesion& modulo, TDateTime entrada, TDateTime salida, const std::string& tipoHab,
                        TDetalleReservaHotel* linea, bool conLibres) {
  TIBQuery& q = modulo.GetQuery();
  TConjuntoHabitaciones libres;
  libres.LeerGuardado = true;
  int cantidad = 0;
  if (tipoHab != "Todos") {
    TTipoHabitacion tipo;
    tipo.SetCodigo(tipoHab);
    tipo.Consultar(q);
    cantidad = libres.BuscarHabitacionesLibres(q, &tipo, entrada, salida, linea, false, false);
  } else {
    cantidad = libres.BuscarHabitacionesLibresSinTipo(q, entrada, salida, nullptr, false, false);
  }
  JSON habitaciones = JSON::array();
  for (int32_t i = 0; i < libres.GetNumElementos(); ++i) {
    THabitacion& h = *libres.GetElemento(i);
    h.TipoHabitacion->CargarSuplementos(q);
    JSON habitacion = mobile::HabitacionAJSON(h);
    if (conLibres) habitacion["HABS_LIBRES"] = cantidad;
    habitaciones.push_back(std::move(habitacion));
  }
  JSON resultado = JSON::object();
  resultado["CANT_HABS_LIBRES"] = IntToStr(cantidad);
  resultado["HABITACIONES"] = std::move(habitaciones);
  return resultado;
}

// A member of the edited line's JSON; its absence fails the call like any
// other conversion error.
const JSON& MiembroEdicion(const JSON& edicion, const char* clave) {
  if (!edicion.is_object() || !edicion.contains(clave))
    throw EConvertError(std::string("JSONDetalleEdicion sin \"") + clave + "\"");
  return edicion[clave];
}

// Both free-room methods (`metodo`) in their frame: `edicion` is the edited
// line's {"RESERVA","DETALLE"} (its JSON may be null), or nullptr for a plain
// search, whose rooms carry the count.
JSON LibresEnMarco(api::CallContext& llamada, const char* metodo, std::string& error, TDateTime entrada,
                   TDateTime salida, const std::string& tipoHab, const rest::Json* edicion) {
  JSON resultado = JSON::object();
  mobile::EjecutarMarco(
      llamada, metodo, error,
      [&](IModuloDatosSesion& modulo) {
        // "Todos", or TIPOHABITACION_.
        api::ComprobarTextos({{"tipoHab", tipoHab, 8}});
        api::ComprobarIntervalo(entrada, salida);
        if (edicion && !edicion->IsNull()) {
          mobile::ComprobarTextosReservaJSON(MiembroEdicion(edicion->Value(), "RESERVA"));
          mobile::ComprobarTextosDetalleJSON(MiembroEdicion(edicion->Value(), "DETALLE"));
        }
        // The edited line belongs to the booking only by its link: the
        // booking's own lines are those of its JSON.
        std::unique_ptr<TReservaHotel> reserva;
        std::unique_ptr<TDetalleReservaHotel> linea;
        if (edicion && !edicion->IsNull()) {
          const JSON& datos = edicion->Value();
          reserva = std::make_unique<TReservaHotel>();
          mobile::ReservaDesdeJSON(modulo.GetQuery(), MiembroEdicion(datos, "RESERVA"), *reserva, modulo);
          linea = std::make_unique<TDetalleReservaHotel>();
          linea->DatosSesion = &modulo;
          mobile::DetalleReservaDesdeJSON(modulo.GetQuery(), MiembroEdicion(datos, "DETALLE"), *linea);
          linea->Reserva = reserva.get();
        }
        resultado = HabitacionesLibres(modulo, entrada, salida, tipoHab, linea.get(), edicion == nullptr);
        llamada.Svc().EscribirLog(kLogInfo, "Devueltas " + IntToStr(int(resultado.at("HABITACIONES").size())) +
                                                " habitaciones libres entre " + DateToStr(entrada) + " y " +
                                                DateToStr(salida));
      },
      DateToStr(entrada) + " y " + DateToStr(salida));
  return resultado;
}

}  // namespace

namespace mobile {

rest::Json GetHabitacionesGobernantaJSON(api::CallContext& llamada, rest::Out<std::string>& error) {
  JSON habitaciones = JSON::array();
  mobile::EjecutarMarco(llamada, __func__, error.value, [&](IModuloDatosSesion& modulo) {
    TIBQuery& q = modulo.GetQuery();
    TConjuntoHabitaciones todas;
    todas.Cargar(q);
    todas.CargarListasDeTipos(q);
    for (int32_t i = 0; i < todas.GetNumElementos(); ++i)
      habitaciones.push_back(mobile::HabitacionAJSON(*todas.GetElemento(i)));
    llamada.Svc().EscribirLog(kLogInfo,
                              "Corvana Mobile. Devueltas " + IntToStr(todas.GetNumElementos()) + " habitaciones");
  });
  return habitaciones;
}

rest::Json GetHabitacionesOcupadasJSON(api::CallContext& llamada, TDateTime f1, TDateTime f2,
                                       rest::Out<std::string>& error) {
  const TFormatSettings& fs = FormatoPunto();
  JSON resultado = JSON::object();
  f1 = f1.DatePart();
  f2 = f2.DatePart();
  mobile::EjecutarMarco(llamada, __func__, error.value, [&](IModuloDatosSesion& modulo) {
    api::ComprobarIntervalo(f1, f2);
    TIBQuery& q = modulo.GetQuery();

    TConjuntoTemporadas temporadas;
    temporadas.Cargar(q);
    JSON dias = JSON::array();
    for (TDateTime d = f1; d < f2; d = d.Val + 1) {
      const int t = temporadas.BuscarTemporadaDia(d);
      if (t < 0) continue;
      JSON dia = JSON::object();
      dia["DIA"] = DateToStr(d, fs);
      dia["COLOR"] = temporadas.GetElemento(t)->COLOR_FONDO_TEMPORADA;
      dias.push_back(std::move(dia));
    }
    resultado["JSONDIAS"] = std::move(dias);

    TConjuntoReservasHotel reservas;
    reservas.CargarIntervalo(q, f1, f2);
    TReservaHotel::CargarVarias(q, reservas.Reservas);
    TConjuntoEstadosReserva estados;
    estados.Cargar(q);
    JSON lineas = JSON::array();
    for (const auto& reserva : reservas.Reservas) {
      for (const auto& linea : reserva->Detalles) {
        TEstadoReserva& estado = EstadoDeLinea(estados, *reserva, *linea);
        lineas.push_back(mobile::DetalleReservaAJSON(*linea, &estado, fs));
      }
    }
    resultado["JSONRESERVAS"] = std::move(lineas);

    resultado["JSONBLOQUEOS"] = BloqueosIntervalo(q, f1, f2);

    llamada.Svc().EscribirLog(kLogInfo,
                              "Corvana Mobile. Devueltas " + IntToStr(int(reservas.Reservas.size())) + " reservas.");
  });
  return resultado;
}

rest::Json GetBloqueosHabitacionJSON(api::CallContext& llamada, TDateTime f1, TDateTime f2,
                                     rest::Out<std::string>& error) {
  JSON lista = JSON::array();
  mobile::EjecutarMarco(llamada, __func__, error.value, [&](IModuloDatosSesion& modulo) {
    api::ComprobarIntervalo(f1, f2);
    lista = BloqueosIntervalo(modulo.GetQuery(), f1.DatePart(), f2.DatePart());
    llamada.Svc().EscribirLog(kLogInfo,
                              "Corvana Mobile. Devueltas " + IntToStr(int(lista.size())) + " habitaciones bloqueadas.");
  });
  return lista;
}

bool CambiarDisponibilidad(api::CallContext& llamada, const std::string& habitacion_, const std::string& disponible,
                           rest::Out<std::string>& error) {
  return mobile::EjecutarMarco(
      llamada, __func__, error.value,
      [&](IModuloDatosSesion& modulo) {
        THabitacion habitacion;
        api::ComprobarTextos({{"habitacion_", habitacion_, 8}, {"disponible", disponible, 1}});
        habitacion.SetCodigo(habitacion_);
        habitacion.SetDisponible(disponible == "S");
        habitacion.ActualizarDisponible(modulo.GetSQL());
        mobile::Confirmar(modulo);
        llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Cambiada a " + disponible +
                                                " la disponibilidad de la habitación " + habitacion_);
      },
      habitacion_);
}

rest::Json GetHabitacionesDetalleLibres(api::CallContext& llamada, TDateTime FEntrada, TDateTime FSalida,
                                        const std::string& tipoHab, rest::Out<std::string>& error) {
  return LibresEnMarco(llamada, __func__, error.value, FEntrada, FSalida, tipoHab, nullptr);
}

rest::Json GetHabitacionesDetalleLibresEdicion(api::CallContext& llamada, TDateTime FEntrada, TDateTime FSalida,
                                               const std::string& tipoHab, const rest::Json& JSONDetalleEdicion,
                                               rest::Out<std::string>& error) {
  return LibresEnMarco(llamada, __func__, error.value, FEntrada, FSalida, tipoHab, &JSONDetalleEdicion);
}

void RegisterMobileHabitaciones(api::ClaseServidor& cls) {
  cls.Method(API_METODO(GetHabitacionesGobernantaJSON))
      .Method(API_METODO(GetHabitacionesOcupadasJSON))
      .Method(API_METODO(GetBloqueosHabitacionJSON))
      .Method(API_METODO(CambiarDisponibilidad))
      .Method(API_METODO(GetHabitacionesDetalleLibres))
      .Method(API_METODO(GetHabitacionesDetalleLibresEdicion));
}

}  // namespace mobile
