#pragma once
// A room block: one room out of sale for the nights [FECHA_INI, FECHA_FIN),
// with a note; and the collection of blocks for the room plan.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class THabitacion;

class TBloqueoHabitacion : public TObjetoGestion {
 public:
  TBloqueoHabitacion();
  ~TBloqueoHabitacion() override;

  // Resets the fields (today .. tomorrow); the days are kept.
  void Limpiar() override;
  // Reads the block's columns (all required), then the room reads the same
  // row. A reading error leaves the flags as they were.
  void CargarDeDataSet(TDataSet& ds) override;
  // A blank room code is stored as NULL.
  int Insertar(TIBSQL& sql) override;
  // Reads the block with its room, the room's type and state.
  int Consultar(TIBQuery& query) override;
  // The first free positive key: a stored key of 0 or below never hides a taken one.
  Variant SiguienteCodigoLibre(TIBQuery& query) override { return SiguienteCodigoPositivoLibre(query); }
  int Eliminar(TIBSQL& sql) override;
  // The room code is written as it is (a blank code as a blank text).
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;
  std::string GetDescripcionCorta() const override;

  // CargarDeDataSet with its result: 1, or 0 after a reading error.
  int CargarFila(TDataSet& ds);

  void Copiar(const TBloqueoHabitacion& origen);
  // NDIAS = whole days from the start's date to the end's date; 0 when the
  // end is before the start or the dates cannot be handled.
  void CalcularDias();
  void SetCodigo(int32_t codigo) { BLOQUEO_ = codigo; }
  void SetFechaIni(TDateTime fecha) { FECHA_INI = fecha; }
  void SetFechaFin(TDateTime fecha) { FECHA_FIN = fecha; }
  void SetObservaciones(const std::string& texto) { OBS_BLOQUEO = texto; }

  int32_t BLOQUEO_ = 0;
  TDateTime FECHA_BLOQUEO = 0;
  TDateTime FECHA_INI = 0;
  // The day the block ends: its night is free again.
  TDateTime FECHA_FIN = 0;
  std::string OBS_BLOQUEO;
  int16_t NDIAS = 1;
  const std::unique_ptr<THabitacion> Habitacion;

 private:
  void EnlazarFila(TIBSQL& sql) const;
};

class TConjuntoBloqueosHabitaciones : public TConjuntoLista<TBloqueoHabitacion> {
 public:
  // All blocks of existing rooms, by room code.
  int Cargar(TIBQuery& query) override;

  // Blocks that cover the night of `inicio`, and blocks that start on any day
  // from `inicio` to `fin`, both included; blocks of rooms that no longer
  // exist are left out.
  int CargarIntervalo(TIBQuery& query, TDateTime inicio, TDateTime fin);

 private:
  int CargarFilas(TIBQuery& query);
};
