// The child-list loader over a real query, and the row readers' frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/cargarlista.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "support/testdb.h"

namespace {

// Rows N = 1, 2, 3 (from DESDE on), in order.
constexpr const char* kNumeros =
    "SELECT N FROM (SELECT 1 AS N FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL "
    "SELECT 3 FROM RDB$DATABASE) WHERE N >= :DESDE ORDER BY N";

// A row object whose reader cannot read N = 2, and notes what it was given
// before reading.
struct TNumero {
  // Stays 0 in an object that was not filled from a row, which is how an element put in the list
  // beforehand can be told from N = 1, 2, 3.
  int n = 0;
  std::string marca;
  // Copy of marca taken at the moment of reading, so a mark set after the read cannot pass for one
  // set before it.
  std::string marcaAlLeer;
  int CargarDeDataSet(TDataSet& ds) {
    marcaAlLeer = marca;
    n = ds.FieldByName("N").AsInteger();
    // n is assigned before the row is refused, so a bad row that is kept still shows as 2 in
    // Numeros().
    return n == 2 ? 0 : 1;
  }
};

class CargarListaTest : public ::testing::Test {
 protected:
  std::vector<int> Numeros() const {
    std::vector<int> v;
    for (const auto& x : lista) v.push_back(x->n);
    return v;
  }

  // t comes before q because members are destroyed in reverse order: the query goes first, then
  // the database it was made from.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::vector<std::unique_ptr<TNumero>> lista;
};

TEST_F(CargarListaTest, ReadsEveryRowInOrderBetweenItsPreparationAndItsFollowUp) {
  lista.push_back(std::make_unique<TNumero>());  // already there: kept
  std::vector<int> enLaLista;
  const int filas = CargarLista(*q, lista, {kNumeros}, {{"DESDE", 1}},
                                {.antes = [](TNumero& x) { x.marca = "preparado"; },
                                 .despues =
                                     [&](TNumero& x) {
                                       // By the time despues runs the object is already the last
                                       // of the list, and x is that very element, not a copy.
                                       EXPECT_EQ(lista.back().get(), &x);
                                       enLaLista.push_back(x.n);
                                     }});
  EXPECT_EQ(filas, 3);
  // The row its reader could not read goes in: the reader reports it.
  EXPECT_EQ(Numeros(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(enLaLista, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(lista[1]->marcaAlLeer, "preparado");
  EXPECT_FALSE(q->Active());
}

TEST_F(CargarListaTest, WhatGoesInTheList) {
  struct Caso {
    const char* nombre;
    OpcionesLista<TNumero> opciones;
    std::vector<int> esperados;
  };
  // The bad row, N = 2, is the second one and its handler is given 1, so rows are numbered from 0.
  // The handler's true keeps the row and false drops it. The own reader replaces CargarDeDataSet
  // and returns 7, not 0, so no row is bad.
  const Caso casos[] = {
      {"bad row kept", {}, {1, 2, 3}},
      {"bad row left out", {.filaMala = [](int) { return false; }}, {1, 3}},
      {"bad row kept by its handler", {.filaMala = [](int fila) { return fila == 1; }}, {1, 2, 3}},
      {"row not taken", {.tomar = [](const TNumero& x) { return x.n != 3; }}, {1, 2}},
      {"own reader", {.leer = [](TNumero& x, TDataSet&) { return x.n = 7; }}, {7, 7, 7}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // CargarLista adds to what the list holds, so the rows of the previous case have to go first.
    lista.clear();
    // The result counts the rows read, not those stored: "row not taken" leaves two objects and
    // still answers 3.
    EXPECT_EQ(CargarLista(*q, lista, {kNumeros}, {{"DESDE", 1}}, c.opciones), 3);
    EXPECT_EQ(Numeros(), c.esperados);
  }
}

TEST_F(CargarListaTest, OpensTheQueryAsTheCallerSetAndBoundIt) {
  SetSQL(*q, {kNumeros});
  BindParams(*q, {{"DESDE", 2}});
  auto crear = [] {
    auto x = std::make_unique<TNumero>();
    x->marca = "hecho";
    return x;
  };
  // This form takes no SQL or parameters. DESDE = 2, bound above, leaves rows 2 and 3, hence the
  // 2.
  EXPECT_EQ(CargarLista(*q, lista, {.crear = crear}), 2);
  EXPECT_EQ(Numeros(), (std::vector<int>{2, 3}));
  EXPECT_EQ(lista[0]->marcaAlLeer, "hecho");
  EXPECT_FALSE(q->Active());
}

TEST_F(CargarListaTest, ABadRowThatRaisesLeavesTheQueryClosed) {
  auto malaFila = [](int fila) -> bool { throw Exception("fila " + std::to_string(fila)); };
  try {
    CargarLista(*q, lista, {kNumeros}, {{"DESDE", 1}}, {.filaMala = malaFila});
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "fila 1");
  }
  // The row read before the exception stays in the list; the one whose handler threw is not added.
  EXPECT_EQ(Numeros(), (std::vector<int>{1}));
  EXPECT_FALSE(q->Active());
}

// ---------------------------------------------------------------- EnmarcarLectura

TEST(EnmarcarLectura, ReturnsZeroOnlyForTheExceptionsItIsToldToCatch) {
  std::string informado;
  auto informar = [&](const std::exception& e) { informado = e.what(); };
  // A body that ends normally gives 1, and informar is not called, so informado is still empty.
  EXPECT_EQ(EnmarcarLectura(informar, [] {}), 1);
  EXPECT_EQ(informado, "");
  EXPECT_EQ(EnmarcarLectura(informar, [] { throw EConvertError("no es una fecha"); }), 0);
  EXPECT_EQ(informado, "no es una fecha");
  // std::out_of_range derives from std::exception, so naming that type catches it; without it the
  // same error escapes, as checked below.
  EXPECT_EQ(EnmarcarLectura<std::exception>([] { throw std::out_of_range("fuera"); }), 0);
  // A reader that catches Exception lets every other error through.
  EXPECT_THROW(EnmarcarLectura([] { throw std::out_of_range("fuera"); }), std::out_of_range);
}

}  // namespace
