// Advance payments and reservation deposits against real embedded databases.
// The hotel seed holds deposit 1 (reservation 0001/0001001, 50.00, movements
// 1 and 2), customer concept 1 ("Cobro en efectivo", H, 5700000000) and
// supplier concept 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documento.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "support/filas.h"
#include "support/testdb.h"

namespace {

// What an advance reads of its holding document.
void Identificar(TDocumento& d, int32_t tipo, int32_t serie, int32_t numero) {
  // Taking the base class lets the same three calls serve reservations, orders and delivery notes,
  // on the sales and on the purchase side.
  d.SetTipo(tipo);
  d.GetSerie()->SetSerie(serie);
  d.SetNumero(numero);
}

// A hotel reservation as the deposit writer sees it: a document of type 40
// with its series, number and, optionally, a customer.
class Reserva : public TDocumento {
 public:
  // The customer is kept as a plain pointer to an object the test owns, so it must outlive the
  // reservation. A null pointer gives a reservation without a customer object, which is a case of
  // its own below.
  Reserva(int32_t serie, int32_t numero, TCliente* cliente) {
    Identificar(*this, 40, serie, numero);
    Cliente = cliente;
  }
  // The storage overrides touch no table and return 0, so whatever a test finds in the database
  // was written by the advance and not by its reservation.
  int Eliminar(TIBSQL&) override { return 0; }
  int Actualizar(TIBSQL&) override { return 0; }
  int Insertar(TIBSQL&) override { return 0; }
  int Cargar(TIBQuery&) override { return 0; }
  void LimpiarLineas() override {}
  std::string GetDescripcion() override { return "Reserva"; }
};

// The columns of every row the SELECT returns, "|"-separated (NULL as
// "NULL"), rows separated by ";".
std::string Filas(TIBQuery& q, SqlLines lineas, SqlParams params = {}) {
  // The leading :: names the shared helper and not this function. A one-column result with the
  // rows 1, 4 and 5 comes out as "1;4;5", which lets a test compare a whole result with one
  // string.
  OpenSQL(q, lineas, params);
  return Unidas(::Filas(q, "NULL"), ";");
}

// The helpers read the tables directly with SQL and not through the classes under test, so a
// mistake made alike in storing and loading cannot hide itself.
class Advances : public ::testing::Test {
 protected:
  // t must stay the first member: members are initialised in the order of declaration, and both q
  // and s are made from it. They are also destroyed in reverse order, so the query and the
  // statement go before the database.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();

  // The expected strings follow the column order of this SELECT; a column added or moved here
  // shifts every comparison made with it.
  std::string Vencimiento(int32_t v) {
    return Filas(*q,
                 {"SELECT TIPO, FECHA, CONCEPTO, IMPORTE, ESTADO, REMESADO, TIPOPAGO, CONTABILIZADO, REFERENCIA,",
                  "DEVUELTO, VENDEDOR_ FROM VENCIMIENTO WHERE VENCIMIENTO_=:V"},
                 {{"V", v}});
  }
  std::string Movimiento(int32_t v, int32_t numero) {
    return Filas(*q,
                 {"SELECT TIPO_, FECHA, CONCEPTO_, CONCEPTO, DEBE, HABER, CONTABILIZADO, CONTRAPARTIDA, SUBTIPO,",
                  "USADO, VTO_REF, NUM_REF, VENDEDOR_, SERIE_MOV_, MOVIMIENTOCAJA_, REMESA_",
                  "FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=:V AND NUMERO=:N"},
                 {{"V", v}, {"N", numero}});
  }
  std::string AntiCobro(int32_t v) {
    return Filas(*q, {"SELECT CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO FROM VTOANTICOBRO WHERE VENCIMIENTO_=:V"},
                 {{"V", v}});
  }
  std::string AntiPago(int32_t v) {
    return Filas(*q,
                 {"SELECT PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO FROM VTOANTIPAGO WHERE VENCIMIENTO_=:V"},
                 {{"V", v}});
  }
  std::string Concepto(int32_t codigo, const char* tipo) {
    return Filas(*q,
                 {"SELECT DESCRIPCION, PARTIDA, CONTRAPARTIDA FROM CONCEPTOCARTERA WHERE CONCEPTO_=:C AND TIPO_=:T"},
                 {{"C", codigo}, {"T", tipo}});
  }
  // Rows of the advance tables, to see that nothing was written.
  std::string Cuentas() {
    // RDB$DATABASE is Firebird's table with exactly one row, so the four counts come back as a
    // single line that can be compared before and after a call.
    return Filas(*q, {"SELECT (SELECT COUNT(*) FROM VENCIMIENTO), (SELECT COUNT(*) FROM MOVIMIENTOCARTERA),",
                      "(SELECT COUNT(*) FROM VTOANTICOBRO), (SELECT COUNT(*) FROM CONCEPTOCARTERA) FROM RDB$DATABASE"});
  }
  // Back to the seed: drops every due date but the seed's deposit, and the
  // concepts added.
  void Reiniciar() {
    // Deleting the due date is enough, as its movements and advance row go with it. Code 1 stays,
    // which is why tests can expect the next advance to get code 2.
    t.Exec("DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ > 1");
    t.Exec("DELETE FROM CONCEPTOCARTERA WHERE CONCEPTO_ > 1");
  }
};

// What a holder sets on an advance before inserting it.
void Llenar(TVencimiento& a, double importe, uint16_t numero, const std::string& concepto, TDateTime fecha) {
  a.Importe = importe;
  a.Numero = numero;
  a.Concepto = concepto;
  a.SetFecha(fecha);
}

// A deposit of 120.50 on the reservation, sold by seller 0001.
void LlenarDeposito(TVtoAnticipoCobro& d, const TDocumento& reserva, int32_t concepto) {
  // The field is a pointer to a non-const document, so the const has to be cast away. Only the
  // address is kept: the reservation must live as long as the deposit uses it.
  d.Reserva = const_cast<TDocumento*>(&reserva);
  // The deposit's own concept is passed back in, so a text the caller has set before survives,
  // which the test of the used deposit relies on. The time 14:30 is given on purpose although the
  // stored date is compared as 10/03/2027.
  Llenar(d, 120.5, 1, d.Concepto, EncodeDateTime(2027, 3, 10, 14, 30, 0));
  d.SetConceptoCartera(concepto);
  d.GetVendedor().SetVendedor("0001");
}

// One save must write a due date, two movements and the advance row, and create the customer
// concept if it is not there. The cases vary only where the concept comes from.
TEST_F(Advances, DepositStoresItsDueDateMovementsAndAdvanceRow) {
  struct Case {
    const char* name;
    // The deposit's own concept wins and 0 means it has none: 3 with default 1 gives 3, while 0
    // with default 5 gives 5.
    int32_t conceptoDeposito, conceptoDefecto;
    // Concepts stored first: code, side, PARTIDA, counterpart.
    std::vector<std::vector<std::string>> conceptos;
    int32_t concepto;           // the movement's CONCEPTO_
    std::string contrapartida;  // the movement's CONTRAPARTIDA
    std::string conceptoFinal;  // the customer concept row afterwards
  };
  const Case cases[] = {
      {"the deposit's own concept", 1, 0, {}, 1, "5700000000", "Cobro en efectivo|H|5700000000"},
      {"no concept: the default one", 0, 1, {}, 1, "5700000000", "Cobro en efectivo|H|5700000000"},
      {"existing concept with its counterpart",
       3,
       1,
       {{"3", "C", "H", "4380000000"}},
       3,
       "4380000000",
       "x|H|4380000000"},
      {"missing concept is created", 7, 1, {}, 7, "NULL", "Cobro Depósito|H|"},
      // A supplier concept with the same code and PARTIDA 'D' must not turn
      // the collection into a second debt.
      {"supplier concept of the same code", 0, 5, {{"5", "P", "D", "4000000000"}}, 5, "NULL", "Cobro Depósito|H|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the seed again; otherwise the second deposit would not get code 2 and
    // concepts made by one case would be found by the next.
    Reiniciar();
    for (const auto& k : c.conceptos)
      ExecSQL(*s,
              {"INSERT INTO CONCEPTOCARTERA (CONCEPTO_,TIPO_,DESCRIPCION,PARTIDA,CONTRAPARTIDA)",
               "VALUES (:C,:T,'x',:P,:K)"},
              {{"C", std::stoi(k[0])}, {"T", k[1]}, {"P", k[2]}, {"K", k[3]}});
    // Declared before the reservation, which points to it, so that it is destroyed after it.
    TCliente clienteReserva;
    clienteReserva.SetCliente(12);
    Reserva reserva(3, 45, &clienteReserva);
    TVtoAnticipoCobro d;
    LlenarDeposito(d, reserva, c.conceptoDeposito);

    ASSERT_TRUE(GuardarDepositoReserva(*s, d, c.conceptoDefecto));
    EXPECT_EQ(d.GetVencimiento(), 2);  // the seed's deposit holds 1
    // The text is built from the reservation, with the series padded to four digits and the number
    // to seven: 3 and 45 give 0003/0000045.
    EXPECT_EQ(d.GetConcepto(), "Depósito Reserva 0003/0000045");
    EXPECT_EQ(Vencimiento(2), "A|10/03/2027|Depósito Reserva 0003/0000045|120.5|N|N||N||N|0001");
    // Movement 1 opens the debt: 120.5 in DEBE, with neither concept nor counterpart.
    EXPECT_EQ(Movimiento(2, 1),
              "C|10/03/2027|NULL|Depósito Reserva 0003/0000045|120.5|0|N|NULL|A|0|NULL|NULL|0001|NULL|NULL|NULL");
    // Movement 2 is the collection: the same 120.5 in HABER, so the two balance. Only this one
    // carries the concept and its counterpart account, and a concept without an account leaves the
    // counterpart NULL.
    EXPECT_EQ(Movimiento(2, 2), "C|10/03/2027|" + std::to_string(c.concepto) +
                                    "|Depósito Reserva 0003/0000045|0|120.5|N|" + c.contrapartida +
                                    "|A|0|NULL|NULL|0001|NULL|NULL|NULL");
    EXPECT_EQ(AntiCobro(2), "12|3|45|40|1");
    // Concepts are keyed by code and side. With only a supplier concept 5 stored, code 5 is still
    // missing for customers, so a customer row with PARTIDA H is created beside it.
    EXPECT_EQ(Concepto(c.concepto, "C"), c.conceptoFinal);
    // The movements are kept in the object as well as in the tables, numbered from 1 and pointing
    // back to the deposit.
    ASSERT_EQ(d.Movimientos.size(), 2u);
    EXPECT_EQ(d.Movimientos[1]->Numero, 2);
    EXPECT_EQ(d.Movimientos[1]->Vencimiento, &d);
  }
}

// What the reservation's save does with a deposit an invoice has already
// used: it leaves it as stored.
TEST_F(Advances, DepositUsedForTheReservationsSeriesIsLeftAlone) {
  struct Case {
    const char* name;
    int32_t serieRef;
    const char* es;
    bool guardado;
  };
  const Case cases[] = {
      {"used by a sale of the series", 1, "S", false},
      {"used in another series", 2, "S", true},
      {"used on the purchase side", 1, "E", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reiniciar();
    // The references of the previous case would still mark deposit 1 as used and decide the result
    // of this one.
    t.Exec("DELETE FROM REFERENCIASVTO");
    ExecSQL(*s,
            {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_REF, FACTURA_REF, IMPORTE_REF, ES)",
             "VALUES (1, :S, 8, 50, :ES)"},
            {{"S", c.serieRef}, {"ES", c.es}});
    // Taken after the reset and before the save, so any difference is the work of the save alone.
    const std::string antes = Cuentas();
    Reserva reserva(1, 1001, nullptr);
    TVtoAnticipoCobro d;
    d.Vencimiento = 1;
    d.Concepto = "sin tocar";
    LlenarDeposito(d, reserva, 1);
    // The reservation is of series 1. Only a use with SERIE_REF 1 and ES 'S' blocks the save;
    // series 2 or side 'E' does not, and the deposit is then stored as a new one.
    EXPECT_EQ(GuardarDepositoReserva(*s, d, 1), c.guardado);
    if (!c.guardado) {
      EXPECT_EQ(Cuentas(), antes);
      // A refusal must also leave the object alone: the concept is not replaced by the reservation
      // text, the code stays 1 and no movements are built.
      EXPECT_EQ(d.GetConcepto(), "sin tocar");
      EXPECT_EQ(d.GetVencimiento(), 1);
      EXPECT_TRUE(d.Movimientos.empty());
    } else {
      EXPECT_NE(Cuentas(), antes);
      EXPECT_EQ(d.GetVencimiento(), 2);  // 1 is taken: a new code
    }
  }
}

// The writer reads the reservation's series before anything else: without
// one it must fail with a message, not crash, and write nothing.
TEST_F(Advances, DepositWithoutReservationIsRefused) {
  TVtoAnticipoCobro d;
  d.Importe = 5;
  const std::string antes = Cuentas();
  EXPECT_THROW(GuardarDepositoReserva(*s, d, 1), Exception);
  EXPECT_EQ(Cuentas(), antes);
  // The code is still 0, so the failed deposit does not look like one that has been stored.
  EXPECT_EQ(d.GetVencimiento(), 0);
}

// The customer and document columns depend on the holder. A reservation gives its customer, or the
// advance's own 8 if that is 0 or absent; a delivery note gives its customer 5. Without a holder
// all four are NULL, even though the advance has customer 8.
TEST_F(Advances, AdvanceRowTakesItsHoldersValues) {
  struct Case {
    const char* name;
    int32_t clienteReserva;  // -1: the reservation has no customer object
    bool conReserva, conDocumento;
    int32_t numero;  // -1: never set
    std::string fila;
  };
  const Case cases[] = {
      {"reservation with customer", 12, true, false, 4, "12|3|45|40|4"},
      {"reservation with customer 0: the advance's own", 0, true, false, 4, "8|3|45|40|4"},
      {"reservation without customer object", -1, true, false, 4, "8|3|45|40|4"},
      {"delivery note", 0, false, true, 2, "5|2|7|10|2"},
      {"no holder", 0, false, false, 6, "NULL|NULL|NULL|NULL|6"},
      {"no holder, NUMERO never set", 0, false, false, -1, "NULL|NULL|NULL|NULL|0"},
  };
  // The seed holds code 1 and nothing is reset between the cases, so the expected code goes up by
  // one each time: 2 for the first case, 3 for the second.
  int32_t codigo = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCliente clienteReserva;
    clienteReserva.SetCliente(c.clienteReserva);
    // A negative value selects the null pointer, so the -1 just put into clienteReserva is not
    // seen by the reservation.
    Reserva reserva(3, 45, c.clienteReserva < 0 ? nullptr : &clienteReserva);
    TSalidaAlmacen albaran;
    Identificar(albaran, 10, 2, 7);
    albaran.GetClienteSalida().SetCliente(5);

    TVtoAnticipoCobro a;
    a.GetCliente().SetCliente(8);
    a.Importe = 10;
    // Numero is unsigned 16-bit, where -1 would turn into 65535. The assignment is skipped
    // instead, to show that an untouched number is stored as 0.
    if (c.numero >= 0) a.Numero = uint16_t(c.numero);
    if (c.conReserva) a.Reserva = &reserva;
    if (c.conDocumento) a.Documento = &albaran;
    EXPECT_EQ(a.Insertar(*s), 1);
    // The increment happens in this check, and the two queries below rely on the new value.
    EXPECT_EQ(a.GetVencimiento(), ++codigo);
    EXPECT_FALSE(a.GetNuevo());
    EXPECT_EQ(AntiCobro(codigo), c.fila);
    EXPECT_EQ(Filas(*q, {"SELECT TIPO FROM VENCIMIENTO WHERE VENCIMIENTO_=:V"}, {{"V", codigo}}), "A");
  }
}

// The document Consultar builds belongs to the advance: reading twice into
// one object and freeing it must neither leak nor free twice (ASan build).
TEST_F(Advances, CustomerAdvanceLoadsFirstReferenceCustomerAndItsDocument) {
  struct Case {
    const char* name;
    int32_t tipo;
    bool pedido, albaran;
  };
  const Case cases[] = {
      {"order", 9, true, false}, {"delivery note", 10, false, true}, {"reservation", 40, false, false}};
  t.Exec(
      "INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE, CTACONANTICIPOS) VALUES (5, 'Ana', '4300005', '4380005')");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reiniciar();
    // The order and the delivery note use the same series and number, so the documents of the
    // previous case are removed first.
    t.Exec("DELETE FROM SALIDAALMACEN");
    // A reservation is no stock document: its advance finds no row there.
    const TDateTime fechaDoc = c.tipo == 40 ? TDateTime(0) : EncodeDate(2027, 2, 1);
    if (c.tipo != 40)
      ExecSQL(*s,
              {"INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA)",
               "VALUES (:T, 2, 7, 5, '2027-02-01')"},
              {{"T", c.tipo}});
    TSalidaAlmacen doc;
    Identificar(doc, c.tipo, 2, 7);
    doc.GetClienteSalida().SetCliente(5);
    TVtoAnticipoCobro a;
    a.Documento = &doc;
    Llenar(a, 80, 3, "Anticipo", EncodeDate(2027, 2, 2));
    ASSERT_EQ(a.Insertar(*s), 1);
    // Two invoices used it.
    for (int factura : {21, 22})
      ExecSQL(
          *s,
          {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, TIPO_REF, SERIE_REF, NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES)",
           "VALUES (:V, 11, 2, :F, :F, :I, 'S')"},
          {{"V", a.GetVencimiento()}, {"F", factura}, {"I", factura == 21 ? 30.0 : 20.0}});

    TVtoAnticipoCobro leido;
    leido.Vencimiento = a.GetVencimiento();
    // The result counts the rows read, one per invoice that used the advance, so two uses give 2
    // for a single advance. The reference fields hold the first one: invoice 21 with 30, not the
    // total of 50.
    ASSERT_EQ(leido.Consultar(*q), 2);
    ASSERT_EQ(leido.Consultar(*q), 2);  // again into the same object
    EXPECT_EQ(leido.GetConcepto(), "Anticipo");
    EXPECT_EQ(leido.GetImporte(), 80);
    EXPECT_EQ(leido.Numero, 3);
    EXPECT_EQ(leido.GetFecha().Val, EncodeDate(2027, 2, 2).Val);
    EXPECT_EQ(leido.TipoRef, 11);
    EXPECT_EQ(leido.SerieRef, 2);
    EXPECT_EQ(leido.NumDocRef, 21);
    EXPECT_EQ(leido.FacturaRef, 21);
    EXPECT_EQ(leido.ImporteRef, 30);
    EXPECT_EQ(leido.GetCliente().GetCliente(), 5);
    EXPECT_EQ(leido.GetCliente().GetNombre(), "Ana");
    // The customer has two accounts, and in an advance the advance account 4380005 takes the place
    // of the ordinary 4300005.
    EXPECT_EQ(leido.GetCliente().GetCtaContable(), "4380005");
    ASSERT_NE(leido.Documento, nullptr);
    // The loaded document is a new object built from the row, not the one the stored advance
    // pointed to.
    EXPECT_NE(leido.Documento, &doc);
    EXPECT_EQ(leido.Documento->GetTipo(), c.tipo);
    EXPECT_EQ(leido.Documento->GetSerie()->GetSerie(), 2);
    EXPECT_EQ(leido.Documento->GetNumero(), 7);
    // For type 40 there is no stock document to take the date from, so it stays 0, while type,
    // series, number and customer are still filled.
    EXPECT_EQ(leido.Documento->GetFecha().Val, fechaDoc.Val);
    EXPECT_EQ(leido.Documento->GetClienteSalida().GetCliente(), 5);
    EXPECT_EQ(leido.Documento->GetClienteSalida().GetNombre(), "Ana");
    EXPECT_EQ(leido.Documento->GetClienteSalida().GetCtaConAnticipos(), "4380005");
    EXPECT_EQ(leido.EsPedido, c.pedido);
    EXPECT_EQ(leido.EsAlbaran, c.albaran);
    EXPECT_FALSE(leido.GetNuevo());
  }
}

TEST_F(Advances, CustomerAdvanceWithoutReferencesOrHolder) {
  TVtoAnticipoCobro a;
  a.Importe = 15;
  ASSERT_EQ(a.Insertar(*s), 1);
  TVtoAnticipoCobro leido;
  leido.Vencimiento = a.GetVencimiento();
  // A value that could not come from the row, so that reading 0 afterwards proves the load has
  // overwritten it. The customer code 4 below does the opposite: it shows what a NULL leaves
  // alone.
  leido.TipoRef = 99;
  leido.GetCliente().SetCliente(4);
  // An advance nobody has used still counts as one row; 0 is kept for a code that does not exist,
  // as with 999 further down.
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.TipoRef, 0);  // NULL reference columns read 0
  EXPECT_EQ(leido.ImporteRef, 0);
  EXPECT_EQ(leido.Documento, nullptr);
  EXPECT_EQ(leido.GetCliente().GetCliente(), 4);  // CLIENTE_ NULL leaves it
  EXPECT_FALSE(leido.EsPedido || leido.EsAlbaran);

  TVtoAnticipoCobro ninguno;
  ninguno.Vencimiento = 999;
  ninguno.Concepto = "igual";
  EXPECT_EQ(ninguno.Consultar(*q), 0);
  EXPECT_EQ(ninguno.GetConcepto(), "igual");
}

TEST_F(Advances, SupplierAdvanceRoundTripAndMissingSupplier) {
  t.Exec(
      "INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, CTACON, CTACONANTICIPOS) VALUES ('P01', 'Lavandería', '4000001', '4070001')");
  t.Exec(
      "INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, FECHA) VALUES (9, 1, 4, 'P01', '2027-04-01')");
  TEntradaAlmacen pedido;
  Identificar(pedido, 9, 1, 4);
  pedido.GetProveedor().SetCodigo("P01");
  TVtoAnticipoPago a;
  a.Documento = &pedido;
  Llenar(a, 200, 1, "Anticipo Pedido", EncodeDate(2027, 4, 2));
  ASSERT_EQ(a.Insertar(*s), 1);
  const int32_t v = a.GetVencimiento();
  EXPECT_EQ(Filas(*q, {"SELECT TIPO FROM VENCIMIENTO WHERE VENCIMIENTO_=:V"}, {{"V", v}}), "B");
  // On the supplier side the opening movement is of type P and goes to HABER, where the customer's
  // goes to DEBE. The due date's TIPO is B instead of A.
  EXPECT_EQ(Movimiento(v, 1), "P|02/04/2027|NULL|Anticipo Pedido|0|200|N|NULL|A|0|NULL|NULL|NULL|NULL|NULL|NULL");
  EXPECT_EQ(AntiPago(v), "P01|1|4|9|1");

  TVtoAnticipoPago leido;
  leido.Vencimiento = v;
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetProveedor().GetCodigo(), "P01");
  EXPECT_EQ(leido.GetProveedor().GetNombre(), "Lavandería");
  EXPECT_EQ(leido.GetProveedor().GetCtaConAnticipos(), "4070001");
  ASSERT_NE(leido.Documento, nullptr);
  EXPECT_EQ(leido.Documento->GetTipo(), 9);
  EXPECT_EQ(leido.Documento->GetNumero(), 4);
  EXPECT_EQ(leido.Documento->GetFecha().Val, EncodeDate(2027, 4, 1).Val);
  EXPECT_EQ(leido.Documento->GetProveedor().GetCodigo(), "P01");
  EXPECT_EQ(leido.Documento->GetProveedor().GetCtaConAnticipos(), "4070001");
  EXPECT_TRUE(leido.EsPedido);

  // Without its supplier row the advance is not found.
  t.Exec("DELETE FROM PROVEEDOR WHERE PROVEEDOR_='P01'");
  TVtoAnticipoPago sinProveedor;
  sinProveedor.Vencimiento = v;
  // The due date is still asked for by the same code, but the load needs the supplier row too; it
  // returns 0 and builds no document.
  EXPECT_EQ(sinProveedor.Consultar(*q), 0);
  EXPECT_EQ(sinProveedor.Documento, nullptr);

  // Without a document only the code and NUMERO get values.
  TVtoAnticipoPago suelto;
  suelto.Importe = 5;
  ASSERT_EQ(suelto.Insertar(*s), 1);
  EXPECT_EQ(AntiPago(suelto.GetVencimiento()), "NULL|NULL|NULL|NULL|0");
}

TEST_F(Advances, DeletingMovementsKeepsTheOpeningOneAndOtherKinds) {
  struct Case {
    const char* name;
    // Held through the base class, so the loop runs the customer and the supplier version of
    // EliminarMovimientos by virtual call.
    std::unique_ptr<TVencimiento> anticipo;
    const char* lado;
    const char* otro;
  };
  Case cases[] = {{"customer", std::make_unique<TVtoAnticipoCobro>(), "C", "P"},
                  {"supplier", std::make_unique<TVtoAnticipoPago>(), "P", "C"}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVencimiento& a = *c.anticipo;
    a.Importe = 40;
    // Storing the advance writes movement 1, the one that must survive; the rows added below start
    // at 2 for that reason.
    a.Insertar(*s);
    const int32_t v = a.GetVencimiento();
    // 2 and 3: this side's advance movements; 4: not an advance movement;
    // 5: the other side's.
    for (auto [numero, tipo, subtipo] :
         {std::tuple{2, c.lado, "A"}, {3, c.lado, "A"}, {4, c.lado, "F"}, {5, c.otro, "A"}})
      ExecSQL(*s,
              {"INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, SUBTIPO, DEBE, HABER)",
               "VALUES (:V, :N, :T, :S, 0, 10)"},
              {{"V", v}, {"N", numero}, {"T", tipo}, {"S", subtipo}});
    // Rows 2 and 3 go. Row 4 stays for its subtype F and row 5 for belonging to the other side.
    // Row 1 stays for its number, as an opening movement has the side and subtype A of the deleted
    // ones.
    EXPECT_EQ(a.EliminarMovimientos(*s), 2);
    EXPECT_EQ(Filas(*q, {"SELECT NUMERO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=:V ORDER BY NUMERO"}, {{"V", v}}),
              "1;4;5");
    // Both answer 0 for an advance, even with movements 1, 4 and 5 still stored.
    EXPECT_EQ(a.CalcularSaldo(*q), 0);
    EXPECT_EQ(a.SiguienteNumeroLibre(*q), 0);
  }
}

// Two invoices that each loaded the collection movement before either
// stored its use must add up, not overwrite each other.
TEST_F(Advances, UsesThroughStaleMovementsAddUp) {
  TVtoAnticipoCobro deposito;
  deposito.Vencimiento = 1;
  ASSERT_EQ(deposito.Consultar(*q), 1);
  TMvtoCarteraCobro primera, segunda;
  for (TMvtoCarteraCobro* m : {&primera, &segunda}) {
    // A movement is found by its due date and number together, so both must be set before
    // Consultar.
    m->Vencimiento = &deposito;
    m->Numero = 2;
    ASSERT_EQ(m->Consultar(*q), 1);
    EXPECT_EQ(m->Usado, 0);
  }
  // Both objects still believe that nothing is used. Adding in the database gives 30 + 20 = 50;
  // writing the sum known to the object would leave 20 and lose the first use.
  EXPECT_EQ(primera.ActualizarUsadoAnticipo(*s, 30), 1);
  EXPECT_EQ(segunda.ActualizarUsadoAnticipo(*s, 20), 1);
  EXPECT_EQ(Filas(*q, {"SELECT USADO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=1 AND NUMERO=2"}), "50");
  EXPECT_EQ(Filas(*q, {"SELECT USADO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=1 AND NUMERO=1"}), "0");
}

// Every source field gets a value unlike its default, so a field left out of the copy shows up,
// and so does one copied that should not be.
TEST_F(Advances, CopyTakesStoredValuesCustomerConceptAndSeller) {
  TVtoAnticipoCobro origen;
  origen.Vencimiento = 9;
  origen.SetFecha(EncodeDate(2027, 5, 6));
  origen.Numero = 2;
  origen.Concepto = "Depósito";
  origen.Importe = 75;
  origen.TipoPago = "TJ";
  origen.Estado = 'P';
  origen.Remesado = true;
  origen.Contabilizado = true;
  origen.Referencia = "R-1";
  origen.Devuelto = true;
  origen.GetCliente().SetCliente(12);
  origen.GetCliente().SetNombre("Luis");
  origen.SetConceptoCartera(4);
  origen.GetVendedor().SetVendedor("0001");
  origen.SetTipoRef(10);
  origen.SetImporteRef(5);
  origen.EsAlbaran = true;
  Reserva reserva(1, 2, nullptr);
  origen.Reserva = &reserva;

  TVtoAnticipoCobro copia;
  // Copiar returns the target itself, which allows calls to be chained.
  EXPECT_EQ(&copia.Copiar(origen), &copia);
  EXPECT_EQ(copia.GetVencimiento(), 9);
  EXPECT_EQ(copia.GetFecha().Val, origen.GetFecha().Val);
  EXPECT_EQ(copia.Numero, 2);
  EXPECT_EQ(copia.GetConcepto(), "Depósito");
  EXPECT_EQ(copia.GetImporte(), 75);
  EXPECT_EQ(copia.TipoPago, "TJ");
  EXPECT_EQ(copia.Estado, 'P');
  EXPECT_TRUE(copia.Remesado && copia.Contabilizado && copia.Devuelto);
  EXPECT_EQ(copia.Referencia, "R-1");
  EXPECT_EQ(copia.GetCliente().GetCliente(), 12);
  EXPECT_EQ(copia.GetCliente().GetNombre(), "Luis");
  EXPECT_EQ(copia.ConceptoCartera, 4);
  EXPECT_EQ(copia.GetCodigoVendedor(), "0001");
  // Not copied: references, holder, flags.
  EXPECT_EQ(copia.TipoRef, 0);
  EXPECT_EQ(copia.ImporteRef, 0);
  // A copied holder would be a second pointer to a document the copy knows nothing about, so it
  // stays null.
  EXPECT_EQ(copia.Reserva, nullptr);
  EXPECT_FALSE(copia.EsAlbaran);
}

// Two service connections store a deposit each at the same time: the second
// picks the code the first has not committed yet, and must still succeed.
TEST_F(Advances, ConcurrentDepositsGetDistinctCodes) {
  // A second connection to the same database file, because two deposits must be under way in
  // separate transactions at once.
  TIBDatabase otra;
  otra.DatabaseName = t.path;
  otra.Open();
  TIBTransaction tr1(t.db), tr2(otra);
  // With nowait a clash with the other transaction's uncommitted row is reported at once. Waiting
  // would hang here: a single thread runs both, and tr1 commits only after the second save
  // returns.
  for (TIBTransaction* tr : {&tr1, &tr2}) tr->Params = {"read_committed", "rec_version", "nowait"};
  TIBSQL s1(t.db, tr1), s2(otra, tr2);

  TCliente c1, c2;
  c1.SetCliente(12);
  c2.SetCliente(13);
  Reserva r1(1, 501, &c1), r2(1, 502, &c2);
  TVtoAnticipoCobro d1, d2;
  LlenarDeposito(d1, r1, 1);
  LlenarDeposito(d2, r2, 1);

  ASSERT_TRUE(GuardarDepositoReserva(s1, d1, 1));  // not committed yet
  // tr2 cannot see the uncommitted code 2, so it tries the same one, meets the key conflict and
  // has to go on to another code without failing the save.
  ASSERT_TRUE(GuardarDepositoReserva(s2, d2, 1));
  tr1.Commit();
  tr2.Commit();
  EXPECT_EQ(d1.GetVencimiento(), 2);
  EXPECT_NE(d2.GetVencimiento(), d1.GetVencimiento());
  // Only a higher code is required, not 3 exactly, as the numbers tried in between are no part of
  // the rule.
  EXPECT_GT(d2.GetVencimiento(), 2);

  for (auto [d, cliente, numero] : {std::tuple{&d1, 12, 501}, {&d2, 13, 502}}) {
    SCOPED_TRACE(numero);
    const int32_t v = d->GetVencimiento();
    // Each advance row must hold its own customer and reservation, which shows that the second
    // attempt did not mix the two deposits or leave one half written.
    EXPECT_EQ(AntiCobro(v), std::to_string(cliente) + "|1|" + std::to_string(numero) + "|40|1");
    EXPECT_EQ(Filas(*q, {"SELECT NUMERO, DEBE, HABER FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=:V ORDER BY NUMERO"},
                    {{"V", v}}),
              "1|120.5|0;2|0|120.5");
    EXPECT_EQ(Filas(*q, {"SELECT CONCEPTO FROM VENCIMIENTO WHERE VENCIMIENTO_=:V"}, {{"V", v}}),
              "Depósito Reserva 0001/0000" + std::to_string(numero));
  }
}

}  // namespace
