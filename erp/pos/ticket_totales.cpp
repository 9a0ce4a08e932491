// The ticket's totals and discounts, the stock it moves and the amount it
// puts on the customer's account.
#include "erp/articles/oferta.h"
#include "erp/documents/lineaventa.h"
#include "erp/pos/ticket.h"
#include "erp/receivables/vencimientocobro.h"

void TTicket::CalcularTotales(TIBQuery&) { NoDisponible("CalcularTotales"); }
void TTicket::RecalcularLineas(bool, bool, bool, int32_t) { NoDisponible("RecalcularLineas"); }
void TTicket::AplicarDescuento() { NoDisponible("AplicarDescuento"); }

int TTicket::QuitarOfertas() {
  int cambiadas = 0;
  for (TLineaVenta* linea : *Lineas) {
    if (!linea || !(linea->OfertaAplicada || linea->Oferta)) continue;
    linea->Oferta.reset();
    linea->DTO = 0;
    linea->IMPDTO = 0;
    linea->CUANTIADTO = 0;
    linea->CalcularImportes();
    linea->OfertaAplicada = false;
    ++cambiadas;
  }
  return cambiadas;
}

void TTicket::AplicarStock(TIBSQL&) { NoDisponible("AplicarStock"); }
void TTicket::RevertirStock(TIBSQL&) { NoDisponible("RevertirStock"); }
void TTicket::CrearVencimiento(double) { NoDisponible("CrearVencimiento"); }
int TTicket::GuardarVencimiento(TIBSQL&) { NoDisponible("GuardarVencimiento"); }
void TTicket::EliminarVencimientos(TIBSQL&) { NoDisponible("EliminarVencimientos"); }
int TTicket::CargarVencimientos(TIBQuery&) { NoDisponible("CargarVencimientos"); }
