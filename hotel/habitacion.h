#pragma once
// One physical room of the hotel, with its room type, its current state and
// its characteristics.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class TTipoHabitacion;
class TEstadoHabitacion;
class TCaracteristicaHabitacion;
class TBloqueoHabitacion;
class TDetalleReservaHotel;

class THabitacion : public TObjetoGestion {
 public:
  THabitacion();
  ~THabitacion() override;

  void Limpiar() override;
  // Reads the code (required) and each other column present; the room type
  // and the state read the same row. A reading error leaves the flags as
  // they were.
  void CargarDeDataSet(TDataSet& ds) override;
  // Refuses a room whose room type does not exist; writes the row (registered
  // now, not withdrawn) and its characteristic rows.
  int Insertar(TIBSQL& sql) override;
  // Reads the room with its type and state, its characteristics and its
  // type's characteristics and supplements.
  int Consultar(TIBQuery& query) override;
  // Deletes the HABITACION row (the database drops its characteristic rows).
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;       // the name
  std::string GetDescripcionCorta() const override;  // the picture

  // CargarDeDataSet with its result: 1, or 0 after a reading error.
  int CargarFila(TDataSet& ds);

  void Copiar(const THabitacion& origen);
  void SetCodigo(const std::string& codigo) { HABITACION_ = codigo; }
  void SetDisponible(bool disponible) { DISPONIBLE = disponible; }

  int CargarCaracteristicas(TIBQuery& query);
  // The characteristics of all the rooms given from one statement, each
  // room's list as CargarCaracteristicas gives it. The rooms are the caller's.
  static void CargarCaracteristicasDe(TIBQuery& query, const std::vector<THabitacion*>& habitaciones);
  void LimpiarCaracteristicas();
  void EliminarCaracteristicas(TIBSQL& sql);
  void InsertarCaracteristicas(TIBSQL& sql);
  // Room and room type from one joined row; leaves the query open.
  int ConsultarConTipo(TIBQuery& query);
  // Writes the available flag alone; raises, naming the room, when no room
  // has its code.
  int ActualizarDisponible(TIBSQL& sql);

  // Whether the room cannot be given for the nights [desde, hasta): withdrawn
  // by then, held by a stored stay of another reservation, held by a line of
  // the same reservation, or blocked. `linea` is the line that wants the room,
  // `bloqueo` the block being saved (it does not collide with itself); blocks
  // are consulted only when one of them is given (and the line does not
  // override blocks). Leaves its last query open.
  bool EstaOcupada(TIBQuery& query, TDateTime desde, TDateTime hasta, TDetalleReservaHotel* linea,
                   TBloqueoHabitacion* bloqueo);
  // The blocks of this room that touch the nights [desde, hasta).
  std::vector<std::unique_ptr<TBloqueoHabitacion>> CargarBloqueos(TIBQuery& query, TDateTime desde, TDateTime hasta);

  std::string HABITACION_ = "0";
  int32_t NUM_PLAZAS = 1;
  int32_t NUM_CAMAS = 1;
  std::string TIPO_CAMA;
  std::string PLANTA;
  int16_t EXTENSION = 0;
  bool DISPONIBLE = true;
  TDateTime FECHAALTA = 0;
  // 0 = not withdrawn; the room is out of service from this date on.
  TDateTime FECHABAJA = 0;
  std::string HABITACION;
  std::string FOTO;
  bool INE = true;
  bool HABVentaEnWeb = false;
  std::string ALERTA;

  std::vector<std::unique_ptr<TCaracteristicaHabitacion>> Caracteristicas;
  const std::unique_ptr<TTipoHabitacion> TipoHabitacion;
  const std::unique_ptr<TEstadoHabitacion> EstadoHabitacion;

 private:
  // Opens `select` (bound by the room's code) and, when it finds the room,
  // reads the first row; leaves the query open and returns its rows.
  int AbrirFila(TIBQuery& query, std::initializer_list<std::string_view> select);
  // Insertar (alta) or Actualizar, with the room's features.
  int Guardar(TIBSQL& sql, bool alta);
  void CheckTipoHabitacion(TIBSQL& sql);
};
