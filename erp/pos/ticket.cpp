#include "erp/pos/ticket.h"

#include "erp/articles/oferta.h"
#include "erp/documents/conjuntodocsventa.h"
#include "erp/documents/lineaventa.h"
#include "platform/errors.h"
#include "platform/formats.h"

TTicket::TTicket() {
  Tipo = 13;
  NombreClase = "TTicket";
  Lineas = new std::vector<TLineaVenta*>();
}

TTicket::~TTicket() {
  for (TLineaVenta* l : *Lineas) delete l;
  delete Lineas;
}
int TTicket::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TTicket::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TTicket::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TTicket::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
std::string TTicket::GetDescripcion() { return "Ticket " + IntToStr(Numero); }
void TTicket::CargarDeDataSet(TDataSet&) { NoDisponible("CargarDeDataSet"); }
bool TTicket::Existe(TIBQuery&) { NoDisponible("Existe"); }
void TTicket::CargarLineas(TIBQuery&) { NoDisponible("CargarLineas"); }
void TTicket::EliminarLineas(TIBSQL&) { NoDisponible("EliminarLineas"); }

void TTicket::Limpiar() {
  TicketTemporal = 0;
  ContadorLineas = 0;
  Localizador.GetDocumentos().Limpiar();
}

int TTicket::QuitarOfertas() {
  if (!Lineas) return 0;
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
