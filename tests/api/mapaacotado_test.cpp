// The bounded map of the log-in bounds: it holds no more keys than its
// capacity whatever comes, drops only what its owner lets go and only when
// full, and keeps an entry that somebody still holds a copy of.
#include "api/mapaacotado.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using api::MapaAcotado;

// An entry that ends at a tick, as the bounds' counts end with their window.
struct Cuenta {
  int valor = 0;
  int hasta = 0;  // the tick from which it may go
};

std::string Clave(int i) { return std::string("198.51.100.").append(std::to_string(i)); }

// How many of the keys 0..n-1 the map holds.
template <class Valor>
int Presentes(MapaAcotado<Valor>& mapa, int n) {
  int presentes = 0;
  for (int i = 0; i < n; ++i) presentes += mapa.Buscar(Clave(i)) != nullptr;
  return presentes;
}

TEST(MapaAcotado, HoldsNoMoreThanItsCapacityAndAnExistingKeyIsFoundWhenFull) {
  for (const std::size_t capacidad : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
    SCOPED_TRACE(capacidad);
    MapaAcotado<Cuenta> mapa(capacidad);
    const auto nunca = [](const Cuenta&) { return false; };
    for (int i = 0; i < int(capacidad); ++i) {
      Cuenta* c = mapa.Entrada(Clave(i), Cuenta{.valor = i}, nunca);
      ASSERT_NE(c, nullptr) << i;
      c->valor += 100;
    }
    // Full: a new key is not tracked, and takes no place from those there.
    EXPECT_EQ(mapa.Entrada(Clave(int(capacidad)), Cuenta{}, nunca), nullptr);
    EXPECT_EQ(mapa.Buscar(Clave(int(capacidad))), nullptr);
    for (int i = 0; i < int(capacidad); ++i) {
      SCOPED_TRACE(i);
      Cuenta* c = mapa.Entrada(Clave(i), Cuenta{.valor = -1}, nunca);  // its own entry, not a new one
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->valor, i + 100);
      EXPECT_EQ(c, mapa.Buscar(Clave(i)));
    }
  }
}

TEST(MapaAcotado, AFullMapDropsWhatHasEndedAndKeepsTheRestWhereTheyWere) {
  MapaAcotado<Cuenta> mapa(4);
  // At tick 5 the entries of keys 0 and 2 (until tick 0) have ended.
  const int ahora = 5;
  const auto vencida = [&](const Cuenta& c) { return c.hasta <= ahora; };
  std::vector<Cuenta*> dadas;
  for (int i = 0; i < 4; ++i)
    dadas.push_back(mapa.Entrada(Clave(i), Cuenta{.valor = i, .hasta = 10 * (i % 2)}, vencida));
  Cuenta* nueva = mapa.Entrada(Clave(4), Cuenta{.valor = 4, .hasta = 20}, vencida);
  ASSERT_NE(nueva, nullptr);
  EXPECT_EQ(nueva->valor, 4);
  EXPECT_EQ(mapa.Buscar(Clave(0)), nullptr);
  EXPECT_EQ(mapa.Buscar(Clave(2)), nullptr);
  // The entries kept are where the pointers given before say, with their values.
  for (int i : {1, 3}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mapa.Buscar(Clave(i)), dadas[i]);
    EXPECT_EQ(dadas[i]->valor, i);
  }
  // One place is left (four held, two dropped, one made); then it is full of
  // entries that have not ended, and a new key is not tracked.
  EXPECT_NE(mapa.Entrada(Clave(5), Cuenta{.hasta = 20}, vencida), nullptr);
  EXPECT_EQ(mapa.Entrada(Clave(6), Cuenta{.hasta = 20}, vencida), nullptr);
  EXPECT_EQ(Presentes(mapa, 7), 4);
}

TEST(MapaAcotado, NothingIsDroppedWhileThereIsRoomAndBorrarOrVaciarMakeRoom) {
  MapaAcotado<Cuenta> mapa(3);
  int preguntas = 0;
  const auto siempre = [&](const Cuenta&) {
    ++preguntas;
    return true;
  };
  ASSERT_NE(mapa.Entrada(Clave(0), Cuenta{}, siempre), nullptr);
  ASSERT_NE(mapa.Entrada(Clave(1), Cuenta{}, siempre), nullptr);
  ASSERT_NE(mapa.Entrada(Clave(2), Cuenta{}, siempre), nullptr);
  // Each could go, but with room nobody was asked and all three stay.
  EXPECT_EQ(preguntas, 0);
  EXPECT_EQ(Presentes(mapa, 3), 3);

  const auto nunca = [](const Cuenta&) { return false; };
  ASSERT_EQ(mapa.Entrada(Clave(3), Cuenta{}, nunca), nullptr);
  mapa.Borrar(Clave(1));
  EXPECT_EQ(mapa.Buscar(Clave(1)), nullptr);
  EXPECT_NE(mapa.Entrada(Clave(3), Cuenta{}, nunca), nullptr);
  EXPECT_EQ(mapa.Entrada(Clave(4), Cuenta{}, nunca), nullptr);
  mapa.Borrar(Clave(99));  // a key not there: nothing changes
  EXPECT_EQ(Presentes(mapa, 5), 3);

  mapa.Vaciar();
  EXPECT_EQ(Presentes(mapa, 5), 0);
  for (int i = 10; i < 13; ++i) EXPECT_NE(mapa.Entrada(Clave(i), Cuenta{}, nunca), nullptr) << i;
}

// The entry of a name's turn: shared with the attempts that use it, and let go
// only when the map's is the one copy left (api/limitelogin.cpp asks the same).
TEST(MapaAcotado, ASharedEntryIsKeptWhileACopyOfItIsInUse) {
  using Compartida = std::shared_ptr<int>;
  MapaAcotado<Compartida> mapa(2);
  const auto solo_del_mapa = [](const Compartida& v) { return v.use_count() == 1; };
  Compartida a = *mapa.Entrada(Clave(0), std::make_shared<int>(0), solo_del_mapa);
  mapa.Entrada(Clave(1), std::make_shared<int>(1), solo_del_mapa);

  // Full: key 1, which nobody holds, goes; key 0, held, stays the same object.
  Compartida c = *mapa.Entrada(Clave(2), std::make_shared<int>(2), solo_del_mapa);
  EXPECT_EQ(mapa.Buscar(Clave(1)), nullptr);
  ASSERT_NE(mapa.Buscar(Clave(0)), nullptr);
  EXPECT_EQ(*mapa.Buscar(Clave(0)), a);

  // Both held: a new key is not tracked and neither goes.
  EXPECT_EQ(mapa.Entrada(Clave(3), std::make_shared<int>(3), solo_del_mapa), nullptr);
  EXPECT_EQ(*mapa.Buscar(Clave(0)), a);
  EXPECT_EQ(*mapa.Buscar(Clave(2)), c);

  // Once key 0's copy is let go it may go, and the one still held stays.
  a.reset();
  ASSERT_NE(mapa.Entrada(Clave(3), std::make_shared<int>(3), solo_del_mapa), nullptr);
  EXPECT_EQ(mapa.Buscar(Clave(0)), nullptr);
  EXPECT_EQ(*mapa.Buscar(Clave(2)), c);
  EXPECT_EQ(*c, 2);
}

// A flood of new keys, as from a stranger making up names or addresses: the
// map fills to its capacity and no further, the entries it had keep their
// counts, and once the window of the first ones ends new keys are tracked again.
TEST(MapaAcotado, AFloodOfNewKeysFillsTheMapToItsCapacityAndNoFurther) {
  constexpr int kCapacidad = 1000;
  constexpr int kVentana = 100;  // ticks an entry lasts
  MapaAcotado<Cuenta> mapa(kCapacidad);
  int ahora = 0;
  const auto vencida = [&](const Cuenta& c) { return c.hasta <= ahora; };
  // Within one window: the first kCapacidad keys are tracked, the rest not.
  int seguidas = 0;
  for (int i = 0; i < 5 * kCapacidad; ++i) {
    Cuenta* c = mapa.Entrada(Clave(i), Cuenta{.hasta = ahora + kVentana}, vencida);
    if (!c) continue;
    ++c->valor;
    ++seguidas;
  }
  EXPECT_EQ(seguidas, kCapacidad);
  EXPECT_EQ(Presentes(mapa, 5 * kCapacidad), kCapacidad);
  for (int i = 0; i < kCapacidad; i += 97) {
    SCOPED_TRACE(i);
    ASSERT_NE(mapa.Buscar(Clave(i)), nullptr);
    EXPECT_EQ(mapa.Buscar(Clave(i))->valor, 1);
  }
  // The window ends: the next new key makes room by dropping all that ended,
  // and the flood fills the map again to its capacity, with its own keys only.
  ahora = kVentana;
  const int desde = 5 * kCapacidad;
  seguidas = 0;
  for (int i = desde; i < desde + 2 * kCapacidad; ++i)
    seguidas += mapa.Entrada(Clave(i), Cuenta{.hasta = ahora + kVentana}, vencida) != nullptr;
  EXPECT_EQ(seguidas, kCapacidad);
  EXPECT_EQ(Presentes(mapa, desde), 0);
  EXPECT_EQ(Presentes(mapa, desde + 2 * kCapacidad), kCapacidad);
}

}  // namespace
