#include "hotel/reservahotel.h"

#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/tarifacorvana.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {
constexpr int32_t kTipoReservaHotel = 40;
}  // namespace

TReservaHotel::TReservaHotel() : Tarifa(std::make_unique<TTarifaCorvana>()) {
  NombreClase = "TReservaHotel";
  Tipo = kTipoReservaHotel;
  const TDateTime ahora = Now();
  Fecha = ahora;
  FECHAIN = ahora;
  FECHAOUT = ahora.Val + 1;
}

TReservaHotel::~TReservaHotel() { LimpiarDetalles(); }

int TReservaHotel::Eliminar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql, {"DELETE FROM RESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_"},
              {{"TIPO_", kTipoReservaHotel}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TReservaHotel::Insertar(TIBSQL&) {
  throw Exception("No es posible guardar la reserva: operación no disponible.");
}

int TReservaHotel::Actualizar(TIBSQL&) {
  throw Exception("No es posible guardar la reserva: operación no disponible.");
}

void TReservaHotel::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "fechareserva", Fecha);
  ReadIfPresent(ds, "fechain", FECHAIN);
  ReadIfPresent(ds, "fechaout", FECHAOUT);
  ReadIfPresent(ds, "titular", TITULAR);
  ReadYesNoIfPresent(ds, "anulada", ANULADA);
  ReadYesNoIfPresent(ds, "forzar_cupo", FORZAR_CUPO);
  ReadYesNoIfPresent(ds, "por_cupo", POR_CUPO);
  ReadYesNoIfPresent(ds, "CHECKIN", CHECKIN);
  TField* serieOrigen = ds.FindField("SERIE_ORIGEN_");
  TField* numeroOrigen = ds.FindField("RESERVAHOTEL_ORIGEN_");
  if (serieOrigen && numeroOrigen) {
    if (serieOrigen->IsNull() || numeroOrigen->IsNull()) {
      ReservaOrigen.reset();
    } else {
      if (!ReservaOrigen) ReservaOrigen = std::make_unique<TReservaHotel>();
      TField* tipoOrigen = ds.FindField("TIPO_ORIGEN_");
      ReservaOrigen->SetTipo(tipoOrigen && !tipoOrigen->IsNull() ? tipoOrigen->AsInteger() : kTipoReservaHotel);
      ReservaOrigen->GetSerie()->SetSerie(serieOrigen->AsInteger());
      ReservaOrigen->SetNumero(numeroOrigen->AsInteger());
    }
  }
}

int TReservaHotel::Cargar(TIBQuery& query) {
  // Everything is read through a query of our own on the caller's database
  // and transaction: the caller's query (possibly open on a list of
  // reservations it is walking) is left as it was.
  TIBQuery propia(query.Database(), query.Transaction());
  OpenSQL(propia,
          {"SELECT * FROM RESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_"},
          {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  const int filas = propia.RecordCount();
  if (filas > 0) {
    propia.First();
    CargarDeDataSet(propia);
  }
  propia.Close();
  if (filas > 0) {
    CargarDetalles(propia);
    Nuevo = 0;
    Modificado = 0;
  }
  return filas;
}

void TReservaHotel::LimpiarDetalles() { Detalles.clear(); }

int TReservaHotel::CargarDetalles(TIBQuery& query) {
  LimpiarDetalles();
  OpenSQL(query,
          // Outer joins: a line whose room type or board is no longer on
          // file is still loaded (an update would otherwise delete it).
          {"SELECT D.*, T.*, H.*, RG.* FROM DETALLERESERVA_HOTEL D ",
           "LEFT OUTER JOIN TIPOHABITACION T ON T.TIPOHABITACION_=D.TIPOHABITACION_",
           "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=D.HABITACION_",
           "LEFT OUTER JOIN REGIMEN RG ON RG.REGIMEN_=D.REGIMEN_",
           "WHERE D.TIPO_=:TIPO_ AND D.SERIE_=:SERIE_ AND D.RESERVAHOTEL_=:RESERVAHOTEL_",
           "ORDER BY D.NUMERO_DETALLE_ ASC"},
          {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  for (query.First(); !query.Eof(); query.Next()) {
    Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    TDetalleReservaHotel& linea = *Detalles.back();
    linea.CargarDeDataSet(query);
    linea.Reserva = this;
  }
  const int filas = query.RecordCount();
  query.Close();
  return filas;
}

std::string TReservaHotel::GetDescripcion() {
  return Format("Reserva : %0.4d/%0.7d", Serie->GetSerie(), Numero);
}
