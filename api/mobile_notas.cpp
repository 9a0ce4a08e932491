// The mobile app's room notes and blocks: the notes of a day, the blocks of a
// period, and saving and deleting either.
#include "api/mobile_notas.h"

#include <string>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "api/puerta.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace {

// The object a saver was sent; any other text, JSON or not, is refused.
mobile::JSON ObjetoEnviado(const std::string& texto) {
  mobile::JSON datos = mobile::ValorEnviado(texto);
  if (!datos.is_object()) throw Exception("JSON malformado");
  return datos;
}

}  // namespace

namespace mobile {

// The array lives outside the work, which fills it by reference, and the frame's result is not
// looked at here. A failure is therefore told only through `error`, and the array comes back with
// whatever had been added by then, empty when the date is refused.
rest::Json GetNotasFecha(api::CallContext& llamada, TDateTime Fecha, std::string& error) {
  mobile::JSON notas = mobile::JSON::array();
  const std::string dia = DateTimeToStr(Fecha);
  const mobile::Trabajo leer = [&](IModuloDatosSesion& modulo) {
    // Checked inside the work, so that a refused date ends in `error` like any other failure of
    // the frame.
    api::ComprobarFecha("Fecha", Fecha);
    for (const TNotaTextos& columnas : NotasDelDia(modulo.GetQuery(), Fecha)) {
      mobile::JSON nota = mobile::JSON::object();
      // The key is taken by position: NotasDelDia must give at least one column and put the key
      // first.
      nota["NOTAHABITACION_"] = columnas.front().second;
      // The day asked for, also for a whole-stay note written on another day.
      nota["FECHA"] = dia;
      // Starts at the second column, as the first is already stored. The assignment overwrites, so
      // a column named FECHA would replace the day set above.
      for (auto c = columnas.begin() + 1; c != columnas.end(); ++c) nota[c->first] = c->second;
      notas.push_back(std::move(nota));
    }
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Devueltas un total de " + IntToStr(int64_t(notas.size())) +
                                            " notas de habitaciones del día " + dia);
  };
  mobile::EjecutarMarco(llamada, __func__, error, leer, dia);
  return notas;
}

bool GuardarNota(api::CallContext& llamada, const std::string& datosNotas, std::string& error) {
  // `__func__` is passed from out here because inside the lambda it would name the lambda's call
  // operator, not GuardarNota. An exception thrown in the work makes the frame answer false with
  // its text in `error`.
  return mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    const mobile::JSON datos = ObjetoEnviado(datosNotas);
    // Runs on the raw JSON before the note is filled from it, so a refused text stops the call
    // before any row or lock is touched.
    mobile::ComprobarTextosNotaJSON(datos);
    TNota nota;
    nota.Limpiar();
    mobile::NotaDesdeJSON(modulo.GetQuery(), datos, nota);
    // Kept before SetCodigo replaces the key, since the log line below still needs it. A sent -1
    // is new and may become 58; a sent 0 or 12 is an update.
    const bool nueva = nota.NOTAHABITACION_ < 0;
    if (nueva) {
      // Booking saves number their lines' notes from the same keys.
      BloquearTodosLosTipos(modulo.GetSQL());
      // The free key is read under the lock just taken. Read earlier, two saves could both find 58
      // free.
      nota.SetCodigo(nota.SiguienteCodigoLibre(modulo.GetQuery()).AsInteger());
      if (nota.Insertar(modulo.GetSQL()) == 0) throw Exception("No ha sido posible guardar la nota.");
    } else if (nota.Actualizar(modulo.GetSQL()) == 0) {
      // No row updated means no note has that key; it is refused, not created.
      throw Exception("No ha sido posible actualizar la nota " + IntToStr(nota.NOTAHABITACION_));
    }
    mobile::Confirmar(modulo);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Nota con código " + IntToStr(nota.NOTAHABITACION_) +
                                            (nueva ? " creada correctamente." : " actualizada correctamente."));
  });
}

bool EliminarNota(api::CallContext& llamada, int idNota, std::string& error) {
  return mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    TNota nota;
    nota.SetCodigo(idNota);
    // The row count is ignored, unlike in GuardarNota, so deleting the same key twice succeeds
    // both times.
    nota.Eliminar(modulo.GetSQL());
    mobile::Confirmar(modulo);
    llamada.Svc().EscribirLog(kLogInfo,
                              "Corvana Mobile. Nota con código " + IntToStr(idNota) + " eliminada correctamente.");
  });
}

rest::Json GetBloqueosIntervalo(api::CallContext& llamada, TDateTime FechaInicial, TDateTime FechaFinal,
                                std::string& error) {
  mobile::JSON bloqueos = mobile::JSON::array();
  // Joined with " y " to complete the log line's "entre"; the frame gets the same text.
  const std::string periodo = DateTimeToStr(FechaInicial) + " y " + DateTimeToStr(FechaFinal);
  const mobile::Trabajo leer = [&](IModuloDatosSesion& modulo) {
    // Both dates are checked before the query runs on them.
    api::ComprobarIntervalo(FechaInicial, FechaFinal);
    TConjuntoBloqueosHabitaciones conjunto;
    conjunto.CargarIntervalo(modulo.GetQuery(), FechaInicial, FechaFinal);
    for (int32_t i = 0; i < conjunto.GetNumElementos(); ++i)
      bloqueos.push_back(mobile::BloqueoHabitacionAJSON(*conjunto.GetElemento(i)));
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Devueltos un total de " +
                                            IntToStr(conjunto.GetNumElementos()) + " bloqueos de habitaciones entre " +
                                            periodo);
  };
  mobile::EjecutarMarco(llamada, __func__, error, leer, periodo);
  return bloqueos;
}

bool GuardarBloqueo(api::CallContext& llamada, const std::string& datosBloqueo, std::string& error) {
  return mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    const mobile::JSON datos = ObjetoEnviado(datosBloqueo);
    mobile::ComprobarTextosBloqueoJSON(datos);
    TBloqueoHabitacion bloqueo;
    bloqueo.Limpiar();
    mobile::BloqueoHabitacionDesdeJSON(modulo.GetQuery(), datos, bloqueo);
    // Bookings saved while the room is checked wait, and are checked
    // against this block, until it is committed.
    BloquearTodosLosTipos(modulo.GetSQL());
    // A reference to the block's own room, so what is read into it next is also what the block is
    // saved with.
    THabitacion& habitacion = *bloqueo.Habitacion;
    // Read after the lock, so the occupancy check sees the room as it stands now.
    habitacion.ConsultarConTipo(modulo.GetQuery());
    // The block passes itself so as not to count as its own obstacle: moving block 7 by one day
    // would otherwise clash with the nights it already holds.
    if (habitacion.EstaOcupada(modulo.GetQuery(), bloqueo.FECHA_INI, bloqueo.FECHA_FIN, nullptr, &bloqueo))
      throw Exception("La habitación se ha dado de baja, está ocupada o bloqueada en las fechas seleccionadas.");
    // Trimmed first, so a room code of spaces counts as none.
    if (Trim(habitacion.HABITACION_).empty())
      throw Exception("Es necesario especificar habitación para crear un bloqueo.");
    // Taken before SetCodigo changes the key, as in GuardarNota. The lock there is only for new
    // notes; here updates need it too, since they can move a block onto other nights.
    const bool nuevo = bloqueo.BLOQUEO_ < 0;
    if (nuevo) {
      bloqueo.SetCodigo(bloqueo.SiguienteCodigoLibre(modulo.GetQuery()).AsInteger());
      if (bloqueo.Insertar(modulo.GetSQL()) <= 0) throw Exception("No ha sido posible guardar el bloqueo");
    } else if (bloqueo.Actualizar(modulo.GetSQL()) <= 0) {
      throw Exception("No ha sido posible actualizar el bloqueo");
    }
    // Everything above can still throw and leave nothing committed; the log line comes after, so
    // it reports only a stored block.
    mobile::Confirmar(modulo);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Bloqueo con código " + IntToStr(bloqueo.BLOQUEO_) +
                                            (nuevo ? " creado correctamente." : " actualizado correctamente."));
  });
}

bool EliminarBloqueo(api::CallContext& llamada, int idBloqueo, std::string& error) {
  return mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    TBloqueoHabitacion bloqueo;
    // The key is all the deletion is given; the block is not read first, and no booking lock is
    // taken.
    bloqueo.SetCodigo(idBloqueo);
    bloqueo.Eliminar(modulo.GetSQL());
    mobile::Confirmar(modulo);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Bloqueo de habitación con código " + IntToStr(idBloqueo) +
                                            " eliminado correctamente.");
  });
}

void RegisterMobileNotas(api::ClaseServidor& cls) {
  // The calls chain, one link for each method; a method added to this group needs its own link
  // here to be registered.
  cls.Method(API_METODO(GetNotasFecha))
      .Method(API_METODO(GuardarNota))
      .Method(API_METODO(EliminarNota))
      .Method(API_METODO(GetBloqueosIntervalo))
      .Method(API_METODO(GuardarBloqueo))
      .Method(API_METODO(EliminarBloqueo));
}

}  // namespace mobile
