// Payment methods, banks and bank accounts against real embedded databases
// (the hotel seed holds payment methods 1-4, 4 the point-of-sale one, and
// bank 2100/1234 with accounts 20012345678 and 200987654321).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/masters/banco.h"
#include "erp/masters/conjuntoformaspago.h"
#include "erp/masters/cuentabancaria.h"
#include "erp/masters/formapago.h"
#include "platform/db/statement.h"
#include "platform/notifier.h"
#include "support/testdb.h"

namespace {

// Stores and reloads payment methods, banks and bank accounts, and compares the objects with the
// rows in a test database. Writes go through the statement s and reads through the query q, which
// the tests close before opening it for another SELECT. A bank carries a list of accounts that is
// read and saved with it, and an account takes its entity and branch from the bank it points to.
// Account numbers run past 32 bits and in places past what a double holds exactly, so they must
// stay 64-bit integers all the way.
class Banking : public ::testing::Test {
 protected:
  // t must be declared before q and s: they are created from it, and members are destroyed in
  // reverse order.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();

  // Returns the account numbers of one branch in ascending order, read straight from the table so
  // that the check does not depend on the classes under test. It closes q, which the caller can
  // then use again.
  std::vector<int64_t> Cuentas(int32_t entidad, int32_t sucursal) {
    std::vector<int64_t> v;
    OpenSQL(*q, {"SELECT CUENTA_ FROM CUENTABANCARIA WHERE ENTIDAD=:E AND SUCURSAL=:S ORDER BY CUENTA_"},
            {{"E", entidad}, {"S", sucursal}});
    for (; !q->Eof(); q->Next()) v.push_back(q->FieldByName("CUENTA_").AsInt64());
    q->Close();
    return v;
  }
};

// ---------------------------------------------------------------- payment methods

TEST_F(Banking, PaymentMethodNullRules) {
  struct Case {
    const char* name;
    int32_t entidad, sucursal;
    int64_t cuenta;
    std::string cta;
    const char* entidadOut;  // text of the stored value, "NULL" for NULL
    const char* sucursalOut;
    const char* cuentaOut;
    const char* ctaOut;
  };
  // The columns are judged one by one: entity 0 becomes NULL while branch 12 beside it is stored.
  // A ledger account of blanks becomes NULL, but " 570" keeps its leading space. 9007199254740993
  // is 2^53 + 1, which a double would turn into 9007199254740992.
  const Case cases[] = {
      {"no account", 0, 0, 0, "", "NULL", "NULL", "NULL", "NULL"},
      {"bank 0, branch 12", 0, 12, 0, "   ", "NULL", "12", "NULL", "NULL"},
      {"12-digit account", 2100, 1234, 200987654321, " 570", "2100", "1234", "200987654321", " 570"},
      {"beyond 32 bits", 1, 2, 9007199254740993, "570", "1", "2", "9007199254740993", "570"},
  };
  // The seed uses codes 1 to 4; starting at 10 and adding one per case keeps the keys unique.
  int16_t codigo = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormaPago fp;
    fp.Limpiar();
    fp.SetFormaPago(codigo);
    fp.GetBancoPago().SetEntidad(c.entidad);
    fp.GetBancoPago().SetSucursal(c.sucursal);
    fp.GetCuentaPago().SetCuenta(c.cuenta);
    fp.GetBancoCobro().SetEntidad(c.entidad);
    fp.GetBancoCobro().SetSucursal(c.sucursal);
    fp.GetCuentaCobro().SetCuenta(c.cuenta);
    fp.SetCtaContable(c.cta);
    ASSERT_EQ(fp.Insertar(*s), 1);
    OpenSQL(*q, {"SELECT * FROM FORMAPAGO WHERE FORMAPAGO_=:C"}, {{"C", int32_t(codigo)}});
    // Tells a NULL from a stored 0 or empty text, which reading the value alone might not.
    auto text = [&](const char* col) {
      TField& f = q->FieldByName(col);
      return f.IsNull() ? std::string("NULL") : f.AsString();
    };
    EXPECT_EQ(text("ENTIDAD_PAGO"), c.entidadOut);
    EXPECT_EQ(text("SUCURSAL_PAGO"), c.sucursalOut);
    EXPECT_EQ(text("CUENTA_PAGO"), c.cuentaOut);
    EXPECT_EQ(text("ENTIDAD_COBRO"), c.entidadOut);
    EXPECT_EQ(text("SUCURSAL_COBRO"), c.sucursalOut);
    EXPECT_EQ(text("CUENTA_COBRO"), c.cuentaOut);
    EXPECT_EQ(text("CTACONTABLE"), c.ctaOut);
    q->Close();

    TFormaPago leido;
    leido.SetFormaPago(codigo);
    ASSERT_EQ(leido.Consultar(*q), 1);
    // A NULL column reads back as 0, so the "no account" case returns the same 0 it was given.
    EXPECT_EQ(leido.GetCuentaPago().GetCuenta(), c.cuenta);
    EXPECT_EQ(leido.GetBancoCobro().GetSucursal(), c.sucursal);
    ++codigo;
  }
}

TEST_F(Banking, PaymentMethodRoundTrip) {
  TFormaPago fp;
  fp.Limpiar();
  EXPECT_EQ(fp.GetTipoPago(), "CH");
  fp.SetFormaPago(20);
  fp.SetDescripcion("Pagar\xC3\xA9");
  fp.SetNVencimientos(2);
  // Slots 1 and 6 are filled although the method has 2 instalments: storing and loading must not
  // stop at that count.
  fp.SetDia(1, 30);
  fp.SetDia(6, 180);
  fp.SetPor(1, 40);
  fp.SetPor(6, 60);
  ASSERT_EQ(fp.Insertar(*s), 1);
  EXPECT_EQ(fp.GetNuevo(), 0);

  TFormaPago leido;
  leido.SetFormaPago(20);
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetDescripcion(), "Pagar\xC3\xA9");
  EXPECT_EQ(leido.GetNVencimientos(), 2);
  EXPECT_EQ(leido.GetDia(6), 180);
  EXPECT_EQ(leido.GetPor(6), 60);
  // These two letters were never set here after Limpiar, so they are the defaults of a new method
  // that went through the table.
  EXPECT_EQ(leido.GetTipoImportes(), 'I');
  EXPECT_EQ(leido.GetEstadoRecibos(), 'N');

  leido.SetDescripcion("Otra");
  leido.SetTipoImportes('P');
  EXPECT_EQ(leido.Actualizar(*s), 1);
  TFormaPago otra;
  otra.SetFormaPago(20);
  ASSERT_EQ(otra.Consultar(*q), 1);
  EXPECT_EQ(otra.GetDescripcion(), "Otra");
  EXPECT_EQ(otra.GetTipoImportes(), 'P');

  EXPECT_EQ(otra.Eliminar(*s), 1);
  TFormaPago ninguna;
  ninguna.SetFormaPago(20);
  ninguna.SetDescripcion("sin tocar");
  // A read that finds no row returns 0 and leaves the object's fields as they were.
  EXPECT_EQ(ninguna.Consultar(*q), 0);
  EXPECT_EQ(ninguna.GetDescripcion(), "sin tocar");
}

TEST_F(Banking, PointOfSaleMethodLoadsNoInstalmentsAndIsNotCopied) {
  // The table now holds 3 instalments and a NULL amount type; the load must still give 0 for the
  // first, because this is the point-of-sale method, and '\0' for the second.
  t.Exec("UPDATE FORMAPAGO SET NVENCIMIENTOS=3, TIPOIMPORTES=NULL WHERE FORMAPAGO_=4");
  TFormaPago tpv;
  tpv.SetFormaPago(4);
  ASSERT_EQ(tpv.Consultar(*q), 1);
  EXPECT_TRUE(tpv.GetTPV());
  EXPECT_EQ(tpv.GetNVencimientos(), 0);
  EXPECT_EQ(tpv.GetTipoImportes(), '\0');
  tpv.SetTipoImportes('I');
  ASSERT_EQ(tpv.Actualizar(*s), 1);
  // The 0 set on loading is written back by the update, replacing the 3 in the table.
  OpenSQL(*q, {"SELECT NVENCIMIENTOS FROM FORMAPAGO WHERE FORMAPAGO_=4"});
  EXPECT_EQ(q->FieldByName("NVENCIMIENTOS").AsInteger(), 0);
  q->Close();

  TFormaPago copia;
  copia.Limpiar();
  copia.GetBancoPago().SetEntidad(77);
  // The copy takes the code and the ledger account from the source but not its point-of-sale flag.
  copia.Copiar(tpv);
  EXPECT_FALSE(copia.GetTPV());
  EXPECT_EQ(copia.GetFormaPago(), 4);
  EXPECT_EQ(copia.GetCtaContable(), "5720000001");
  EXPECT_EQ(copia.GetBancoPago().GetEntidad(), 77);  // banks keep their own codes
}

TEST_F(Banking, AbsentBankCodeClearsTheBankAbsentAccountOnlyTheAccount) {
  TFormaPago fp;
  fp.Limpiar();
  // Nonzero values that differ from each other make sure that a 0 found later comes from the load
  // and not from the start.
  fp.GetBancoPago().SetEntidad(9);
  fp.GetBancoPago().SetSucursal(8);
  fp.GetCuentaPago().SetCuenta(7);
  fp.GetBancoCobro().SetEntidad(6);
  fp.GetBancoCobro().SetSucursal(5);
  fp.GetCuentaCobro().SetCuenta(4);
  // ENTIDAD_PAGO and CUENTA_COBRO are left out of the SELECT, while ENTIDAD_COBRO is there but
  // NULL in this row: a missing column and a NULL must have the same effect.
  OpenSQL(*q, {"SELECT FORMAPAGO_, SUCURSAL_PAGO, CUENTA_PAGO, ENTIDAD_COBRO, SUCURSAL_COBRO FROM FORMAPAGO",
               "WHERE FORMAPAGO_=1"});
  fp.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(fp.GetBancoPago().GetEntidad(), 0);  // no entidad_pago column: bank cleared
  EXPECT_EQ(fp.GetBancoPago().GetSucursal(), 0);
  EXPECT_EQ(fp.GetCuentaPago().GetCuenta(), 0);    // NULL in the row
  EXPECT_EQ(fp.GetBancoCobro().GetEntidad(), 0);   // NULL in the row
  EXPECT_EQ(fp.GetBancoCobro().GetSucursal(), 0);  // cleared with the bank
  EXPECT_EQ(fp.GetCuentaCobro().GetCuenta(), 0);   // no cuenta_cobro column: account cleared

  TFormaPago con;
  OpenSQL(*q, {"SELECT FORMAPAGO_, ENTIDAD_COBRO, SUCURSAL_COBRO FROM FORMAPAGO WHERE FORMAPAGO_=2"});
  con.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(con.GetBancoCobro().GetEntidad(), 2100);  // account cleared, its bank kept
  EXPECT_EQ(con.GetBancoCobro().GetSucursal(), 1234);
  EXPECT_EQ(con.GetCuentaCobro().GetCuenta(), 0);
}

TEST_F(Banking, LoadingTheListTwiceDoesNotDuplicate) {
  TConjuntoFormasPago lista;
  ASSERT_EQ(lista.Cargar(*q), 4);
  // The second load replaces the list; appending would give 8.
  ASSERT_EQ(lista.Cargar(*q), 4);
  ASSERT_EQ(lista.GetNumElementos(), 4);
  EXPECT_EQ(lista.GetElemento(0)->GetFormaPago(), 1);
  EXPECT_EQ(lista.GetElemento(1)->GetCuentaCobro().GetCuenta(), 20012345678);
  EXPECT_EQ(lista.GetElemento(3)->GetNVencimientos(), 0);
  // Four elements have indexes 0 to 3, so 4 is the first one out of range.
  EXPECT_THROW(lista.GetElemento(4), EListError);
  t.Exec("DELETE FROM FORMAPAGO");
  // Loading from an empty table also drops the elements of the earlier load.
  EXPECT_EQ(lista.Cargar(*q), 0);
  EXPECT_EQ(lista.GetNumElementos(), 0);
}

// ---------------------------------------------------------------- banks

TEST_F(Banking, BankLoadsAllAccountsOfItsBranch) {
  TBanco banco;
  banco.SetEntidad(2100);
  banco.SetSucursal(1234);
  // Reading the bank also brings its accounts, in ascending order of number, which the indexes
  // below depend on.
  ASSERT_EQ(banco.Consultar(*q), 1);
  EXPECT_EQ(banco.GetDescripcion(), "Banco Demo");
  EXPECT_EQ(banco.GetProvincia().GetNombre(), "Madrid");
  EXPECT_EQ(banco.GetPais().GetCodigo(), 724);
  ASSERT_EQ(banco.GetNumCuentas(), 2);
  EXPECT_EQ(banco.GetCuenta(0).GetCuenta(), 20012345678);
  EXPECT_TRUE(banco.GetCuenta(0).GetPropia());
  EXPECT_EQ(banco.GetCuenta(1).GetCuenta(), 200987654321);
  // The account points back to this very object, from which it takes its entity and branch.
  EXPECT_EQ(banco.GetCuenta(1).GetBanco(), &banco);
  // With true, just the branch's own accounts are loaded, and they replace the two already in the
  // list.
  EXPECT_EQ(banco.CargarCuentas(*q, true), 1);
  EXPECT_EQ(banco.GetNumCuentas(), 1);
}

TEST_F(Banking, SavingKeepsListedLongAccountsAndDeletesTheBranchsOthers) {
  // 20012345000 prints like 20012345678 in six significant digits: a float
  // text in the delete would keep it or drop both.
  t.Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, PROPIA) VALUES (2100, 1234, 20012345000, 'N')");
  t.Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, PROPIA) VALUES (2100, 1234, 99, 'N')");
  // The same number 99 in another branch shows whether the delete is limited to the saved bank's
  // branch.
  t.Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, PROPIA) VALUES (2100, 9999, 99, 'N')");
  TBanco banco;
  banco.SetEntidad(2100);
  banco.SetSucursal(1234);
  ASSERT_EQ(banco.Consultar(*q), 1);
  // In ascending order the list is 99, 20012345000, 20012345678, 200987654321, so the two accounts
  // copied below are at indexes 2 and 3.
  ASSERT_EQ(banco.GetNumCuentas(), 4);
  TBanco guardar;
  guardar.SetEntidad(2100);
  guardar.SetSucursal(1234);
  auto once = std::make_unique<TCuentaBancaria>();
  once->Copiar(banco.GetCuenta(2));  // 20012345678
  // The mark makes the save update this account's row; without it the new IBAN might not be
  // written.
  once->MarcarPorActualizar();
  once->SetIban("ES00");
  guardar.AnadirCuenta(std::move(once));
  auto doce = std::make_unique<TCuentaBancaria>();
  doce->Copiar(banco.GetCuenta(3));  // 200987654321, neither new nor modified
  // An account with nothing to write must still be in the list, since being listed is what spares
  // its row from the delete.
  doce->MarcarGuardado();
  guardar.AnadirCuenta(std::move(doce));
  auto nueva = std::make_unique<TCuentaBancaria>();
  // No bank is set on this account, yet it ends up stored under 2100/1234: it gets its branch by
  // being added to the bank and saved with it.
  nueva->SetCuenta(123456789012);
  guardar.AnadirCuenta(std::move(nueva));
  guardar.SetNombreEntidad("Banco Demo");
  // Of the four rows, 99 and 20012345000 are not listed and go, 20012345678 is updated,
  // 200987654321 stays as it is and 123456789012 is inserted.
  ASSERT_EQ(guardar.Actualizar(*s), 1);

  EXPECT_EQ(Cuentas(2100, 1234), (std::vector<int64_t>{20012345678, 123456789012, 200987654321}));
  EXPECT_EQ(Cuentas(2100, 9999), (std::vector<int64_t>{99}));  // other branch untouched
  TCuentaBancaria leida;
  // An account is looked up by entity, branch and number, and the first two come from the bank.
  leida.SetBanco(&guardar);
  leida.SetCuenta(20012345678);
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.GetIban(), "ES00");
}

TEST_F(Banking, EmptyListDeletesTheBranchsAccountsDeletingTheBankKeepsThem) {
  TBanco banco;
  banco.SetEntidad(2100);
  banco.SetSucursal(1234);
  ASSERT_EQ(banco.Consultar(*q), 1);
  ASSERT_EQ(banco.Eliminar(*s), 1);
  // Deleting the bank touches neither the account rows nor the list held in memory.
  EXPECT_EQ(Cuentas(2100, 1234).size(), 2u);
  EXPECT_EQ(banco.GetNumCuentas(), 2);

  // The list counts as the branch's complete set of accounts, so saving a bank with an empty list
  // removes the rows that the delete above left. Load the accounts before saving a bank whose
  // accounts must stay.
  banco.LimpiarCuentas();
  ASSERT_EQ(banco.Insertar(*s), 1);
  EXPECT_TRUE(Cuentas(2100, 1234).empty());
}

TEST_F(Banking, BankNullRules) {
  struct Case {
    const char* name;
    int32_t sucursal;
    bool limpiar;  // province and country set to 0
    const char* provinciaOut;
    const char* paisOut;
  };
  // A new bank starts with country 724 and no province. Setting either code to 0 stores NULL, so
  // the 724 appears just in the case that leaves the country alone.
  const Case cases[] = {{"codes 0", 1, true, "NULL", "NULL"}, {"never given a country", 2, false, "NULL", "724"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBanco banco;
    banco.SetEntidad(3000);
    banco.SetSucursal(c.sucursal);
    if (c.limpiar) {
      banco.GetProvincia().SetCodigo(0);
      banco.GetPais().SetCodigo(0);
    }
    ASSERT_EQ(banco.Insertar(*s), 1);
    EXPECT_EQ(banco.GetNuevo(), 0);
    OpenSQL(*q, {"SELECT PROVINCIA_, PAIS_ FROM BANCO WHERE ENTIDAD=3000 AND SUCURSAL=:S"}, {{"S", c.sucursal}});
    auto text = [&](const char* col) {
      TField& f = q->FieldByName(col);
      return f.IsNull() ? std::string("NULL") : f.AsString();
    };
    EXPECT_EQ(text("PROVINCIA_"), c.provinciaOut);
    EXPECT_EQ(text("PAIS_"), c.paisOut);
    q->Close();
  }
}

// ---------------------------------------------------------------- accounts

TEST_F(Banking, AccountReadsOwnFlagExactlyAndPrefersTheJoinedLedgerAccount) {
  // The flag is compared with a capital 'S' exactly: a lowercase 's' loads as false, and the later
  // update writes it back as "N".
  t.Exec("UPDATE CUENTABANCARIA SET PROPIA='s' WHERE CUENTA_=20012345678");
  TBanco banco;
  banco.SetEntidad(2100);
  banco.SetSucursal(1234);
  TCuentaBancaria cuenta;
  cuenta.SetBanco(&banco);
  cuenta.SetCuenta(20012345678);
  ASSERT_EQ(cuenta.Consultar(*q), 1);
  EXPECT_FALSE(cuenta.GetPropia());
  EXPECT_EQ(cuenta.GetDC(), 45);
  cuenta.SetCtaContable("572");
  ASSERT_EQ(cuenta.Actualizar(*s), 1);
  OpenSQL(*q, {"SELECT PROPIA FROM CUENTABANCARIA WHERE CUENTA_=20012345678"});
  EXPECT_EQ(q->FieldByName("PROPIA").AsString(), "N");
  q->Close();

  // When a row has both columns, CTACONTABLE1 wins. The load also works with no bank set, unlike
  // the insert below.
  OpenSQL(*q, {"SELECT 'uno' AS CTACONTABLE1, 'dos' AS CTACONTABLE, CUENTA_ FROM CUENTABANCARIA",
               "WHERE CUENTA_=200987654321"});
  TCuentaBancaria unida;
  unida.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(unida.GetCtaContable(), "uno");
  EXPECT_EQ(unida.GetCuenta(), 200987654321);

  TCuentaBancaria sinBanco;
  // Without a bank there are no entity and branch to store, so the insert throws instead of
  // returning 0.
  EXPECT_THROW(sinBanco.Insertar(*s), EDatabaseError);
  EXPECT_EQ(cuenta.Eliminar(*s), 1);
  EXPECT_EQ(Cuentas(2100, 1234), (std::vector<int64_t>{200987654321}));
}

TEST_F(Banking, AccountCopiesAndClearsEveryValueButItsBank) {
  TBanco origenBanco, destinoBanco;
  TCuentaBancaria origen, destino;
  origen.SetBanco(&origenBanco);
  destino.SetBanco(&destinoBanco);
  // A number that a double cannot hold exactly also checks that copying keeps 64 bits.
  origen.SetCuenta(9007199254740993);
  origen.SetDC(45);
  origen.SetCtaContable("572");
  origen.SetPropia(true);
  origen.SetIban("ES91");
  // Joins the five values into one text, so that a single comparison covers them and a failure
  // shows which one differs.
  auto valores = [](const TCuentaBancaria& c) {
    return std::to_string(c.GetCuenta()) + "|" + std::to_string(c.GetDC()) + "|" + c.GetCtaContable() + "|" +
           (c.GetPropia() ? "S" : "N") + "|" + c.GetIban();
  };
  EXPECT_EQ(&destino.Copiar(origen), &destino);
  EXPECT_EQ(valores(destino), "9007199254740993|45|572|S|ES91");
  EXPECT_EQ(destino.GetBanco(), &destinoBanco);

  // Marked as read first, so that the flags checked below can be seen to go back to those of a new
  // object.
  destino.MarcarLeido();
  destino.Limpiar();
  EXPECT_EQ(valores(destino), "0|0||N|");
  EXPECT_EQ(destino.GetBanco(), &destinoBanco);
  EXPECT_EQ(destino.GetNuevo(), 1);
  EXPECT_EQ(destino.GetCargado(), 0);
  // The copy shares nothing with its source: clearing the copy leaves the source's values alone.
  EXPECT_EQ(valores(origen), "9007199254740993|45|572|S|ES91");
}

TEST_F(Banking, SavingTheBankLeavesItLoadedOnlyAfterTheUpdate) {
  struct Case {
    const char* name;
    bool alta;
    int32_t sucursal;
    uint8_t cargado;
  };
  const Case cases[] = {{"insert", true, 4321, 0}, {"update", false, 1234, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBanco banco;
    banco.SetEntidad(2100);
    banco.SetSucursal(c.sucursal);
    // The insert case is marked as read and still ends with 0, and the update case is never marked
    // and ends with 1, so the final flag does not follow from this mark.
    if (c.alta) banco.MarcarLeido();
    banco.MarcarPorInsertar();
    ASSERT_EQ(c.alta ? banco.Insertar(*s) : banco.Actualizar(*s), 1);
    EXPECT_EQ(banco.GetNuevo(), 0);
    EXPECT_EQ(banco.GetModificado(), 0);
    EXPECT_EQ(banco.GetCargado(), c.cargado);
  }
}

}  // namespace

namespace {

TEST_F(Banking, NextFreeCodeAndInheritedDeleteFailure) {
  TFormaPago fp;
  // Codes 1 to 4 are taken, so 5 is the next free one.
  EXPECT_EQ(fp.SiguienteCodigoLibre(*q).AsInteger(), 5);
  // A bank is identified by entity and branch together, and it offers no next code: the result is
  // NULL.
  TBanco banco;
  EXPECT_TRUE(banco.SiguienteCodigoLibre(*q).IsNull());

  // A row that still references payment method 1 makes its delete fail: the
  // inherited delete shows the error under the method's display name.
  t.Exec("CREATE TABLE USA_FP (F SMALLINT REFERENCES FORMAPAGO (FORMAPAGO_))");
  // Firebird needs the new table committed before rows can be inserted into it.
  t.tr.Commit();
  t.Exec("INSERT INTO USA_FP VALUES (1)");
  CapturingNotifier notifier;
  // Must be in place before Eliminar, so that the error message lands in notifier, where it can be
  // read.
  ScopedNotifier scope(notifier);
  fp.SetFormaPago(1);
  // The foreign key refuses the delete; the error is shown as a message and the call returns 0
  // instead of throwing.
  EXPECT_EQ(fp.Eliminar(*s), 0);
  auto shown = notifier.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Error");
  // rfind with position 0 tests whether the text starts with this prefix. What follows is left
  // unchecked.
  EXPECT_EQ(shown[0].text.rfind("Eliminar - Forma Pago\n\n", 0), 0u) << shown[0].text;
}

TEST_F(Banking, NavigationTakesBankKeysAndFullWidthAccountNumbers) {
  // The two banks share entity 2100 and differ in branch, so moving between them works only if
  // both parts of the key are taken from the row.
  t.Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD) VALUES (2100, 5678, 'Otra')");
  OpenSQL(*q, {"SELECT * FROM BANCO ORDER BY ENTIDAD, SUCURSAL"});
  TBanco banco;
  // The bank moves over a query that is already open, and the order of that query decides which
  // row comes next. The pointer is borrowed: q still belongs to the fixture.
  banco.SetDataSet(q.get());
  ASSERT_TRUE(banco.Primero());
  EXPECT_EQ(banco.GetSucursal(), 1234);
  ASSERT_TRUE(banco.Siguiente());
  EXPECT_EQ(banco.GetSucursal(), 5678);
  ASSERT_TRUE(banco.Anterior());
  EXPECT_EQ(banco.GetSucursal(), 1234);
  EXPECT_EQ(banco.GetEntidad(), 2100);
  banco.SetDataSet(nullptr);

  // q still holds the open list of banks, so the accounts need a query of their own.
  auto q2 = t.Query();
  OpenSQL(*q2, {"SELECT * FROM CUENTABANCARIA ORDER BY CUENTA_"});
  TCuentaBancaria cuenta;
  cuenta.SetBanco(&banco);
  cuenta.SetDataSet(q2.get());
  // Sorted by number, the last row is 200987654321, a value too wide for 32 bits that must arrive
  // whole when moving in either direction.
  ASSERT_TRUE(cuenta.Ultimo());
  EXPECT_EQ(cuenta.GetCuenta(), 200987654321);
  ASSERT_TRUE(cuenta.Anterior());
  EXPECT_EQ(cuenta.GetCuenta(), 20012345678);
  ASSERT_TRUE(cuenta.Siguiente());
  EXPECT_EQ(cuenta.GetCuenta(), 200987654321);
}

}  // namespace
