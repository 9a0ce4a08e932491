#pragma once
// A room type: what the hotel sells. Owns the supplements it allows (with
// their maximum quantity), its characteristics and its channel units per day.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class ISesionDatos;
class TSuplemento;
class TCaracteristicaHabitacion;
class TDisponibilidadDia;

class TTipoHabitacion : public TMaestroCodigo<TTipoHabitacion> {
 public:
  TTipoHabitacion();
  ~TTipoHabitacion() override;

  void Limpiar() override;
  // Reads the code (required) and each other column present; the lists are
  // not touched. A reading error leaves the flags as they were.
  void CargarDeDataSet(TDataSet& ds) override;
  // Whether the code exists in TIPOHABITACION.
  bool Existe(TIBQuery& query) override;
  // Writes the row, then rewrites the supplement and characteristic rows.
  int Insertar(TIBSQL& sql) override;
  // Reads the row and the three lists.
  int Consultar(TIBQuery& query) override;
  // Eliminar: the base's, by the code.
  int Actualizar(TIBSQL& sql) override;

  // CargarDeDataSet with its result: 1, or 0 after a reading error.
  int CargarFila(TDataSet& ds);

  // Every column field; the supplements and characteristics as new items.
  // The day availability and the session are not copied.
  void Copiar(const TTipoHabitacion& origen);

  int CargarSuplementos(TIBQuery& query);
  int CargarCaracteristicas(TIBQuery& query);
  int CargarDisponibilidad(TIBQuery& query);
  // The supplements (characteristics) of all the types given from one
  // statement: each type's list as CargarSuplementos (CargarCaracteristicas)
  // gives it, also when several objects are of one type. The objects are
  // the caller's.
  static void CargarSuplementosDe(TIBQuery& query, const std::vector<TTipoHabitacion*>& tipos);
  static void CargarCaracteristicasDe(TIBQuery& query, const std::vector<TTipoHabitacion*>& tipos);
  // Index of the first supplement whose code is exactly `codigo`, -1 when none.
  int BuscarSuplemento(const std::string& codigo) const;
  // Index of the first day whose DIA equals `dia` exactly, -1 when none.
  int BuscarDisponibilidadDia(TDateTime dia) const;
  void LimpiarSuplementos();
  void LimpiarCaracteristicas();
  void LimpiarDisponibilidad();

  // Units of this type the channel managers may offer on the night starting
  // on `dia`: free rooms less stays without a room; with overbooking allowed
  // and MAXIMO above 0, plus MAXIMO less the type's rooms.
  int CalcularDisponibilidadDia(TIBQuery& query, TDateTime dia);

  std::string TIPOHABITACION_;
  std::string TIPOHABITACION;
  std::string DESCRIPCION_AMPLIADA;
  int32_t NUM_PLAZAS = 0;
  int32_t NUM_CAMAS = 0;
  std::string TIPO_CAMA;
  // Units of the type that may be sold; 0 = the number of rooms.
  int32_t MAXIMO = 0;
  std::string ID_CHANNELMANAGER;
  std::string NOMBRECORTO_CHANNEL;
  std::string NOMBRECOMPLETO_CHANNEL;
  int32_t ADULTOS_CHANNEL = 1;
  int32_t NINOS_CHANNEL = 0;
  double PRECIO_DEFECTO = 0;
  std::string REGIMEN_CHANNEL;
  bool TIPOVentaEnWeb = false;

  std::vector<std::unique_ptr<TSuplemento>> Suplementos;
  std::vector<std::unique_ptr<TCaracteristicaHabitacion>> Caracteristicas;
  std::vector<std::unique_ptr<TDisponibilidadDia>> Disponibilidad;

  // Session of the call that works with this type (not owned); decides where
  // the overbooking setting is read.
  ISesionDatos* DatosSesion = nullptr;

 private:
  // Insertar (alta) or Actualizar, with the supplements and features.
  int Guardar(TIBSQL& sql, bool alta);
  void EliminarSuplementos(TIBSQL& sql);
  void InsertarSuplementos(TIBSQL& sql);
  void EliminarCaracteristicas(TIBSQL& sql);
  void InsertarCaracteristicas(TIBSQL& sql);
};
