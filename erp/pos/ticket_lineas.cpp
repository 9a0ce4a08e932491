// The ticket's lines read back (set menus, kits, variants, extras) and its
// payment split.
#include "erp/pos/ticket.h"

void TTicket::CargarLineas(TIBQuery&) { NoDisponible("CargarLineas"); }
int TTicket::CargarLineasReservado(TIBQuery&) { NoDisponible("CargarLineasReservado"); }
int TTicket::CargarFormasPago(TIBQuery&) { NoDisponible("CargarFormasPago"); }
int TTicket::InsertarFormasPago(TIBSQL&) { NoDisponible("InsertarFormasPago"); }
int TTicket::EliminarFormasPago(TIBSQL&) { NoDisponible("EliminarFormasPago"); }
