#pragma once
// What the ticket tests share: ticket 57 of till 2, series 1, warehouse A01,
// and the stored rows of its lines written by SQL in the test's transaction.
#include <memory>
#include <string>

#include "erp/articles/almacen.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "foundation/serie.h"
#include "support/testdb.h"

inline std::unique_ptr<TTicket> TicketDePrueba(int32_t numero = 57) {
  auto k = std::make_unique<TTicket>();
  k->SetNumero(numero);
  TCaja& caja = k->GetTurno().GetCaja();
  caja.SetCodigo(2);
  caja.GetSerie().SetSerie(1);
  caja.GetAlmacen().SetCodigo("A01");
  return k;
}

// One row of ticket 57 in `tabla` (LINEAVENTA or LINEAVENTA_RESERVADO, which
// has no series) at NUM_LIN `n`, with the given further columns.
inline void FilaDeLinea(TestDb& t, int n, const std::string& columnas, const std::string& valores,
                        const std::string& tabla = "LINEAVENTA") {
  const bool reservado = tabla == "LINEAVENTA_RESERVADO";
  t.Exec("INSERT INTO " + tabla + " (TICKET_, CAJA_, " + (reservado ? "" : "SERIE_, ") + "NUM_LIN, " + columnas +
         ") VALUES (57, 2, " + (reservado ? "" : "1, ") + std::to_string(n) + ", " + valores + ")");
}

// One property value of the variant of line `n` of ticket 57.
inline void ValorDeLinea(TestDb& t, int n, const std::string& propiedad, const std::string& valor,
                         const std::string& articulo = "CAMISETA") {
  t.Exec("INSERT INTO VAL_PROP_LINEAVENTA (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, "
         "VALOR_LIN) VALUES (2, 1, 57, " +
         std::to_string(n) + ", '" + propiedad + "', 0, '" + articulo + "', '" + valor + "', '" + valor + "')");
}
