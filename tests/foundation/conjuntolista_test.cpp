// The collection template: the element by index and its errors, the count,
// and that the collection frees what it holds.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "platform/errors.h"

namespace {

// An element that writes its name into a shared log when it goes.
class TElemento : public TObjetoGestion {
 public:
  // The log is held by reference and written to by the destructor, so the vector passed in has to
  // outlive every element made on it.
  TElemento(std::string nombre, std::vector<std::string>& idos)
      : TObjetoGestion(kSinFicha), nombre_(std::move(nombre)), idos_(idos) {}
  // Members are destroyed only after the destructor's body has run, so the name is still whole
  // here, and the order of the names in the log is the order of destruction.
  ~TElemento() override { idos_.push_back(nombre_); }
  std::string GetDescripcion() const override { return nombre_; }

 private:
  std::string nombre_;
  std::vector<std::string>& idos_;
};

// Llenar does what a Cargar does, from names instead of rows.
class TConjuntoPrueba : public TConjuntoLista<TElemento> {
 public:
  TConjuntoPrueba(std::vector<std::string> nombres, std::vector<std::string>& idos)
      : nombres_(std::move(nombres)), idos_(idos) {}
  int Cargar(TIBQuery&) override { return Llenar(); }
  int Llenar() {
    // Emptying first makes a second call replace the list instead of growing it, as the reload
    // case further down expects.
    Limpiar();
    for (const std::string& n : nombres_) Elementos.push_back(std::make_unique<TElemento>(n, idos_));
    return int(nombres_.size());
  }
  int32_t Buscar(const std::string& nombre) const {
    return Posicion([&nombre](const TElemento& e) { return e.GetDescripcion() == nombre; });
  }

 private:
  std::vector<std::string> nombres_;
  std::vector<std::string>& idos_;
};

TEST(ConjuntoListaTest, AnIndexOutsideTheListRaisesTheListError) {
  struct Caso {
    int elementos;
    int32_t indice;
    bool vale;
  };
  // With three elements the valid indexes are 0 to 2, so 3 is the first past the end. The two
  // extremes of int32_t would expose a check that overflows or loses the sign.
  const Caso casos[] = {{0, 0, false}, {0, -1, false}, {3, 0, true},          {3, 2, true},
                        {3, 3, false}, {3, -1, false}, {3, INT32_MIN, false}, {3, INT32_MAX, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE("elements " + std::to_string(c.elementos) + ", index " + std::to_string(c.indice));
    std::vector<std::string> idos;
    std::vector<std::string> nombres;
    for (int i = 0; i < c.elementos; ++i) nombres.push_back(std::string("e").append(std::to_string(i)));
    TConjuntoPrueba conjunto(nombres, idos);
    EXPECT_EQ(conjunto.Llenar(), c.elementos);
    ASSERT_EQ(conjunto.GetNumElementos(), c.elementos);
    if (c.vale) {
      EXPECT_EQ(conjunto.GetElemento(c.indice)->GetDescripcion(), std::string("e").append(std::to_string(c.indice)));
      // The same object through the base's view.
      TConjuntoBaseClass& base = conjunto;
      EXPECT_EQ(base.GetElemento(c.indice), conjunto.GetElemento(c.indice));
    } else {
      try {
        conjunto.GetElemento(c.indice);
        // Reached only when GetElemento returned normally. The failure is recorded without leaving
        // the loop, so the remaining cases still run.
        ADD_FAILURE() << "no error";
      } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(c.indice) + ")");
      }
    }
  }
}

TEST(ConjuntoListaTest, TheCollectionFreesItsElementsFirstToLast) {
  struct Caso {
    const char* como;
    bool recargar;  // loaded again rather than emptied
  };
  for (const Caso& c : {Caso{"Limpiar", false}, Caso{"loaded again", true}}) {
    SCOPED_TRACE(c.como);
    std::vector<std::string> idos;
    {
      // The log is declared outside this block so that it can still be read once the collection's
      // destructor has written to it.
      TConjuntoPrueba conjunto({"a", "b", "c"}, idos);
      conjunto.Llenar();
      EXPECT_TRUE(idos.empty());
      // Llenar destroys the three old elements before making three new ones, so the log reads a,
      // b, c in both cases, while the count is 3 here and 0 after Limpiar.
      if (c.recargar) conjunto.Llenar();
      else conjunto.Limpiar();
      EXPECT_EQ(idos, (std::vector<std::string>{"a", "b", "c"}));
      EXPECT_EQ(conjunto.GetNumElementos(), c.recargar ? 3 : 0);
      // Without this the names logged above would be mixed with those the destructor is about to
      // add.
      idos.clear();
    }
    // The collection's end frees what it still holds.
    EXPECT_EQ(idos, c.recargar ? (std::vector<std::string>{"a", "b", "c"}) : std::vector<std::string>{});
  }
}

TEST(ConjuntoListaTest, PositionIsTheFirstMatchInListOrder) {
  std::vector<std::string> idos;
  TConjuntoPrueba conjunto({"a", "b", "a"}, idos);
  conjunto.Llenar();
  // "a" stands at 0 and at 2, so the answer 0 shows that the search stops at its first match. No
  // match gives -1.
  const std::pair<const char*, int32_t> casos[] = {{"a", 0}, {"b", 1}, {"z", -1}, {"", -1}};
  for (const auto& [nombre, posicion] : casos) {
    SCOPED_TRACE(nombre);
    EXPECT_EQ(conjunto.Buscar(nombre), posicion);
  }
}

}  // namespace
