// Portfolio concepts against real embedded databases (the hotel seed holds
// customer concept 1 and supplier concept 1).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/masters/conceptocartera.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "support/testdb.h"

namespace {

// Drives the customer and supplier concept classes against CONCEPTOCARTERA, the table both share,
// where CONCEPTO_ and TIPO_ ('C' or 'P') together identify a row. Rows are planted through Store
// and its wrappers and read back through Row in plain SQL, so what the classes load or write is
// judged apart from their own code. Reads take the query and writes take the statement, both owned
// by the fixture. gtest builds a new fixture for each test, so rows left by one test don't reach
// the next.
class Concepts : public ::testing::Test {
 protected:
  // Declared before q and s because their initialisers call it, and members are built in
  // declaration order; it is also destroyed after them.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();

  void Store(int32_t codigo, const char* tipo, const std::string& descripcion, const char* partida,
             const std::string& contrapartida) {
    ExecSQL(
        *s,
        {"INSERT INTO CONCEPTOCARTERA (CONCEPTO_,TIPO_,DESCRIPCION,PARTIDA,CONTRAPARTIDA)", "VALUES (:C,:T,:D,:P,:K)"},
        {{"C", codigo}, {"T", tipo}, {"D", descripcion}, {"P", partida}, {"K", contrapartida}});
  }
  // Both sides get PARTIDA 'H' here: the free-code cases depend on CONCEPTO_ and TIPO_ alone.
  void StoreCodes(const std::vector<int32_t>& codigos, const char* tipo) {
    for (int32_t c : codigos) Store(c, tipo, std::string("c").append(std::to_string(c)), "H", "");
  }
  // Stores codes 1..hasta of one side (the statement stays prepared).
  void StoreRange(int32_t hasta, const char* tipo) {
    for (int32_t c = 1; c <= hasta; ++c)
      ExecSQL(*s, {"INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_) VALUES (:C, :T)"}, {{"C", c}, {"T", tipo}});
  }
  // DESCRIPCION|PARTIDA|CONTRAPARTIDA of the stored row, "none" when absent.
  std::string Row(int32_t codigo, const char* tipo) {
    // Both halves of the key are in the WHERE. With CONCEPTO_ alone, the row of the other side
    // could be returned for the same code.
    OpenSQL(*q, {"SELECT DESCRIPCION, PARTIDA, CONTRAPARTIDA FROM CONCEPTOCARTERA WHERE CONCEPTO_=:C AND TIPO_=:T"},
            {{"C", codigo}, {"T", tipo}});
    // A stored row with three empty texts gives "||", so it can't be mistaken for an absent one.
    std::string r = "none";
    if (!q->Eof())
      r = q->FieldByName("DESCRIPCION").AsString() + "|" + q->FieldByName("PARTIDA").AsString() + "|" +
          q->FieldByName("CONTRAPARTIDA").AsString();
    // The tests hand this same query to the classes afterwards, so it is not left open on this
    // row.
    q->Close();
    return r;
  }
};

TEST_F(Concepts, NextFreeCodeWalksEachSideToItsFirstGap) {
  struct Case {
    const char* name;
    std::vector<int32_t> clientes, proveedores;
    int32_t hastaClientes;  // when not 0, customer codes 1..hastaClientes instead of the list
    int32_t siguienteCliente, siguienteProveedor;
  };
  // Expected results fit a candidate that starts at 1 and rises by one for each code not above it.
  // {1, 2, 4} goes 2, 3 and stops at 4, giving 3. {-1, 0, 1} goes 2, 3, 4 and gives 4, although 2
  // is free. The result is capped at 9999, even when that code is taken, as with 10001 stored
  // rows.
  const Case cases[] = {
      {"empty", {}, {}, 0, 1, 1},
      {"gap at 3", {1, 2, 4}, {}, 0, 3, 1},
      {"no gap", {1, 2, 3}, {}, 0, 4, 1},
      {"other side's codes ignored", {1, 2, 3}, {4}, 0, 4, 1},
      {"supplier gap", {}, {1, 3}, 0, 1, 2},
      {"values below 1 still advance", {-1, 0, 1}, {}, 0, 4, 1},
      {"last free code", {}, {}, 9998, 9999, 1},
      {"never past the limit", {}, {}, 10001, 9999, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the seed's concept 1 of both sides too; with it in place the "empty" case would give
    // 2 instead of 1.
    t.Exec("DELETE FROM CONCEPTOCARTERA");
    StoreCodes(c.clientes, "C");
    StoreCodes(c.proveedores, "P");
    // The cases that use the range leave the customer list empty, as a code in both would be
    // inserted twice on one side.
    if (c.hastaClientes) StoreRange(c.hastaClientes, "C");
    TConceptoCarteraCliente cliente;
    TConceptoCarteraProveedor proveedor;
    EXPECT_EQ(cliente.SiguienteCodigoLibre(*q).AsInteger(), c.siguienteCliente);
    EXPECT_EQ(proveedor.SiguienteCodigoLibre(*q).AsInteger(), c.siguienteProveedor);
  }
}

TEST_F(Concepts, LookupFindsTheRowOfItsOwnSide) {
  // The same code goes on both sides with every other column different, so a look-up that ignored
  // TIPO_ would show up in the values below.
  Store(7, "C", "Cobro Depósito", "H", "4380000000");
  Store(7, "P", "Pago anticipo", "D", "4070000000");
  TConceptoCarteraCliente cliente;
  cliente.SetConcepto(7);
  ASSERT_EQ(cliente.Consultar(*q), 1);
  EXPECT_EQ(cliente.GetDescripcionConcepto(), "Cobro Depósito");
  EXPECT_EQ(cliente.GetPartida(), 'H');
  EXPECT_EQ(cliente.GetContrapartida(), "4380000000");
  EXPECT_FALSE(cliente.GetNuevo());
  EXPECT_FALSE(cliente.GetModificado());

  TConceptoCarteraProveedor proveedor;
  proveedor.SetConcepto(7);
  ASSERT_EQ(proveedor.Consultar(*q), 1);
  EXPECT_EQ(proveedor.GetDescripcionConcepto(), "Pago anticipo");
  EXPECT_EQ(proveedor.GetPartida(), 'D');
  EXPECT_EQ(proveedor.GetContrapartida(), "4070000000");
}

// A concept missing on its side but present on the other with the opposite
// PARTIDA must not borrow that row: a customer deposit concept created from
// it would put the deposit on DEBE and double the debt instead of settling it.
TEST_F(Concepts, MissOnItsSideLeavesAnEmptyConceptOfThatSide) {
  struct Case {
    const char* name;
    std::unique_ptr<TConceptoCartera> concepto;
    const char* tipo;
    const char* otroTipo;
    const char* otraPartida;
    char partida;
  };
  Case cases[] = {
      {"customer beside a supplier concept", std::make_unique<TConceptoCarteraCliente>(), "C", "P", "D", 'H'},
      {"supplier beside a customer concept", std::make_unique<TConceptoCarteraProveedor>(), "P", "C", "H", 'D'},
  };
  // By reference, since the unique_ptr member makes a Case impossible to copy.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(5, c.otroTipo, "De la otra parte", c.otraPartida, "4000000000");
    TConceptoCartera& concepto = *c.concepto;
    // Stale values from an earlier use of the object go too.
    concepto.SetDescripcionConcepto("anterior");
    concepto.SetContrapartida("999");
    // 'X' is the default of neither side, so finding 'H' or 'D' later proves that Consultar reset
    // the field on the miss.
    concepto.SetPartida('X');
    concepto.SetConcepto(5);
    // A miss returns 0 but still changes the object: the texts are emptied, PARTIDA goes back to
    // the side's default and the code asked for stays, ready for an insert.
    EXPECT_EQ(concepto.Consultar(*q), 0);
    EXPECT_EQ(concepto.GetConcepto(), 5);
    EXPECT_EQ(concepto.GetDescripcionConcepto(), "");
    EXPECT_EQ(concepto.GetPartida(), c.partida);
    EXPECT_EQ(concepto.GetContrapartida(), "");
    EXPECT_TRUE(concepto.GetNuevo());

    // What a deposit writer does on a miss: name the concept and create it.
    concepto.SetDescripcionConcepto("Cobro Depósito");
    // PARTIDA is not set between the miss and the insert, so the 'H' or 'D' stored here is the one
    // the miss restored.
    ASSERT_EQ(concepto.Insertar(*s), 1);
    EXPECT_EQ(Row(5, c.tipo), std::string("Cobro Depósito|") + c.partida + "|");
    EXPECT_EQ(Row(5, c.otroTipo), std::string("De la otra parte|") + c.otraPartida + "|4000000000");
    // Clears code 5 on both sides. The next case stores and inserts the same code with the sides
    // swapped and would otherwise collide with these rows.
    t.Exec("DELETE FROM CONCEPTOCARTERA WHERE CONCEPTO_=5");
  }
}

TEST_F(Concepts, NeverLoadedConceptsKeepTheirSidesDefault) {
  TConceptoCarteraCliente cliente;
  TConceptoCarteraProveedor proveedor;
  EXPECT_EQ(cliente.GetPartida(), 'H');
  EXPECT_EQ(proveedor.GetPartida(), 'D');
  EXPECT_EQ(cliente.GetTipo(), 'C');
  EXPECT_EQ(proveedor.GetTipo(), 'P');
  // Set to the customer's default first, so that Limpiar has to bring back the supplier's own 'D'.
  proveedor.SetPartida('H');
  proveedor.SetConcepto(3);
  proveedor.Limpiar();
  EXPECT_EQ(proveedor.GetPartida(), 'D');
  EXPECT_EQ(proveedor.GetConcepto(), 0);
}

TEST_F(Concepts, InsertUpdateDeleteTouchOnlyTheirSide) {
  TConceptoCarteraProveedor p;
  p.SetConcepto(1);
  ASSERT_EQ(p.Consultar(*q), 1);  // the seed's supplier concept 1
  p.SetDescripcionConcepto("Pago por banco");
  p.SetPartida('H');
  p.SetContrapartida("5720000000");
  ASSERT_EQ(p.Actualizar(*s), 1);
  EXPECT_EQ(Row(1, "P"), "Pago por banco|H|5720000000");
  // The seed's customer concept 1 shares its code with the row just updated and must come through
  // unchanged.
  EXPECT_EQ(Row(1, "C"), "Cobro en efectivo|H|5700000000");

  TConceptoCarteraCliente c;
  // SiguienteCodigoLibre returns the code and the caller sets it. The customer side holds just the
  // seed's 1, so the answer is 2.
  c.SetConcepto(c.SiguienteCodigoLibre(*q).AsInteger());
  EXPECT_EQ(c.GetConcepto(), 2);
  c.SetDescripcionConcepto("Cobro Depósito");
  c.SetContrapartida("4380000000");
  ASSERT_EQ(c.Insertar(*s), 1);
  EXPECT_FALSE(c.GetNuevo());
  TConceptoCarteraCliente leido;
  // SetClave and GetClave reach the same code as SetConcepto, wrapped in a Variant.
  leido.SetClave(Variant(2));
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetClave().AsInteger(), 2);
  EXPECT_EQ(leido.GetDescripcion(), "Cobro Depósito");
  EXPECT_EQ(leido.GetPartida(), 'H');
  EXPECT_EQ(leido.GetContrapartida(), "4380000000");

  // The same code twice on one side is refused by the key, and the error
  // reaches the caller.
  EXPECT_THROW(c.Insertar(*s), EDatabaseError);

  TConceptoCarteraCliente uno;
  // Setting the code is enough to delete: the class supplies the side, and no earlier Consultar is
  // needed.
  uno.SetConcepto(1);
  EXPECT_EQ(uno.Eliminar(*s), 1);
  EXPECT_EQ(Row(1, "C"), "none");
  EXPECT_EQ(Row(1, "P"), "Pago por banco|H|5720000000");
  // Deleting a row that is already gone reports 0 rows and doesn't throw.
  EXPECT_EQ(uno.Eliminar(*s), 0);
}

TEST_F(Concepts, ConceptWithoutPartidaRoundTrips) {
  TConceptoCarteraCliente sin;
  sin.SetConcepto(8);
  sin.SetDescripcionConcepto("Sin partida");
  sin.SetPartida('\0');
  ASSERT_EQ(sin.Insertar(*s), 1);
  // Leaves CONTRAPARTIDA out on purpose, to see what CargarDeDataSet does with a column the query
  // lacks.
  OpenSQL(*q, {"SELECT CONCEPTO_ AS concepto_, DESCRIPCION, PARTIDA FROM CONCEPTOCARTERA WHERE CONCEPTO_=8"});
  TConceptoCarteraCliente c;
  c.SetContrapartida("se queda");
  c.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(c.GetConcepto(), 8);
  EXPECT_EQ(c.GetDescripcionConcepto(), "Sin partida");
  EXPECT_EQ(c.GetPartida(), '\0');
  EXPECT_EQ(c.GetContrapartida(), "se queda");  // absent column: left as it was
  // A '\0' PARTIDA is stored as NULL and reads back as '\0', not as the side's default 'H'.
  OpenSQL(*q, {"SELECT PARTIDA FROM CONCEPTOCARTERA WHERE CONCEPTO_=8"});
  EXPECT_TRUE(q->FieldByName("PARTIDA").IsNull());
  q->Close();
}

}  // namespace
