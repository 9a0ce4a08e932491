// Sales delivery notes against a real embedded database: the advance test
// at two decimals, refusals that write nothing against failures after a
// write that raise for the caller's rollback, the invoice's collected flag
// from its notes, the header read back, renumbering with the document's own
// type, and the description.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "customers/cliente.h"
#include "customers/tarjetafidelizacion.h"
#include "erp/articles/almacen.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/vendedor.h"
#include "avisos.h"
#include "filas.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

class AlbaranVenta : public PruebaConBase {
 protected:
  void SetUp() override { SinDocumentosDeVenta(t); }
  // A note of customer 1, warehouse A01, series 1, ready to insert.
  std::unique_ptr<TAlbaranVenta> Nota(int32_t numero = 0) {
    auto a = std::make_unique<TAlbaranVenta>();
    a->GetSerie()->SetSerie(1);
    a->SetNumero(numero);
    a->GetCliente()->SetCliente(1);
    a->GetCliente()->NOMBRE = "Cliente habitual";
    a->GetAlmacen().SetCodigo("A01");
    a->SetFecha(EncodeDate(2026, 3, 4));
    return a;
  }
  std::string Textos() const { return avisos.Textos(); }
  Avisos avisos;
};

TEST_F(AlbaranVenta, AdvanceIsComparedAtTwoDecimals) {
  struct Case {
    const char* name;
    double anticipo, total;
    int filas;
    const char* cobrado;  // stored COBRADO, "" when nothing is stored
    const char* aviso;
  } cases[] = {
      {"100.004 against 100.00 is covered", 100.004, 100.0, 1, "S", ""},
      {"100.01 against 100.00 is refused", 100.01, 100.0, 0, "", "El anticipo no puede superar el total del documento"},
      {"no advance", 0, 100.0, 1, "N", ""},
  };
  int32_t numero = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    auto a = Nota(++numero);
    a->SetCobrado(0);
    a->ANTICIPOTOTAL = c.anticipo;
    a->SetTotal(c.total);
    EXPECT_EQ(a->Insertar(*s), c.filas);
    EXPECT_EQ(Textos(), c.aviso);
    EXPECT_EQ(Filas("SELECT COBRADO FROM SALIDAALMACEN WHERE TIPO_ = 10 AND NUMEROSALIDA_ = " + std::to_string(numero)),
              c.cobrado);
  }
}

// A refusal before any write keeps its form: the message and 0. A failure
// once the series counter was written is shown and raised; the caller's
// rollback leaves neither the header nor the counter.
TEST_F(AlbaranVenta, FailureAfterAWriteRaisesAndRollsBack) {
  const std::string contador = Filas("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 1");
  {
    auto a = Nota();
    a->GetAlmacen().SetCodigo("ZZZ");
    EXPECT_EQ(a->Insertar(*s), 0);
    EXPECT_EQ(Textos(), "Save - Albar\xC3\xA1n de Venta: \n\n\xC2\xA1" "El almac\xC3\xA9n indicado no existe!");
  }
  avisos.Clear();
  auto a = Nota();
  a->REFERENCIA = std::string(300, 'x');  // longer than the column: the header insert fails
  EXPECT_THROW(a->Insertar(*s), Exception);
  EXPECT_EQ(Textos().rfind("Save - Albar\xC3\xA1n de Venta: \n\n", 0), 0u) << Textos();
  EXPECT_NE(Filas("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 1"), contador);  // written before the failure
  t.tr.Rollback();
  EXPECT_EQ(Filas("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 1"), contador);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM SALIDAALMACEN"), "0");
}

TEST_F(AlbaranVenta, NumberComesFromTheSeriesWhenZero) {
  t.Exec("UPDATE SERIE SET SIGALBARANVENTA = 5, INIALBARANVENTA = 1 WHERE SERIE_ = 1");
  for (int n : {5, 6, 8}) t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (10, 1, " + std::to_string(n) + ")");
  auto a = Nota();
  EXPECT_EQ(a->Insertar(*s), 1);
  EXPECT_EQ(a->GetNumero(), 7);
  EXPECT_EQ(Filas("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 1"), "8");
  auto b = Nota(20);  // a number already set is kept, the counter left alone
  EXPECT_EQ(b->Insertar(*s), 1);
  EXPECT_EQ(b->GetNumero(), 20);
  EXPECT_EQ(Filas("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 1"), "8");
}

TEST_F(AlbaranVenta, InvoiceIsCollectedWhenAllItsNotesAre) {
  t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, COBRADO) VALUES (1, 7, 'N')");
  auto a = Nota(1);
  auto b = Nota(2);
  for (auto* n : {a.get(), b.get()}) {
    n->SetCobrado(n == b.get());
    ASSERT_EQ(n->Insertar(*s), 1);
  }
  t.Exec("UPDATE SALIDAALMACEN SET FACTURADO = 'S', SERIEFAC_ = 1, NUMEROFAC_ = 7");
  struct Case {
    const char* name;
    uint8_t cobrado;
    const char* factura;
  } cases[] = {{"one of two collected", 0, "N"}, {"both collected", 1, "S"}, {"one uncollected again", 0, "N"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAlbaranVenta nota;
    nota.GetSerie()->SetSerie(1);
    nota.SetNumero(1);
    ASSERT_EQ(nota.Cargar(*q), 1);
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(nota.GetFacturado(), 1);
    nota.SetCobrado(c.cobrado);
    EXPECT_EQ(nota.Actualizar(*s), 1);
    EXPECT_EQ(Filas("SELECT COBRADO FROM FACTURA WHERE SERIE_ = 1 AND FACTURA_ = 7"), c.factura);
  }
  EXPECT_EQ(Textos(), "");
}

TEST_F(AlbaranVenta, HeaderReadsBackWhatWasStored) {
  auto a = Nota(3);
  a->PORDTO = 10;
  a->SUBTOTAL = 135;
  a->SetTotal(163.35);
  a->REFERENCIA = "REF-1";
  a->TRANSPORTISTA = "Transportes";
  a->NUMBULTOS = 4;
  a->GetVendedor().SetVendedor("0001");
  a->SetSincronizado(1);
  ASSERT_EQ(a->Insertar(*s), 1);
  EXPECT_EQ(Filas("SELECT COALESCE(FORMAPAGO_,'NULL')||'|'||COALESCE(CONDUCTOR,'NULL')||'|'||SINCRONIZADO||'|'||"
                  "SERVIDO||'|'||CAST(PORRETENCION AS INTEGER)||'|'||COALESCE(SUBCUENTA,'NULL') FROM SALIDAALMACEN"),
            "NULL|NULL|S|0|0|NULL");

  TAlbaranVenta b;
  b.GetSerie()->SetSerie(1);
  b.SetNumero(3);
  ASSERT_EQ(b.Cargar(*q), 1);
  EXPECT_EQ(b.GetNuevo(), 0);
  EXPECT_EQ(b.PORDTO, 10);
  EXPECT_EQ(b.SUBTOTAL, 135);
  EXPECT_DOUBLE_EQ(b.GetTotal(), 163.35);
  EXPECT_EQ(b.REFERENCIA, "REF-1");
  EXPECT_EQ(b.TRANSPORTISTA, "Transportes");
  EXPECT_EQ(b.NUMBULTOS, 4);
  EXPECT_EQ(b.GetAlmacen().GetCodigo(), "A01");
  EXPECT_EQ(b.GetCliente()->GetCliente(), 1);
  EXPECT_EQ(b.GetFecha().Val, EncodeDate(2026, 3, 4).Val);

  b.SetSincronizado(1);
  EXPECT_EQ(b.Actualizar(*s), 1);  // an update always stores SINCRONIZADO 'N'
  EXPECT_EQ(Filas("SELECT SINCRONIZADO FROM SALIDAALMACEN"), "N");

  TAlbaranVenta ninguna;  // a number that does not exist: 0, no longer new
  ninguna.GetSerie()->SetSerie(1);
  ninguna.SetNumero(99);
  EXPECT_EQ(ninguna.Cargar(*q), 0);
  EXPECT_EQ(ninguna.GetNuevo(), 0);
  EXPECT_EQ(ninguna.GetDescripcion(), "Albar\xC3\xA1n de Venta : 0001/0000099");
}

// A header that does not read names the document and fails the load.
TEST_F(AlbaranVenta, UnreadableHeaderIsShownAndRaised) {
  struct Case {
    int32_t tipo;
    const char* aviso;
  } cases[] = {{10, "SetDatos - Albar\xC3\xA1n de Venta: \n\n"}, {9, "SetDatos - Pedido de Venta: \n\n"}, {8, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tipo);
    avisos.Clear();
    TAlbaranVenta a;
    a.SetTipo(c.tipo);
    OpenSQL(*q, {"SELECT 'muchos' AS NUMBULTOS FROM RDB$DATABASE"});
    EXPECT_THROW(a.CargarDeDataSet(*q), Exception);
    q->Close();
    EXPECT_EQ(Textos().substr(0, std::string(c.aviso).size()), c.aviso);
    EXPECT_EQ(Textos().empty(), std::string(c.aviso).empty());
  }
}

TEST_F(AlbaranVenta, NegativePointsQuestionCancelsTheUpdate) {
  auto a = Nota(4);
  ASSERT_EQ(a->Insertar(*s), 1);
  a->GetCliente()->GetTarjetaFidelizacion().TFIDE_SALDO = -5;
  a->REFERENCIA = "cambiada";
  EXPECT_EQ(a->Actualizar(*s), 0);
  const auto m = avisos.Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].buttons, mbYesNoCancel);
  EXPECT_EQ(m[1].text, "Edici\xC3\xB3n cancelada");
  EXPECT_EQ(Filas("SELECT COALESCE(REFERENCIA, '') FROM SALIDAALMACEN"), "");
}

TEST_F(AlbaranVenta, DeleteRefusesMovedPointsAndTakesItsRows) {
  auto a = Nota(5);
  ASSERT_EQ(a->Insertar(*s), 1);
  t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES (10, 1, 5, 0)");
  t.Exec("INSERT INTO ORDEN_REPARACION (ORDEN_REPARACION_, TIPO_ALB_, SERIE_ALB_, NUMERO_ALB_, FINALIZADA, FACTURADA) "
         "VALUES (1, 10, 1, 5, 'S', 'S')");
  a->SetMovimientoPuntos(3);
  EXPECT_THROW(a->Eliminar(*s), Exception);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM SALIDAALMACEN"), "1");
  a->SetMovimientoPuntos(0);
  EXPECT_EQ(a->Eliminar(*s), 1);
  EXPECT_EQ(Filas("SELECT (SELECT COUNT(*) FROM SALIDAALMACEN)||'|'||(SELECT COUNT(*) FROM LINEASALIDA)||'|'||"
                  "FINALIZADA||FACTURADA FROM ORDEN_REPARACION"),
            "0|0|NN");
}

// Renumbering moves the document's own rows: an order renumbered from 5 to
// 6 leaves the delivery note 5 of the same series and its rows where they were.
TEST_F(AlbaranVenta, RenumberingMovesOnlyTheDocumentsOwnType) {
  for (int tipo : {9, 10}) {
    const std::string k = std::to_string(tipo) + ", 1, 5";
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (" + k + ")");
    t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES (" + k + ", 0)");
    t.Exec("INSERT INTO VAL_PROP_LIN_SAL (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_) VALUES (" + k +
           ", 0, 'A', 'P')");
    t.Exec("INSERT INTO REFERENCIASSALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ES, TIPO_REF, SERIE_REF, NUMERO_REF, "
           "NUM_LIN_REF, ES_REF) VALUES (" + k + ", 0, 'S', 8, 1, 1, 0, 'S')");
  }
  TAlbaranVenta pedido;
  pedido.SetTipo(9);
  pedido.GetSerie()->SetSerie(1);
  pedido.SetNumero(6);
  EXPECT_EQ(pedido.ActualizarNumeracion(*s, 1, 5), 1);
  for (const char* tabla : {"LINEASALIDA", "VAL_PROP_LIN_SAL", "REFERENCIASSALIDA"}) {
    SCOPED_TRACE(tabla);
    EXPECT_EQ(Filas(std::string("SELECT TIPO_||'-'||NUMERO_ FROM ") + tabla + " ORDER BY TIPO_"), "9-6|10-5");
  }
  EXPECT_EQ(Filas("SELECT TIPO_||'-'||NUMEROSALIDA_ FROM SALIDAALMACEN ORDER BY TIPO_"), "9-6|10-5");
}


// The documents a note's lines refer to come back keyed, by type: orders in
// one list, quotations in the other, nothing for other types.
TEST_F(AlbaranVenta, ReferencedOrdersAndQuotations) {
  // TIPO_REF, SERIE_REF, NUMERO_REF and the line of both sides.
  const char* referencias[] = {"9, 1, 4, 0", "9, 1, 4, 1", "8, 2, 6, 0", "13, 1, 7, 0", "10, 1, 8, 0"};
  for (const char* r : referencias)
    t.Exec(std::string("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN, TIPO_, SERIE_, "
                       "NUMERO_, ES, NUM_LIN_REF, ES_REF) SELECT ") +
           r + ", 10, 1, 3, 'S', 0, 'S' FROM RDB$DATABASE");
  auto a = Nota(3);
  struct Case {
    const char* name;
    bool pedidos;
    const char* esperado;  // class type/series/number of each document
  } cases[] = {{"orders", true, "TPedidoCliente 9/1/4"}, {"quotations", false, "TPresupuesto 8/2/6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<TAlbaranVenta>> lista;
    if (c.pedidos) a->CargarDocumentosReferenciados(*s, lista);
    else a->CargarPresupuestosReferenciados(*s, lista);
    std::string r;
    for (const auto& d : lista)
      r += (r.empty() ? "" : ",") + d->GetNombreClase() + " " + std::to_string(d->GetTipo()) + "/" +
           std::to_string(d->GetSerie()->GetSerie()) + "/" + std::to_string(d->GetNumero());
    EXPECT_EQ(r, c.esperado);
  }
}

}  // namespace
