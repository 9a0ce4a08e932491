#include "hotel/detallereservahotel.h"

#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TDetalleReservaHotel::TDetalleReservaHotel()
    : TipoHabitacion(std::make_unique<TTipoHabitacion>()),
      Habitacion(std::make_unique<THabitacion>()),
      Regimen(std::make_unique<TRegimen>()) {
  Habitacion->Limpiar();
  Regimen->Limpiar();
}

TDetalleReservaHotel::~TDetalleReservaHotel() { LimpiarNotas(); }

void TDetalleReservaHotel::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "NUMERO_DETALLE_", NUMERO_DETALLE_);
  ReadIfPresent(ds, "FECHAIN_DETALLE", FECHAIN_DETALLE);
  ReadIfPresent(ds, "FECHAOUT_DETALLE", FECHAOUT_DETALLE);
  ReadYesNoIfPresent(ds, "CHECKIN", CHECKIN);
  if (TField* tipo = ds.FindField("TIPOHABITACION_")) {
    TipoHabitacion->SetCodigo(tipo->AsString());
    TipoHabitacion->CargarDeDataSet(ds);
  }
  TField* habitacion = ds.FindField("HABITACION_");
  if (habitacion && !habitacion->IsNull()) {
    Habitacion->SetCodigo(habitacion->AsString());
    Habitacion->CargarDeDataSet(ds);
  } else {
    Habitacion->Limpiar();
  }
}

void TDetalleReservaHotel::LimpiarNotas() { Notas.clear(); }

int TDetalleReservaHotel::CargarNotas(TIBQuery& query) {
  LimpiarNotas();
  SetSQL(query,
         {"SELECT N.*, D.TIPOHABITACION_, H.DISPONIBLE FROM NOTA_HABITACION N ",
          "JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=N.TIPO_ AND D.SERIE_=N.SERIE_ AND D.RESERVAHOTEL_=N.RESERVAHOTEL_ "
          "AND D.NUMERO_DETALLE_=N.NUMERO_DETALLE_ ",
          "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=N.HABITACION_ ",
          "WHERE N.TIPO_=:TIPO_ AND N.SERIE_=:SERIE_ AND N.RESERVAHOTEL_=:RESERVAHOTEL_ "
          "AND N.NUMERO_DETALLE_=:NUMERO_DETALLE_ ",
          "ORDER BY NOTAHABITACION_ ASC"});
  // A line outside any reservation has no stored notes: its key matches no row.
  query.ParamByName("TIPO_").SetInteger(Reserva ? Reserva->GetTipo() : 0);
  query.ParamByName("SERIE_").SetInteger(Reserva ? Reserva->GetSerie()->GetSerie() : 0);
  query.ParamByName("RESERVAHOTEL_").SetInteger(Reserva ? Reserva->GetNumero() : 0);
  query.ParamByName("NUMERO_DETALLE_").SetInteger(NUMERO_DETALLE_);
  query.Open();
  int filas = 0;
  for (query.First(); !query.Eof(); query.Next()) {
    Notas.push_back(std::make_unique<TNota>());
    TNota& nota = *Notas.back();
    nota.SetLinea(this);
    nota.CargarDeDataSet(query);
    ++filas;
  }
  query.Close();
  return filas;
}
