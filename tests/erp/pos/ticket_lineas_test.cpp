// Ticket lines read back from their stored rows against a real embedded
// database: one line over several rows (variant values, set-menu courses and
// dishes, extras), the kit a line stands for, the line's own columns and
// what the reserved copy leaves out, a cancelling line naming a line not
// read yet, and the payment split.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/bono.h"
#include "erp/articles/combinado.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/grupo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/menutpv.h"
#include "erp/articles/pack.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/lineaventa.h"
#include "erp/filas.h"
#include "erp/masters/formapago.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "erp/tpv.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

class LineasTicket : public PruebaConBase {
 protected:
  std::unique_ptr<TTicket> Ticket() { return TicketDePrueba(); }
  void Fila(int n, const std::string& columnas, const std::string& valores, const char* tabla = "LINEAVENTA") {
    FilaDeLinea(t, n, columnas, valores, tabla);
  }
  std::unique_ptr<TTicket> Leido() {
    auto k = Ticket();
    k->CargarLineas(*q);
    EXPECT_FALSE(q->Active());
    return k;
  }
};

// The property rows of one line make one line with one selected variant:
// an existing variant of equal values is reused, other values are added as
// a new variant of the article.
TEST_F(LineasTicket, PropertyRowsMakeOneLineWithOneSelectedVariant) {
  struct Caso {
    const char* nombre;
    const char* color;
    int variantes;      // the article's variants after the read
    int32_t seleccion;  // number of the selected one
  } casos[] = {{"blue M exists", "A", 4, 3}, {"green M is new", "V", 5, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM VAL_PROP_LINEAVENTA");
    t.Exec("DELETE FROM LINEAVENTA");
    Fila(0, "ARTICULO_, CONCEPTO, CANTIDAD, PRECIO, FACTORV", "'CAMISETA', 'Camiseta', 1, 15, 1");
    ValorDeLinea(t, 0, "COLOR", c.color);
    ValorDeLinea(t, 0, "TALLA", "M");
    Fila(1, "ARTICULO_, CONCEPTO, CANTIDAD, PRECIO", "'REFRESCO', 'Refresco', 2, 2.5");
    auto k = Leido();
    ASSERT_EQ(k->GetLineas().size(), 2u);
    const TConjuntoDesgloses& variantes = k->GetLinea(0)->GetArticulo().GetDesgloses();
    EXPECT_EQ(variantes.GetNumElementos(), c.variantes);
    const TDesglose* elegida = variantes.GetSeleccionado();
    ASSERT_NE(elegida, nullptr);
    EXPECT_EQ(elegida->Desglose, c.seleccion);
    std::vector<std::string> valores;  // in any order of the rows
    for (const TValorPropiedad& v : elegida->Valores) valores.push_back(v.Valor);
    std::vector<std::string> esperados = {"M", c.color};
    std::sort(valores.begin(), valores.end());
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(valores, esperados);
    EXPECT_EQ(k->GetLinea(1)->GetArticulo().GetCodigo(), "REFRESCO");
    EXPECT_EQ(k->GetLinea(1)->NUM_LIN_ART, 1);
  }
}

// A set menu of two courses of two dishes each, the salad with an extra and
// the soup stored with quantity 0, followed by a plain line.
TEST_F(LineasTicket, SetMenuCoursesDishesAndTheirExtras) {
  const std::string menu = "CODIGOMENU, GRUPO, PARTEDEMENU, ESEXTRA, ARTICULO_, CONCEPTO, CANTIDAD, FACTORV";
  Fila(0, "CODIGOMENU, ARTICULO_, CONCEPTO, CANTIDAD, PRECIO", "'MENUDIA', 'MENUDIA', 'Menu del dia', 2, 15");
  Fila(1, menu, "'MENUDIA', 'Primeros', 'S', 0, 'ENSALADA', 'Ensalada', 1, 1");
  Fila(2, menu + ", NUM_LIN_REF", "'MENUDIA', 'Primeros', 'S', 1, NULL, 'Sin sal', 1, 1, 1");
  Fila(3, menu, "'MENUDIA', 'Primeros', 'S', 0, 'SOPA', 'Sopa', 0, 1");
  Fila(4, menu, "'MENUDIA', 'Segundos', 'S', 0, 'PESCADO', 'Pescado', 1, 1");
  Fila(5, menu, "'MENUDIA', 'Segundos', 'S', 0, 'REFRESCO', 'Refresco', 2.7, 1");
  Fila(6, "ARTICULO_, CONCEPTO, CANTIDAD, PRECIO", "'CAFE', 'Cafe', 1, 1.2");
  auto k = Leido();
  ASSERT_EQ(k->GetLineas().size(), 2u);
  const TLineaVenta& l = *k->GetLinea(0);
  ASSERT_TRUE(l.EsMenu);
  EXPECT_EQ(l.Menu->GetCodigo(), "MENUDIA");
  EXPECT_DOUBLE_EQ(l.Menu->GetPrecio(), 15);
  ASSERT_EQ(l.Menu->GetNumGrupos(), 2);
  const std::vector<std::vector<std::pair<const char*, double>>> platos = {{{"ENSALADA", 1}, {"SOPA", 1}},
                                                                           {{"PESCADO", 1}, {"REFRESCO", 2.7}}};
  for (int32_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    TGrupo& grupo = l.Menu->GetGrupo(g);
    EXPECT_EQ(grupo.OrdGrupo, g);
    EXPECT_EQ(grupo.Descripcion, g == 0 ? "Primeros" : "Segundos");
    ASSERT_EQ(grupo.GetNumArticulos(), 2);
    for (int32_t d = 0; d < 2; ++d) {
      EXPECT_EQ(grupo.GetArticulo(d).GetCodigo(), platos[g][d].first);
      EXPECT_DOUBLE_EQ(grupo.GetArticulo(d).CantidadElegida, platos[g][d].second);
    }
  }
  const TArticulo& ensalada = l.Menu->GetGrupo(0).GetArticulo(0);
  ASSERT_EQ(ensalada.GetNumExtras(), 1);
  EXPECT_EQ(ensalada.GetExtraArticulo(0).GetDescripcion(), "Sin sal");
  EXPECT_EQ(l.Menu->GetGrupo(0).GetArticulo(1).GetNumExtras(), 0);
  EXPECT_EQ(k->GetLinea(1)->GetArticulo().GetCodigo(), "CAFE");
  EXPECT_FALSE(k->GetLinea(1)->EsMenu);
}

// Extra rows referring to the line: one extra each, and the article's
// stored extras increment their sum; an article with extras groups has them
// read.
TEST_F(LineasTicket, ExtrasOfALineAddUpTheirIncrement) {
  t.Exec("INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_, ORDENEXTRA) VALUES ('CAFE', 'CAFE', 1)");
  const std::string extra = "ESEXTRA, NUM_LIN_REF, ARTICULO_, CONCEPTO, INCEXTRA, FACTORV, GRUPOEXTRA_";
  Fila(0, "ARTICULO_, CONCEPTO, CANTIDAD, PRECIO", "'CAFE', 'Cafe', 1, 1.2");
  Fila(1, extra, "1, 0, 'CAFE', 'Doble de cafe', 0.5, 1, 'CAFE'");
  Fila(2, extra, "1, 0, NULL, 'Sin azucar', 0.25, 1, 'CAFE'");
  Fila(3, "ARTICULO_, CONCEPTO, CANTIDAD, PRECIO", "'REFRESCO', 'Refresco', 1, 2.5");
  auto k = Leido();
  ASSERT_EQ(k->GetLineas().size(), 2u);
  const TArticulo& cafe = k->GetLinea(0)->GetArticulo();
  ASSERT_EQ(cafe.GetNumExtras(), 2);
  EXPECT_EQ(cafe.GetExtraArticulo(0).GetArticulo()->GetCodigo(), "CAFE");
  EXPECT_EQ(cafe.GetExtraArticulo(1).GetDescripcion(), "Sin azucar");
  EXPECT_DOUBLE_EQ(cafe.ImporteExtras, 0.75);
  EXPECT_EQ(cafe.GruposExtras.size(), 1u);
  EXPECT_EQ(k->GetLinea(1)->GetArticulo().GetNumExtras(), 0);
}

std::string Kit(const TLineaVenta& l) {
  if (!l.Kit) return l.EsKit ? "kit without object" : "";
  const char* tipo = dynamic_cast<const TBono*>(l.Kit.get())        ? "voucher "
                     : dynamic_cast<const TPack*>(l.Kit.get())      ? "pack "
                     : dynamic_cast<const TCombinado*>(l.Kit.get()) ? "combination "
                                                                    : "? ";
  return tipo + l.Kit->GetCodigo() + (l.EsKit ? "" : " unmarked");
}

// A line stands for the combination of COMBINADO_, else the pack, else the
// voucher of its article; a reserved line never for a voucher.
TEST_F(LineasTicket, KitsAreSearchedCombinationPackVoucher) {
  struct Caso {
    const char* tabla;
    const char* articulo;
    const char* combinado;
    const char* kit;
  } casos[] = {
      {"LINEAVENTA", "COMBIENS", "'COMBIENS'", "combination COMBIENS"},
      {"LINEAVENTA", "PACKBIEN", "NULL", "pack PACKBIEN"},
      {"LINEAVENTA", "BONOSPA", "NULL", "voucher BONOSPA"},
      {"LINEAVENTA", "REFRESCO", "NULL", ""},
      {"LINEAVENTA_RESERVADO", "PACKBIEN", "NULL", "pack PACKBIEN"},
      {"LINEAVENTA_RESERVADO", "BONOSPA", "NULL", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tabla) + " " + c.articulo);
    t.Exec(std::string("DELETE FROM ") + c.tabla);
    Fila(0, "ARTICULO_, COMBINADO_, CONCEPTO, CANTIDAD, PRECIO",
         std::string("'") + c.articulo + "', " + c.combinado + ", 'x', 1, 10", c.tabla);
    auto k = Ticket();
    if (std::string(c.tabla) == "LINEAVENTA") k->CargarLineas(*q);
    else EXPECT_EQ(k->CargarLineasReservado(*q), 1);
    ASSERT_EQ(k->GetLineas().size(), 1u);
    EXPECT_EQ(Kit(*k->GetLinea(0)), c.kit);
  }
}

// The line's columns as stored, its amount computed, and the columns the
// reserved copy does not read.
TEST_F(LineasTicket, LineColumnsAndWhatTheReservedCopyLeavesOut) {
  const std::string comunes =
      "VENDEDOR_, ARTICULO_, IVA_, CONCEPTO, COMENTARIO, DTO, CUANTIADTO, CANTIDAD, PRECIO, INVITACION, ENOFERTA, "
      "PRECIOCOSTE, BASE, IVA, CUANTIAIVA, RECARGO, PORCOMISION, CODBARRAS, CAJAS, LORDART, FACTORV, LIN_ANULADA, "
      "ARTCARGAUTO, CODTARIFA, ID_TERMINAL_LIN";
  const std::string valores =
      "'0001', 'REFRESCO', 10, 'Refresco', 'frio', 10, 0.5, 2, 2.5, 'S', 'N', 0.6, 4.5, 10, 0.45, -0.09, 3, "
      "'8400000000017', 4, 2, 6, 1, 1, 'T2', 'TERM-1'";
  Fila(0, comunes + ", POSCOMENSAL, ESTADO_ART, UDS_COMANDA, TFIDE_PUNTOS_CANJEADOS", valores + ", 3, 2, 1.5, 40");
  Fila(0, comunes, valores, "LINEAVENTA_RESERVADO");
  for (bool reservado : {false, true}) {
    SCOPED_TRACE(reservado ? "reserved" : "ticket");
    auto k = Ticket();
    if (reservado) EXPECT_EQ(k->CargarLineasReservado(*q), 1);
    else k->CargarLineas(*q);
    ASSERT_EQ(k->GetLineas().size(), 1u);
    const TLineaVenta& l = *k->GetLinea(0);
    EXPECT_EQ(l.Propietario, k.get());
    EXPECT_EQ(l.CONCEPTO, "Refresco");
    EXPECT_EQ(l.COMENTARIO, "frio");
    EXPECT_EQ(l.GetVendedor().GetVendedor(), "0001");
    EXPECT_DOUBLE_EQ(l.GetArticulo().factor, 6);
    EXPECT_DOUBLE_EQ(l.GetArticulo().GetIvaVenta().GetIva(), 10);  // read by its code
    EXPECT_TRUE(l.INVITACION);
    EXPECT_FALSE(l.ENOFERTA);
    EXPECT_DOUBLE_EQ(l.IMPORTETOTAL, 2 * 2.5 - 0.5);
    EXPECT_DOUBLE_EQ(l.PorRecargo, 2);  // |recargo / base| x 100
    EXPECT_DOUBLE_EQ(l.PORCOMISION, 3);
    EXPECT_TRUE(l.LIN_ANULADA);
    EXPECT_TRUE(l.ARTCARGAUTO);
    EXPECT_EQ(l.CODTARIFA, "T2");
    EXPECT_EQ(l.ID_TERMINAL_LIN, "TERM-1");
    EXPECT_EQ(l.GetArticulo().ordart, 2);
    EXPECT_EQ(l.GetVendedor().GetNombre(), reservado ? "" : "Recepci\xC3\xB3n");
    EXPECT_EQ(l.CODBARRAS, reservado ? "" : "8400000000017");
    EXPECT_DOUBLE_EQ(l.CAJAS, reservado ? 0 : 4);
    EXPECT_EQ(l.GetArticulo().PosComensal, reservado ? 0 : 3);
    EXPECT_EQ(l.ESTADO_ART, reservado ? 0 : 2);
    EXPECT_DOUBLE_EQ(l.UDS_COMANDA, reservado ? 0 : 1.5);
    EXPECT_EQ(l.TFIDE_PUNTOS_CANJEADOS, reservado ? 0 : 40);
  }
}

// The whole message of a refused read names the line, the ticket and the
// position it cancels.
TEST_F(LineasTicket, ACancellingLineMustNameALineReadBeforeIt) {
  const std::string resto = ", que no est\xC3\xA1 entre las le\xC3\xAD"
                            "das";
  const std::pair<int32_t, std::string> casos[] = {
      {0, ""},  // the line before: it loads
      {1, "La l\xC3\xADnea 1 del ticket 0001/0000057 anula la l\xC3\xADnea 1" + resto},
      {7, "La l\xC3\xADnea 1 del ticket 0001/0000057 anula la l\xC3\xADnea 7" + resto},
      {-1, "La l\xC3\xADnea 1 del ticket 0001/0000057 anula la l\xC3\xADnea -1" + resto},
  };
  Fila(0, "ARTICULO_, CONCEPTO, CANTIDAD, PRECIO", "'REFRESCO', 'Refresco', 2, 2.5");
  Fila(1, "ARTICULO_, CONCEPTO, CANTIDAD, PRECIO, LIN_ANULADA", "'REFRESCO', 'Refresco', -2, 2.5, 1");
  for (const auto& [anulada, mensaje] : casos) {
    SCOPED_TRACE(anulada);
    t.Exec("UPDATE LINEAVENTA SET NUM_LIN_ANULADA = " + std::to_string(anulada) + " WHERE NUM_LIN = 1");
    auto k = Ticket();
    std::string error;
    try {
      k->CargarLineas(*q);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, mensaje);
    if (mensaje.empty()) {
      EXPECT_EQ(k->GetLinea(1)->LineaAnulada, k->GetLinea(0));
    }
  }
}

class FormasPagoTicket : public LineasTicket {
 protected:
  void Pago(TTicket& k, int32_t codigo, double importe) { AnadirPago(k, *q, codigo, importe); }
  std::string Guardadas() {
    return Filas(
        "SELECT SERIE_ || ':' || TICKET_ || ':' || NUMERO || ':' || FORMAPAGO_ || ':' || CAST(IMPORTE * 10 AS "
        "INTEGER) || ':' || COALESCE(CTACONTABLEFP, '-') FROM TICKET_FP WHERE SERIE_ = 1 ORDER BY TICKET_, NUMERO");
  }
};

// Items written from NUMERO 0 in order with the method's account or NULL,
// read back in that order (the blank account from the method), deleted for
// the ticket only.
TEST_F(FormasPagoTicket, SplitIsWrittenReadAndDeletedByTicket) {
  t.Exec("INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, IMPORTE) VALUES (1, 58, 0, 1, 9)");
  auto k = Ticket();
  Pago(*k, 4, 10);
  Pago(*k, 2, 5.5);
  Pago(*k, 1, 2);
  EXPECT_EQ(k->InsertarFormasPago(*s), 3);
  EXPECT_EQ(Guardadas(), "1:57:0:4:100:5720000001|1:57:1:2:55:-|1:57:2:1:20:5700000000|1:58:0:1:90:-");

  auto leido = Ticket();
  Pago(*leido, 1, 99);  // emptied first
  EXPECT_EQ(leido->CargarFormasPago(*q), 3);
  EXPECT_FALSE(q->Active());
  const TConjuntoImportesFP& fp = *leido->GetFormasPago();
  ASSERT_EQ(fp.GetNumElementos(), 3);
  EXPECT_DOUBLE_EQ(fp.GetTotal(), 17.5);
  const std::vector<std::pair<int32_t, double>> esperadas = {{4, 10}, {2, 5.5}, {1, 2}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(int32_t(fp.GetElemento(i).FormaPago->GetFormaPago()), esperadas[size_t(i)].first);
    EXPECT_DOUBLE_EQ(fp.GetElemento(i).Importe, esperadas[size_t(i)].second);
  }
  EXPECT_EQ(fp.GetElemento(0).FormaPago->GetCtaContable(), "5720000001");

  EXPECT_EQ(k->EliminarFormasPago(*s), 3);
  EXPECT_EQ(Guardadas(), "1:58:0:1:90:-");
  EXPECT_EQ(k->CargarFormasPago(*q), 0);
  EXPECT_EQ(k->GetFormasPago()->GetNumElementos(), 0);
}

}  // namespace
