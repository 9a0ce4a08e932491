#include "channel/ota.h"

#include <exception>

#include "channel/channelmanager.h"
#include "erp/articles/vendedor.h"
#include "foundation/dbfields.h"
#include "hotel/estadoreserva.h"
#include "hotel/procedenciareserva.h"
#include "platform/db/ibx.h"

TOta::TOta()
    : Procedencia(std::make_unique<TProcedenciaReserva>()),
      Vendedor(std::make_unique<TVendedor>()),
      EstadoReserva(std::make_unique<TEstadoReserva>()) {}

TOta::~TOta() = default;

bool TOta::CargarDeDataSet(TDataSet& ds) {
  // Documented result: the caller skips the row and goes on; the service has
  // no one to show a message to, so the channel log says which row.
  auto registrar = [this](const std::exception& e) {
    TChannelManager::EscribirLogChannel(
        kLogChannelError, "Canal de venta '" + id_ota_ + "' no cargado. Se ha producido una excepción: " + e.what());
  };
  return EnmarcarLectura<std::exception>(registrar, [&] {
    id_ota_ = ds.FieldByName("id_ota_").AsString();
    Proveedor_ChannelManager = ds.FieldByName("Proveedor_ChannelManager").AsString();
    nombre_ota = ds.FieldByName("nombre_ota").AsString();
    activa = ds.FieldByName("activa").AsString() == "S";
    id_hotel_ota = ds.FieldByName("id_hotel_ota").AsInteger();
    Procedencia->CargarDeDataSet(ds);
    EstadoReserva->CargarDeDataSet(ds);
    Vendedor->CargarDeDataSet(ds);
  });
}
