#pragma once
// One sales channel of the channel manager (a CM_OTA row) with the booking
// source, seller and booking state that bookings arriving from it receive.
//
// Ownership: owns those three objects; Owner is the channel manager that
// loaded it (not owned; the manager owns the sales channel). Lives in the
// manager's list until the list is emptied or the manager is destroyed.
// Threads: the manager's thread only.
#include <cstdint>
#include <memory>
#include <string>

class TChannelManager;
class TDataSet;
class TEstadoReserva;
class TProcedenciaReserva;
class TVendedor;

class TOta {
 public:
  TOta();
  ~TOta();
  TOta(const TOta&) = delete;
  TOta& operator=(const TOta&) = delete;

  // Reads the current row of the joined CM_OTA query of
  // TChannelManager::CargarOtas, then lets the booking source, state and
  // seller read their columns of the row. Returns false, after a level-2
  // channel-log line naming the row and the error, when the row does not read.
  bool CargarDeDataSet(TDataSet& ds);

  std::string id_ota_;
  std::string nombre_ota;
  bool activa = false;  // ACTIVA = 'S'
  int32_t id_hotel_ota = 0;
  std::string Proveedor_ChannelManager;
  TChannelManager* Owner = nullptr;
  const std::unique_ptr<TProcedenciaReserva> Procedencia;
  const std::unique_ptr<TVendedor> Vendedor;
  const std::unique_ptr<TEstadoReserva> EstadoReserva;
};
