#include "customers/cliente.h"

#include "erp/receivables/cartera.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/notifier.h"

TCliente::TCliente() : cartera_(std::make_unique<TCarteraCobros>()) { cartera_->SetCliente(this); }
TCliente::~TCliente() = default;

int TCliente::CargarDeDataSet(TDataSet& ds) {
  try {
    ReadIfPresent(ds, "CLIENTE_", CLIENTE_);
    ReadIfPresent(ds, "NOMBRE", NOMBRE);
    ReadIfPresent(ds, "CTACONTABLE", CTACONTABLE);
    ReadIfPresent(ds, "CTACONANTICIPOS", CTACONANTICIPOS);
    Nuevo = 0;
    Modificado = 0;
    return 1;
  } catch (const Exception&) {
    return 0;
  }
}

void TCliente::Limpiar() {
  CLIENTE_ = 0;
  NOMBRE.clear();
  CTACONTABLE.clear();
  CTACONANTICIPOS.clear();
  Nuevo = 1;
  Modificado = 0;
  // Clearing must finish even if the portfolio cannot be emptied: the error
  // is shown and the customer is cleared anyway.
  try {
    cartera_->Limpiar();
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

void TCliente::Copiar(const TCliente& origen) {
  if (&origen == this) return;
  CLIENTE_ = origen.CLIENTE_;
  NOMBRE = origen.NOMBRE;
  CTACONTABLE = origen.CTACONTABLE;
  CTACONANTICIPOS = origen.CTACONANTICIPOS;
}
