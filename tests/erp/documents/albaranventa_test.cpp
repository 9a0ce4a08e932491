// Sales delivery notes against a real embedded database: the advance test
// at two decimals, refusals that write nothing against failures after a
// write that raise for the caller's rollback, the invoice's collected flag
// from its notes, the invoice data of a note held by an invoice, the
// header read back (with the customer's Intrastat terms), renumbering with the document's own type, the description,
// and lines loaded with their articles, variants and extended texts.
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <string>
#include <vector>

#include "claves.h"
#include "customers/cliente.h"
#include "customers/posiblecliente.h"
#include "customers/tarjetafidelizacion.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/pack.h"
#include "erp/articles/vendedor.h"
#include "erp/avisos.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocliente.h"
#include "erp/documents/presupuesto.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/filas.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/stringlist.h"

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
    EXPECT_EQ(Textos(), "Save - Albar\xC3\xA1n de Venta: \n\n\xC2\xA1"
                        "El almac\xC3\xA9n indicado no existe!");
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
  for (int n : {5, 6, 8})
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (10, 1, " + std::to_string(n) + ")");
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

// An invoiced note held by an invoice object takes the invoice's series,
// number and date over its columns, with either reader; a note not invoiced
// keeps what it had.
TEST_F(AlbaranVenta, HoldingInvoiceGivesTheInvoiceData) {
  for (const char* fila : {"50, 'S'", "51, 'N'"})
    t.Exec(std::string(
               "INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, FACTURADO, CLIENTE_, ALMACEN_, SERIEFAC_, "
               "NUMEROFAC_, FECHAFAC) VALUES (10, 1, ") +
           fila + ", 1, 'A01', 1, 7, '2026-05-01')");
  TFacturaSalidaAlmacen factura;
  factura.GetSerie()->SetSerie(2);
  factura.SetNumero(9);
  factura.SetFechaFactura(EncodeDate(2027, 4, 2));
  struct Case {
    const char* name;
    int32_t numero;
    bool retenida;         // held by the invoice object
    const char* esperado;  // SERIEFAC_/NUMEROFAC_/FECHAFAC after loading
  } cases[] = {
      {"invoiced, held", 50, true, "2/9/02/04/2027"},
      {"invoiced, not held", 50, false, "1/7/01/05/2026"},
      {"not invoiced, held", 51, true, "5/55/03/03/2020"},
  };
  const struct {
    const char* name;
    int (TAlbaranVenta::*cargar)(TIBQuery&);
  } lectores[] = {{"Cargar", &TAlbaranVenta::Cargar}, {"CargarCabecera", &TAlbaranVenta::CargarCabecera}};
  for (const auto& c : cases)
    for (const auto& l : lectores) {
      SCOPED_TRACE(std::string(c.name) + " / " + l.name);
      TAlbaranVenta nota;
      nota.GetSerie()->SetSerie(1);
      nota.SetNumero(c.numero);
      nota.SetSerieFactura(5);
      nota.SetNumeroFactura(55);
      nota.SetFechaFactura(EncodeDate(2020, 3, 3));
      if (c.retenida) nota.SetFacturaContenedora(&factura);
      ASSERT_EQ((nota.*l.cargar)(*q), 1);
      EXPECT_EQ(std::to_string(nota.SERIEFAC_) + "/" + std::to_string(nota.NUMEROFAC_) + "/" + DateToStr(nota.FECHAFAC),
                c.esperado);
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

// A loaded note gives its customer the Intrastat terms of its declaration
// header (none read as empty and 0) and each line its extended text.
TEST_F(AlbaranVenta, LoadReadsIntrastatTermsAndExtendedText) {
  for (int n : {40, 41})
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (10, 1, " +
           std::to_string(n) + ", 1, 'A01')");
  t.Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_, NATURALEZA_, TRANSPORTE_, "
         "PUERTO_, REG_) VALUES ('S', 10, 1, 40, 0, 'EXW', 11, 3, 4, 1)");
  // The other side's declaration of the same key is not this note's.
  t.Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_) VALUES ('E', 10, 1, 41, 0, "
         "'FOB')");
  t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, TEXTO_AMP) VALUES "
         "(10, 1, 40, 0, 'CAFE', 1, 'uno' || ASCII_CHAR(10) || 'dos')");
  t.Exec(
      "INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD) VALUES (10, 1, 41, 0, 'CAFE', 1)");
  struct Case {
    int32_t numero;
    const char* intrastat;  // terms|nature|transport|port|regime
    const char* texto;      // the line's text lines, "/"-joined
  } cases[] = {{40, "EXW|11|3|4|1", "uno/dos"}, {41, "|0|0|0|0", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numero);
    TAlbaranVenta nota;
    nota.GetSerie()->SetSerie(1);
    nota.SetNumero(c.numero);
    ASSERT_EQ(nota.Cargar(*q), 1);
    const TCliente& k = *nota.GetCliente();
    EXPECT_EQ(k.INTST_CONDICIONES_ + "|" + std::to_string(k.INTST_NATURALEZA_) + "|" +
                  std::to_string(k.INTST_TRANSPORTE_) + "|" + std::to_string(k.INTST_PUERTO_) + "|" +
                  std::to_string(k.INTST_REG_),
              c.intrastat);
    ASSERT_EQ(nota.GetNumLineas(), 1);
    const TStringList& texto = nota.GetLinea(0).GetTextoAmpliado();
    std::string r;
    for (int i = 0; i < texto.Count(); ++i) r += (i ? "/" : "") + texto[i];
    EXPECT_EQ(r, c.texto);
  }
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

// Renumbering moves the document's own rows, its attached files too: an
// order renumbered from 5 to 6 leaves the delivery note 5 of the same series
// and its rows where they were.
TEST_F(AlbaranVenta, RenumberingMovesOnlyTheDocumentsOwnType) {
  for (int tipo : {9, 10}) {
    const std::string k = std::to_string(tipo) + ", 1, 5";
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (" + k + ")");
    t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES (" + k + ", 0)");
    t.Exec("INSERT INTO VAL_PROP_LIN_SAL (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_) VALUES (" + k +
           ", 0, 'A', 'P')");
    t.Exec("INSERT INTO REFERENCIASSALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ES, TIPO_REF, SERIE_REF, NUMERO_REF, "
           "NUM_LIN_REF, ES_REF) VALUES (" +
           k + ", 0, 'S', 8, 1, 1, 0, 'S')");
    t.Exec("INSERT INTO FICHERO_SALIDAALMACEN (TIPO_, SERIE_, NUMERO_, DESCRIPCION) VALUES (" + k + ", 'plano')");
  }
  TAlbaranVenta pedido;
  pedido.SetTipo(9);
  pedido.GetSerie()->SetSerie(1);
  pedido.SetNumero(6);
  EXPECT_EQ(pedido.ActualizarNumeracion(*s, 1, 5), 1);
  for (const char* tabla : {"LINEASALIDA", "VAL_PROP_LIN_SAL", "REFERENCIASSALIDA", "FICHERO_SALIDAALMACEN"}) {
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
    EXPECT_EQ(ClavesDocumentos(lista), c.esperado);
  }
}

// A line of `articulo` with its amounts, owned by `d`.
TLineaAlmacen& Linea(TAlbaranVenta& d, const std::string& articulo, double cantidad, double importe = 0) {
  auto l = std::make_unique<TLineaAlmacen>();
  l->GetArticulo().SetCodigo(articulo);
  l->CANTIDAD = cantidad;
  l->IMPORTETOTAL = importe;
  l->SetSalidaAlmacen(&d);
  l->Propietario = &d;
  return *d.AnadirLinea(std::move(l));
}

TEST_F(AlbaranVenta, TotalsTakeTheHeaderDiscountAndTheMargin) {
  struct Case {
    const char* name;
    double pordto, portes;
    std::vector<double> importes;
    double coste;  // per line, quantity 1
    double importeDto, subtotal, totalBase, margen;
  } cases[] = {
      {"discount 10 on 100 + 50", 10, 0, {100, 50}, 0, 15, 135, 135, 100},
      {"no lines: carriage only, margin 100", 0, 12.345, {}, 0, 0, 0, 12.35, 100},
      {"margin over cost", 0, 0, {100}, 80, 0, 100, 100, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAlbaranVenta a;
    a.PORDTO = c.pordto;
    a.PORTES = c.portes;
    a.NUMBULTOS = 7;
    for (double importe : c.importes) Linea(a, "CAFE", 1, importe).GetArticulo().preciocoste = c.coste;
    a.CalcularTotales(*q);
    EXPECT_DOUBLE_EQ(a.IMPORTEDTO, c.importeDto);
    EXPECT_DOUBLE_EQ(a.SUBTOTAL, c.subtotal);
    EXPECT_DOUBLE_EQ(a.TOTALBASE, c.totalBase);
    EXPECT_DOUBLE_EQ(a.GetPorcentajeMargen(), c.margen);
    EXPECT_EQ(a.NUMBULTOS, 7);  // no line has packages
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  }
}

TEST_F(AlbaranVenta, CascadedLineDiscounts) {
  struct Case {
    double dto, dto2, dto3, dto4;
    double imp, imp2, imp3, imp4;
  } cases[] = {{10, 5, 0, 0, 6, 2.7, 0, 0}, {0, 0, 0, 10, 0, 0, 0, 6}, {50, 50, 50, 50, 30, 15, 7.5, 3.75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dto);
    TAlbaranVenta a;
    TLineaAlmacen& l = Linea(a, "CAFE", 3);
    l.PRECIO = 20;
    l.DTO = c.dto;
    l.DTO2 = c.dto2;
    l.DTO3 = c.dto3;
    l.DTO4 = c.dto4;
    a.CalcularDescuentosLinea(l);
    EXPECT_NEAR(l.IMPDTO, c.imp, 1e-9);
    EXPECT_NEAR(l.IMPDTO2, c.imp2, 1e-9);
    EXPECT_NEAR(l.IMPDTO3, c.imp3, 1e-9);
    EXPECT_NEAR(l.IMPDTO4, c.imp4, 1e-9);
  }
}

// Stock moves once per direction, only for a stored note; a pack line moves
// the pack article and each component by its factor.
TEST_F(AlbaranVenta, StockMovesOnceWithPacks) {
  for (const char* art : {"CAFE", "ENSALADA", "REFRESCO", "PACKBIEN"})
    t.Exec(std::string("UPDATE OR INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + art +
           "', 'A01', 100) MATCHING (ARTICULO_, ALMACEN_)");
  const std::string stock =
      "SELECT LIST(ARTICULO_ || '=' || CAST(STOCK AS INTEGER), ' ') FROM (SELECT ARTICULO_, STOCK FROM ARTALMACEN "
      "WHERE ALMACEN_ = 'A01' AND ARTICULO_ IN ('CAFE', 'ENSALADA', 'REFRESCO', 'PACKBIEN') ORDER BY ARTICULO_)";
  auto a = Nota(9);
  Linea(*a, "CAFE", 3);
  TLineaAlmacen& pack = Linea(*a, "PACKBIEN", 2);
  auto p = std::make_unique<TPack>();
  for (auto [codigo, factor] : {std::pair{"ENSALADA", 1.0}, std::pair{"REFRESCO", 2.0}}) {
    auto& c = p->Componentes.emplace_back(std::make_unique<TArticulo>());
    c->SetCodigo(codigo);
    c->factor = factor;
  }
  pack.Kit = std::move(p);
  a->AplicarStock(*s);  // not stored yet: nothing moves
  EXPECT_EQ(a->GetStock(), 0);
  EXPECT_EQ(Filas(stock), "CAFE=100 ENSALADA=100 PACKBIEN=100 REFRESCO=100");
  ASSERT_EQ(a->Insertar(*s), 1);
  struct Paso {
    const char* name;
    bool aplicar;
    const char* esperado;
    const char* columna;
  } pasos[] = {
      {"apply", true, "CAFE=97 ENSALADA=98 PACKBIEN=98 REFRESCO=96", "S"},
      {"apply again", true, "CAFE=97 ENSALADA=98 PACKBIEN=98 REFRESCO=96", "S"},
      {"revert", false, "CAFE=100 ENSALADA=100 PACKBIEN=100 REFRESCO=100", "N"},
      {"revert again", false, "CAFE=100 ENSALADA=100 PACKBIEN=100 REFRESCO=100", "N"},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.name);
    if (p.aplicar) a->AplicarStock(*s);
    else a->RevertirStock(*s);
    EXPECT_EQ(Filas(stock), p.esperado);
    EXPECT_EQ(Filas("SELECT STOCK || SINCRONIZADO FROM SALIDAALMACEN WHERE TIPO_ = 10 AND NUMEROSALIDA_ = 9"),
              std::string(p.columna) + "N");
  }
}

// A note served from an order's pack line takes the pack with the line:
// applying its stock moves the pack and each component by its factor.
TEST_F(AlbaranVenta, ANoteServedFromAPackLineMovesItsComponents) {
  for (const char* art : {"ENSALADA", "REFRESCO", "PACKBIEN"})
    t.Exec(std::string("UPDATE OR INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + art +
           "', 'A01', 100) MATCHING (ARTICULO_, ALMACEN_)");
  TPedidoCliente pedido;
  pedido.GetSerie()->SetSerie(1);
  pedido.SetNumero(4);
  pedido.GetCliente()->SetCliente(1);
  pedido.GetAlmacen().SetCodigo("A01");
  auto l = std::make_unique<TLineaAlmacen>();
  l->GetArticulo().SetCodigo("PACKBIEN");
  ASSERT_GT(l->GetArticulo().Consultar(*q), 0);
  l->CANTIDAD = 3;
  l->SetNumLin(0);
  CargarPackLinea(*l, *q);
  ASSERT_NE(l->Kit, nullptr);
  TLineaAlmacen& linea = *pedido.AnadirLinea(std::move(l));

  TAlbaranVenta nota;
  ASSERT_EQ(nota.ServirLinea(&linea, *q, 2), 1);
  nota.Guardar(*s);
  nota.AplicarStock(*s);
  EXPECT_EQ(Filas("SELECT LIST(ARTICULO_ || '=' || CAST(STOCK AS INTEGER), ' ') FROM (SELECT ARTICULO_, STOCK FROM "
                  "ARTALMACEN WHERE ALMACEN_ = 'A01' AND ARTICULO_ IN ('ENSALADA', 'REFRESCO', 'PACKBIEN') ORDER BY "
                  "ARTICULO_)"),
            "ENSALADA=98 PACKBIEN=98 REFRESCO=96");
  EXPECT_EQ(Textos(), "");
}

// Serving the first line of an order addressed to a prospect with no
// customer yet: the prospect becomes customer 1 of an empty customer table,
// the note is stored before the line is added, and the two lines refer to
// each other.
// Order 4 of series 1 addressed to prospect 5 (no customer yet), with one
// line of 10 CAFE; its rows are written, not committed, on t's transaction.
struct PedidoDePosible {
  explicit PedidoDePosible(TestDb& t) {
    t.Exec("INSERT INTO SERIE (SERIE_, SIGALBARANVENTA, SIGPEDIDOVENTA) VALUES (1, 1, 1)");
    t.Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A01', 'Central')");
    t.Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, NIF) VALUES (5, 'Eventos Costa', 'B29')");
    auto q = t.Query();
    pedido.GetSerie()->SetSerie(1);
    pedido.SetNumero(4);
    pedido.GetAlmacen().SetCodigo("A01");
    pedido.GetPosibleCliente().SetCodigo(5);
    EXPECT_EQ(pedido.GetPosibleCliente().Consultar(*q), 1);
    auto l = std::make_unique<TLineaAlmacen>();
    l->GetArticulo().SetCodigo("CAFE");
    l->CANTIDAD = 10;
    l->SetSalidaAlmacen(&pedido);
    l->Propietario = &pedido;
    l->SetNumLin(0);
    origen = pedido.AnadirLinea(std::move(l));
  }
  TPedidoCliente pedido;
  TLineaAlmacen* origen = nullptr;
};

TEST(AlbaranVentaServir, ProspectBecomesCustomerOne) {
  TestDb t(schema::Kind::Hotel, false);
  Avisos avisos;
  PedidoDePosible p(t);
  TLineaAlmacen& origen = *p.origen;
  auto q = t.Query();

  TAlbaranVenta nota;
  EXPECT_EQ(nota.ServirLinea(&origen, *q, 4), 1);
  EXPECT_EQ(nota.GetCliente()->GetCliente(), 1);
  EXPECT_EQ(nota.GetCliente()->GetNombre(), "Eventos Costa");
  EXPECT_EQ(nota.GetNumLineas(), 1);
  EXPECT_EQ(nota.GetLinea(0).CANTIDAD, 4);
  EXPECT_EQ(origen.CANT_SERVIDA, 4);
  EXPECT_EQ(Unidas(::Filas(t, "SELECT CLIENTE_ || '|' || NOMBRE FROM CLIENTE"), "|"), "1|Eventos Costa");
  EXPECT_EQ(Unidas(::Filas(t, "SELECT CLIENTE_ FROM POSIBLECLIENTE WHERE POSIBLECLIENTE_ = 5"), "|"), "1");
  EXPECT_EQ(Unidas(::Filas(t, "SELECT TIPO_ || '-' || NUMEROSALIDA_ || '-' || CLIENTE_ FROM SALIDAALMACEN"), "|"),
            "10-1-1");
  EXPECT_EQ(Unidas(::Filas(t, "SELECT COUNT(*) FROM REFERENCIASSALIDA"), "|"), "2");
  EXPECT_NE(avisos.Textos().find("ha sido traspasado a la tabla clientes \ncon c\xC3\xB3"
                                 "digo '1'"),
            std::string::npos)
      << avisos.Textos();

  // A second note for the same order line of a fully served source takes nothing.
  origen.SERVIDO = 1;
  TAlbaranVenta otra;
  EXPECT_EQ(otra.ServirLinea(&origen, *q, 1), 0);
  EXPECT_EQ(otra.GetNumLineas(), 0);
}

// Another connection holds customer code 1 (written, not committed) when the
// prospect becomes a customer: it takes code 2 instead, and the rows the
// note's transaction wrote before stay.
TEST(AlbaranVentaServir, ProspectTakesTheNextFreeCodeWhenAnotherWriterHoldsTheFirst) {
  TestDb t(schema::Kind::Hotel, false);
  t.tr.Params = {"read_committed", "rec_version", "nowait"};
  Avisos avisos;
  PedidoDePosible p(t);
  OtraConexion otra(t.path);
  otra.tr.StartTransaction();
  ExecSQL(otra.s, {"INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (1, 'Otra llamada')"});
  auto q = t.Query();

  TAlbaranVenta nota;
  EXPECT_EQ(nota.ServirLinea(p.origen, *q, 4), 1);
  EXPECT_EQ(nota.GetCliente()->GetCliente(), 2);
  t.tr.Commit();
  otra.tr.Rollback();
  EXPECT_EQ(Unidas(::Filas(t, "SELECT CLIENTE_ || '|' || NOMBRE FROM CLIENTE"), "|"), "2|Eventos Costa");
  EXPECT_EQ(Unidas(::Filas(t, "SELECT CLIENTE_ FROM POSIBLECLIENTE WHERE POSIBLECLIENTE_ = 5"), "|"), "2");
  EXPECT_EQ(Unidas(::Filas(t, "SELECT TIPO_ || '-' || NUMEROSALIDA_ || '-' || CLIENTE_ FROM SALIDAALMACEN"), "|"),
            "10-1-2");
  EXPECT_EQ(Unidas(::Filas(t, "SELECT NOMBRE FROM ALMACEN WHERE ALMACEN_ = 'A01'"), "|"), "Central");
}

// The stored lines come back one per line: the quantity by the document's
// type, ordered state 1 but for quotations, a line's property rows folded
// into one selected variant; the count is that of the rows read.
TEST_F(AlbaranVenta, LinesLoadWithTheirQuantityAndVariant) {
  struct Linea {
    int32_t tipo, numLin;
    const char* articulo;
    double cantidad, servida, pedida;
    int32_t pedido;
  } lineas[] = {
      {10, 0, "CAFE", 5, 0, 0, 0}, {10, 1, "CAFE", 5, 2, 0, 0}, {10, 2, "CAMISETA", 1, 0, 0, 0},
      {9, 0, "CAFE", 5, 0, 0, 0},  {9, 1, "CAFE", 5, 0, 3, 0},  {8, 0, "CAFE", 5, 0, 4, 2},
  };
  for (int tipo : {8, 9, 10})
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (" +
           std::to_string(tipo) + ", 1, 20, 1, 'A01')");
  for (const Linea& l : lineas)
    t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_SERVIDA, CANT_PEDIDA, "
           "PEDIDO) VALUES (" +
           std::to_string(l.tipo) + ", 1, 20, " + std::to_string(l.numLin) + ", '" + l.articulo + "', " +
           std::to_string(l.cantidad) + ", " + std::to_string(l.servida) + ", " + std::to_string(l.pedida) + ", " +
           std::to_string(l.pedido) + ")");
  for (const char* v : {"'COLOR', 'A', 'Azul'", "'TALLA', 'L', 'L'"})
    t.Exec(std::string("INSERT INTO VAL_PROP_LIN_SAL (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, VALOR_, "
                       "VALOR_LIN) VALUES (10, 1, 20, 2, 'CAMISETA', ") +
           v + ")");
  struct Case {
    int32_t tipo;
    int filas;
    const char* lineas;  // quantity/ordered state of each line
  } cases[] = {{10, 4, "5/1 2/1 1/1"}, {9, 2, "5/1 3/1"}, {8, 1, "5/2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tipo);
    std::unique_ptr<TAlbaranVenta> d;
    if (c.tipo == 9) d = std::make_unique<TPedidoCliente>();
    else if (c.tipo == 8) d = std::make_unique<TPresupuesto>();
    else d = std::make_unique<TAlbaranVenta>();
    d->GetSerie()->SetSerie(1);
    d->SetNumero(20);
    EXPECT_EQ(d->CargarLineas(*q), c.filas);
    q->Close();
    std::string r;
    for (int32_t i = 0; i < d->GetNumLineas(); ++i)
      r.append(i ? " " : "")
          .append(FormatFloat("0", d->GetLinea(i).CANTIDAD) + "/" + std::to_string(d->GetLinea(i).PEDIDO));
    EXPECT_EQ(r, c.lineas);
  }
  TAlbaranVenta nota;
  nota.GetSerie()->SetSerie(1);
  nota.SetNumero(20);
  ASSERT_EQ(nota.Cargar(*q), 1);
  ASSERT_EQ(nota.GetNumLineas(), 3);
  const TDesglose* variante = nota.GetLinea(2).GetArticulo().GetDesgloses().GetSeleccionado();
  ASSERT_NE(variante, nullptr);
  EXPECT_EQ(variante->Valores.size(), 2u);
  EXPECT_EQ(variante->GetDescripcionValores(), "Azul, L");
}

// Lines of different articles, in turns, each read with its own article's
// row, while a name both tables have (IVA) reads the line's value.
TEST_F(AlbaranVenta, EachLineReadsItsOwnArticle) {
  t.Exec("UPDATE ARTICULO SET NOMBRE = 'Cafe solo' WHERE ARTICULO_ = 'CAFE'");
  t.Exec("UPDATE ARTICULO SET NOMBRE = 'Refresco de cola' WHERE ARTICULO_ = 'REFRESCO'");
  t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (10, 1, 22, 1, 'A01')");
  struct Linea {
    const char* articulo;
    double iva;
    const char* nombre;
  } lineas[] = {{"CAFE", 10, "Cafe solo"},
                {"REFRESCO", 21, "Refresco de cola"},
                {"CAFE", 4, "Cafe solo"},
                {"REFRESCO", 0, "Refresco de cola"}};
  for (int i = 0; i < 4; ++i)
    t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, IVA) VALUES (10, 1, 22, " +
           std::to_string(i) + ", '" + lineas[i].articulo + "', 1, " + std::to_string(lineas[i].iva) + ")");
  TAlbaranVenta nota;
  nota.GetSerie()->SetSerie(1);
  nota.SetNumero(22);
  ASSERT_EQ(nota.CargarLineas(*q), 4);
  q->Close();
  ASSERT_EQ(nota.GetNumLineas(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TLineaAlmacen& l = nota.GetLinea(i);
    EXPECT_EQ(l.GetArticulo().GetCodigo(), lineas[i].articulo);
    EXPECT_EQ(l.GetArticulo().GetNombre(), lineas[i].nombre);
    EXPECT_DOUBLE_EQ(l.IVA, lineas[i].iva);
  }
}

// A note stored with two lines and an advance of its own reads back whole;
// with its first line removed and stored again, the other line takes
// position 0 and the advance is still the note's, once.
TEST_F(AlbaranVenta, LinesAndAdvanceRoundTrip) {
  auto a = Nota(31);
  a->GetAnticipos().push_back(std::make_unique<TVtoAnticipoCobro>());
  TVtoAnticipoCobro& anticipo = *a->GetAnticipos().back();
  anticipo.Importe = 40;
  anticipo.SetFecha(EncodeDate(2026, 3, 4));
  anticipo.SetConceptoCartera(1);
  ASSERT_EQ(a->Insertar(*s), 1);
  for (const char* l : {"0, 'CAFE', 3", "1, 'REFRESCO', 2"})
    t.Exec(std::string(
               "INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD) VALUES (10, 1, 31, ") +
           l + ")");
  const std::string lineas =
      "SELECT NUM_LIN || ':' || TRIM(ARTICULO_) FROM LINEASALIDA WHERE TIPO_ = 10 AND NUMERO_ = 31 "
      "ORDER BY NUM_LIN";
  const std::string anticipos =
      "SELECT CAST(V.IMPORTE AS INTEGER) || '|' || V.CONCEPTO FROM VTOANTICOBRO A JOIN VENCIMIENTO V ON "
      "V.VENCIMIENTO_ = A.VENCIMIENTO_ WHERE A.TIPO_ = 10 AND A.SERIE_ = 1 AND A.NUMEROSALIDA_ = 31";
  const std::string anticipo40 = "40|Anticipo Albar\xC3\xA1n 0001/0000031";

  struct Paso {
    const char* name;
    bool quitarPrimera;  // remove the first line and store before loading
    const char* lineas;  // articles of the loaded note, in order
    const char* filas;   // LINEASALIDA rows
  } pasos[] = {
      {"stored", false, "CAFE REFRESCO", "0:CAFE|1:REFRESCO"},
      {"first line removed", true, "REFRESCO", "0:REFRESCO"},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.name);
    if (p.quitarPrimera) {
      a->GetLineas().erase(a->GetLineas().begin());
      EXPECT_EQ(a->Actualizar(*s), 1);
    }
    a = Nota(31);
    ASSERT_EQ(a->Cargar(*q), 1);
    EXPECT_FALSE(q->Active());
    std::string cargadas;
    for (int32_t i = 0; i < a->GetNumLineas(); ++i)
      cargadas += (i ? " " : "") + a->GetLinea(i).GetArticulo().GetCodigo();
    EXPECT_EQ(cargadas, p.lineas);
    EXPECT_EQ(Filas(lineas), p.filas);
    ASSERT_EQ(a->GetAnticipos().size(), 1u);
    EXPECT_EQ(a->GetAnticipos()[0]->Importe, 40);
    EXPECT_EQ(a->GetAnticipos()[0]->Documento, a.get());
    EXPECT_TRUE(a->GetAnticiposReferenciados().empty());
    EXPECT_EQ(Filas(anticipos), anticipo40);
  }
  EXPECT_EQ(a->Eliminar(*s), 1);
  EXPECT_EQ(Filas(anticipos), "");
  EXPECT_EQ(Filas(lineas), "");
}

}  // namespace
