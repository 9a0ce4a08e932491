// Parked and reserved copies of a ticket against a real embedded database:
// loading a parked ticket with its kitchen state, writing it back (with or
// without its definitive ticket, with or without its row), deleting it by
// either identity with its kitchen orders, marking its kitchen order
// printed, the final insert that removes it; the reserved copy written,
// deleted and loaded.
#include <gtest/gtest.h>

#include <string>

#include "erp/pos/turno.h"
#include "platform/db/statement.h"
#include "pos_tickets.h"

namespace {

// Sets up parked and reserved rows with plain SQL, runs one ticket method on them and compares the
// tables afterwards as text. Filas returns that text, with rows joined by "|" and columns glued
// with ":" in the queries. A parked ticket has two identities, its own number and the parked
// number, series and till, and the tests show which one each method goes by: loading starts from
// the own number or the GUID and fills the parked identity, updating and marking as printed use
// the parked one, and deleting takes either. Reserved copies have one identity, the ticket number.
class Aparcados : public PruebaTickets {
 protected:
  // A parked row `numero` of series 2 on till 1 (customer 1, GUID
  // "P-<numero>"), with `lineas` lines of two soft drinks.
  void Aparcado(int32_t numero, int lineas = 0, const std::string& columnas = "", const std::string& valores = "") {
    const std::string n = std::to_string(numero);
    // The extra columns and values are pasted in as they come, so both must start with a comma, as
    // in ", LOCALIZADOR" with ", 'M02'". The fixed values, such as definitive ticket 5 and
    // MAXORDENVIADO 2, are what the load test expects back.
    t.Exec("INSERT INTO TICKET_APARCADO (SERIE_, TICKET_, CAJA_, TURNO, VENDEDOR_, NOMVENDEDOR, ALMACEN_, CLIENTE_, "
           "NOMCLI, ID, VALIDADO, TICKET_DEF, SERIE_DEF, MAXORDENVIADO, IMPRESOBORRADOR" +
           columnas + ") VALUES (2, " + n + ", 1, 3, '0001', 'Barra', 'A01', 1, 'Mesa 3', 'P-" + n +
           "', 'S', 5, 2, 2, 'S'" + valores + ")");
    for (int i = 0; i < lineas; ++i)
      t.Exec("INSERT INTO LINEAVENTA_APARCADO (TICKET_, CAJA_, SERIE_, NUM_LIN, ARTICULO_, CANTIDAD, UDS_COMANDA, "
             "ACTCOM) VALUES (" +
             n + ", 1, 2, " + std::to_string(i) + ", 'REFRESCO', 2, 0, 1)");
  }
  void Comanda(int32_t id, int32_t numero, int estado) {
    // One order with a single line, both under the same id and tied to the parked number; `estado`
    // goes to the line, not to the order.
    t.Exec("INSERT INTO COMANDA (IDCOMANDA, TICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO) VALUES (" +
           std::to_string(id) + ", " + std::to_string(numero) + ", 2, 1)");
    t.Exec("INSERT INTO LINEACOMANDA (IDCOMANDA, IDLIN_COMANDA, NUM_LIN, CODMON_, TICKET_APARCADO, SERIE_APARCADO, "
           "ESTADO_PREP) VALUES (" +
           std::to_string(id) + ", " + std::to_string(id) + ", 0, 'COCINA', " + std::to_string(numero) + ", 2, " +
           std::to_string(estado) + ")");
  }
  // The ticket standing for parked row `numero` (its own number 15).
  std::unique_ptr<TTicket> DeAparcado(int32_t numero) {
    // The own number 15 differs from the parked number, so a method that used the wrong one would
    // miss the row.
    auto ticket = Ticket();
    ticket->SetNumeroAparcado(numero);
    ticket->SetSerieAparcado(2);
    ticket->SetCajaAparcado(1);
    return ticket;
  }
  // The count comes back as text: adding two results joins them, so "0" + "0" is "00".
  std::string Cuenta(const char* tabla, const char* donde) {
    return Filas(std::string("SELECT COUNT(*) FROM ") + tabla + " WHERE " + donde);
  }
};

TEST_F(Aparcados, LoadTakesTheParkedIdentityAndTheKitchensFurthestState) {
  Aparcado(8, 1);
  Aparcado(9, 0, ", LOCALIZADOR", ", 'M02'");
  t.Exec("UPDATE LOCALIZADOR SET TARIFA = '3' WHERE LOCALIZADOR_ = 'M02'");
  Comanda(1, 9, 1);
  Comanda(2, 9, 3);
  struct Caso {
    const char* nombre;
    int32_t numero;
    bool porId;
    const char* estado;
    const char* tarifa;  // of the table position
    size_t lineas;
  } casos[] = {{"no kitchen lines, no position", 8, false, "0", "1", 1},
               {"kitchen lines in states 1 and 3", 9, false, "3", "3", 0},
               {"by GUID", 9, true, "3", "3", 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto ticket = Ticket(c.porId ? 0 : c.numero);
    ticket->SetId("P-" + std::to_string(c.numero));
    // The stored row is on till 1. Starting from till 4 shows that the search does not depend on
    // the ticket's till and that the load replaces it.
    ticket->GetTurno().GetCaja().SetCodigo(4);
    Linea(*ticket, 1, 1);
    ticket->MarcarValidado();
    EXPECT_GT(c.porId ? ticket->CargarAparcadoPorId(*q) : ticket->CargarAparcado(*q), 0);
    // States 1 and 3 give "3", the highest among the kitchen lines, and a ticket with none gives
    // "0".
    EXPECT_EQ(ticket->ESTADO_PREP, c.estado);
    EXPECT_EQ(ticket->GetLocalizador().GetTarifa(), c.tarifa);
    EXPECT_EQ(ticket->TICKET_APARCADO, c.numero);
    EXPECT_EQ(ticket->SERIE_APARCADO, 2);
    EXPECT_EQ(ticket->CAJA_APARCADO, 1);
    EXPECT_EQ(ticket->GetTurno().GetCaja().GetCodigo(), 1);
    EXPECT_TRUE(ticket->GetValidadoAparcado());
    // Validation is kept in two flags. The stored 'S' sets the parked one, while the ticket's own
    // flag, set before the load, is cleared.
    EXPECT_FALSE(ticket->GetValidado());
    EXPECT_TRUE(ticket->GetAparcadoGuardado());
    EXPECT_TRUE(ticket->IMPRESOBORRADOR);
    EXPECT_EQ(ticket->TICKET_DEF, 5);
    EXPECT_EQ(ticket->MAXORDENVIADO, 2);
    EXPECT_EQ(ticket->GetClienteDocumento().GetCliente(), 1);
    EXPECT_EQ(ticket->GetClienteDocumento().NOMBRE, "Mesa 3");
    // The ticket's own line gave way to the parked ones.
    EXPECT_EQ(ticket->GetLineas().size(), c.lineas);
  }
  auto ausente = Ticket(10);
  ausente->SetAparcadoGuardado(true);
  Linea(*ausente, 1, 1);
  // A load that finds no row returns 0 but still clears the saved flag and drops the ticket's
  // lines, so a caller cannot count on the ticket being unchanged.
  EXPECT_EQ(ausente->CargarAparcado(*q), 0);
  EXPECT_FALSE(ausente->GetAparcadoGuardado());
  EXPECT_EQ(ausente->GetLineas().size(), 0u);
}

TEST_F(Aparcados, UpdateWritesTheParkedRowAndItsLinesUnderTheParkedKey) {
  // The update keeps the link to a definitive ticket just when that ticket is in TICKET. 5/2 is,
  // so it is written; 6/2 is not, so both columns become NULL, although the parked row was stored
  // with 5/2.
  t.Exec("INSERT INTO TICKET (SERIE_, TICKET_, CAJA_) VALUES (2, 5, 1)");
  struct Caso {
    const char* nombre;
    int32_t ticketDef, serieDef;
    const char* definitivo;
  } casos[] = {
      {"definitive ticket stored", 5, 2, "5/2"}, {"definitive ticket gone", 6, 2, "-/-"}, {"none yet", 0, 0, "-/-"}};
  int32_t numero = 20;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Aparcado(++numero, 3);
    auto ticket = DeAparcado(numero);
    ticket->SetTicketDef(c.ticketDef);
    ticket->SetSerieDef(c.serieDef);
    ticket->SetValidadoAparcado(true);
    ticket->IMPRESOBORRADOR = true;
    ticket->MAXORDENVIADO = 4;
    ticket->HORAENVORDEN = EncodeDateTime(2026, 5, 2, 12, 45, 0);
    // 0.5 is half a day with no whole days, a time without a date. The row gets NULL for it, shown
    // as "-" in the expected text.
    ticket->HORAIMPCUENTA = TDateTime(0.5);
    Linea(*ticket, 1, 2);
    Linea(*ticket, 3, 4);
    EXPECT_EQ(ticket->ActualizarAparcado(*s), 1);
    EXPECT_TRUE(ticket->GetAparcadoGuardado());
    // For the first case this reads 5/2, validated and draft printed (SS), MAXORDENVIADO 4, minute
    // 45, no HORAIMPCUENTA, 2 lines, shift 3 and the ticket's customer name in place of "Mesa 3".
    EXPECT_EQ(Filas("SELECT COALESCE(TICKET_DEF, '-') || '/' || COALESCE(SERIE_DEF, '-') || ':' || VALIDADO || "
                    "IMPRESOBORRADOR || ':' || MAXORDENVIADO || ':' || EXTRACT(MINUTE FROM HORAENVORDEN) || ':' || "
                    "COALESCE(HORAIMPCUENTA, '-') || ':' || NUMLINEAS || ':' || TURNO || ':' || NOMCLI "
                    "FROM TICKET_APARCADO WHERE SERIE_ = 2 AND TICKET_ = " +
                    std::to_string(numero)),
              std::string(c.definitivo) + ":SS:4:45:-:2:3:Cliente habitual");
    // The three stored lines gave way to the ticket's two, under the parked key.
    EXPECT_EQ(Filas("SELECT NUM_LIN || ':' || CAST(CANTIDAD AS INTEGER) FROM LINEAVENTA_APARCADO WHERE SERIE_ = 2 "
                    "AND CAJA_ = 1 AND TICKET_ = " +
                    std::to_string(numero) + " ORDER BY NUM_LIN"),
              "0:1|1:3");
    // The parked key serves for the rows alone: the ticket comes out with its own number, till and
    // series.
    EXPECT_EQ(ticket->GetNumero(), 15);
    EXPECT_EQ(ticket->GetTurno().GetCaja().GetCodigo(), 1);
    EXPECT_EQ(ticket->GetTurno().GetCaja().GetSerie().GetSerie(), 2);
  }
}

// A parked ticket loaded and written back keeps its lines as they were
// stored, kitchen state included.
TEST_F(Aparcados, ALoadedParkedTicketIsWrittenBackWithItsLines) {
  Aparcado(40);
  t.Exec(
      "INSERT INTO LINEAVENTA_APARCADO (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, ARTICULO_, CONCEPTO, CANTIDAD, "
      "PRECIO, UDS_COMANDA, COMANDAIMPRESA, ORDENVIADO, ACTCOM) VALUES (40, 1, 2, 0, 0, 'REFRESCO', 'Refresco', 2, "
      "2.5, 2, 'S', 1, 0)");
  t.Exec(
      "INSERT INTO LINEAVENTA_APARCADO (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, ARTICULO_, CONCEPTO, CANTIDAD, "
      "PRECIO, UDS_COMANDA, COMANDAIMPRESA, ORDENVIADO, ACTCOM) VALUES (40, 1, 2, 1, 1, 'CAFE', 'Caf\xC3\xA9', 1, "
      "1.5, 0, 'N', 0, 1)");
  const std::string lineas =
      "SELECT NUM_LIN || ':' || ARTICULO_ || ':' || CONCEPTO || ':' || CAST(CANTIDAD * 10 AS INTEGER) || ':' || "
      "CAST(PRECIO * 10 AS INTEGER) || ':' || CAST(UDS_COMANDA AS INTEGER) || ':' || COMANDAIMPRESA || ':' || "
      "ORDENVIADO || ':' || ACTCOM FROM LINEAVENTA_APARCADO WHERE SERIE_ = 2 AND TICKET_ = 40 ORDER BY NUM_LIN";
  const std::string guardadas = Filas(lineas);
  // Pins the starting text, so that the comparison after the update cannot pass on two empty
  // results. Quantity and price are multiplied by ten to keep a decimal: 2.5 reads 25.
  ASSERT_EQ(guardadas, "0:REFRESCO:Refresco:20:25:2:S:1:0|1:CAFE:Caf\xC3\xA9:10:15:0:N:0:1");
  auto ticket = Ticket(40);
  ASSERT_GT(ticket->CargarAparcado(*q), 0);
  ASSERT_EQ(ticket->GetNumLineas(), 2);
  // The ticket was given just its own number; the parked key used here was filled in by the load.
  EXPECT_EQ(ticket->ActualizarAparcado(*s), 1);
  EXPECT_EQ(Filas(lineas), guardadas);
  EXPECT_EQ(Filas("SELECT NUMLINEAS FROM TICKET_APARCADO WHERE SERIE_ = 2 AND TICKET_ = 40"), "2");
}

TEST_F(Aparcados, UpdateOfAMissingParkedRowLeavesTheLinesUnderItsKey) {
  t.Exec("INSERT INTO LINEAVENTA_APARCADO (TICKET_, CAJA_, SERIE_, NUM_LIN, ARTICULO_, CANTIDAD) "
         "VALUES (30, 1, 2, 0, 'REFRESCO', 7)");
  auto ticket = DeAparcado(30);
  Linea(*ticket, 1, 2);
  // No row was updated, so the result is 0 and the lines are not replaced: quantity 7 stays and
  // the ticket's 1 is not written.
  EXPECT_EQ(ticket->ActualizarAparcado(*s), 0);
  EXPECT_FALSE(ticket->GetAparcadoGuardado());
  EXPECT_EQ(Filas("SELECT CAST(CANTIDAD AS INTEGER) FROM LINEAVENTA_APARCADO WHERE TICKET_ = 30"), "7");
}

TEST_F(Aparcados, DeleteGoesByTheParkedOrTheOwnIdentityWithTheKitchenOrdersWhenFlagged) {
  struct Caso {
    const char* nombre;
    bool porAparcado;
    bool tieneComanda;
    int32_t numeroDespues;
    const char* comandas;
  } casos[] = {{"parked identity, kitchen orders", true, true, 15, "0"},
               {"parked identity, no kitchen orders", true, false, 15, "1"},
               {"own number", false, true, 0, "0"}};
  int32_t numero = 40;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Aparcado(++numero, 2);
    Aparcado(numero + 100, 1);  // a neighbour that stays
    Comanda(numero, numero, 1);
    auto ticket = DeAparcado(c.porAparcado ? numero : 0);
    if (!c.porAparcado) ticket->SetNumero(numero);
    // Kitchen orders are removed on the strength of this flag, not by looking for them: with false
    // the parked row and its lines go, but the order stays.
    ticket->TieneComanda = c.tieneComanda;
    ticket->SetAparcadoGuardado(true);
    EXPECT_EQ(ticket->EliminarAparcado(*s, c.porAparcado), 1);
    const std::string n = std::to_string(numero);
    EXPECT_EQ(Cuenta("TICKET_APARCADO", ("SERIE_ = 2 AND TICKET_ = " + n).c_str()), "0");
    EXPECT_EQ(Cuenta("LINEAVENTA_APARCADO", ("SERIE_ = 2 AND TICKET_ = " + n).c_str()), "0");
    EXPECT_EQ(Cuenta("COMANDA", ("SERIE_APARCADO = 2 AND TICKET_APARCADO = " + n).c_str()), c.comandas);
    EXPECT_EQ(Cuenta("LINEAVENTA_APARCADO", ("TICKET_ = " + std::to_string(numero + 100)).c_str()), "1");
    // Deleting by the parked identity keeps the own number 15, which the definitive ticket still
    // needs. Deleting by the own number resets it to 0.
    EXPECT_EQ(ticket->GetNumero(), c.numeroDespues);
    EXPECT_EQ(ticket->TICKET_APARCADO + ticket->SERIE_APARCADO + ticket->CAJA_APARCADO, 0);
    EXPECT_FALSE(ticket->GetAparcadoGuardado());
  }
}

TEST_F(Aparcados, PrintingTheKitchenOrderMarksEveryLineOfTheParkedTicket) {
  Aparcado(50, 2);
  Aparcado(51, 1);
  // The result is the number of lines marked. In each, UDS_COMANDA goes from 0 to 2, the quantity
  // of the line, and ACTCOM from 1 to 0; ticket 51 keeps N, 0 and 1.
  EXPECT_EQ(DeAparcado(50)->MarcarComandaImpresa(*s), 2);
  EXPECT_EQ(Filas("SELECT TICKET_ || ':' || COMANDAIMPRESA || ':' || CAST(UDS_COMANDA AS INTEGER) || ':' || ACTCOM "
                  "FROM LINEAVENTA_APARCADO WHERE TICKET_ IN (50, 51) ORDER BY TICKET_, NUM_LIN"),
            "50:S:2:0|50:S:2:0|51:N:0:1");
}

TEST_F(Aparcados, TheFinalInsertRemovesTheParkedCopy) {
  Aparcado(60, 2);
  Comanda(60, 60, 1);
  auto ticket = DeAparcado(60);
  ticket->TieneComanda = true;
  Linea(*ticket, 2, 2.5);
  ASSERT_EQ(ticket->Insertar(*s), 1);
  EXPECT_EQ(Cuenta("TICKET_APARCADO", "TICKET_ = 60") + Cuenta("LINEAVENTA_APARCADO", "TICKET_ = 60") +
                Cuenta("COMANDA", "TICKET_APARCADO = 60"),
            "000");
  // One ticket and one line under number 15: the line comes from the ticket in memory, not from
  // the two parked ones.
  EXPECT_EQ(Cuenta("TICKET", "SERIE_ = 2 AND TICKET_ = 15") + Cuenta("LINEAVENTA", "SERIE_ = 2 AND TICKET_ = 15"),
            "11");
  EXPECT_EQ(ticket->GetNumero(), 15);
}

// ---------------------------------------------------------------- reserved copies

class Reservados : public PruebaTickets {
 protected:
  // The row gets no series, so a reserved copy is told apart by its number.
  void Reservado(int32_t numero, int32_t caja, int lineas) {
    const std::string n = std::to_string(numero);
    t.Exec("INSERT INTO TICKET_RESERVADO (TICKET_, CAJA_, TURNO, VENDEDOR_, NOMVENDEDOR, ALMACEN_, CLIENTE_, NOMCLI, "
           "LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, REFERENCIA) VALUES (" +
           n + ", " + std::to_string(caja) + ", 3, '0002', 'Sala', 'A02', 1, 'Reserva', 'B07', 'MESA', 6, 'R-" + n +
           "')");
    for (int i = 0; i < lineas; ++i)
      t.Exec("INSERT INTO LINEAVENTA_RESERVADO (TICKET_, CAJA_, NUM_LIN, ARTICULO_, CANTIDAD) VALUES (" + n + ", " +
             std::to_string(caja) + ", " + std::to_string(i) + ", 'REFRESCO', 1)");
  }
};

TEST_F(Reservados, UpdateWritesTheRowByNumberAndReplacesItsLines) {
  Reservado(3, 1, 2);
  Reservado(4, 2, 1);  // another series' till: only its number tells them apart
  auto ticket = Ticket(3);
  ticket->GetLocalizador().SetCodigo("");
  ticket->SetReferencia("R-nueva");
  // Checks that the amount keeps its cents at this size: times 1000 it must read 1234567890, where
  // a 32-bit float would give 1234567875.
  ticket->SetImporteCorvana(1234567.89);
  Linea(*ticket, 5, 1);
  EXPECT_EQ(ticket->ActualizarReservado(*s), 1);
  // The stored B07, MESA and 6 are gone: the three table columns become NULL and show as "-".
  EXPECT_EQ(Filas("SELECT CAJA_ || ':' || VENDEDOR_ || ':' || ALMACEN_ || ':' || COALESCE(LOCALIZADOR, '-') || ':' || "
                  "COALESCE(TIPOLOCALIZADOR, '-') || ':' || COALESCE(NCOMENSALES, '-') || ':' || NUMLINEAS || ':' || "
                  "REFERENCIA || ':' || CAST(CORVANA * 1000 AS BIGINT) FROM TICKET_RESERVADO WHERE TICKET_ = 3"),
            "1:0001:A01:-:-:-:1:R-nueva:1234567890");
  EXPECT_EQ(
      Filas("SELECT TICKET_ || ':' || CAST(CANTIDAD AS INTEGER) FROM LINEAVENTA_RESERVADO ORDER BY TICKET_, NUM_LIN"),
      "3:5|4:1");

  // A number without its row: the lines stored under it stay.
  auto ausente = Ticket(4);
  ausente->SetNumero(4);
  t.Exec("DELETE FROM TICKET_RESERVADO WHERE TICKET_ = 4");
  Linea(*ausente, 9, 1);
  EXPECT_EQ(ausente->ActualizarReservado(*s), 0);
  EXPECT_EQ(Filas("SELECT CAST(CANTIDAD AS INTEGER) FROM LINEAVENTA_RESERVADO WHERE TICKET_ = 4"), "1");
}

TEST_F(Reservados, DeleteRemovesOnlyItsOwnRowAndLines) {
  Reservado(3, 1, 2);
  Reservado(4, 2, 1);
  EXPECT_EQ(Ticket(3)->EliminarReservado(*s), 1);
  EXPECT_EQ(Filas("SELECT LIST(TICKET_) FROM TICKET_RESERVADO"), "4");
  EXPECT_EQ(Filas("SELECT LIST(TICKET_) FROM LINEAVENTA_RESERVADO"), "4");
  // Deleting a copy that is no longer there returns 0 and does not throw.
  EXPECT_EQ(Ticket(3)->EliminarReservado(*s), 0);
}

TEST_F(Reservados, LoadTakesTillWarehouseAndSellerButKeepsTheSeries) {
  Reservado(3, 4, 0);
  auto ticket = Ticket(3);
  // The reserved row holds no series to load, so 7 must remain while the till changes to 4. The
  // caller has to set the series itself.
  ticket->GetTurno().GetCaja().GetSerie().SetSerie(7);
  // The result counts the ticket row, not its lines: it is 1 here although the copy has none.
  EXPECT_EQ(ticket->CargarReservado(*q), 1);
  EXPECT_EQ(ticket->GetTurno().GetCaja().GetCodigo(), 4);
  EXPECT_EQ(ticket->GetTurno().GetCaja().GetSerie().GetSerie(), 7);
  EXPECT_EQ(ticket->GetTurno().GetCaja().GetAlmacen().GetCodigo(), "A02");
  EXPECT_EQ(ticket->GetVendedor().GetVendedor(), "0002");
  EXPECT_EQ(ticket->GetLocalizador().GetCodigo(), "B07");
  EXPECT_EQ(ticket->GetClienteDocumento().NOMBRE, "Reserva");
  EXPECT_EQ(ticket->REFERENCIA, "R-3");
  EXPECT_EQ(Ticket(5)->CargarReservado(*q), 0);
}

}  // namespace
