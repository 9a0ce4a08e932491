#pragma once
// What the ticket tests work on: a seeded database (filas.h) and tickets of
// till 1 in series 2 built in memory.
#include <memory>
#include <string>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/lineaventa.h"
#include "erp/filas.h"
#include "erp/pos/caja.h"
#include "erp/pos/localizador.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "erp/tpv.h"
#include "foundation/serie.h"
#include "platform/errors.h"

class PruebaTickets : public PruebaConBase {
 protected:
  // Ticket `numero` of till 1, series 2 (shift 3 opened on 2 May 2026 at
  // 8:00, warehouse A01), seller 0001 and customer 1, closed at 13:30, with
  // no lines, no payment split and nothing on account.
  std::unique_ptr<TTicket> Ticket(int32_t numero = 15) {
    auto t = DocumentoDeCaja<TTicket>(numero);
    t->GetTurno().SetFechaApertura(EncodeDateTime(2026, 5, 2, 8, 0, 0));
    t->GetVendedor().SetNombre("Barra");
    t->GetClienteDocumento().NOMBRE = "Cliente habitual";
    t->FECHACIERRE = EncodeDateTime(2026, 5, 2, 13, 30, 0);
    return t;
  }
  // A line of `cantidad` x `precio` of a seeded article sold by `vendedor`.
  TLineaVenta& Linea(TTicket& t, double cantidad, double precio, const char* vendedor = "0001") {
    TLineaVenta& l = LineaDeCaja(t, "REFRESCO", cantidad, precio);
    l.GetVendedor().SetVendedor(vendedor);
    l.SetConcepto("Refresco");
    return l;
  }
};
