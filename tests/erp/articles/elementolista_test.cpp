// The lists a business object keeps beside its row: by index, each gives the
// element at a valid index and raises EListError outside the list; a new
// element points back at its owner; emptying a list gives the count it had.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/codigobarras.h"
#include "erp/articles/desglose.h"
#include "erp/articles/grupo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/impresora.h"
#include "erp/articles/lineatablacomision.h"
#include "erp/articles/menutpv.h"
#include "erp/articles/pack.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/stock.h"
#include "erp/articles/tablacomision.h"
#include "erp/articles/tarifaventa.h"
#include "erp/masters/contacto.h"
#include "platform/errors.h"

namespace {

// Runs the same checks over many unrelated list owners by putting each behind a table of small
// functions, so a new list needs only a new entry. The first test records the address of each
// element as it is appended and compares it with what the getter returns. The second compares
// owner pointers and the numbering of chosen extras, and the third fills and empties lists twice
// over. No database is involved: everything lives in memory, and the lambdas refer to the owners
// declared at the top of each test.
TEST(ElementoLista, AValidIndexGivesItsElementAndAnyOtherRaises) {
  TPropiedad propiedad;
  TProveedor proveedor;
  TTarifaVenta tarifa;
  TTablaComision comisiones;
  TGrupoExtraArticulo grupoExtras;
  TArticulo articulo;
  TPack pack;
  TGrupo platos;
  TMenuTPV menu;
  TImpresora impresora;
  // As each was appended.
  std::vector<const void*> valores, contactos, lineas, lineasComision, extras, elegidos, componentes, dishes, grupos,
      enlazados;
  // Two elements per list make 0 and 1 the valid indexes. The first address is recorded before the
  // second append, so a list that moved its elements while growing would fail the comparison.
  for (int i = 0; i < 2; ++i) {
    valores.push_back(&propiedad.AgregarValor(std::make_unique<TValorPropiedad>()));
    contactos.push_back(&proveedor.AgregarContacto(std::make_unique<TContactoProveedor>()));
    lineas.push_back(&tarifa.NuevaLinea());
    auto* lineaComision = new TLineaTablaComision;  // the table takes it
    comisiones.AgregarLinea(lineaComision);
    // The pointer is kept for comparison only; the table owns the line from here on.
    lineasComision.push_back(lineaComision);
    extras.push_back(&grupoExtras.AgregarExtra(std::make_unique<TExtraArticulo>()));
    elegidos.push_back(&articulo.NuevoExtraArticulo());
    componentes.push_back(&pack.NuevoComponente());
    dishes.push_back(&platos.NuevoArticulo());
    // Courses and linked articles go straight into the public vectors, so the address is taken
    // from the unique_ptr just placed there.
    grupos.push_back(menu.Grupos.emplace_back(std::make_unique<TGrupo>()).get());
    enlazados.push_back(impresora.Articulos.emplace_back(std::make_unique<TArticulo>()).get());
  }
  // Some getters return a reference and others a pointer, so each lambda turns its result into a
  // plain address. The appended member is a reference to one of the vectors above, which must
  // outlive this table.
  struct Lista {
    const char* name;
    std::function<const void*(int32_t)> get;
    const std::vector<const void*>& appended;
  } listas[] = {
      {"values", [&](int32_t i) -> const void* { return &propiedad.GetValor(i); }, valores},
      {"contacts", [&](int32_t i) -> const void* { return &proveedor.GetContacto(i); }, contactos},
      {"lines", [&](int32_t i) -> const void* { return &tarifa.GetLinea(i); }, lineas},
      {"commission lines", [&](int32_t i) -> const void* { return comisiones.GetLinea(i); }, lineasComision},
      {"group extras", [&](int32_t i) -> const void* { return &grupoExtras.GetExtra(i); }, extras},
      {"chosen extras", [&](int32_t i) -> const void* { return &articulo.GetExtraArticulo(i); }, elegidos},
      {"kit components", [&](int32_t i) -> const void* { return &pack.GetComponente(i); }, componentes},
      {"course dishes", [&](int32_t i) -> const void* { return &platos.GetArticulo(i); }, dishes},
      {"menu courses", [&](int32_t i) -> const void* { return &menu.GetGrupo(i); }, grupos},
      {"device articles", [&](int32_t i) -> const void* { return impresora.GetArticulo(i); }, enlazados},
  };
  for (const auto& l : listas) {
    SCOPED_TRACE(l.name);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(l.get(i), l.appended[size_t(i)]);
    // Covers both sides of the range: -1 lies just below it, 2 equals the size and is the first
    // index past the end, and 100 is far outside.
    for (int32_t fuera : {-1, 2, 100}) {
      SCOPED_TRACE(fuera);
      // Caught by hand because the text matters as well as the type: index 2 must give "List index
      // out of bounds (2)". An index that raises nothing is reported by ADD_FAILURE.
      try {
        l.get(fuera);
        ADD_FAILURE() << "no error for index " << fuera;
      } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(fuera) + ")");
      }
    }
  }
}

TEST(ElementoLista, ANewElementPointsBackAtItsOwner) {
  TArticulo articulo;
  TDesglose variante;
  // Set before the variant creates its barcode, since that barcode is expected to point at this
  // article as well as at the variant.
  variante.Articulo = &articulo;
  TTarifaVenta tarifa;
  TAlmacen& almacen = articulo.NuevoAlmacen();
  TCodigoBarras& codigoArticulo = articulo.NuevoCodigoBarras();
  TStock& stock = variante.NuevoStock();
  TCodigoBarras& codigoVariante = variante.NuevoCodigoBarras();
  // Pointers of different types are held as plain addresses so that one loop can compare them all.
  // An article's own barcode must have a null variant, which is what tells it from a variant's
  // barcode.
  struct Caso {
    const char* name;
    const void* owner;
    const void* expected;
  } casos[] = {
      {"warehouse row", almacen.Articulo, &articulo},
      {"article barcode", codigoArticulo.articulo, &articulo},
      {"article barcode's variant", codigoArticulo.desglose, nullptr},
      {"variant stock row", stock.DesglosePadre, &variante},
      {"variant barcode", codigoVariante.desglose, &variante},
      {"variant barcode's article", codigoVariante.articulo, &articulo},
      {"price list line", tarifa.NuevaLinea().Tarifa, &tarifa},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.owner, c.expected);
  }
  EXPECT_EQ(variante.Stocks.size(), 1u);
  // Still one: the barcode created through the article does not enter the variant's list.
  EXPECT_EQ(variante.CodigosBarras.size(), 1u);

  // The chosen extras are numbered by the list's new size: an article's, then
  // a comment.
  TExtraArticulo& conArticulo = articulo.NuevoExtraArticulo();
  // conArticulo is read again after this second append, so the list must keep its earlier elements
  // in place.
  TExtraArticulo& comentario = articulo.NuevoExtraComentario();
  EXPECT_EQ(conArticulo.Orden, 1);
  EXPECT_NE(conArticulo.GetArticulo(), nullptr);
  EXPECT_FALSE(conArticulo.Comentario.has_value());
  EXPECT_EQ(comentario.Orden, 2);
  EXPECT_EQ(comentario.GetArticulo(), nullptr);
  // The optional holds an empty text here, while the article's extra holds none at all. An
  // optional without a value would not equal an empty string, so this check tells the two apart.
  EXPECT_EQ(comentario.Comentario, std::string());
}

TEST(ElementoLista, EmptyingAListGivesTheCountItHad) {
  TPropiedad propiedad;
  TTarifaVenta tarifa;
  TTablaComision comisiones;
  TGrupoExtraArticulo grupoExtras;
  TImpresora impresora;
  TArticulo articulo;
  // Each entry gives three operations on one owner: add an element, empty the list and count what
  // is left. They capture the owners by reference, so all of them act on the same object.
  struct Lista {
    const char* name;
    std::function<void()> add;
    std::function<int()> empty;
    std::function<size_t()> count;
  } listas[] = {
      {"values", [&] { propiedad.AgregarValor(std::make_unique<TValorPropiedad>()); },
       [&] { return propiedad.LimpiarValores(); }, [&] { return size_t(propiedad.GetNumValores()); }},
      {"lines", [&] { tarifa.NuevaLinea(); }, [&] { return tarifa.LimpiarLineas(); },
       [&] { return size_t(tarifa.GetNumLineas()); }},
      {"commission lines", [&] { comisiones.AgregarLinea(new TLineaTablaComision); },
       [&] { return comisiones.LimpiarLineas(); }, [&] { return size_t(comisiones.GetNumLineas()); }},
      {"group extras", [&] { grupoExtras.AgregarExtra(std::make_unique<TExtraArticulo>()); },
       [&] { return grupoExtras.LimpiarExtras(); }, [&] { return size_t(grupoExtras.GetNumExtras()); }},
      {"device articles", [&] { impresora.Articulos.push_back(std::make_unique<TArticulo>()); },
       [&] { return impresora.LimpiarArticulos(); }, [&] { return impresora.Articulos.size(); }},
      {"warehouse rows", [&] { articulo.NuevoAlmacen(); }, [&] { return articulo.LimpiarAlmacenes(); },
       [&] { return articulo.GetAlmacenes().size(); }},
      {"printers", [&] { articulo.Impresoras.push_back("IMP"); }, [&] { return articulo.LimpiarImpresoras(); },
       [&] { return articulo.Impresoras.size(); }},
  };
  for (const Lista& l : listas) {
    SCOPED_TRACE(l.name);
    for (int i = 0; i < 3; ++i) l.add();
    EXPECT_EQ(l.empty(), 3);
    // The count is read from the list itself, so returning 3 without removing anything would not
    // pass.
    EXPECT_EQ(l.count(), 0u);
    // Emptying a list that is already empty is allowed and gives 0, not the earlier count.
    EXPECT_EQ(l.empty(), 0);
  }
}

}  // namespace
