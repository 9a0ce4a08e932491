#pragma once
// One room line of a hotel reservation: a room type, at most one assigned
// room, a board, and a stay whose nights are [FECHAIN_DETALLE,
// FECHAOUT_DETALLE). This holds what the room searches, the occupancy check
// and the room notes read of a line; pricing, storage and the line's other
// child lists belong to the reservations code that extends it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/datetime.h"

class ISesionDatos;
class TDataSet;
class TIBQuery;
class TReservaHotel;
class TTipoHabitacion;
class THabitacion;
class TRegimen;
class TNota;
class TSuplemento;
class TTarifaCorvana;
class TOfertaHotel;
class TPrecioDiaEstanciaDetalle;
class TPrecioDiaSuplementoDetalle;

class TDetalleReservaHotel {
 public:
  TDetalleReservaHotel();
  ~TDetalleReservaHotel();
  TDetalleReservaHotel(const TDetalleReservaHotel&) = delete;
  TDetalleReservaHotel& operator=(const TDetalleReservaHotel&) = delete;

  void SetNumeroDetalle(int32_t numero) { NUMERO_DETALLE_ = numero; }
  void SetFechaIn(TDateTime fecha) { FECHAIN_DETALLE = fecha; }
  void SetFechaOut(TDateTime fecha) { FECHAOUT_DETALLE = fecha; }
  void SetCheckIn(bool valor) { CHECKIN = valor; }

  // Reads the line's columns that the row has; the room type reads the same
  // row, and so does the room when the row names one (else it is cleared).
  void CargarDeDataSet(TDataSet& ds);

  // Loads the notes tied to this line (its reservation's type, series and
  // number and its line number), in id order; each note points at this line
  // and is freed with it. Returns the number of notes.
  int CargarNotas(TIBQuery& query);
  void LimpiarNotas();

  // Pricing (hotel/preciosestancia.cpp). Rebuilds the day prices of the stay
  // and of the line's supplements from `tarifa` (its day prices already
  // loaded by the caller) or, with none, from the reservation's rate or the
  // session's standard rate, then applies the offers.
  void CalcularPreciosDia(TIBQuery& query, TTarifaCorvana* tarifa);
  // Applies the candidate offers to the day prices created or re-read by the
  // current pricing. Does nothing for a line without a reservation.
  void AplicarOfertas(TIBQuery& query);
  // Copies of the offers that may apply to some day price of the line (each
  // with its supplements); owned by the caller.
  std::vector<std::unique_ptr<TOfertaHotel>> BuscarOfertasAplicables(TIBQuery& query);

  // Room and nights (hotel/asignacionhabitacion.cpp). Sets NDIAS_DETALLE
  // from the dates and returns it.
  int CalcularDias();
  // Assigns the first free room of the line's type for its dates that no
  // other line of the reservation holds; `Habitacion` stays cleared when
  // there is none. Returns the rows of the free-room query.
  int AsignarHabitacion(TIBQuery& query);

  // Line number inside the reservation; -1 while the line is new.
  int32_t NUMERO_DETALLE_ = -1;
  TDateTime FECHAIN_DETALLE = 0;
  TDateTime FECHAOUT_DETALLE = 0;
  bool CHECKIN = false;
  int16_t NDIAS_DETALLE = 1;
  bool FACTURADA = false;
  // Day prices already stored are kept by the next pricing unless re-flagged.
  bool PRECIOS_FIJADOS = true;
  // Set by the channel-manager imports while they look for a free room for
  // this very line, so that the searches do not count the room it is about
  // to take; cleared right after.
  bool AsignandoHabitacion = false;
  // Lets the line take a blocked room: with it set the occupancy check does
  // not consult blocks. Kept in memory only.
  bool IgnorarBloqueos = false;

  // The line's reservation; not owned.
  TReservaHotel* Reserva = nullptr;
  // Always present; an empty code means none.
  const std::unique_ptr<TTipoHabitacion> TipoHabitacion;
  const std::unique_ptr<THabitacion> Habitacion;
  const std::unique_ptr<TRegimen> Regimen;
  std::vector<std::unique_ptr<TNota>> Notas;
  // Line supplements with their quantity; owned.
  std::vector<std::unique_ptr<TSuplemento>> Suplementos;
  // Applied day prices of the supplements and of the stay; owned, each
  // pointing back to this line.
  std::vector<std::unique_ptr<TPrecioDiaSuplementoDetalle>> PreciosDiaSuplemento;
  std::vector<std::unique_ptr<TPrecioDiaEstanciaDetalle>> PreciosDiaEstancia;
  // The call's session data module; not owned.
  ISesionDatos* DatosSesion = nullptr;
};
