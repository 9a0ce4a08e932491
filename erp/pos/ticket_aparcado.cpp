// The ticket's parked copy (TICKET_APARCADO, its lines and kitchen orders)
// and its reserved copy (TICKET_RESERVADO).
#include "erp/pos/ticket.h"

int TTicket::CargarAparcado(TIBQuery&) { NoDisponible("CargarAparcado"); }
int TTicket::CargarAparcadoPorId(TIBQuery&) { NoDisponible("CargarAparcadoPorId"); }
int TTicket::ActualizarAparcado(TIBSQL&) { NoDisponible("ActualizarAparcado"); }
int TTicket::EliminarAparcado(TIBSQL&, bool) { NoDisponible("EliminarAparcado"); }
int TTicket::MarcarComandaImpresa(TIBSQL&) { NoDisponible("MarcarComandaImpresa"); }
void TTicket::CargarAparcadoDeDataSet(TDataSet&) { NoDisponible("CargarAparcadoDeDataSet"); }
void TTicket::InsertarLineasAparcado(TIBSQL&) { NoDisponible("InsertarLineasAparcado"); }
int TTicket::EliminarLineasAparcado(TIBSQL&, bool) { NoDisponible("EliminarLineasAparcado"); }
bool TTicket::ExisteDefinitivo(TIBSQL&) { NoDisponible("ExisteDefinitivo"); }
int TTicket::CargarReservado(TIBQuery&) { NoDisponible("CargarReservado"); }
int TTicket::ActualizarReservado(TIBSQL&) { NoDisponible("ActualizarReservado"); }
int TTicket::EliminarReservado(TIBSQL&) { NoDisponible("EliminarReservado"); }
