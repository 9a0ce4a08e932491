#pragma once
// A housekeeping note about a room: dated, optionally on the head
// housekeeper's list, optionally tied to one room line of a reservation
// (and then possibly holding for that line's whole stay).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class THabitacion;
class TDetalleReservaHotel;
class TReservaHotel;

class TNota : public TMaestroCodigo<TNota, int32_t> {
 public:
  TNota();
  ~TNota() override;

  // Resets the fields and drops a line the note holds of its own; the
  // housekeeping-list flag is kept.
  void Limpiar() override;
  // Reads the note, its room (joined columns) and its line link. A row
  // without a reservation drops the line the note holds of its own.
  void CargarDeDataSet(TDataSet& ds) override;
  // With a line, the line's key and the line's room are stored.
  int Insertar(TIBSQL& sql) override;
  // Inserts the note as a new one under the first free positive key. Another
  // writer may hold that key: on a key or lock conflict the next free key
  // above is tried, a bounded number of times (foundation/codigolibre.h).
  // Returns the key written; a conflict past the bound or any other error
  // reaches the caller.
  int32_t InsertarNueva(TIBQuery& query, TIBSQL& sql);
  int Consultar(TIBQuery& query) override;
  // The first free positive key: a stored key of 0 or below never hides a taken one.
  Variant SiguienteCodigoLibre(TIBQuery& query) override { return SiguienteCodigoPositivoLibre(query); }
  // As Insertar, but the room stored is always the note's own.
  int Actualizar(TIBSQL& sql) override;
  // Deletes the stored note of this key; returns the rows deleted (0: none
  // had it). Raises the database's error.
  int Eliminar(TIBSQL& sql) override;

  void SetFecha(TDateTime fecha) { FECHA = fecha; }
  void SetNota(const std::string& texto) { NOTAHABITACION = texto; }
  void SetListadoGobernanta(bool valor) { LISTADOGOBERNANTA = valor; }
  void SetTodaEstancia(bool valor) { TODAESTANCIA = valor; }

  // The line the note is tied to, or nullptr. A line set here belongs to
  // whoever set it (a reservation line that loads its notes); the note does
  // not free it.
  TDetalleReservaHotel* GetLinea() const { return Linea; }
  void SetLinea(TDetalleReservaHotel* linea);
  // Gives the note a new empty line of its own, with a new reservation of its
  // own, both freed with the note (or by Limpiar); returns the line. The
  // mobile app's readers fill its keys.
  TDetalleReservaHotel* CrearLineaPropia();

  int32_t NOTAHABITACION_ = 0;
  TDateTime FECHA = 0;
  std::string NOTAHABITACION;
  bool LISTADOGOBERNANTA = true;
  bool AUTOMATICA = false;
  bool TODAESTANCIA = false;
  const std::unique_ptr<THabitacion> Habitacion;

 private:
  void EnlazarFila(TIBSQL& sql, bool habitacionDeLaLinea) const;
  void DropOwnLine();

  TDetalleReservaHotel* Linea = nullptr;
  // The line (and its reservation) that the note created or was given, when
  // it owns one; Linea then points at it.
  std::unique_ptr<TDetalleReservaHotel> LineaPropia;
  std::unique_ptr<TReservaHotel> ReservaPropia;
};

// The notes for the day `fecha`: those written for it and the whole-stay
// notes of the lines (of reservations not cancelled) staying then, arrival
// and departure included. Each as its columns' texts, in this order:
// NOTAHABITACION_, NOTAHABITACION, HABITACION_, LISTADOGOBERNANTA, TIPO_,
// SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TODAESTANCIA, AUTOMATICA.
using TNotaTextos = std::vector<std::pair<std::string, std::string>>;
std::vector<TNotaTextos> NotasDelDia(TIBQuery& query, TDateTime fecha);
