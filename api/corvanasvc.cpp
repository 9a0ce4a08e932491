#include "api/corvanasvc.h"

#include "foundation/svccontext.h"
#include "platform/db/pool.h"

TConexionLlamada::TConexionLlamada(std::unique_ptr<TIBLease> lease)
    : lease_(std::move(lease)),
      Query(lease_->Database(), lease_->Transaction()),
      QueryGeneral(lease_->Database(), lease_->Transaction()),
      SQL(lease_->Database(), lease_->Transaction()) {}

TConexionLlamada::~TConexionLlamada() = default;

TIBDatabase& TConexionLlamada::BD() { return lease_->Database(); }
TIBTransaction& TConexionLlamada::Transaccion() { return lease_->Transaction(); }

TCorvanaSvc::TCorvanaSvc() = default;
TCorvanaSvc::~TCorvanaSvc() = default;

std::unique_ptr<TConexionLlamada> TCorvanaSvc::AbrirConexion() {
  TSvcContext* ctx = GetSvcContext();
  if (!ctx) throw EDatabaseError("No hay ninguna base de datos de hotel abierta");
  return std::make_unique<TConexionLlamada>(ctx->AbrirConexionHotel());
}

void RegisterCorvanaSvc(rest::ServerClass<TCorvanaSvc>& cls) {
  // Booking site: fixed lists and geography.
  cls.Method("GetTiposDocumentosIdentidad", &TCorvanaSvc::GetTiposDocumentosIdentidad)
      .Method("GetTiposDocumentosIdentidadJSON", &TCorvanaSvc::GetTiposDocumentosIdentidadJSON)
      .Method("GetTiposTarjeta", &TCorvanaSvc::GetTiposTarjeta)
      .Method("GetTiposTarjetaJSON", &TCorvanaSvc::GetTiposTarjetaJSON)
      .Method("GetPaises", &TCorvanaSvc::GetPaises)
      .Method("GetPaisesJSON", &TCorvanaSvc::GetPaisesJSON)
      .Method("GetProvincias", &TCorvanaSvc::GetProvincias)
      .Method("GetProvinciasJSON", &TCorvanaSvc::GetProvinciasJSON)
      .Method("GetAutonomias", &TCorvanaSvc::GetAutonomias)
      .Method("GetAutonomiasJSON", &TCorvanaSvc::GetAutonomiasJSON);
}
