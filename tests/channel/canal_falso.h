#pragma once
// A channel manager held in memory for the channel tests: units per (room
// type code, day), refilled into the mapped room types and stored locally by
// DescargarDisponibilidad; what was downloaded and sent is recorded.
// Ownership: a test's object, used by the test's thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "channel/channelmanager.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/tipohabitacion.h"

namespace channel_test {

class CanalFalso : public TChannelManager {
 public:
  std::map<std::pair<std::string, double>, int> canal;
  bool falloDescarga = false;
  int resultadoEnvio = 0;
  int descargas = 0;
  TDateTime desde = 0, hasta = 0;
  std::vector<std::tuple<std::string, double, int>> enviado;

  int CargarParametros(TIBQuery&) override {
    LeerParametrosConexion();
    return 1;
  }
  int DescargarDisponibilidad(TIBQuery& query, TDateTime d, TDateTime h, TTipoHabitacion* tipo) override {
    ++descargas;
    desde = d;
    hasta = h;
    if (falloDescarga) return -1;
    for (auto& t : TiposHabitacion) {
      t->LimpiarDisponibilidad();
      for (TDateTime dia = d; dia.Val <= h.Val; dia = dia.Val + 1) {
        auto it = canal.find({t->TIPOHABITACION_, dia.Val});
        if (it == canal.end()) continue;
        auto fila = std::make_unique<TDisponibilidadDia>();
        fila->DIA = dia;
        fila->UDSVENTA_CHANNEL = it->second;
        fila->TipoHabitacion = t.get();
        t->Disponibilidad.push_back(std::move(fila));
      }
    }
    GuardarDisponibilidadDescargada(query, tipo);
    return 0;
  }
  int ActualizarDisponibilidad(const std::vector<std::unique_ptr<TDisponibilidadDia>>& dias) override {
    for (auto& d : dias) enviado.emplace_back(d->TipoHabitacion->TIPOHABITACION_, d->DIA.Val, d->UDSVENTA_CHANNEL);
    return resultadoEnvio;
  }
  std::string AsignarRegimen(const std::string&, int32_t) override { return {}; }
  std::optional<TListaCodigosChannel> DescargarHabitaciones() override { return std::nullopt; }
  std::optional<TListaCodigosChannel> DescargarTarifas() override { return std::nullopt; }
  std::optional<TListaCodigosChannel> DescargarRestricciones() override { return std::nullopt; }
  std::optional<TListaCodigosChannel> DescargarOtas() override { return std::nullopt; }
  int DescargarReservas(TIBSQL&) override { return 0; }
  int MarcarReservaDescargada(const std::string&) override { return 0; }
  int ActualizarTarifa(TTarifaCorvana&) override { return 0; }
};

}  // namespace channel_test
