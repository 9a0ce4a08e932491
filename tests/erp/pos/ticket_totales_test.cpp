// Ticket totals: the sums of the lines' own amounts with the customer's
// discount and two-decimal rounding whose parts add up to the total, the
// recomputation of the lines from prices that may include VAT and surcharge,
// and the discount applied on the lines' stored amounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/articles/oferta.h"
#include "erp/documents/lineaventa.h"
#include "erp/filas.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "foundation/iva.h"
#include "foundation/serie.h"

namespace {

// The totals read nothing; the query they take is one of a real database.
class TotalesTicket : public PruebaConBase {};

struct Linea {
  double cantidad, precio;
  double iva = 21, recargo = 5.2;  // the article's rates
};

// A ticket with one line per entry, each of its own article.
void Llenar(TTicket& k, const std::vector<Linea>& lineas) {
  for (const Linea& d : lineas) {
    TLineaVenta* l = &k.AgregarLinea(std::make_unique<TLineaVenta>());
    l->Propietario = &k;
    l->GetArticulo().SetCodigo("ART" + std::to_string(k.GetLineas().size()));
    l->GetArticulo().GetIvaVenta().SetIva(d.iva);
    l->GetArticulo().GetIvaVenta().SetRecargo(d.recargo);
    l->SetCantidad(d.cantidad);
    l->SetPrecio(d.precio);
  }
}

struct Totales {
  double base, iva, recargo, total;
};

void Comprobar(const TTicket& k, const Totales& e) {
  EXPECT_NEAR(k.SUBTOTAL, e.base, 1e-9);
  EXPECT_NEAR(k.CUANTIAIVA, e.iva, 1e-9);
  EXPECT_NEAR(k.CUANTIARECARGO, e.recargo, 1e-9);
  EXPECT_NEAR(k.GetTotal(), e.total, 1e-9);
  // The parts add up to the rounded total to the last bit.
  EXPECT_EQ(k.SUBTOTAL + (k.CUANTIAIVA + k.CUANTIARECARGO), k.GetTotal());
}

// Prices with or without VAT and surcharge, exempt and surcharge customers,
// the customer's discount; BONIFICACION and the room charge are cleared.
TEST_F(TotalesTicket, RecalculatingLinesFromTheirPrices) {
  struct Caso {
    const char* nombre;
    std::vector<Linea> lineas;
    bool ivaIncluido, recargoIncluido, exento, conRecargo;
    double dto;
    Totales totales;
    double primeraBase, primeraIva;  // of the first line
  } casos[] = {
      {"21% included",
       {{1, 10}, {1, 5}},
       true,
       false,
       false,
       false,
       0,
       {12.40, 2.60, 0, 15},
       10 / 1.21,
       10 - 10 / 1.21},
      {"VAT-exempt customer", {{1, 10}, {1, 5}}, true, false, true, false, 0, {15, 0, 0, 15}, 10, 0},
      {"21% added", {{1, 10}, {1, 5}}, false, false, false, false, 0, {15, 3.15, 0, 18.15}, 10, 2.1},
      {"10% discount", {{1, 100}}, false, false, false, false, 10, {90, 18.9, 0, 108.9}, 100, 21},
      {"surcharge added", {{2, 50}}, false, false, false, true, 0, {100, 21, 5.2, 126.2}, 100, 21},
      {"VAT included, surcharge added", {{1, 121}}, true, false, false, true, 0, {100, 21, 5.2, 126.2}, 100, 21},
      // Taxes on the base net of everything the price holds.
      {"VAT and surcharge included", {{1, 126.2}}, true, true, false, true, 0, {100, 21, 5.2, 126.2}, 100, 21},
      {"surcharge included", {{1, 105.2}}, false, true, false, true, 0, {100, 21, 5.2, 126.2}, 100, 21},
      {"surcharge series, exempt customer", {{1, 10}}, false, false, true, true, 0, {10, 0, 0, 10}, 10, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TTicket k;
    Llenar(k, c.lineas);
    k.GetClienteDocumento().EXENTOIVA = c.exento;
    k.GetTurno().GetCaja().GetSerie().SetConRecargo(c.conRecargo);
    k.GetClienteDocumento().DTO = c.dto;
    k.BONIFICACION = 3;
    k.SetImporteCorvana(7);
    k.SetHabitacionCorvana("101");
    int eventos = 0;
    k.OnCambio = [&](TDocumento&) { ++eventos; };
    k.RecalcularLineas(c.ivaIncluido, c.recargoIncluido, false, 0);
    Comprobar(k, c.totales);
    EXPECT_NEAR(k.PORDTO, c.dto, 1e-9);
    EXPECT_NEAR(k.IMPORTEDTO, (k.SUBTOTAL + k.IMPORTEDTO) * c.dto / 100, 1e-9);
    EXPECT_EQ(k.BONIFICACION, 0);
    EXPECT_EQ(k.APAGAR, k.GetTotal());
    EXPECT_EQ(k.CORVANA, 0);
    EXPECT_EQ(k.HABITACION_CORVANA, "");
    EXPECT_EQ(eventos, 0);
    const TLineaVenta& l = *k.GetLinea(0);
    EXPECT_NEAR(l.BASE, c.primeraBase, 1e-9);
    EXPECT_NEAR(l.CUANTIAIVA, c.primeraIva, 1e-9);
    EXPECT_NEAR(l.IMPORTETOTAL, c.lineas[0].cantidad * c.lineas[0].precio, 1e-9);
  }
}

// A line discount is taken per unit off the price before the taxes.
TEST_F(TotalesTicket, RecalculatingTakesTheLineDiscountPerUnit) {
  TTicket k;
  Llenar(k, {{2, 50}});
  k.GetLinea(0)->SetDto(10);
  k.RecalcularLineas(false, false, false, 0);
  const TLineaVenta& l = *k.GetLinea(0);
  EXPECT_DOUBLE_EQ(l.IMPDTO, 5);
  EXPECT_DOUBLE_EQ(l.BASE, 90);
  EXPECT_DOUBLE_EQ(l.IMPORTETOTAL, 90);
  Comprobar(k, {90, 18.9, 0, 108.9});
}

// Each line computes its amounts; halves round away from zero; BONIFICACION
// stays and comes off APAGAR; both events fire.
TEST_F(TotalesTicket, TotalsSumTheLinesOwnAmounts) {
  struct Caso {
    const char* nombre;
    std::vector<Linea> lineas;
    double dto;
    Totales totales;
  } casos[] = {
      {"10.125 rounds up", {{1, 10.125, 0, 0}}, 0, {10.13, 0, 0, 10.13}},
      {"-10.125 rounds down", {{-1, 10.125, 0, 0}}, 0, {-10.13, 0, 0, -10.13}},
      {"10% discount", {{1, 100}}, 10, {90, 18.9, 0, 108.9}},
      {"two rates", {{1, 10}, {3, 2.5, 10, 1.4}}, 0, {17.5, 2.85, 0, 20.35}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TTicket k;
    Llenar(k, c.lineas);
    k.GetLineas().push_back(nullptr);  // skipped
    k.GetClienteDocumento().DTO = c.dto;
    k.BONIFICACION = 1.5;
    std::string eventos;
    k.OnAntesCalcular = [&](TDocumento&) { eventos += "before "; };
    k.OnCambio = [&](TDocumento&) { eventos += "after"; };
    k.CalcularTotales(*q);
    Comprobar(k, c.totales);
    EXPECT_NEAR(k.APAGAR, c.totales.total - 1.5, 1e-9);
    EXPECT_EQ(k.BONIFICACION, 1.5);
    EXPECT_EQ(eventos, "before after");
  }
}

// The discount on the amounts the lines hold, which are not computed again.
TEST_F(TotalesTicket, DiscountAppliesToTheLinesStoredAmounts) {
  TTicket k;
  Llenar(k, {{1, 999}});  // price and rates the stored amounts do not follow
  TLineaVenta& l = *k.GetLinea(0);
  l.SetBase(100);
  l.SetCuantiaIva(21);
  l.SetCuantiaRecargo(5.2);
  k.GetClienteDocumento().DTO = 10;
  k.BONIFICACION = 2;
  int eventos = 0;
  k.OnCambio = [&](TDocumento&) { ++eventos; };
  k.AplicarDescuento();
  Comprobar(k, {90, 18.9, 4.68, 113.58});
  EXPECT_DOUBLE_EQ(k.PORDTO, 10);
  EXPECT_DOUBLE_EQ(k.IMPORTEDTO, 10);
  EXPECT_NEAR(k.APAGAR, 111.58, 1e-9);
  EXPECT_DOUBLE_EQ(l.BASE, 100);
  EXPECT_EQ(eventos, 1);
}

// An offer of no particular kind.
struct Oferta : TOferta {
  void CargarDeDataSet(TDataSet&) override {}
};

// Refreshing offers frees every line's offer (by object or by flag) with its
// discount, only on a new or modified ticket.
TEST_F(TotalesTicket, RefreshingOffersClearsThemOnANewOrModifiedTicket) {
  struct Caso {
    const char* nombre;
    bool nuevo, modificado, refrescar;
    int quitadas;  // lines whose offer went
  } casos[] = {{"new", true, false, true, 2},
               {"modified", false, true, true, 2},
               {"stored, unchanged", false, false, true, 0},
               {"not asked", true, true, false, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TTicket k;
    Llenar(k, {{1, 100}, {1, 100}, {1, 100}});
    k.GetLinea(0)->Oferta = std::make_unique<Oferta>();
    k.GetLinea(1)->OfertaAplicada = true;
    for (int32_t i = 0; i < 3; ++i) k.GetLinea(i)->SetDto(50);
    k.MarcarNuevo();
    if (!c.nuevo) k.MarcarGuardado();
    if (c.modificado) k.MarcarModificado();
    k.RecalcularLineas(false, false, c.refrescar, 0);
    int quitadas = 0;
    for (int32_t i = 0; i < 2; ++i) {
      const TLineaVenta& l = *k.GetLinea(i);
      const bool quitada = l.DTO == 0 && !l.Oferta && !l.OfertaAplicada;
      quitadas += quitada;
      EXPECT_DOUBLE_EQ(l.BASE, quitada ? 100 : 50);
    }
    EXPECT_EQ(quitadas, c.quitadas);
    EXPECT_DOUBLE_EQ(k.GetLinea(2)->DTO, 50);  // no offer: its own discount stays
  }
}

}  // namespace
