// Ticket numbers against a real embedded database: the first free
// definitive number of a series, the last ticket of a till, the first free
// reserved number over every series, the parked generator, and two
// connections drawing the same number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erp/pos/turno.h"
#include "platform/db/statement.h"
#include "pos_tickets.h"

namespace {

class Numeracion : public PruebaTickets {
 protected:
  void Tickets(int32_t serie, int32_t caja, const std::vector<int32_t>& numeros) {
    for (int32_t n : numeros)
      t.Exec("INSERT INTO TICKET (SERIE_, TICKET_, CAJA_) VALUES (" + std::to_string(serie) + ", " + std::to_string(n) +
             ", " + std::to_string(caja) + ")");
  }
};

TEST_F(Numeracion, DefinitiveNumbersFillTheFirstGapFromOneInTheTillsSeries) {
  struct Caso {
    const char* nombre;
    std::vector<int32_t> numeros;
    int32_t siguiente;
  } casos[] = {
      {"none", {}, 1}, {"zeros and a gap", {0, -1, 1, 2, 4}, 3}, {"no gap", {1, 2, 3}, 4}, {"1 free", {2, 3}, 1}};
  // Another series' tickets and another till's do not count apart.
  Tickets(3, 1, {1, 2, 3});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM TICKET WHERE SERIE_ = 2");
    for (size_t i = 0; i < c.numeros.size(); ++i) Tickets(2, i % 2 ? 1 : 2, {c.numeros[i]});
    auto ticket = Ticket(99);
    EXPECT_EQ(ticket->SiguienteNumeroLibre(*q), c.siguiente);
    EXPECT_EQ(ticket->GetNumero(), c.siguiente);
  }
}

TEST_F(Numeracion, LastTicketIsTheHighestOfTheTillInItsSeries) {
  Tickets(2, 2, {7, 9});
  Tickets(3, 1, {8});
  auto ticket = Ticket();
  EXPECT_EQ(ticket->GetUltimoTicket(*q), 0);
  Tickets(2, 1, {3, 5});
  EXPECT_EQ(ticket->GetUltimoTicket(*q), 5);
  EXPECT_EQ(ticket->GetNumero(), 15);
}

TEST_F(Numeracion, ReservedNumbersAreSharedByEverySeries) {
  struct Caso {
    const char* nombre;
    std::vector<int32_t> numeros;
    int32_t siguiente;
  } casos[] = {{"none", {}, 1}, {"1, 2, 5", {1, 2, 5}, 3}, {"0 and 1", {0, 1}, 2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM TICKET_RESERVADO");
    for (int32_t n : c.numeros)
      t.Exec("INSERT INTO TICKET_RESERVADO (TICKET_, CAJA_) VALUES (" + std::to_string(n) + ", " +
             std::to_string(n % 2 + 1) + ")");
    auto ticket = Ticket(99);
    ticket->GetTurno().GetCaja().GetSerie().SetSerie(7);
    EXPECT_EQ(ticket->SiguienteNumeroReservado(*q), c.siguiente);
    EXPECT_EQ(ticket->GetNumero(), c.siguiente);
  }
}

TEST_F(Numeracion, ParkedNumbersComeFromTheGeneratorWhateverTheSeries) {
  auto a = Ticket(0), b = Ticket(0);
  b->GetTurno().GetCaja().GetSerie().SetSerie(3);
  const int32_t primero = a->SiguienteNumeroAparcado(*q);
  EXPECT_EQ(a->GetNumero(), primero);
  EXPECT_EQ(b->SiguienteNumeroAparcado(*q), primero + 1);
  EXPECT_EQ(b->GetNumero(), primero + 1);
}

// Two tills of one series draw the same number at once: once the first has
// committed, the second's insert gets the key's error instead of a second row.
TEST_F(Numeracion, TwoConnectionsDrawingOneNumberStoreOneTicket) {
  t.ExecCommitted("INSERT INTO TICKET (SERIE_, TICKET_, CAJA_) VALUES (2, 1, 1)");
  OtraConexion otra(t.path);
  auto a = Ticket(0), b = Ticket(0);
  b->GetTurno().GetCaja().SetCodigo(2);
  ASSERT_EQ(a->SiguienteNumeroLibre(*q), 2);
  ASSERT_EQ(b->SiguienteNumeroLibre(otra.q), 2);
  ASSERT_EQ(a->Insertar(*s), 1);
  t.tr.Commit();
  EXPECT_TRUE(ChocaConLaClave([&] { b->Insertar(otra.s); }));
  otra.tr.Rollback();
  EXPECT_EQ(t.Valor("SELECT LIST(TICKET_ || '/' || CAJA_) FROM TICKET WHERE SERIE_ = 2"), "1/1,2/1");
}

}  // namespace
