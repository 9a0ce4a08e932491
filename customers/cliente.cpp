#include "customers/cliente.h"

#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

TCliente::TCliente() = default;
TCliente::~TCliente() = default;

int TCliente::CargarDeDataSet(TDataSet& ds) {
  try {
    ReadIfPresent(ds, "CLIENTE_", CLIENTE_);
    ReadIfPresent(ds, "NOMBRE", NOMBRE);
    Nuevo = 0;
    Modificado = 0;
    return 1;
  } catch (const Exception&) {
    return 0;
  }
}

void TCliente::Copiar(const TCliente& origen) {
  if (&origen == this) return;
  CLIENTE_ = origen.CLIENTE_;
  NOMBRE = origen.NOMBRE;
}
