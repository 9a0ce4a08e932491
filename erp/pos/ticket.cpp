#include "erp/pos/ticket.h"

#include "platform/errors.h"
#include "platform/formats.h"

TTicket::TTicket() {
  Tipo = 13;
  NombreClase = "TTicket";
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
