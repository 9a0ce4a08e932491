/*
 * Maps a housekeeping note to its NOTA_HABITACION row and back, with its room and the reservation
 * line it may belong to. Linea is the pointer that reading and writing go through; LineaPropia and
 * ReservaPropia are filled when the note makes the line itself, and DropOwnLine resets the three
 * together. Reading a row with a reservation creates such a line if none is set. Insertar and
 * Actualizar share EnlazarFila and differ in whose room they store. NotasDelDia works apart from
 * the class and returns plain texts.
 */
#include "hotel/nota.h"

#include "foundation/codigolibre.h"
#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/habitacion.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TNota::TNota()
    : TMaestroCodigo(&TNota::NOTAHABITACION_, &TNota::NOTAHABITACION,
                     {"NOTA_HABITACION", "NOTAHABITACION_", "Nota habitación", "NOTHAB"}),
      Habitacion(std::make_unique<THabitacion>()) {
  // A new note is about no room yet.
  Habitacion->Limpiar();
}

// A line the note created or was given goes with it; a line set by a
// reservation line that loads its notes is that line's business.
TNota::~TNota() = default;

// Also lets go of a line that someone else owns, without freeing it. Linea is emptied first so
// that it does not point at a freed object, and the line goes before the reservation it refers to.
void TNota::DropOwnLine() {
  Linea = nullptr;
  LineaPropia.reset();
  ReservaPropia.reset();
}

void TNota::SetLinea(TDetalleReservaHotel* linea) {
  if (linea == LineaPropia.get()) return;
  DropOwnLine();
  Linea = linea;
}

TDetalleReservaHotel* TNota::CrearLineaPropia() {
  // A line returned by an earlier call is freed here, so callers must not hold on to it.
  DropOwnLine();
  LineaPropia = std::make_unique<TDetalleReservaHotel>();
  ReservaPropia = std::make_unique<TReservaHotel>();
  // The line refers to the reservation by plain pointer; the note owns both, so neither may be
  // used after the note is gone or cleared.
  LineaPropia->Reserva = ReservaPropia.get();
  Linea = LineaPropia.get();
  return Linea;
}

void TNota::Limpiar() {
  NOTAHABITACION_ = 0;
  FECHA = Now();
  NOTAHABITACION.clear();
  AUTOMATICA = false;
  TODAESTANCIA = false;
  DropOwnLine();
  Habitacion->Limpiar();
  MarcarNuevo();
}

void TNota::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "NOTAHABITACION_", NOTAHABITACION_);
  ReadIfPresent(ds, "fecha", FECHA);

  // Emptied before looking at the row, so that a NULL or absent habitacion_ leaves the note
  // without a room instead of with the one from an earlier read.
  Habitacion->Limpiar();
  TField* habitacion = ds.FindField("habitacion_");
  if (habitacion && !habitacion->IsNull()) {
    Habitacion->SetCodigo(habitacion->AsString());
    Habitacion->CargarDeDataSet(ds);
  }

  ReadIfPresent(ds, "NOTAHABITACION", NOTAHABITACION);
  ReadYesNoIfPresent(ds, "listadogobernanta", LISTADOGOBERNANTA);
  ReadYesNoIfPresent(ds, "Automatica", AUTOMATICA);
  ReadYesNoIfPresent(ds, "todaestancia", TODAESTANCIA);

  // Three cases: a row without the column leaves the link as it was, a NULL drops it, and a value
  // fills it. In the last case tipo_, serie_, numero_detalle_ and tipohabitacion_ must be in the
  // row too, because FieldByName raises an error for a missing column.
  if (TField* reserva = ds.FindField("reservahotel_")) {
    if (reserva->IsNull()) {
      DropOwnLine();
    } else {
      // A line that is already set is reused, even one owned by a reservation line, and gets the
      // row's keys written into it.
      if (!Linea) CrearLineaPropia();
      if (Linea->Reserva) {
        Linea->Reserva->SetTipo(ds.FieldByName("tipo_").AsInteger());
        Linea->Reserva->GetSerie()->SetSerie(ds.FieldByName("serie_").AsInteger());
        Linea->Reserva->SetNumero(reserva->AsInteger());
      }
      Linea->SetNumeroDetalle(ds.FieldByName("numero_detalle_").AsInteger());
      Linea->TipoHabitacion->SetCodigo(ds.FieldByName("tipohabitacion_").AsString());
    }
  }

  MarcarLeido();
}

// The statement must already be set and name all the parameters bound here, as those of Insertar
// and Actualizar do. NOTAHABITACION_ is the key and NOTAHABITACION the text; one underscore tells
// them apart.
void TNota::EnlazarFila(TIBSQL& sql, bool habitacionDeLaLinea) const {
  sql.ParamByName("NOTAHABITACION_").SetInteger(NOTAHABITACION_);
  BindDate(sql.ParamByName("fecha"), FECHA);
  BindCode(sql.ParamByName("habitacion_"), Habitacion->HABITACION_);
  sql.ParamByName("NOTAHABITACION").SetString(NOTAHABITACION);
  sql.ParamByName("listadogobernanta").SetString(YesNo(LISTADOGOBERNANTA));
  TReservaHotel* reserva = Linea ? Linea->Reserva : nullptr;
  if (reserva) {
    sql.ParamByName("tipo_").SetInteger(reserva->GetTipo());
    sql.ParamByName("serie_").SetInteger(reserva->GetSerie()->GetSerie());
    sql.ParamByName("reservahotel_").SetInteger(reserva->GetNumero());
    sql.ParamByName("numero_detalle_").SetInteger(Linea->NUMERO_DETALLE_);
  } else {
    // A note without a line (or whose line belongs to no reservation) is
    // tied to nothing.
    sql.ParamByName("tipo_").Clear();
    sql.ParamByName("serie_").Clear();
    sql.ParamByName("reservahotel_").Clear();
    sql.ParamByName("numero_detalle_").Clear();
  }
  // Bound a second time to replace the note's own room set above, so it has to come later. A note
  // on room 101 whose line holds 205 is inserted with 205, while Actualizar passes false and
  // writes 101. The note's Habitacion itself does not change.
  if (Linea && habitacionDeLaLinea) BindCode(sql.ParamByName("habitacion_"), Linea->Habitacion->HABITACION_);
  sql.ParamByName("Automatica").SetString(YesNo(AUTOMATICA));
  sql.ParamByName("todaestancia").SetString(YesNo(TODAESTANCIA));
}

int TNota::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO NOTA_HABITACION (NOTAHABITACION_, fecha, habitacion_, NOTAHABITACION, listadogobernanta, "
               "tipo_, serie_, reservahotel_, numero_detalle_, Automatica, todaestancia) ",
               "VALUES (:NOTAHABITACION_, :fecha, :habitacion_, :NOTAHABITACION, :listadogobernanta, :tipo_, :serie_, "
               ":reservahotel_, :numero_detalle_, :Automatica, :todaestancia)"});
  EnlazarFila(sql, true);
  const int filas = ExecSQL(sql);
  // Not reached when ExecSQL throws, so a failed insert does not mark the note as stored.
  MarcarGuardado();
  return filas;
}

// Joins a search for a free key with an insert that may be repeated. With 1, 2 and 4 taken the
// first try is 3; if another writer holds 3 by then, the next try is 5.
int32_t TNota::InsertarNueva(TIBQuery& query, TIBSQL& sql) {
  return InsertarConCodigoLibre(
      sql, {"NOTA_HABITACION", "NOTAHABITACION_"},
      [&](int32_t desde) {
        return PrimerCodigoLibreDesde(
            query, "SELECT NOTAHABITACION_ FROM NOTA_HABITACION WHERE NOTAHABITACION_>=:DESDE ORDER BY NOTAHABITACION_",
            desde);
      },
      [&](int32_t codigo) {
        // Set on the note first, because EnlazarFila binds the key from there. If the tries run
        // out, the note is left with the last key tried.
        SetCodigo(codigo);
        Insertar(sql);
      });
}

int TNota::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE NOTA_HABITACION SET fecha=:fecha, habitacion_=:habitacion_, NOTAHABITACION=:NOTAHABITACION, "
               "listadogobernanta=:listadogobernanta, ",
               "tipo_=:tipo_, serie_=:serie_, reservahotel_=:reservahotel_, numero_detalle_=:numero_detalle_, "
               "Automatica=:Automatica, todaestancia=:todaestancia ",
               "WHERE NOTAHABITACION_=:NOTAHABITACION_"});
  EnlazarFila(sql, false);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TNota::Consultar(TIBQuery& query) {
  // The outer joins keep a note that has no room or no line; inner joins would make it look as if
  // it did not exist.
  OpenSQL(query,
          {"SELECT N.*, H.*, D.TIPOHABITACION_ FROM NOTA_HABITACION N ",
           "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=N.HABITACION_ ",
           "LEFT OUTER JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=N.TIPO_ AND D.SERIE_=N.SERIE_ AND "
           "D.RESERVAHOTEL_=N.RESERVAHOTEL_ AND D.NUMERO_DETALLE_=N.NUMERO_DETALLE_ ",
           "WHERE N.NOTAHABITACION_=:NOTAHABITACION_"},
          {{"NOTAHABITACION_", NOTAHABITACION_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  query.Close();
  MarcarGuardado();
  return filas;
}

int TNota::Eliminar(TIBSQL& sql) {
  // Only the stored row goes: the object keeps its key, texts and line.
  return ExecSQL(sql, {"DELETE FROM NOTA_HABITACION WHERE NOTAHABITACION_=:NOTAHABITACION_"},
                 {{"NOTAHABITACION_", NOTAHABITACION_}});
}

std::vector<TNotaTextos> NotasDelDia(TIBQuery& query, TDateTime fecha) {
  // The test on ANULADA belongs to the whole-stay half of the OR, so a note dated that day is
  // listed even when its booking is cancelled. For a line staying from the 10th to the 13th, a
  // whole-stay note dated the 10th also appears on the 11th, 12th and 13th. Meeting both halves
  // does not repeat a note.
  OpenSQL(query,
          {"SELECT N.NOTAHABITACION_, N.FECHA, N.HABITACION_,N.NOTAHABITACION, N.LISTADOGOBERNANTA, N.TIPO_, "
           "N.SERIE_, N.RESERVAHOTEL_, N.NUMERO_DETALLE_, N.TODAESTANCIA, N.AUTOMATICA",
           "FROM NOTA_HABITACION N",
           "LEFT JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=N.TIPO_ AND D.SERIE_=N.SERIE_ AND "
           "D.RESERVAHOTEL_=N.RESERVAHOTEL_ AND D.NUMERO_DETALLE_=N.NUMERO_DETALLE_",
           "LEFT JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_ = "
           "D.RESERVAHOTEL_",
           "WHERE (N.FECHA = :FECHA) OR (r.RESERVAHOTEL_ is not null and N.todaestancia='S' and cast(:FECHA as "
           "date)>=D.FECHAIN_DETALLE and cast(:FECHA as date)<=D.FECHAOUT_DETALLE AND (R.ANULADA<>'S'))"},
          {{"FECHA", SqlTimeStamp{fecha}}});
  std::vector<TNotaTextos> notas;
  for (; !query.Eof(); query.Next()) {
    TNotaTextos nota;
    // Callers get the texts in this order, so a new column changes what they receive. A NULL, such
    // as the line keys of a note tied to no booking, comes out as an empty text.
    for (const char* columna : {"NOTAHABITACION_", "NOTAHABITACION", "HABITACION_", "LISTADOGOBERNANTA", "TIPO_",
                                "SERIE_", "RESERVAHOTEL_", "NUMERO_DETALLE_", "TODAESTANCIA", "AUTOMATICA"})
      nota.emplace_back(columna, query.FieldByName(columna).AsString());
    notas.push_back(std::move(nota));
  }
  query.Close();
  return notas;
}
