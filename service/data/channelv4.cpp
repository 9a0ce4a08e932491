// The older schema's WuBook availability sync, reached through the global
// data module: each call builds the sync with the settings file read afresh,
// so that a changed endpoint, limit or CA file applies to the next call.
#include "channel/wubookv4.h"
#include "service/data/fcorvanasvcdata.h"

namespace {

TSincronizacionWuBookV4 Sincronizacion(TFCorvanaSvcData& datos) {
  return TSincronizacionWuBookV4(LeerConexionWuBookV4(datos.IniFile.get()), datos);
}

}  // namespace

void TFCorvanaSvcData::DisminuirDisponibilidadChannel(TIBQuery& query, int32_t reserva, int32_t idHotel) {
  Sincronizacion(*this).DisminuirDisponibilidadChannel(query, reserva, idHotel);
}

void TFCorvanaSvcData::AumentarDisponibilidadChannel(TIBQuery& query, int32_t reserva, int32_t idHotel) {
  Sincronizacion(*this).AumentarDisponibilidadChannel(query, reserva, idHotel);
}

std::string TFCorvanaSvcData::ObtenerTokenChannel(TIBQuery& query) {
  return Sincronizacion(*this).ObtenerTokenChannel(query);
}

int TFCorvanaSvcData::ContarHabitacionesLibresTipo(TIBQuery& query, const std::string& tipo, TDateTime f1,
                                                   TDateTime f2) {
  return TSincronizacionWuBookV4::ContarHabitacionesLibresTipo(query, tipo, f1, f2);
}

int TFCorvanaSvcData::GetDisponibilidadChannel(int32_t idHabitacion, int32_t idHotel, TDateTime dia,
                                               const std::string& token) {
  return Sincronizacion(*this).GetDisponibilidadChannel(idHabitacion, idHotel, dia, token);
}

int TFCorvanaSvcData::LiberarTokenChannel(const std::string& token) {
  return Sincronizacion(*this).LiberarTokenChannel(token);
}

void TFCorvanaSvcData::ActualizarDisponibilidadChannel(int32_t idHabitacion, int32_t idHotel, TDateTime dia,
                                                       int unidades, const std::string& token) {
  Sincronizacion(*this).ActualizarDisponibilidadChannel(idHabitacion, idHotel, dia, unidades, token);
}
