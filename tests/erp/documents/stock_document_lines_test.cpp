// The lines of every stock document class against a real embedded database:
// sales delivery notes, customer orders, sales quotations, goods receipts,
// purchase orders and purchase quotations store their lines, load them back
// as they were stored, and keep each stored line's dependent rows with it
// when lines go; lines taken over from another document carry the amounts
// of the quantity taken, and an empty document taking them starts from the
// source. Each case works on documents of series 1 of its own, with the
// seed's documents gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/kit.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/avisos.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocliente.h"
#include "erp/documents/pedidocompra.h"
#include "erp/documents/presupuesto.h"
#include "erp/documents/propuestacompra.h"
#include "erp/filas.h"
#include "foundation/serie.h"
#include "platform/formats.h"
#include "platform/stringlist.h"

namespace {

// One stock document of any class, keyed (series 1), with the customer,
// supplier and warehouse of the seed.
struct Documento {
  const char* nombre;
  int32_t tipo;
  bool entrada;
  std::function<std::unique_ptr<TDocumento>()> crear;

  std::unique_ptr<TDocumento> Nuevo(int32_t numero) const {
    std::unique_ptr<TDocumento> d = crear();
    d->GetSerie()->SetSerie(1);
    d->SetNumero(numero);
    if (auto* e = dynamic_cast<TEntradaAlmacen*>(d.get())) {
      e->GetProveedor().SetCodigo("PROV0001");
      e->GetAlmacen().SetCodigo("A01");
    } else {
      auto& s = dynamic_cast<TSalidaAlmacen&>(*d);
      s.GetCliente()->SetCliente(1);
      s.GetAlmacen().SetCodigo("A01");
    }
    return d;
  }
  const char* Lineas() const { return entrada ? "LINEAENTRADA" : "LINEASALIDA"; }
  const char* Referencias() const { return entrada ? "REFERENCIASENTRADA" : "REFERENCIASSALIDA"; }
  const char* Cabecera() const { return entrada ? "ENTRADAALMACEN" : "SALIDAALMACEN"; }
  const char* Numero() const { return entrada ? "NUMEROENTRADA_" : "NUMEROSALIDA_"; }
  const char* Es() const { return entrada ? "E" : "S"; }
};

template <class D>
std::function<std::unique_ptr<TDocumento>()> Crear() {
  return [] { return std::make_unique<D>(); };
}

const Documento kDocumentos[] = {
    {"sales delivery note", 10, false, Crear<TAlbaranVenta>()},
    {"customer order", 9, false, Crear<TPedidoCliente>()},
    {"sales quotation", 8, false, Crear<TPresupuesto>()},
    {"goods receipt", 10, true, Crear<TAlbaranCompra>()},
    {"purchase order", 9, true, Crear<TPedidoCompra>()},
    {"purchase quotation", 8, true, Crear<TPropuestaCompra>()},
};

TLineasAlmacen& LineasDe(TDocumento& d) {
  if (auto* e = dynamic_cast<TEntradaAlmacen*>(&d)) return e->GetLineas();
  return dynamic_cast<TSalidaAlmacen&>(d).GetLineas();
}

// What a line holds that its document stores, as one text.
std::string Describir(const TLineaAlmacen& l) {
  auto n = [](double v) { return FormatFloat("0.####", v); };
  const TDesglose* variante = l.GetArticulo().GetDesgloses().GetSeleccionado();
  std::string texto;
  for (int i = 0; i < l.GetTextoAmpliado().Count(); ++i) texto += (i ? "/" : "") + l.GetTextoAmpliado()[i];
  return l.GetArticulo().GetCodigo() + " '" + l.CONCEPTO + "' " + n(l.CANTIDAD) + "x" + n(l.PRECIO) + " servida " +
         n(l.CANT_SERVIDA) + " pedida " + n(l.CANT_PEDIDA) + " dto " + n(l.DTO) + "/" + n(l.IMPDTO) + "+" + n(l.DTO2) +
         "/" + n(l.IMPDTO2) + " base " + n(l.BASE) + " total " + n(l.IMPORTETOTAL) + " iva " + n(l.IVA) + "/" +
         n(l.CUANTIAIVA) + " '" + l.COMENTARIO + "' [" + texto + "] tarifa " + l.tarifa + " cajas " + n(l.CAJAS) +
         " bultos " + std::to_string(l.BULTOSLIN) + " coste " + n(l.GetArticulo().preciocoste) + " variante " +
         (variante ? variante->GetDescripcionValores() : "-") + " kit " + (l.Kit ? l.Kit->GetCodigo() : "-") +
         " factura '" + l.INFO_ADICIONAL + "'";
}

std::string Describir(TDocumento& d) {
  std::string r;
  for (const auto& l : LineasDe(d)) r.append(r.empty() ? "" : "\n").append(Describir(*l));
  return r;
}

class StockDocumentLines : public PruebaConBase {
 protected:
  void SetUp() override {
    SinDocumentosDeVenta(t);
    for (const char* tabla : {"LINEAENTRADA", "ENTRADAALMACEN", "VAL_PROP_LIN_ENT"})
      t.ExecCommitted(std::string("DELETE FROM ") + tabla);
  }
  // "n:ARTICLE" of each stored line of the document, in order.
  std::string Filas(const Documento& d, int32_t numero) {
    return PruebaConBase::Filas(std::string("SELECT NUM_LIN || ':' || TRIM(ARTICULO_) FROM ") + d.Lineas() +
                                " WHERE TIPO_ = " + std::to_string(d.tipo) +
                                " AND SERIE_ = 1 AND NUMERO_ = " + std::to_string(numero) + " ORDER BY NUM_LIN");
  }
  // A stored document with its header and a line per article, each line
  // referring to line n of quotation 20/1/99 of its side, n its position.
  void Guardado(const Documento& d, int32_t numero, std::initializer_list<const char*> articulos) {
    const std::string k = std::to_string(d.tipo) + ", 1, " + std::to_string(numero);
    if (d.entrada)
      t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_) VALUES (" + k +
             ", 'PROV0001', 'A01')");
    else
      t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (" + k +
             ", 1, 'A01')");
    int n = 0;
    for (const char* a : articulos) {
      const std::string linea = k + ", " + std::to_string(n++);
      t.Exec(std::string("INSERT INTO ") + d.Lineas() +
             " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD) " + "VALUES (" + linea + ", '" + a +
             "', '" + a + "', 1)");
      t.Exec(std::string("INSERT INTO ") + d.Referencias() +
             " (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES, ES_REF) VALUES (" +
             linea + ", 20, 1, 99, " + std::to_string(n - 1) + ", '" + d.Es() + "', '" + d.Es() + "')");
    }
  }
  // A line of the article read from the database, `cantidad` at `precio`,
  // appended to the document; a pack article's line holds its pack.
  TLineaAlmacen& Linea(TDocumento& d, const char* articulo, double cantidad, double precio) {
    auto l = std::make_unique<TLineaAlmacen>();
    l->GetArticulo().SetCodigo(articulo);
    EXPECT_GT(l->GetArticulo().Consultar(*q), 0) << articulo;
    l->CONCEPTO = articulo;
    l->CANTIDAD = cantidad;
    l->PRECIO = precio;
    l->BASE = l->IMPORTETOTAL = cantidad * precio;
    CargarPackLinea(*l, *q);
    TLineaAlmacen& r = *l;
    if (auto* e = dynamic_cast<TEntradaAlmacen*>(&d)) e->AnadirLinea(std::move(l));
    else dynamic_cast<TSalidaAlmacen&>(d).AnadirLinea(std::move(l));
    return r;
  }
  // Variant `i` of the seed's CAMISETA (colour and size) selected.
  static void Variante(TLineaAlmacen& l, int i) { l.GetArticulo().GetDesgloses().GetElemento(i)->Seleccionado = true; }
  // A line of one document taken over by another (served, ordered, bought)
  // and what the new line carries.
  using Tomar = std::function<int(TDocumento& origen, TLineaAlmacen& linea, TDocumento& destino)>;
  struct Toma {
    const char* name;
    const Documento& origen;
    const Documento& destino;
    double cantidad, hecha;  // of the source line: its quantity and what was served or ordered before
    Tomar tomar;
    const char* importes;  // the new line: quantity, discount amount, base, VAT; the document's TOTALBASE
  };
  // Every way a document takes lines over from another, each on an empty
  // document: the source lines are 5 (a receipt's or a purchase quotation's
  // 10) at 10 with 10 % off and 10 % VAT; a purchase order buying a sales
  // line takes the article's cost (6) without discounts.
  std::vector<Toma> Tomas() {
    return {
        {"a note serves 2 of an order line", kDocumentos[1], kDocumentos[0], 5, 0,
         [&](TDocumento&, TLineaAlmacen& l, TDocumento& d) {
           return dynamic_cast<TAlbaranVenta&>(d).ServirLinea(&l, *q, 2);
         },
         "2 dto 2 base 18 iva 1.8 | 18"},
        {"an order takes 2 of a quotation line", kDocumentos[2], kDocumentos[1], 5, 0,
         [&](TDocumento&, TLineaAlmacen& l, TDocumento& d) {
           return dynamic_cast<TPedidoCliente&>(d).ServirLinea(&l, *q, 2);
         },
         "2 dto 2 base 18 iva 1.8 | 18"},
        {"an order takes what is left of a quotation", kDocumentos[2], kDocumentos[1], 5, 3,
         [&](TDocumento& o, TLineaAlmacen&, TDocumento& d) {
           return dynamic_cast<TPedidoCliente&>(d).GenerarDesdePresupuesto(&dynamic_cast<TPresupuesto&>(o), *q);
         },
         "2 dto 2 base 18 iva 1.8 | 18"},
        {"a receipt takes the 6 pending of an order", kDocumentos[4], kDocumentos[3], 10, 4,
         [&](TDocumento& o, TLineaAlmacen&, TDocumento& d) {
           return dynamic_cast<TAlbaranCompra&>(d).ServirDocumento(&dynamic_cast<TEntradaAlmacen&>(o), *q, *s);
         },
         "6 dto 6 base 54 iva 5.4 | 54"},
        {"a purchase order takes what is left of a quotation", kDocumentos[5], kDocumentos[4], 10, 4,
         [&](TDocumento& o, TLineaAlmacen&, TDocumento& d) {
           return dynamic_cast<TPedidoCompra&>(d).GenerarDesdePropuesta(&dynamic_cast<TEntradaAlmacen&>(o), *q);
         },
         "6 dto 6 base 54 iva 5.4 | 54"},
        {"a purchase order takes 6 of a quotation line", kDocumentos[5], kDocumentos[4], 10, 0,
         [&](TDocumento&, TLineaAlmacen& l, TDocumento& d) {
           return dynamic_cast<TPedidoCompra&>(d).AnadirLineaPropuesta(&l, *q, 6);
         },
         "6 dto 6 base 54 iva 5.4 | 54"},
        {"a purchase order buys 6 of a sales line", kDocumentos[0], kDocumentos[4], 10, 0,
         [&](TDocumento&, TLineaAlmacen& l, TDocumento& d) {
           return dynamic_cast<TPedidoCompra&>(d).AnadirLineaVenta(&l, *q, *s, 6);
         },
         "6 dto 0 base 36 iva 3.6 | 36"},
    };
  }
  // Both documents of a take: the case's source (numbered `numero`, sold by
  // seller 0001) with one CAMISETA line as described above, and the
  // destination, a new document, after it took that line over.
  struct Tomado {
    std::unique_ptr<TDocumento> origen, destino;
  };
  Tomado Tomada(const Toma& c, int32_t numero) {
    Tomado toma{c.origen.Nuevo(numero), c.destino.crear()};
    dynamic_cast<TDocumentoStock&>(*toma.origen).GetVendedor().SetVendedor("0001");
    TLineaAlmacen& fuente = Linea(*toma.origen, "CAMISETA", c.cantidad, 10);
    fuente.SetNumLin(0);
    fuente.GetArticulo().GetProveedor().SetCodigo("PROV0001");
    fuente.DTO = 10;
    fuente.IMPDTO = c.cantidad;
    fuente.BASE = fuente.IMPORTETOTAL = c.cantidad * 9;
    fuente.IVA = 10;
    fuente.CUANTIAIVA = c.cantidad * 0.9;
    (c.origen.tipo == 8 ? fuente.CANT_PEDIDA : fuente.CANT_SERVIDA) = c.hecha;
    EXPECT_EQ(c.tomar(*toma.origen, fuente, *toma.destino), 1);
    return toma;
  }
  std::unique_ptr<TDocumento> Cargado(const Documento& d, int32_t numero) {
    std::unique_ptr<TDocumento> doc = d.Nuevo(numero);
    EXPECT_EQ(doc->Cargar(*q), 1);
    return doc;
  }
  Avisos avisos;
};

// Delivery note 5 with lines SOPA, ENSALADA, REFRESCO, loaded, ENSALADA
// removed and stored again: the rows of SOPA and REFRESCO stay, REFRESCO's
// moved to position 1 with its reference; ENSALADA's go.
TEST_F(StockDocumentLines, RemovingALineKeepsEachStoredLinesRows) {
  for (const Documento& d : kDocumentos) {
    SCOPED_TRACE(d.nombre);
    Guardado(d, 5, {"SOPA", "ENSALADA", "REFRESCO"});
    std::unique_ptr<TDocumento> doc = d.Nuevo(5);
    ASSERT_EQ(doc->Cargar(*q), 1);
    ASSERT_EQ(LineasDe(*doc).size(), 3u);
    LineasDe(*doc).erase(LineasDe(*doc).begin() + 1);
    doc->Guardar(*s);
    EXPECT_EQ(Filas(d, 5), "0:SOPA|1:REFRESCO");
    EXPECT_EQ(PruebaConBase::Filas(std::string("SELECT NUM_LIN || '>' || NUM_LIN_REF FROM ") + d.Referencias() +
                                   " WHERE TIPO_ = " + std::to_string(d.tipo) + " AND NUMERO_ = 5 ORDER BY NUM_LIN"),
              "0>0|1>2");
    EXPECT_EQ(avisos.Textos(), "");
  }
}

// A document stored, loaded, changed (a line removed, a quantity changed, a
// line added) and stored again reads back as it was stored each time.
TEST_F(StockDocumentLines, StoredLinesLoadBackAsTheyWereStored) {
  for (const Documento& d : kDocumentos) {
    SCOPED_TRACE(d.nombre);
    std::unique_ptr<TDocumento> nuevo = d.Nuevo(6);
    TLineaAlmacen& cafe = Linea(*nuevo, "CAFE", 3, 1.5);
    cafe.DTO = 10;
    cafe.IMPDTO = 0.45;
    cafe.DTO2 = 5;
    cafe.IMPDTO2 = 0.2025;
    cafe.BASE = cafe.IMPORTETOTAL = 3.8475;
    cafe.IVA = 10;
    cafe.CUANTIAIVA = 0.38475;
    cafe.COMENTARIO = "sin azucar";
    cafe.GetTextoAmpliado().SetText("uno\ndos");
    cafe.tarifa = "T1";
    cafe.CAJAS = 2;
    cafe.BULTOSLIN = 1;
    if (!d.entrada) cafe.INFO_ADICIONAL = "pedido 77";
    // Served and ordered in full: an order and a note read their quantity
    // from there.
    TLineaAlmacen& camiseta = Linea(*nuevo, "CAMISETA", 2, 15);
    Variante(camiseta, 3);
    camiseta.CANT_SERVIDA = camiseta.CANT_PEDIDA = 2;
    Linea(*nuevo, "PACKBIEN", 1, 20);
    nuevo->Guardar(*s);
    ASSERT_EQ(avisos.Textos(), "");
    EXPECT_EQ(Filas(d, 6), "0:CAFE|1:CAMISETA|2:PACKBIEN");
    std::unique_ptr<TDocumento> cargado = Cargado(d, 6);
    EXPECT_EQ(Describir(*cargado), Describir(*nuevo));
    ASSERT_EQ(LineasDe(*cargado).size(), 3u);

    LineasDe(*cargado).erase(LineasDe(*cargado).begin());
    LineasDe(*cargado)[0]->CANTIDAD = 4;
    Variante(Linea(*cargado, "CAMISETA", 1, 15), 0);
    cargado->Guardar(*s);
    EXPECT_EQ(Filas(d, 6), "0:CAMISETA|1:PACKBIEN|2:CAMISETA");
    EXPECT_EQ(Describir(*Cargado(d, 6)), Describir(*cargado));
    EXPECT_EQ(avisos.Textos(), "");
  }
}

// Stock applied by a stored document and reverted by a copy loaded from the
// database: every stock row, the variant's and the pack's components'
// included, is back where it was, and the document's STOCK flag is clear.
TEST_F(StockDocumentLines, StockRevertedFromALoadedCopyComesBackWhole) {
  const std::string articulos =
      "SELECT LIST(ARTICULO_ || '=' || CAST(STOCK AS INTEGER), ' ') FROM (SELECT ARTICULO_, STOCK FROM ARTALMACEN "
      "WHERE ALMACEN_ = 'A01' AND ARTICULO_ IN ('CAFE', 'CAMISETA', 'PACKBIEN', 'ENSALADA', 'REFRESCO') ORDER BY "
      "ARTICULO_)";
  const std::string variante =
      "SELECT CAST(STOCK AS INTEGER) FROM DESG_ALMACEN WHERE ALMACEN_ = 'A01' AND ARTICULO_ = 'CAMISETA' AND DESGLOSE_ = 2";
  for (const char* a : {"CAFE", "PACKBIEN", "ENSALADA", "REFRESCO", "CAMISETA"})
    t.Exec(std::string("UPDATE OR INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + a +
           "', 'A01', 100) MATCHING (ARTICULO_, ALMACEN_)");
  const std::string antes = PruebaConBase::Filas(articulos) + " v=" + PruebaConBase::Filas(variante);
  struct Case {
    const Documento& documento;
    const char* aplicado;  // the stock rows once applied
  } cases[] = {
      {kDocumentos[0], "CAFE=97 CAMISETA=98 ENSALADA=99 PACKBIEN=99 REFRESCO=98 v=8"},
      {kDocumentos[3], "CAFE=103 CAMISETA=102 ENSALADA=101 PACKBIEN=101 REFRESCO=102 v=12"},
  };
  for (const Case& c : cases) {
    const Documento& d = c.documento;
    SCOPED_TRACE(d.nombre);
    std::unique_ptr<TDocumento> doc = d.Nuevo(8);
    Linea(*doc, "CAFE", 3, 1);
    TLineaAlmacen& camiseta = Linea(*doc, "CAMISETA", 2, 15);
    Variante(camiseta, 1);
    ASSERT_EQ(camiseta.GetArticulo().GetDesgloses().GetSeleccionado()->Desglose, 2);
    Linea(*doc, "PACKBIEN", 1, 20);
    doc->Guardar(*s);
    doc->AplicarStock(*s);
    EXPECT_EQ(PruebaConBase::Filas(articulos) + " v=" + PruebaConBase::Filas(variante), c.aplicado);

    std::unique_ptr<TDocumento> copia = Cargado(d, 8);
    ASSERT_EQ(copia->GetStock(), 1);
    copia->RevertirStock(*s);
    EXPECT_EQ(PruebaConBase::Filas(articulos) + " v=" + PruebaConBase::Filas(variante), antes);
    EXPECT_EQ(PruebaConBase::Filas(std::string("SELECT STOCK FROM ") + d.Cabecera() + " WHERE TIPO_ = 10 AND " +
                                   d.Numero() + " = 8"),
              "N");
  }
  EXPECT_EQ(avisos.Textos(), "");
}

// An order stored here and served by a delivery note or goods receipt stored
// here: the order's SERVIDO is 1 once all of it is served, 2 while part is.
TEST_F(StockDocumentLines, AnOrderServedByNotesStoredHereReadsItsServedState) {
  struct Case {
    const char* name;
    const Documento& pedido;
    std::vector<double> servir;  // of each order line (CAFE 5, REFRESCO 3); a purchase takes all
    const char* servido;
  } cases[] = {
      {"sales, all", kDocumentos[1], {5, 3}, "1"},
      {"sales, part", kDocumentos[1], {2}, "2"},
      {"purchase, all", kDocumentos[4], {}, "1"},
  };
  int32_t numero = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Documento& d = c.pedido;
    ++numero;
    std::unique_ptr<TDocumento> nuevo = d.Nuevo(numero);
    Linea(*nuevo, "CAFE", 5, 1);
    Linea(*nuevo, "REFRESCO", 3, 2);
    nuevo->Guardar(*s);
    std::unique_ptr<TDocumento> pedido = Cargado(d, numero);
    ASSERT_EQ(LineasDe(*pedido).size(), 2u);
    if (d.entrada) {
      TAlbaranCompra nota;
      ASSERT_EQ(nota.ServirDocumento(dynamic_cast<TEntradaAlmacen*>(pedido.get()), *q, *s), 1);
      nota.Guardar(*s);
      std::vector<std::unique_ptr<TEntradaAlmacen>> pedidos;
      nota.CargarDocumentosReferenciados(*s, pedidos);
      nota.ActualizarServidoPedidos(*s, pedidos);
    } else {
      TAlbaranVenta nota;
      for (size_t i = 0; i < c.servir.size(); ++i)
        ASSERT_EQ(nota.ServirLinea(LineasDe(*pedido)[i].get(), *q, c.servir[i]), 1);
      nota.Guardar(*s);
      std::vector<std::unique_ptr<TAlbaranVenta>> pedidos;
      nota.CargarDocumentosReferenciados(*s, pedidos);
      nota.ActualizarServidoPedidos(*s, pedidos);
    }
    EXPECT_EQ(PruebaConBase::Filas(std::string("SELECT SERVIDO FROM ") + d.Cabecera() + " WHERE TIPO_ = 9 AND " +
                                   d.Numero() + " = " + std::to_string(numero)),
              c.servido);
  }
  EXPECT_EQ(avisos.Textos(), "");
}

// A line taken over for part of its source's quantity carries the amounts
// of the quantity taken.
TEST_F(StockDocumentLines, ALineTakenOverCarriesTheAmountsOfItsQuantity) {
  auto n = [](double v) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.10g", v);
    return std::string(texto);
  };
  int32_t numero = 30;
  for (const Toma& c : Tomas()) {
    SCOPED_TRACE(c.name);
    const Tomado hecho = Tomada(c, ++numero);
    ASSERT_EQ(LineasDe(*hecho.destino).size(), 1u);
    hecho.destino->CalcularTotales(*q);
    const TLineaAlmacen& l = *LineasDe(*hecho.destino)[0];
    const double totalBase = c.destino.entrada ? dynamic_cast<TEntradaAlmacen&>(*hecho.destino).TOTALBASE
                                               : dynamic_cast<TSalidaAlmacen&>(*hecho.destino).TOTALBASE;
    EXPECT_EQ(n(l.CANTIDAD) + " dto " + n(l.CUANTIADTO) + " base " + n(l.BASE) + " iva " + n(l.CUANTIAIVA) + " | " +
                  n(l.IMPORTETOTAL == l.BASE ? totalBase : -1),
              c.importes);
  }
}

// An empty document taking a line over starts from the source: its series,
// seller and warehouse.
TEST_F(StockDocumentLines, ADocumentStartedFromAnotherTakesItsSeriesSellerAndWarehouse) {
  int32_t numero = 50;
  for (const Toma& c : Tomas()) {
    SCOPED_TRACE(c.name);
    const Tomado hecho = Tomada(c, ++numero);
    const auto& destino = dynamic_cast<const TDocumentoStock&>(*hecho.destino);
    EXPECT_EQ(destino.GetSerie()->GetSerie(), 1);
    EXPECT_EQ(destino.GetVendedor().GetVendedor(), "0001");
    EXPECT_EQ(destino.GetAlmacen().GetCodigo(), "A01");
  }
}

// Stock applied for articles, a variant and pack components that have no
// stock row in the warehouse: each row is made, holding what moved (below 0
// for a sale), and reverting brings it back to 0.
TEST_F(StockDocumentLines, StockAppliedWithoutAStockRowMakesTheRow) {
  const std::string stock =
      "SELECT LIST(ARTICULO_ || '=' || CAST(STOCK AS INTEGER), ' ') FROM (SELECT ARTICULO_, STOCK FROM ARTALMACEN "
      "WHERE ALMACEN_ = 'A01' AND ARTICULO_ IN ('CAFE', 'CAMISETA', 'PACKBIEN', 'ENSALADA', 'REFRESCO') ORDER BY "
      "ARTICULO_) UNION ALL SELECT 'v=' || CAST(STOCK AS INTEGER) FROM DESG_ALMACEN WHERE ALMACEN_ = 'A01' AND "
      "ARTICULO_ = 'CAMISETA' AND DESGLOSE_ = 2";
  struct Case {
    const Documento& documento;
    const char* aplicado;
  } cases[] = {
      {kDocumentos[0], "CAFE=-3 CAMISETA=38 ENSALADA=-1 PACKBIEN=-1 REFRESCO=-2|v=-2"},
      {kDocumentos[3], "CAFE=3 CAMISETA=42 ENSALADA=1 PACKBIEN=1 REFRESCO=2|v=2"},
  };
  for (const Case& c : cases) {
    const Documento& d = c.documento;
    SCOPED_TRACE(d.nombre);
    t.Exec(
        "DELETE FROM ARTALMACEN WHERE ALMACEN_ = 'A01' AND ARTICULO_ IN ('CAFE', 'PACKBIEN', 'ENSALADA', 'REFRESCO')");
    t.Exec("DELETE FROM DESG_ALMACEN WHERE ALMACEN_ = 'A01' AND ARTICULO_ = 'CAMISETA' AND DESGLOSE_ = 2");
    t.Exec("UPDATE ARTALMACEN SET STOCK = 40 WHERE ALMACEN_ = 'A01' AND ARTICULO_ = 'CAMISETA'");
    std::unique_ptr<TDocumento> doc = d.Nuevo(9);
    Linea(*doc, "CAFE", 3, 1);
    Variante(Linea(*doc, "CAMISETA", 2, 15), 1);
    Linea(*doc, "PACKBIEN", 1, 20);
    doc->Guardar(*s);
    doc->AplicarStock(*s);
    EXPECT_EQ(PruebaConBase::Filas(stock), c.aplicado);
    std::unique_ptr<TDocumento> copia = Cargado(d, 9);
    copia->RevertirStock(*s);
    EXPECT_EQ(PruebaConBase::Filas(stock), "CAFE=0 CAMISETA=40 ENSALADA=0 PACKBIEN=0 REFRESCO=0|v=0");
  }
  EXPECT_EQ(avisos.Textos(), "");
}

}  // namespace
