// The mobile app's room notes and blocks: the notes of a day, the blocks of a
// period, and saving and deleting either.
#include <string>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

// The object a saver was sent; any other text, JSON or not, is refused.
mobile::JSON ObjetoEnviado(const std::string& texto) {
  mobile::JSON datos = mobile::JSON::parse(texto, nullptr, false);
  if (datos.is_discarded() || !datos.is_object()) throw Exception("JSON malformado");
  return datos;
}

}  // namespace

rest::Json TCorvanaSvc::GetNotasFecha(TDateTime Fecha, std::string& error) {
  mobile::JSON notas = mobile::JSON::array();
  const std::string dia = DateTimeToStr(Fecha);
  const mobile::Trabajo leer = [&](IModuloDatosSesion& modulo) {
    TIBQuery& q = modulo.GetQuery();
    // The day's notes, and the whole-stay notes of the lines (of bookings not
    // cancelled) that stay on that day, arrival and departure included.
    OpenSQL(q,
            {"SELECT N.NOTAHABITACION_, N.FECHA, N.HABITACION_,N.NOTAHABITACION, N.LISTADOGOBERNANTA, N.TIPO_, "
             "N.SERIE_, N.RESERVAHOTEL_, N.NUMERO_DETALLE_, N.TODAESTANCIA, N.AUTOMATICA",
             "FROM NOTA_HABITACION N",
             "LEFT JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=N.TIPO_ AND D.SERIE_=N.SERIE_ AND "
             "D.RESERVAHOTEL_=N.RESERVAHOTEL_ AND D.NUMERO_DETALLE_=N.NUMERO_DETALLE_",
             "LEFT JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_ = "
             "D.RESERVAHOTEL_",
             "WHERE (N.FECHA = :FECHA) OR (r.RESERVAHOTEL_ is not null and N.todaestancia='S' and cast(:FECHA as "
             "date)>=D.FECHAIN_DETALLE and cast(:FECHA as date)<=D.FECHAOUT_DETALLE AND (R.ANULADA<>'S'))"},
            {{"FECHA", SqlTimeStamp{Fecha}}});
    for (; !q.Eof(); q.Next()) {
      mobile::JSON nota = mobile::JSON::object();
      nota["NOTAHABITACION_"] = q.FieldByName("NOTAHABITACION_").AsString();
      // The day asked for, also for a whole-stay note written on another day.
      nota["FECHA"] = dia;
      for (const char* columna : {"NOTAHABITACION", "HABITACION_", "LISTADOGOBERNANTA", "TIPO_", "SERIE_",
                                  "RESERVAHOTEL_", "NUMERO_DETALLE_", "TODAESTANCIA", "AUTOMATICA"})
        nota[columna] = q.FieldByName(columna).AsString();
      notas.push_back(std::move(nota));
    }
    q.Close();
    contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Devueltas un total de " + IntToStr(int64_t(notas.size())) +
                                        " notas de habitaciones del día " + dia);
  };
  mobile::EjecutarMarco(contexto_, rest::CurrentSession(), mobile::TextosDe("GetNotasFecha"), error, leer, dia);
  return notas;
}

bool TCorvanaSvc::GuardarNota(const std::string& datosNotas, std::string& error) {
  return mobile::EjecutarMarco(
      contexto_, rest::CurrentSession(), mobile::TextosDe("GuardarNota"), error, [&](IModuloDatosSesion& modulo) {
        const mobile::JSON datos = ObjetoEnviado(datosNotas);
        TNota nota;
        nota.Limpiar();
        mobile::NotaDesdeJSON(modulo.GetQuery(), datos, nota);
        const bool nueva = nota.NOTAHABITACION_ < 0;
        if (nueva) {
          // Booking saves number their lines' notes from the same keys.
          BloquearTodosLosTipos(modulo.GetSQL());
          nota.SetCodigo(nota.SiguienteCodigoLibre(modulo.GetQuery()).AsInteger());
          if (nota.Insertar(modulo.GetSQL()) == 0) throw Exception("No ha sido posible guardar la nota.");
        } else if (nota.Actualizar(modulo.GetSQL()) == 0) {
          throw Exception("No ha sido posible actualizar la nota " + IntToStr(nota.NOTAHABITACION_));
        }
        mobile::Confirmar(modulo);
        contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Nota con código " + IntToStr(nota.NOTAHABITACION_) +
                                            (nueva ? " creada correctamente." : " actualizada correctamente."));
      });
}

bool TCorvanaSvc::EliminarNota(int idNota, std::string& error) {
  return mobile::EjecutarMarco(
      contexto_, rest::CurrentSession(), mobile::TextosDe("EliminarNota"), error, [&](IModuloDatosSesion& modulo) {
        ExecSQL(modulo.GetSQL(), {"DELETE FROM NOTA_HABITACION WHERE NOTAHABITACION_=:NOTAHABITACION_"},
                {{"NOTAHABITACION_", int32_t(idNota)}});
        mobile::Confirmar(modulo);
        contexto_.EscribirLog(kLogInfo,
                              "Corvana Mobile. Nota con código " + IntToStr(idNota) + " eliminada correctamente.");
      });
}

rest::Json TCorvanaSvc::GetBloqueosIntervalo(TDateTime FechaInicial, TDateTime FechaFinal, std::string& error) {
  mobile::JSON bloqueos = mobile::JSON::array();
  const std::string periodo = DateTimeToStr(FechaInicial) + " y " + DateTimeToStr(FechaFinal);
  const mobile::Trabajo leer = [&](IModuloDatosSesion& modulo) {
    TConjuntoBloqueosHabitaciones conjunto;
    conjunto.CargarIntervalo(modulo.GetQuery(), FechaInicial, FechaFinal);
    for (int32_t i = 0; i < conjunto.GetNumElementos(); ++i)
      bloqueos.push_back(mobile::BloqueoHabitacionAJSON(*conjunto.GetElemento(i)));
    contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Devueltos un total de " + IntToStr(conjunto.GetNumElementos()) +
                                        " bloqueos de habitaciones entre " + periodo);
  };
  mobile::EjecutarMarco(contexto_, rest::CurrentSession(), mobile::TextosDe("GetBloqueosIntervalo"), error, leer,
                        periodo);
  return bloqueos;
}

bool TCorvanaSvc::GuardarBloqueo(const std::string& datosBloqueo, std::string& error) {
  return mobile::EjecutarMarco(
      contexto_, rest::CurrentSession(), mobile::TextosDe("GuardarBloqueo"), error, [&](IModuloDatosSesion& modulo) {
        const mobile::JSON datos = ObjetoEnviado(datosBloqueo);
        TBloqueoHabitacion bloqueo;
        bloqueo.Limpiar();
        mobile::BloqueoHabitacionDesdeJSON(modulo.GetQuery(), datos, bloqueo);
        // Bookings saved while the room is checked wait, and are checked
        // against this block, until it is committed.
        BloquearTodosLosTipos(modulo.GetSQL());
        THabitacion& habitacion = *bloqueo.Habitacion;
        habitacion.ConsultarConTipo(modulo.GetQuery());
        if (habitacion.EstaOcupada(modulo.GetQuery(), bloqueo.FECHA_INI, bloqueo.FECHA_FIN, nullptr, &bloqueo))
          throw Exception("La habitación se ha dado de baja, está ocupada o bloqueada en las fechas seleccionadas.");
        if (Trim(habitacion.HABITACION_).empty())
          throw Exception("Es necesario especificar habitación para crear un bloqueo.");
        const bool nuevo = bloqueo.BLOQUEO_ < 0;
        if (nuevo) {
          bloqueo.SetCodigo(bloqueo.SiguienteCodigoLibre(modulo.GetQuery()).AsInteger());
          if (bloqueo.Insertar(modulo.GetSQL()) <= 0) throw Exception("No ha sido posible guardar el bloqueo");
        } else if (bloqueo.Actualizar(modulo.GetSQL()) <= 0) {
          throw Exception("No ha sido posible actualizar el bloqueo");
        }
        mobile::Confirmar(modulo);
        contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Bloqueo con código " + IntToStr(bloqueo.BLOQUEO_) +
                                            (nuevo ? " creado correctamente." : " actualizado correctamente."));
      });
}

bool TCorvanaSvc::EliminarBloqueo(int idBloqueo, std::string& error) {
  return mobile::EjecutarMarco(contexto_, rest::CurrentSession(), mobile::TextosDe("EliminarBloqueo"), error,
                               [&](IModuloDatosSesion& modulo) {
                                 TBloqueoHabitacion bloqueo;
                                 bloqueo.SetCodigo(idBloqueo);
                                 bloqueo.Eliminar(modulo.GetSQL());
                                 mobile::Confirmar(modulo);
                                 contexto_.EscribirLog(kLogInfo, "Corvana Mobile. Bloqueo de habitación con código " +
                                                                     IntToStr(idBloqueo) +
                                                                     " eliminado correctamente.");
                               });
}

void RegisterMobileNotas(api::ClaseServidor& cls) {
  cls.Method("GetNotasFecha", &TCorvanaSvc::GetNotasFecha)
      .Method("GuardarNota", &TCorvanaSvc::GuardarNota)
      .Method("EliminarNota", &TCorvanaSvc::EliminarNota)
      .Method("GetBloqueosIntervalo", &TCorvanaSvc::GetBloqueosIntervalo)
      .Method("GuardarBloqueo", &TCorvanaSvc::GuardarBloqueo)
      .Method("EliminarBloqueo", &TCorvanaSvc::EliminarBloqueo);
}
