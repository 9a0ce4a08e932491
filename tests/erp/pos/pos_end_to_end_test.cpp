// A point-of-sale ticket's whole life against a real embedded database: a
// number drawn in the till's series, lines of a plain article, a variant, a
// set menu with an extra and two kits, a two-item payment split with part on
// the customer's account, the save and the stock it moves, an update of the
// amount on account, the reload, and the revert and delete that leave every
// row as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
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
#include "erp/receivables/vencimientocobro.h"
#include "erp/tpv.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"

namespace {

class VidaDeUnTicket : public PruebaConBase {
 protected:
  void SetUp() override {
    for (const char* a : {"REFRESCO", "ENSALADA", "SOPA", "PESCADO", "CAFE", "PACKBIEN", "COMBIENS", "MENUDIA"})
      t.Exec(std::string("UPDATE OR INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + a +
             "', 'A01', 100) MATCHING (ARTICULO_, ALMACEN_)");
    // Articles stored without a sale factor sell one unit each.
    t.Exec("UPDATE ARTICULO SET FACTOR = 1 WHERE FACTOR IS NULL");
    t.Exec("UPDATE CLIENTE SET DEBE = 100, HABER = 30, SALDO = 70 WHERE CLIENTE_ = 1");
  }

  // Ticket `numero` of till 2 in series 1 for customer 1 (read in full),
  // sold by 0001, closed on 2 May 2026.
  std::unique_ptr<TTicket> Ticket(int32_t numero = 0) {
    auto k = TicketDePrueba(numero);
    k->GetVendedor().SetVendedor("0001");
    k->GetClienteDocumento().SetCliente(1);
    EXPECT_EQ(k->GetClienteDocumento().Consultar(*q), 1);
    k->FECHACIERRE = EncodeDateTime(2026, 5, 2, 13, 30, 0);
    return k;
  }
  // The stored article `codigo` (with its variants) read into `a`.
  void Leer(TArticulo& a, const char* codigo) {
    a.SetCodigo(codigo);
    ASSERT_EQ(a.ConsultarPorCodigoONombre(*q, true), 1) << codigo;
  }
  TLineaVenta& Linea(TTicket& k, const char* articulo, double cantidad, double precio) {
    TLineaVenta* l = &k.AgregarLinea(std::make_unique<TLineaVenta>());
    l->Propietario = &k;
    Leer(l->GetArticulo(), articulo);
    l->GetVendedor().SetVendedor("0001");
    l->SetConcepto(l->GetArticulo().GetNombre());
    l->SetCantidad(cantidad);
    l->SetPrecio(precio);
    return *l;
  }
  // A line of the kit `codigo` read in full.
  template <class Kit>
  void LineaDeKit(TTicket& k, const char* codigo, double cantidad, double precio) {
    TLineaVenta& l = Linea(k, codigo, cantidad, precio);
    l.Kit = std::make_unique<Kit>();
    l.Kit->SetCodigo(codigo);
    ASSERT_GT(l.Kit->Consultar(*q), 0);
    l.EsKit = true;
  }
  // Three drinks, a shirt of the third variant, the seeded set menu with a
  // coffee on its salad and two soups, a pack and two combinations.
  void Vender(TTicket& k) {
    Linea(k, "REFRESCO", 3, 2.5);
    TArticulo& camiseta = Linea(k, "CAMISETA", 1, 15).GetArticulo();
    ASSERT_EQ(camiseta.GetDesgloses().GetNumElementos(), 4);
    camiseta.GetDesgloses().GetElemento(2)->Seleccionado = true;

    TLineaVenta& menu = Linea(k, "MENUDIA", 1, 15);
    menu.Menu = std::make_unique<TMenuTPV>();
    menu.Menu->SetCodigo("MENUDIA");
    ASSERT_GT(menu.Menu->Consultar(*q), 0);
    ASSERT_EQ(menu.Menu->GetNumGrupos(), 2);
    menu.EsMenu = true;
    TExtraArticulo& extra = menu.Menu->GetGrupo(0).GetArticulo(0).NuevoExtraArticulo();
    Leer(extra.CrearArticulo(), "CAFE");
    extra.Incremento = 0.5;
    extra.GrupoExtra = "CAFE";
    menu.Menu->GetGrupo(0).GetArticulo(1).CantidadElegida = 2;

    LineaDeKit<TPack>(k, "PACKBIEN", 1, 20);
    LineaDeKit<TCombinado>(k, "COMBIENS", 2, 9.5);
  }
  void Pago(TTicket& k, int32_t codigo, double importe) { AnadirPago(k, *q, codigo, importe); }

  // Every stock row of the warehouse, variants' included.
  std::string Existencias() { return Filas(kExistenciasA01); }
  std::string Cliente() {
    return Filas("SELECT CAST(DEBE * 100 AS INTEGER) || '/' || CAST(HABER * 100 AS INTEGER) || '/' || "
                 "CAST(SALDO * 100 AS INTEGER) FROM CLIENTE WHERE CLIENTE_ = 1");
  }
  // The rows a ticket writes, over the whole tables, and the customer.
  std::string Huella() {
    std::string r;
    for (const char* tabla :
         {"TICKET", "LINEAVENTA", "VAL_PROP_LINEAVENTA", "TICKET_FP", "VENCIMIENTO", "VENCIMIENTOTPV"})
      r += std::string(tabla) + "=" + Filas(std::string("SELECT COUNT(*) FROM ") + tabla) + " ";
    return r + "cliente=" + Cliente();
  }
};

std::string Num(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// The sale as its lines hold it: article, quantity, price, the selected
// variant with its values, the kit, and the menu's courses and dishes with
// their extras.
std::string Lineas(const TTicket& k) {
  std::string r;
  for (int32_t i = 0; i < k.GetNumLineas(); ++i) {
    const TLineaVenta& l = *k.GetLinea(i);
    const TArticulo& a = l.GetArticulo();
    r += a.GetCodigo() + " x" + Num(l.CANTIDAD) + " @" + Num(l.PRECIO);
    if (const TDesglose* v = a.GetDesgloses().GetSeleccionado()) {
      r += " variant " + std::to_string(v->Desglose);
      std::vector<std::string> valores;  // in any order of the rows
      for (const TValorPropiedad& p : v->Valores) valores.push_back(p.Valor);
      std::sort(valores.begin(), valores.end());
      for (const std::string& x : valores) r += " " + x;
    }
    if (l.Kit)
      r += std::string(dynamic_cast<const TCombinado*>(l.Kit.get()) ? " combination " : " pack ") + l.Kit->GetCodigo() +
           (l.EsKit ? "" : " unmarked");
    if (l.Menu) {
      r += " menu " + l.Menu->GetCodigo();
      for (int32_t g = 0; g < l.Menu->GetNumGrupos(); ++g) {
        const TGrupo& grupo = l.Menu->GetGrupo(g);
        r += " [" + grupo.Descripcion + ":";
        for (int32_t d = 0; d < grupo.GetNumArticulos(); ++d) {
          const TArticulo& plato = grupo.GetArticulo(d);
          r += " " + plato.GetCodigo() + " x" + Num(plato.CantidadElegida);
          for (int32_t e = 0; e < plato.GetNumExtras(); ++e) r += " +" + plato.GetExtraArticulo(e).GetDescripcion();
        }
        r += "]";
      }
    }
    r += "\n";
  }
  return r;
}

// The header's amounts and the payment split.
std::string Importes(const TTicket& k) {
  std::string r;
  for (double v : {k.SUBTOTAL, k.CUANTIAIVA, k.GetTotal(), k.APAGAR, k.CONTADO, k.TARJETA, k.CUENTA}) r += Num(v) + " ";
  const TConjuntoImportesFP& fp = *k.GetFormasPago();
  for (int32_t i = 0; i < fp.GetNumElementos(); ++i)
    r +=
        "| " + std::to_string(fp.GetElemento(i).FormaPago->GetFormaPago()) + ":" + Num(fp.GetElemento(i).Importe) + " ";
  return r;
}

TEST_F(VidaDeUnTicket, SaleSavedUpdatedReloadedThenRevertedAndDeleted) {
  // Tickets 1, 2 and 4 of the series and one of another series are there.
  for (int32_t n : {1, 2, 4}) ASSERT_EQ(Ticket(n)->Insertar(*s), 1);
  auto otraSerie = Ticket(3);
  otraSerie->GetTurno().GetCaja().GetSerie().SetSerie(2);
  ASSERT_EQ(otraSerie->Insertar(*s), 1);
  const std::string filasAntes = Huella(), stockAntes = Existencias();

  auto k = Ticket();
  ASSERT_EQ(k->SiguienteNumeroLibre(*q), 3);
  EXPECT_EQ(k->GetNumero(), 3);

  ASSERT_NO_FATAL_FAILURE(Vender(*k));

  // 3 x 2.5 + 15 + 15 + 20 + 2 x 9.5 = 76.50 before VAT, 88.00 with it (10 %
  // on the food and drinks, 21 % on the shirt and the pack), 83.60 after the
  // customer's 5 %: 40 in cash, 33.60 by card, 10 on account.
  Pago(*k, 1, 40);
  Pago(*k, 4, 33.6);
  k->CONTADO = 40;
  k->TARJETA = 33.6;
  k->CUENTA = 10;
  k->CrearVencimiento(k->CUENTA);
  k->Guardar(*s);
  EXPECT_FALSE(k->GetNuevo());
  EXPECT_DOUBLE_EQ(k->GetTotal(), 83.6);
  EXPECT_DOUBLE_EQ(k->APAGAR, 83.6);
  EXPECT_EQ(k->SUBTOTAL + (k->CUANTIAIVA + k->CUANTIARECARGO), k->GetTotal());
  EXPECT_EQ(Filas("SELECT CAJA_ || ':' || CAST(IMPORTETOTAL * 100 AS INTEGER) || ':' || NUMLINEAS FROM TICKET WHERE "
                  "SERIE_ = 1 AND TICKET_ = 3"),
            "2:8360:5");
  EXPECT_EQ(Cliente(), "11000/3000/8000");

  k->AplicarStock(*s);
  // The drinks sold alone, in the pack and in the combinations; the salad of
  // the menu, the pack and the combinations; the menu's soups; the coffee on
  // the salad.
  struct Stock {
    const char* articulo;
    const char* cantidad;
  } tras[] = {{"REFRESCO", "93"}, {"ENSALADA", "96"}, {"SOPA", "98"}, {"PESCADO", "99"}, {"CAFE", "99"}};
  for (const Stock& c : tras) {
    SCOPED_TRACE(c.articulo);
    EXPECT_EQ(Filas(std::string("SELECT CAST(STOCK AS INTEGER) FROM ARTALMACEN WHERE ALMACEN_ = 'A01' AND "
                                "ARTICULO_ = '") +
                    c.articulo + "'"),
              c.cantidad);
  }
  EXPECT_NE(Existencias(), stockAntes);

  // More on account, less by card: the due date is made again and the
  // customer's balance follows.
  k->TARJETA = 18.6;
  k->CUENTA = 25;
  k->GetFormasPago()->Limpiar();
  Pago(*k, 1, 40);
  Pago(*k, 4, 18.6);
  k->Guardar(*s);
  EXPECT_EQ(Filas("SELECT CAST(V.IMPORTE * 100 AS INTEGER) || ':' || V.CONCEPTO || ':' || T.CLIENTE_ || ':' || "
                  "V.FECHA FROM VENCIMIENTO V JOIN VENCIMIENTOTPV T ON T.VENCIMIENTO_ = V.VENCIMIENTO_ WHERE "
                  "T.CAJA_ = 2 AND T.SERIE_ = 1 AND T.TICKET_ = 3"),
            "2500:Vto. Ticket: 002/0001/0000003:1:2026-05-02");
  EXPECT_EQ(Cliente(), "12500/3000/9500");

  TTicket leido;
  leido.SetNumero(3);
  leido.GetTurno().GetCaja().GetSerie().SetSerie(1);
  ASSERT_EQ(leido.Cargar(*q), 1);
  EXPECT_EQ(leido.GetTurno().GetCaja().GetCodigo(), 2);
  EXPECT_EQ(leido.GetTurno().GetCaja().GetAlmacen().GetCodigo(), "A01");
  EXPECT_EQ(Importes(leido), Importes(*k));
  EXPECT_EQ(Lineas(leido), Lineas(*k));
  EXPECT_EQ(Lineas(leido),
            "REFRESCO x3 @2.5\n"
            "CAMISETA x1 @15 variant 3 A M\n"
            "MENUDIA x1 @15 menu MENUDIA [Primeros: ENSALADA x1 +Caf\xC3\xA9 SOPA x2] [Segundos: PESCADO x1]\n"
            "PACKBIEN x1 @20 pack PACKBIEN\n"
            "COMBIENS x2 @9.5 combination COMBIENS\n");
  ASSERT_NE(leido.GetVencimiento(), nullptr);
  EXPECT_DOUBLE_EQ(leido.GetVencimiento()->Importe, 25);
  EXPECT_EQ(leido.GetVencimiento()->Concepto, "Vto. Ticket: 002/0001/0000003");

  // The reloaded ticket puts back exactly what the saved one took, and its
  // delete takes every row it wrote and its amount off the customer.
  leido.RevertirStock(*s);
  EXPECT_EQ(Existencias(), stockAntes);
  EXPECT_EQ(leido.Eliminar(*s), 1);
  EXPECT_EQ(Huella(), filasAntes);
  for (const char* tabla : {"TICKET", "LINEAVENTA", "VAL_PROP_LINEAVENTA", "TICKET_FP", "VENCIMIENTOTPV"}) {
    SCOPED_TRACE(tabla);
    EXPECT_EQ(Filas(std::string("SELECT COUNT(*) FROM ") + tabla + " WHERE SERIE_ = 1 AND TICKET_ = 3"), "0");
  }
  // The neighbours are untouched.
  EXPECT_EQ(Filas("SELECT SERIE_ || '/' || TICKET_ FROM TICKET WHERE CAJA_ = 2 ORDER BY SERIE_, TICKET_"),
            "1/1|1/2|1/4|2/3");
}

}  // namespace
