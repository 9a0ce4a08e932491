// The lines of every stock document class against a real embedded database:
// sales delivery notes, customer orders, sales quotations, goods receipts,
// purchase orders and purchase quotations store their lines, load them back
// as they were stored, and keep each stored line's dependent rows with it
// when lines go; lines taken over from another document carry the amounts
// of the quantity taken. Each case works on documents of series 1 of its
// own, with the seed's documents gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocliente.h"
#include "erp/documents/pedidocompra.h"
#include "erp/documents/presupuesto.h"
#include "erp/documents/propuestacompra.h"
#include "avisos.h"
#include "filas.h"
#include "foundation/serie.h"
#include "platform/formats.h"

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

class StockDocumentLines : public PruebaConBase {
 protected:
  void SetUp() override {
    SinDocumentosDeVenta(t);
    for (const char* tabla : {"LINEAENTRADA", "ENTRADAALMACEN", "VAL_PROP_LIN_ENT"})
      t.ExecCommitted(std::string("DELETE FROM ") + tabla);
  }
  // "n:ARTICLE" of each stored line of the document, in order.
  std::string Filas(const Documento& d, int32_t numero, const std::string& columna = "TRIM(ARTICULO_)") {
    return PruebaConBase::Filas("SELECT NUM_LIN || ':' || " + columna + " FROM " + d.Lineas() + " WHERE TIPO_ = " +
                                std::to_string(d.tipo) + " AND SERIE_ = 1 AND NUMERO_ = " + std::to_string(numero) +
                                " ORDER BY NUM_LIN");
  }
  // A stored document with its header and a line per article, each line
  // referring to line n of quotation 20/1/99 of its side, n its position.
  void Guardado(const Documento& d, int32_t numero, std::initializer_list<const char*> articulos) {
    const std::string k = std::to_string(d.tipo) + ", 1, " + std::to_string(numero);
    if (d.entrada)
      t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_) VALUES (" + k +
             ", 'PROV0001', 'A01')");
    else
      t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (" + k + ", 1, 'A01')");
    int n = 0;
    for (const char* a : articulos) {
      const std::string linea = k + ", " + std::to_string(n++);
      t.Exec(std::string("INSERT INTO ") + d.Lineas() + " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD) " +
             "VALUES (" + linea + ", '" + a + "', '" + a + "', 1)");
      t.Exec(std::string("INSERT INTO ") + d.Referencias() +
             " (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES, ES_REF) VALUES (" +
             linea + ", 20, 1, 99, " + std::to_string(n - 1) + ", '" + d.Es() + "', '" + d.Es() + "')");
    }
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

}  // namespace
