// The warning of many failed passwords from one caller: one line past fifty
// in a window, and nobody refused for it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "api/fallosdireccion.h"
#include "api/limitelogin.h"

namespace {

using api::Cuenta;
using Clock = std::chrono::system_clock;

TEST(ManyFailuresWarning, AnAddressPastFiftyFailuresIsLoggedOnceAndRefusesNobody) {
  api::FallosDireccion fallos;
  api::LimiteLogin limite;
  auto now = Clock::now();
  fallos.SetReloj([&now] { return now; });
  limite.SetReloj([&now] { return now; });
  std::vector<int> warnedAt;
  api::Aviso aviso;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    warnedAt.clear();
    for (int i = 1; i <= 200; ++i) {
      fallos.Fallo("198.51.100.7", aviso);
      if (!aviso.texto.empty()) {
        warnedAt.push_back(i);
        EXPECT_EQ(aviso.nivel, 1);
        EXPECT_EQ(aviso.texto,
                  "M\xC3\xA1s de 50 intentos fallidos de acceso desde la direcci\xC3\xB3n 198.51.100.7 en 15 minutos");
        // Its kind names no caller: the log counts the callers warned of together.
        EXPECT_EQ(aviso.motivo,
                  "M\xC3\xA1s de 50 intentos fallidos de acceso desde una direcci\xC3\xB3n en 15 minutos");
      }
    }
    EXPECT_EQ(warnedAt, std::vector<int>{51});
    // Every account from that address still gets through.
    EXPECT_TRUE(limite.Intentar(Cuenta::Web, "marta@example.com", "198.51.100.7", aviso).permitido);
    EXPECT_TRUE(limite.Intentar(Cuenta::Personal, "admin", "198.51.100.7", aviso).permitido);
    limite.Exito(Cuenta::Web, "marta@example.com", "198.51.100.7");
    limite.Exito(Cuenta::Personal, "admin", "198.51.100.7");
    now += api::kVentana;  // a new window warns again
  }
}

}  // namespace
