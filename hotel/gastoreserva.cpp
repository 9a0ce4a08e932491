#include "hotel/gastoreserva.h"

#include "erp/articles/articulo.h"
#include "erp/documents/lineaalmacen.h"
#include "platform/db/ibx.h"

TGastoReserva::TGastoReserva() : Articulo(std::make_unique<TArticulo>()) {}
TGastoReserva::~TGastoReserva() = default;
void TGastoReserva::Limpiar() {}
void TGastoReserva::CalcularImportes() {}
int TGastoReserva::CargarDeDataSet(TDataSet&) { return 0; }
int TGastoReserva::Insertar(TIBSQL&) { return 0; }
bool TGastoReserva::Existe(TIBQuery&) { return false; }
int TGastoReserva::ActualizarTodaEstancia(TIBSQL&) { return 0; }
void TGastoReserva::CargarReferencias(TIBQuery&) {}
int TGastoReserva::GuardarReferencias(TIBSQL&) { return 0; }
void TGastoReserva::LimpiarLineasFacturadas() {}
