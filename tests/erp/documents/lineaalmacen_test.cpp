// The stock line's model (defaults, copy, reference lines), the open
// documents of a table position, a ticket's offer removal, and the rounding
// guard of document totals with Round2. No database.
#include <gtest/gtest.h>

#include <cfenv>
#include <functional>
#include <memory>
#include <stdexcept>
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
#include "erp/articles/oferta.h"
#include "erp/articles/pack.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/tasa.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/conjuntodocsventa.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/pos/localizador.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "foundation/iva.h"
#include "foundation/stringsutils.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "platform/picture.h"
#include "platform/redondeo.h"
#include "platform/stringlist.h"

namespace {

// Builds lines, documents and tickets in memory, runs one operation on them and compares the
// fields left behind. The copy tests fill a source through its setters, and Partes flattens the
// objects nested in a line into one string, so that the source and its copies can be held against
// the same text. The removal tests count destructions in an int that the watched tickets share by
// reference. The rounding tests change the floating-point direction, which is state of the thread
// rather than of a test, so they have to put it back.
TEST(LineaAlmacen, ANewLineHasQuantityOneAndNothingElse) {
  TLineaAlmacen l;
  EXPECT_EQ(l.CANTIDAD, 1);
  EXPECT_EQ(l.NUM_LIN_ART, -1);
  for (double v : {l.DTO, l.DTO2, l.DTO3, l.DTO4, l.IVA, l.PorRecargo, l.CAJAS, l.CANT_SERVIDA}) EXPECT_EQ(v, 0);
  EXPECT_EQ(l.SERVIDO + l.PEDIDO + l.COMPRADO, 0);
  EXPECT_EQ(l.GetAlmacen().GetCodigo(), "");
  EXPECT_TRUE(l.GetImagen().Empty());
  EXPECT_EQ(l.GetTasa(), nullptr);
  EXPECT_EQ(l.LimpiarReferencias(), 0);
  // Three different amounts that must survive the call below: 5 + 6 + 7 is still 18 only if a
  // stock line's CalcularImportes leaves them as they were.
  l.SetBase(5), l.SetImporteTotal(6), l.SetCuantiaIva(7);
  l.CalcularImportes();  // the documents compute their lines' amounts
  EXPECT_EQ(l.BASE + l.IMPORTETOTAL + l.CUANTIAIVA, 18);
}

TEST(LineaAlmacen, CopiarTakesValuesAndOwnedCopiesButNoLinks) {
  TAlbaranVenta albaran;
  TLineaAlmacen o;
  o.GetArticulo().SetCodigo("REFRESCO");
  o.SetCantidad(5), o.DTO2 = 10, o.SERVIDO = 1, o.PERIOD_INI = 45000, o.PERIOD_FIN = 45030;
  // The stock line has a CAJAS of its own that hides the one of TLineaVenta. The qualified call
  // sets the inherited field to 2 and the plain call sets the line's own to 3, so a copy that took
  // only one of them, or mixed them up, shows below.
  o.TLineaVenta::SetCajas(2), o.SetCajas(3), o.SetNumLin(4);
  o.GetAlmacen().SetCodigo("CENTRAL");
  o.GetTextoAmpliado().Add("primera");
  o.SetTasa(std::make_unique<TTasa>());
  // Also makes the note the owner of o, as the last check of the test relies on. The note is
  // declared before the line and so outlives it.
  o.SetSalidaAlmacen(&albaran);
  o.GetReferencias().push_back(std::make_unique<TLineaAlmacen>());
  TLineaAlmacen c;
  c.Copiar(o);
  EXPECT_EQ(c.GetArticulo().GetCodigo(), "REFRESCO");
  EXPECT_EQ(c.CANTIDAD, 5);
  EXPECT_EQ(c.DTO2, 10);
  EXPECT_EQ(c.SERVIDO, 1);
  EXPECT_EQ(double(c.PERIOD_INI), 45000);
  EXPECT_EQ(double(c.PERIOD_FIN), 45030);
  EXPECT_EQ(c.TLineaVenta::CAJAS, 2);
  EXPECT_EQ(c.CAJAS, 3);
  EXPECT_EQ(c.NUM_LIN_ART, 4);
  EXPECT_EQ(c.GetAlmacen().GetCodigo(), "CENTRAL");
  EXPECT_NE(&c.GetAlmacen(), &o.GetAlmacen());
  EXPECT_EQ(c.GetTextoAmpliado().Count(), 1);
  // Has to come before the comparison of addresses: a null rate in the copy would also differ from
  // the source's and pass there.
  ASSERT_NE(c.GetTasa(), nullptr);
  EXPECT_NE(c.GetTasa(), o.GetTasa());
  EXPECT_EQ(c.GetSalidaAlmacen(), nullptr);
  EXPECT_EQ(c.Propietario, nullptr);
  EXPECT_TRUE(c.GetReferencias().empty());
  EXPECT_EQ(o.Propietario, &albaran);
}

// What a line holds of the sale-line part that is an object of its own: its
// kit (class, code, components, the class's own values), its selected
// variant, its set menu (groups and dishes with their chosen extras) and the
// extras chosen with its article.
std::string Partes(const TLineaAlmacen& l) {
  std::string r = "kit ";
  if (!l.Kit) r += "-";
  else {
    // The class is asked of the object itself, so a copy that kept only the base part of a kit
    // prints "?" in place of its kind.
    r += std::string(dynamic_cast<const TBono*>(l.Kit.get())        ? "bono"
                     : dynamic_cast<const TPack*>(l.Kit.get())      ? "pack"
                     : dynamic_cast<const TCombinado*>(l.Kit.get()) ? "combinado"
                                                                    : "?") +
         " " + l.Kit->GetCodigo() + (l.EsKit ? "" : " (not flagged)");
    for (int i = 0; i < l.Kit->GetNumComponentes(); ++i)
      r += " " + l.Kit->GetComponente(i).GetCodigo() + "x" + FormatFloat("0", l.Kit->GetComponente(i).factor);
    if (auto* b = dynamic_cast<const TBono*>(l.Kit.get())) r += " " + std::to_string(b->DiasCaducidad) + " days";
    if (auto* c = dynamic_cast<const TCombinado*>(l.Kit.get())) r += " " + c->GetValorPropiedad().Valor;
  }
  // Without a selected variant this is null and prints "-". A selected one needs at least one
  // value, because at(0) throws on an empty list.
  const TDesglose* v = l.GetArticulo().GetDesgloses().GetSeleccionado();
  r += " | variant " + (v ? v->Valores.at(0).Valor : std::string("-"));
  r += " | menu ";
  if (!l.Menu) r += "-";
  else {
    r += l.Menu->GetCodigo() + (l.EsMenu ? "" : " (not flagged)");
    for (const auto& g : l.Menu->Grupos) {
      // A group points back to its menu. A copied group still pointing to the source's menu is
      // marked here, and since only the addresses are compared, this holds even after that menu is
      // gone.
      r += " [" + g->Descripcion + (g->Menu == l.Menu.get() ? "" : " (another menu's)");
      // Each dish prints as code, chosen quantity and number of extras: SOPA chosen twice with one
      // comment gives "SOPAx2+1".
      for (const auto& plato : g->Articulos)
        r += " " + plato->GetCodigo() + "x" + FormatFloat("0", plato->CantidadElegida) + "+" +
             std::to_string(plato->GetNumExtras());
      r += "]";
    }
  }
  r += " | extras";
  for (const auto& e : l.GetArticulo().ExtrasElegidos) r += " " + e->GetDescripcion();
  return r;
}

// The copy of a line takes its kit, variant, set menu and chosen extras as
// copies of its own, which outlive the source; so do the lines another note
// adds and a copied document's.
TEST(LineaAlmacen, CopiarTakesKitVariantMenuAndExtrasAsItsOwn) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TKit>()> kit;
    const char* partes;
  } cases[] = {
      {"pack", [] { return std::make_unique<TPack>(); }, "kit pack K1 ENSALADAx1 REFRESCOx2"},
      {"voucher",
       [] {
         auto b = std::make_unique<TBono>();
         b->DiasCaducidad = 90;
         return b;
       },
       "kit bono K1 ENSALADAx1 REFRESCOx2 90 days"},
      {"combined",
       [] {
         auto c = std::make_unique<TCombinado>();
         c->GetValorPropiedad().SetValor("XL");
         return c;
       },
       "kit combinado K1 ENSALADAx1 REFRESCOx2 XL"},
  };
  const std::string resto = " | variant L | menu MENUDIA [Primeros SOPAx2+1] | extras hielo";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Held by pointer so that it can be destroyed before the copies are examined.
    auto origen = std::make_unique<TAlbaranVenta>();
    auto o = std::make_unique<TLineaAlmacen>();
    o->GetArticulo().SetCodigo("CAFE");
    o->Kit = c.kit();
    o->Kit->SetCodigo("K1");
    for (auto [codigo, factor] : {std::pair{"ENSALADA", 1.0}, std::pair{"REFRESCO", 2.0}}) {
      TArticulo& componente = o->Kit->NuevoComponente();
      componente.SetCodigo(codigo);
      componente.factor = factor;
    }
    o->EsKit = true;
    auto variante = std::make_unique<TDesglose>();
    variante->Seleccionado = true;
    variante->Valores.emplace_back().SetValor("L");
    o->GetArticulo().GetDesgloses().Agregar(std::move(variante));
    o->Menu = std::make_unique<TMenuTPV>();
    o->Menu->SetCodigo("MENUDIA");
    TGrupo& grupo = o->Menu->NuevoGrupo();
    grupo.SetDescripcion("Primeros");
    TArticulo& plato = grupo.NuevoArticulo();
    plato.SetCodigo("SOPA");
    plato.CantidadElegida = 2;
    plato.NuevoExtraComentario().Comentario = "templada";
    o->EsMenu = true;
    o->GetArticulo().NuevoExtraComentario().Comentario = "hielo";
    // The note owns the line from here on and o is null, so the source is reached through the
    // returned line.
    TLineaAlmacen& fuente = *origen->AnadirLinea(std::move(o));
    // Checks the source first, so that a mistake in building it is not taken for a fault of the
    // copies.
    ASSERT_EQ(Partes(fuente), c.partes + resto);

    TLineaAlmacen copia;
    copia.Copiar(fuente);
    TAlbaranVenta otra;
    otra.AgregarLineas(*origen);
    TSalidaAlmacen documento;
    documento.Copiar(*origen);
    origen.reset();  // the copies hold nothing of the source
    EXPECT_EQ(Partes(copia), c.partes + resto);
    ASSERT_EQ(otra.GetNumLineas(), 1);
    EXPECT_EQ(Partes(otra.GetLinea(0)), c.partes + resto);
    ASSERT_EQ(documento.GetNumLineas(), 1);
    EXPECT_EQ(Partes(documento.GetLinea(0)), c.partes + resto);
  }
}

// A document that says when it is destroyed.
struct TicketVigilado : TTicket {
  explicit TicketVigilado(int& destruidos) : destruidos_(destruidos) {}
  // The list deletes through pointers to a base class; override makes the compiler insist that the
  // base destructor is virtual, without which the count would not be reliable.
  ~TicketVigilado() override { ++destruidos_; }
  int& destruidos_;
};

TEST(ConjuntoDocsVenta, LimpiarDeletesTheDocumentsAndCountsTheEntries) {
  int destruidos = 0;
  TConjuntoDocsVenta lista;
  EXPECT_EQ(lista.Limpiar(), 0);
  for (int i = 0; i < 3; ++i) lista.Documentos.push_back(std::make_unique<TicketVigilado>(destruidos));
  // An empty entry is counted but destroys nothing, hence 4 entries against 3 destructions.
  lista.Documentos.push_back(nullptr);
  EXPECT_EQ(lista.Limpiar(), 4);
  EXPECT_EQ(destruidos, 3);
  EXPECT_TRUE(lista.Documentos.empty());

  // A table position and a ticket empty the list they hold.
  TLocalizador mesa;
  mesa.SetCodigo("M1");
  mesa.GetDocumentos().Documentos.push_back(std::make_unique<TicketVigilado>(destruidos));
  mesa.Limpiar();
  EXPECT_EQ(destruidos, 4);
  EXPECT_EQ(mesa.GetCodigo(), "M1");
  TTicket ticket;
  // The ticket is two levels down, in the list of the table position that the outer ticket holds,
  // and clearing the outer one must reach it: the count goes from 4 to 5.
  ticket.GetLocalizador().GetDocumentos().Documentos.push_back(std::make_unique<TicketVigilado>(destruidos));
  ticket.Limpiar();
  EXPECT_EQ(destruidos, 5);
  EXPECT_EQ(ticket.GetTicketTemporal(), 0);
  EXPECT_EQ(ticket.BloqueBonos, 0);
  EXPECT_EQ(ticket.Delegacion, -1);
}

// Promotions are of a kind; any will do here.
struct OfertaCualquiera : TOferta {
  void CargarDeDataSet(TDataSet&) override {}
};

TEST(Ticket, QuitarOfertasClearsTheDiscountsOfLinesOnOffer) {
  TTicket ticket;
  struct Caso {
    bool oferta, aplicada;
  };
  // An offer object and the applied mark each suffice to make a line count as on offer; the third
  // line has neither and must stay untouched.
  for (Caso c : {Caso{true, false}, Caso{false, true}, Caso{false, false}}) {
    TLineaVenta* l = &ticket.AgregarLinea(std::make_unique<TLineaVenta>());
    l->Propietario = &ticket;
    l->GetArticulo().SetCodigo("REFRESCO");
    l->SetCantidad(2), l->SetPrecio(3), l->SetImpDto(1), l->SetDto(10), l->SetCuantiaDto(2);
    if (c.oferta) l->Oferta = std::make_unique<OfertaCualquiera>();
    l->OfertaAplicada = c.aplicada;
  }
  EXPECT_EQ(ticket.QuitarOfertas(), 2);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TLineaVenta& l = *ticket.GetLineas()[i];
    EXPECT_EQ(l.Oferta, nullptr);
    EXPECT_FALSE(l.OfertaAplicada);
    EXPECT_EQ(l.DTO, i < 2 ? 0 : 10);
    // Quantity 2 at price 3 gives 6 only once the unit discount of 1 is gone too; with it the base
    // would be 4. The third line was never computed, so its base is still 0.
    EXPECT_EQ(l.BASE, i < 2 ? 6 : 0);  // computed again only where the offer went
  }
}

TEST(Redondeo, Round2HalvesAwayFromZero) {
  struct Caso {
    double valor, esperado;
  };
  // 0.125 is an exact tie in binary, while 2.675 is stored slightly below its tie and must still
  // give 2.68. The last two values check that the upward direction does not push small remainders
  // away from the nearest cent.
  for (Caso c : {Caso{0.125, 0.13}, Caso{-0.126, -0.13}, Caso{2.675, 2.68}, Caso{6.0, 6.0}, Caso{-0.004, 0.0},
                 Caso{100.004, 100.0}}) {
    SCOPED_TRACE(c.valor);
    // Needs a name: an unnamed guard would end at the semicolon, before Round2 runs.
    const TRedondeoHaciaArriba arriba;
    EXPECT_DOUBLE_EQ(Round2(c.valor), c.esperado);
  }
}

// The direction in force before comes back however the scope is left; the
// reservation totals use the guard, also when a callback raises.
TEST(Redondeo, TheDirectionBeforeComesBackEvenWhenACallbackRaises) {
  // FE_UPWARD is left out because with it neither the guard's change nor its restoring could be
  // seen.
  for (int antes : {FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD}) {
    SCOPED_TRACE(antes);
    ASSERT_EQ(std::fesetround(antes), 0);
    {
      const TRedondeoHaciaArriba arriba;
      EXPECT_EQ(std::fegetround(), FE_UPWARD);
    }
    EXPECT_EQ(std::fegetround(), antes);
    TIBDatabase sinConexion;
    TIBTransaction tr(sinConexion);
    TIBQuery q(sinConexion, tr);
    TReservaHotel r;
    // Raises from inside the calculation, after checking that the guard is already in force there.
    // Only the unwinding of the stack can then restore the direction.
    r.OnAntesCalcular = [](TDocumento&) {
      EXPECT_EQ(std::fegetround(), FE_UPWARD);
      throw std::runtime_error("callback");
    };
    EXPECT_THROW(r.CalcularTotales(q), std::runtime_error);
    EXPECT_EQ(std::fegetround(), antes);
  }
  // The last round leaves FE_DOWNWARD in force, which would alter the arithmetic of tests run
  // later in the same thread.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
