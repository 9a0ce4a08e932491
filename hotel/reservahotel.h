#pragma once
// A hotel reservation: a document of type 40 whose header is one row of
// RESERVA_HOTEL (keyed by type, series and number), with its room lines.
// This holds what the room searches, the occupancy check and the room notes
// read of a reservation; pricing, storage and deposits belong to the
// reservations code that extends it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/documento.h"
#include "platform/datetime.h"

class ISesionDatos;
class TDetalleReservaHotel;
class TTarifaCorvana;

class TReservaHotel : public TDocumento {
 public:
  TReservaHotel();
  ~TReservaHotel() override;

  // Deletes the header row; the database deletes its lines and their notes.
  int Eliminar(TIBSQL& sql) override;
  // Storing a reservation is not available in this build: both raise an
  // error and write nothing.
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  // Reads the header of the type, series and number set in the object, with
  // its lines (each with its room type and room) and the key of its origin
  // reservation, through queries of its own on the given query's database
  // and transaction (the given query is not touched). Returns the rows found
  // (0 or 1); clears new and modified when found.
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override {}
  // "Reserva : 0012/0000345" for series 12, number 345.
  std::string GetDescripcion() override;

  // Reads the header columns of the row, each only when present.
  void CargarDeDataSet(TDataSet& ds);
  void LimpiarDetalles();
  // The stored lines in line-number order; returns their number.
  int CargarDetalles(TIBQuery& query);

  TDateTime FECHAIN = 0;
  TDateTime FECHAOUT = 0;
  std::string TITULAR;
  bool ANULADA = false;
  // A line of this reservation may take a room held by a quota reservation
  // that is not checked in.
  bool FORZAR_CUPO = false;
  // This reservation draws its rooms from another one, its origin.
  bool POR_CUPO = false;
  bool CHECKIN = false;

  // The lines in order; owned. New lines carry NUMERO_DETALLE_ -1.
  std::vector<std::unique_ptr<TDetalleReservaHotel>> Detalles;
  // The reservation this one comes from (series and number), or none; owned.
  std::unique_ptr<TReservaHotel> ReservaOrigen;
  // The reservation's rate (empty code: none); owned, always present.
  const std::unique_ptr<TTarifaCorvana> Tarifa;
  // The call's session data module; not owned.
  ISesionDatos* DatosSesion = nullptr;
};
