/*
 * Thins out the log lines of new sessions: direcciones_ holds each address's open window and its
 * count, orden_ the same windows by start time, so expired ones are found at the front. mu_ guards
 * both.
 */
#include "service/server/registroconexiones.h"

TRegistroConexiones::TRegistroConexiones(Reloj reloj) : reloj_(std::move(reloj)) {
  if (!reloj_) reloj_ = [] { return std::chrono::steady_clock::now(); };
}

std::vector<std::string> TRegistroConexiones::NuevaSesion(const std::string& direccion) {
  std::vector<std::string> lineas;
  std::lock_guard<std::mutex> lock(mu_);
  const auto ahora = reloj_();
  while (!orden_.empty() && ahora - orden_.front().first >= kVentana) {
    const auto it = direcciones_.find(orden_.front().second);
    if (it != direcciones_.end() && it->second.inicio == orden_.front().first) {
      if (it->second.mas > 0)
        lineas.push_back(std::to_string(it->second.mas) + " conexiones m\xC3\xA1s desde " + it->first +
                         " en el \xC3\xBAltimo minuto");
      direcciones_.erase(it);
    }
    orden_.pop_front();
  }
  if (const auto it = direcciones_.find(direccion); it != direcciones_.end()) {
    ++it->second.mas;
    return lineas;
  }
  // At the limit an address is not remembered, so each of its sessions is logged until an expired
  // window makes room.
  if (direcciones_.size() < kMaxDirecciones) {
    direcciones_.emplace(direccion, Minuto{ahora, 0});
    orden_.emplace_back(ahora, direccion);
  }
  lineas.push_back("Conexi\xC3\xB3n establecida: " + direccion);
  return lineas;
}
