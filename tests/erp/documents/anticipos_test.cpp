// Advance payments of stock documents against a real embedded database: a
// customer order's own advance stored with its text, its collection movement
// and what invoices used of it; the uses by other documents written and read
// back from both ends; deletion of both; the supplier side; the seed's order
// advance stored again as it stands; a save keeping the movements it did not
// write. The seed holds customer 1, supplier
// PROV0001 and portfolio concept 1 of each side.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/filas.h"
#include "foundation/serie.h"

namespace {

template <class Doc>
void Identificar(Doc& d, int32_t tipo, int32_t serie, int32_t numero) {
  d.SetTipo(tipo);
  d.GetSerie()->SetSerie(serie);
  d.SetNumero(numero);
}

template <class Vto>
Vto& NuevoAnticipo(std::vector<std::unique_ptr<Vto>>& lista, double importe) {
  lista.push_back(std::make_unique<Vto>());
  Vto& a = *lista.back();
  a.Importe = importe;
  a.SetFecha(EncodeDate(2027, 6, 1));
  a.SetConceptoCartera(1);
  return a;
}

// A use of advance `vencimiento` by document TIPO_REF/SERIE_REF/NUMDOC_REF or
// invoice FACTURA_REF.
template <class Vto>
void NuevoUso(std::vector<std::unique_ptr<Vto>>& lista, int32_t vencimiento, int32_t tipoRef, int32_t numDoc,
              int32_t factura, double importe) {
  lista.push_back(std::make_unique<Vto>());
  Vto& u = *lista.back();
  u.Vencimiento = vencimiento;
  u.SetTipoRef(tipoRef);
  u.SetSerieRef(3);
  u.SetNumDocRef(numDoc);
  u.SetFacturaRef(factura);
  u.SetImporteRef(importe);
}

class StockAdvances : public PruebaConBase {
 protected:
  // The uses of advances of series 3 documents (the tests' own; the seed
  // has others).
  std::string Usos() {
    return Filas(
        "SELECT TIPODOC_ || '/' || SERIE_ || '/' || NUMERODOC_ || '>' || TIPO_REF || '/' || NUMDOC_REF || '/' || "
        "COALESCE(CAST(FACTURA_REF AS VARCHAR(10)), 'null') || '=' || CAST(IMPORTE_REF AS INTEGER) || ES FROM REFERENCIASVTO "
        "WHERE SERIE_ = 3 ORDER BY TIPO_REF, NUMDOC_REF");
  }
  template <class Doc>
  void GuardarDeNuevo(const char* tabla, const char* columna, const char* tipoMovimiento);
};

TEST_F(StockAdvances, TheAdvanceTextNamesItsDocument) {
  struct Case {
    int32_t tipo;
    const char* texto;
  };
  const Case cases[] = {
      {9, "Anticipo Pedido 0003/0000045"}, {10, "Anticipo Albar\xC3\xA1n 0003/0000045"}, {8, "Anticipo 0003/0000045"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo);
    TSalidaAlmacen doc;
    Identificar(doc, c.tipo, 3, 45);
    doc.GetClienteSalida().SetCliente(1);
    TVtoAnticipoCobro& a = NuevoAnticipo(doc.GetAnticipos(), 10);
    EXPECT_EQ(doc.GuardarAnticipos(*s), 1);
    EXPECT_EQ(a.GetConcepto(), c.texto);
    EXPECT_EQ(Filas("SELECT CONCEPTO FROM VENCIMIENTO WHERE VENCIMIENTO_=" + std::to_string(a.GetVencimiento())),
              c.texto);
    // Stored under the document it was entered on.
    EXPECT_EQ(Filas("SELECT CLIENTE_ || '/' || SERIE_ || '/' || NUMEROSALIDA_ || '/' || TIPO_ FROM VTOANTICOBRO "
                    "WHERE VENCIMIENTO_=" +
                    std::to_string(a.GetVencimiento())),
              "1/3/45/" + std::to_string(c.tipo));
  }
}

// An order's advance of 50 used by delivery note 7 (20) and by invoice 88
// (15): the uses written with it, USADO counting the invoice alone; read
// back from the order and from the note; deleted from each end.
TEST_F(StockAdvances, OrderAdvanceRoundTripWithItsUses) {
  TSalidaAlmacen pedido;
  Identificar(pedido, 9, 3, 45);
  pedido.GetClienteSalida().SetCliente(1);
  TVtoAnticipoCobro& a = NuevoAnticipo(pedido.GetAnticipos(), 50);
  a.GetVendedor().SetVendedor("0001");
  ASSERT_EQ(pedido.GuardarAnticipos(*s), 1);
  const int32_t v = a.GetVencimiento();

  NuevoUso(pedido.GetAnticiposReferenciados(), v, 10, 7, 0, 20);
  NuevoUso(pedido.GetAnticiposReferenciados(), v, 11, 0, 88, 15);
  NuevoUso(pedido.GetAnticiposReferenciados(), v, 10, 8, 0, 0);  // nothing used: not written
  NuevoUso(pedido.GetAnticiposReferenciados(), v, 10, 0, 0, 9);  // no document, no invoice: not written
  for (auto& u : pedido.GetAnticiposReferenciados()) u->Documento = &pedido;
  // Stored again as a store does: delete, then write.
  pedido.EliminarAnticipos(*s);
  a.LimpiarMovimientos();
  ASSERT_EQ(pedido.GuardarAnticipos(*s), 1);
  EXPECT_EQ(a.GetVencimiento(), v);
  EXPECT_EQ(Usos(), "9/3/45>10/7/null=20S|9/3/45>11/0/88=15S");
  EXPECT_EQ(
      Filas("SELECT NUMERO || ' ' || SUBTIPO || ' ' || CAST(USADO AS INTEGER) || ' ' || CONCEPTO_ || ' ' || "
            "CAST(HABER AS INTEGER) || ' ' || VENDEDOR_ FROM MOVIMIENTOCARTERA WHERE NUMERO > 1 AND VENCIMIENTO_=" +
            std::to_string(v)),
      "2 A 15 1 50 0001");

  TSalidaAlmacen leido;
  Identificar(leido, 9, 3, 45);
  EXPECT_EQ(leido.CargarAnticipos(*q), 3);
  EXPECT_FALSE(q->Active());
  ASSERT_EQ(leido.GetAnticipos().size(), 1u);
  EXPECT_EQ(leido.GetAnticipos()[0]->GetVencimiento(), v);
  EXPECT_EQ(leido.GetAnticipos()[0]->ConceptoCartera, 1);
  EXPECT_EQ(leido.GetAnticipos()[0]->Documento, &leido);
  EXPECT_EQ(leido.GetAnticipos()[0]->Movimientos.size(), 2u);
  ASSERT_EQ(leido.GetAnticiposReferenciados().size(), 2u);
  const auto& usos = leido.GetAnticiposReferenciados();
  const TVtoAnticipoCobro& uso = *usos[usos[0]->TipoRef == 10 ? 0 : 1];
  EXPECT_EQ(uso.NumDocRef, 7);
  EXPECT_EQ(uso.ImporteRef, 20);
  ASSERT_NE(uso.Documento, nullptr);
  EXPECT_EQ(uso.Documento->GetTipo(), 9);
  EXPECT_EQ(uso.Documento->GetNumero(), 45);
  EXPECT_EQ(uso.Documento->GetClienteSalida().GetCliente(), 1);

  TSalidaAlmacen nota;
  Identificar(nota, 10, 3, 7);
  EXPECT_EQ(nota.CargarAnticipos(*q), 1);
  ASSERT_EQ(nota.GetAnticiposReferenciados().size(), 1u);
  EXPECT_EQ(nota.GetAnticiposReferenciados()[0]->ImporteRef, 20);
  EXPECT_TRUE(nota.GetAnticipos().empty());

  // Another type loads its own advances only.
  TSalidaAlmacen presupuesto;
  Identificar(presupuesto, 8, 3, 45);
  EXPECT_EQ(presupuesto.CargarAnticipos(*q), 0);

  nota.EliminarAnticipos(*s);
  EXPECT_EQ(Usos(), "9/3/45>11/0/88=15S");
  pedido.EliminarAnticipos(*s);
  EXPECT_EQ(Usos(), "");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM VENCIMIENTO WHERE VENCIMIENTO_=" + std::to_string(v)), "0");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" + std::to_string(v)), "0");
  EXPECT_EQ(pedido.LimpiarAnticipos(), 1);
  EXPECT_EQ(pedido.LimpiarAnticiposReferenciados(), 4);
}

// The supplier side writes every use with an amount, whatever it names.
TEST_F(StockAdvances, PurchaseOrderAdvanceAndItsUses) {
  TEntradaAlmacen pedido;
  Identificar(pedido, 9, 3, 12);
  pedido.GetProveedor().SetCodigo("PROV0001");
  TVtoAnticipoPago& a = NuevoAnticipo(pedido.GetAnticipos(), 80);
  ASSERT_EQ(pedido.GuardarAnticipos(*s), 1);
  const int32_t v = a.GetVencimiento();
  NuevoUso(pedido.GetAnticiposReferenciados(), v, 10, 0, 0, 5);
  NuevoUso(pedido.GetAnticiposReferenciados(), v, 11, 0, 31, 30);
  for (auto& u : pedido.GetAnticiposReferenciados()) u->Documento = &pedido;
  pedido.EliminarAnticipos(*s);
  a.LimpiarMovimientos();
  ASSERT_EQ(pedido.GuardarAnticipos(*s), 1);
  EXPECT_EQ(a.GetConcepto(), "Anticipo Pedido 0003/0000012");
  EXPECT_EQ(Usos(), "9/3/12>10/0/null=5E|9/3/12>11/0/31=30E");
  EXPECT_EQ(Filas("SELECT CAST(USADO AS INTEGER) FROM MOVIMIENTOCARTERA WHERE NUMERO > 1 AND VENCIMIENTO_=" +
                  std::to_string(v)),
            "30");
  EXPECT_EQ(
      Filas("SELECT PROVEEDOR_ || '/' || NUMEROENTRADA_ FROM VTOANTIPAGO WHERE VENCIMIENTO_=" + std::to_string(v)),
      "PROV0001/12");

  TEntradaAlmacen leido;
  Identificar(leido, 9, 3, 12);
  EXPECT_EQ(leido.CargarAnticipos(*q), 3);
  ASSERT_EQ(leido.GetAnticiposReferenciados().size(), 2u);
  ASSERT_NE(leido.GetAnticiposReferenciados()[0]->Documento, nullptr);
  EXPECT_EQ(leido.GetAnticiposReferenciados()[0]->Documento->GetProveedor().GetCodigo(), "PROV0001");
  leido.EliminarAnticipos(*s);
  EXPECT_EQ(Usos(), "");
}

// The seed's order advance (due date 7001) and the delivery note's use of
// it read back and stored again by the advance code give the same rows.
TEST_F(StockAdvances, SeedOrderAdvanceIsWhatTheCodeWrites) {
  // Every column of the advance's rows, table by table.
  auto filas = [&] {
    return Filas("SELECT TIPO || '|' || FECHA || '|' || CONCEPTO || '|' || CAST(IMPORTE AS NUMERIC(15,2)) || '|' || "
                 "ESTADO || REMESADO || CONTABILIZADO || DEVUELTO || '|' || COALESCE(TIPOPAGO, '-') || '|' || "
                 "COALESCE(REFERENCIA, '-') || '|' || COALESCE(VENDEDOR_, '-') FROM VENCIMIENTO WHERE "
                 "VENCIMIENTO_ = 7001") +
           "#" +
           Filas("SELECT NUMERO || '|' || FECHA || '|' || TIPO_ || '|' || COALESCE(CONCEPTO_, -1) || '|' || CONCEPTO "
                 "|| '|' || CAST(DEBE AS NUMERIC(15,2)) || '|' || CAST(HABER AS NUMERIC(15,2)) || '|' || "
                 "CONTABILIZADO || '|' || COALESCE(CONTRAPARTIDA, '-') || '|' || SUBTIPO || '|' || "
                 "COALESCE(CAST(USADO AS NUMERIC(15,2)), -1) || '|' || COALESCE(VENDEDOR_, '-') FROM "
                 "MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = 7001 ORDER BY NUMERO") +
           "#" +
           Filas("SELECT CLIENTE_ || '/' || SERIE_ || '/' || NUMEROSALIDA_ || '/' || TIPO_ || '/' || NUMERO FROM "
                 "VTOANTICOBRO WHERE VENCIMIENTO_ = 7001") +
           "#" +
           Filas("SELECT TIPODOC_ || '/' || SERIE_ || '/' || NUMERODOC_ || '>' || TIPO_REF || '/' || SERIE_REF || "
                 "'/' || NUMDOC_REF || '/' || COALESCE(FACTURA_REF, -1) || '=' || CAST(IMPORTE_REF AS "
                 "NUMERIC(15,2)) || ES FROM REFERENCIASVTO WHERE VENCIMIENTO_ = 7001");
  };
  const std::string sembradas = filas();
  ASSERT_NE(sembradas.find("Anticipo Pedido 0001/0000001"), std::string::npos) << sembradas;

  // The note finds the use it makes of the order's advance.
  TSalidaAlmacen nota;
  Identificar(nota, 10, 1, 1);
  EXPECT_EQ(nota.CargarAnticipos(*q), 1);
  ASSERT_EQ(nota.GetAnticiposReferenciados().size(), 1u);
  EXPECT_DOUBLE_EQ(nota.GetAnticiposReferenciados()[0]->ImporteRef, 7.26);

  // The order finds its advance and the use, and stores them again as a
  // store does: delete, then write.
  TSalidaAlmacen pedido;
  Identificar(pedido, 9, 1, 1);
  pedido.GetClienteSalida().SetCliente(1);  // as the order's header gives it
  EXPECT_EQ(pedido.CargarAnticipos(*q), 2);
  ASSERT_EQ(pedido.GetAnticipos().size(), 1u);
  EXPECT_EQ(pedido.GetAnticipos()[0]->GetVencimiento(), 7001);
  EXPECT_EQ(pedido.GetAnticipos()[0]->Movimientos.size(), 2u);
  pedido.GetAnticipos()[0]->LimpiarMovimientos();
  pedido.RegrabarAnticipos(*s);
  EXPECT_EQ(filas(), sembradas);
}

// A stored note's or order's advance of 50 (opening movement 1, collection
// 2), read back and stored again as a save does: a movement entered on its
// due date afterwards (a refund of 20 as movement 3) and an invoice's use of
// it are not the save's to delete, and the advance reads back once, whatever
// movements it holds.
// Movements read "number:opening side:collection side" (DEBE:HABER for a
// customer's advance, HABER:DEBE for a supplier's).
template <class Doc>
void StockAdvances::GuardarDeNuevo(const char* tabla, const char* columna, const char* tipoMovimiento) {
  constexpr bool cobro = std::is_same_v<Doc, TSalidaAlmacen>;
  struct Caso {
    const char* nombre;
    int32_t tipo;
    bool devolucion;  // movement 3 entered after the save
    bool factura;     // invoice 88 used 15 of it after the save
    const char* movimientos;
  } casos[] = {
      {"note, refunded", 10, true, false, "1:50:0|2:0:50|3:20:0"},
      {"order, refunded", 9, true, false, "1:50:0|2:0:50|3:20:0"},
      {"note, used by an invoice", 10, false, true, "1:50:0|2:0:50"},
      {"order, used by an invoice", 9, false, true, "1:50:0|2:0:50"},
      {"note, collected only", 10, false, false, "1:50:0|2:0:50"},
  };
  const std::string apertura = cobro ? "DEBE" : "HABER", cobrado = cobro ? "HABER" : "DEBE";
  const std::string movimientos = "SELECT M.NUMERO || ':' || CAST(M." + apertura + " AS INTEGER) || ':' || CAST(M." +
                                  cobrado + " AS INTEGER) FROM MOVIMIENTOCARTERA M JOIN " + tabla +
                                  " A ON A.VENCIMIENTO_ = M.VENCIMIENTO_ WHERE A.SERIE_ = 3 AND A." + columna +
                                  " = 45 ORDER BY M.NUMERO";
  auto documento = [](Doc& d, int32_t tipo) {
    Identificar(d, tipo, 3, 45);
    if constexpr (cobro) d.GetClienteSalida().SetCliente(1);
    else d.GetProveedor().SetCodigo("PROV0001");
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(tabla) + ", " + c.nombre);
    t.Exec(std::string("DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM ") + tabla +
           " WHERE SERIE_ = 3)");
    Doc guardado;
    documento(guardado, c.tipo);
    NuevoAnticipo(guardado.GetAnticipos(), 50);
    ASSERT_EQ(guardado.GuardarAnticipos(*s), 1);
    const std::string v = std::to_string(guardado.GetAnticipos()[0]->GetVencimiento());
    if (c.devolucion)
      t.Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO, " + apertura + ") VALUES (" +
             v + ", 3, '2027-06-10', '" + tipoMovimiento + "', 'Devoluci\xC3\xB3n', 20)");
    if (c.factura)
      t.Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES) VALUES (" +
             v + ", 3, 45, " + std::to_string(c.tipo) + ", 11, 3, 0, 88, 15, '" + (cobro ? "S" : "E") + "')");
    ASSERT_EQ(Filas(movimientos), c.movimientos);
    const std::string usos = Usos();

    Doc leido;
    documento(leido, c.tipo);
    // An order reads the uses of its advances as rows of their own.
    EXPECT_EQ(leido.CargarAnticipos(*q), c.tipo == 9 && c.factura ? 2 : 1);
    EXPECT_EQ(leido.GetAnticipos().size(), 1u);
    if (!leido.GetAnticipos().empty()) {
      EXPECT_EQ(leido.GetAnticipos()[0]->Movimientos.size(), c.devolucion ? 3u : 2u);
    }
    leido.RegrabarAnticipos(*s);
    EXPECT_EQ(Filas(movimientos), c.movimientos);
    EXPECT_EQ(Usos(), usos);
    EXPECT_EQ(Filas(std::string("SELECT COUNT(*) || ':' || MIN(VENCIMIENTO_) FROM ") + tabla +
                    " WHERE SERIE_ = 3 AND " + columna + " = 45"),
              "1:" + v);
  }
}

TEST_F(StockAdvances, ASaveKeepsTheMovementsItDidNotWrite) {
  GuardarDeNuevo<TSalidaAlmacen>("VTOANTICOBRO", "NUMEROSALIDA_", "C");
  GuardarDeNuevo<TEntradaAlmacen>("VTOANTIPAGO", "NUMEROENTRADA_", "P");
}

}  // namespace
