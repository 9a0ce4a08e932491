#pragma once
// The collection of rooms: all rooms, the rooms of a type, the rooms sold on
// the booking site, and the free rooms of a stay.
//
// The free-room searches read the database on the caller's query, or, with
// LeerGuardado set, answer from the occupancy and rooms kept of that
// database (hotel/ocupacionguardada.h, under its change counter: the same
// answer, with one short read of the counter) whenever what is kept covers
// the stay's arrival. Only calls that read may set it: what is kept does not
// see the caller's own uncommitted writes, so a save that checks free rooms
// under the booking write lock reads the database.
//
// Ownership: the collection owns its rooms. Threads: the caller's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/objetogestion.h"
#include "hotel/habitacion.h"
#include "platform/datetime.h"

class ISesionDatos;
class TTipoHabitacion;
class TDetalleReservaHotel;

class TConjuntoHabitaciones : public TConjuntoLista<THabitacion> {
 public:
  // All rooms by code, with their characteristics.
  int Cargar(TIBQuery& query) override;

  // Units of the type (or of every type) that can still be sold on every
  // night of [desde, hasta): the tightest night's count, 0 when a night has
  // none. When above 0, the list holds the physical rooms that no stay or
  // block holds on any of those nights. The two answer different questions:
  // the count may be above 0 with an empty list, and the list may be longer
  // than the count. `linea` is the line being edited or assigned (its own
  // reservation's stored lines are replaced by the reservation's lines in
  // memory); `soloWeb` filters only the list. A room out of order
  // (DISPONIBLE 'N') is neither a unit nor listed.
  virtual int BuscarHabitacionesLibres(TIBQuery& query, TTipoHabitacion* tipo, TDateTime desde, TDateTime hasta,
                                       TDetalleReservaHotel* linea, bool ignorarBloqueos, bool soloWeb);
  // The number of rooms BuscarHabitacionesLibres lists for no line, counted
  // in the database without loading them (0 when a night has no unit);
  // leaves the collection empty.
  int ContarHabitacionesLibres(TIBQuery& query, TTipoHabitacion* tipo, TDateTime desde, TDateTime hasta,
                               bool ignorarBloqueos, bool soloWeb);
  // ContarHabitacionesLibres for each of `tipos` (codes), in the same order;
  // every type in one statement when the stay has at most 1,000 nights.
  std::vector<int> ContarHabitacionesLibresPorTipo(TIBQuery& query, const std::vector<std::string>& tipos,
                                                   TDateTime desde, TDateTime hasta, bool ignorarBloqueos,
                                                   bool soloWeb);
  // Rooms in service after `fecha`, ordered by "TipoHabitacion" or "Planta",
  // then by code.
  virtual int CargarOrdenadas(TIBQuery& query, TDateTime fecha, const std::string& orden);
  // Rooms sold on the booking site (their own flag or their type's).
  virtual int CargarVentaWeb(TIBQuery& query);
  virtual int BuscarHabitacionesLibresSinTipo(TIBQuery& query, TDateTime desde, TDateTime hasta,
                                              TDetalleReservaHotel* linea, bool ignorarBloqueos, bool soloWeb);

  // Rooms of one type, withdrawn ones included, by floor and code.
  void CargarPorTipo(TIBQuery& query, const std::string& tipoHabitacion);
  // Index of the first room whose code is exactly `codigo`, -1 when none.
  int BuscarHabitacion(const std::string& codigo) const;
  // Each room's type with its supplements and characteristics, as the
  // type's own loaders give them (two statements for the whole list).
  void CargarListasDeTipos(TIBQuery& query);

  // Session of the caller (not owned); none of the loaders reads it.
  ISesionDatos* DatosSesion = nullptr;
  // The free-room searches answer from what is kept of the database (see above).
  bool LeerGuardado = false;

 private:
  // Runs the query's SELECT of rooms and builds one room per row, then
  // reads every room's characteristics with one statement.
  int CargarConCaracteristicas(TIBQuery& query);
  std::vector<THabitacion*> Todas() const;
};
