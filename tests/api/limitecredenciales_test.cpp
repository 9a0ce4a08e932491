// The bound on the access sections' credentials: five wrong pairs from an
// address refuse it until the window ends, unless the address was served
// the right pair; past fifty from everywhere about one pair a second is
// compared; the site's pairs always are.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "api/limitecredenciales.h"

namespace {

using api::LimiteCredenciales;
using Clock = std::chrono::system_clock;
using Origen = LimiteCredenciales::Origen;
constexpr Origen kPropia = Origen::Llamante;
constexpr Origen kCompartida = Origen::ProxyCompartido;

// A section's credentials, step by step on a fixed clock, counting the pairs
// compared: five wrong pairs from an address refuse every pair from there,
// the right one too, uncompared until the window of the first ends (the line
// once), unless the address was served the right pair before; past fifty
// from every address one pair a second from other addresses is compared, the
// others refused uncompared. A proxy's address that every caller shares is
// compared as a known one.
TEST(SectionCredentialsLimit, ASectionsPairIsComparedOnlyAsTheBoundsLetIt) {
  using Credenciales = LimiteCredenciales::Veredicto;
  LimiteCredenciales limite;
  auto now = Clock::now();
  limite.SetReloj([&now] { return now; });
  struct Paso {
    const char* que;
    int veces;
    double segundos;        // the clock moves on by this much before the step
    const char* direccion;  // "" for one address of its own per pair
    Origen origen;
    bool correctas;
    Credenciales resultado;
    int comparadas;
    const char* linea;  // the step's line, if any
  };
  const char* const kSitio = "192.0.2.10";
  const char* const kAdivino = "203.0.113.66";
  const char* const kNueva = "198.51.100.200";
  const char* const kBloqueo =
      "Acceso rechazado durante 15 minutos: 5 credenciales fallidas de [web] desde la direcci\xC3\xB3n 203.0.113.66";
  const char* const kFreno =
      "Acceso frenado: 50 credenciales fallidas de [web] desde direcciones no conocidas en 15 minutos; uno por segundo";
  const char* const kFrenoTrasProxy =
      "Acceso frenado: 51 credenciales fallidas de [web] desde direcciones no conocidas en 15 minutos; uno por segundo";
  const Paso pasos[] = {
      {"the site's right pair", 1, 0, kSitio, kPropia, true, Credenciales::Correctas, 1, ""},
      {"five wrong pairs from a guesser", 5, 0, kAdivino, kPropia, false, Credenciales::Incorrectas, 5, ""},
      {"his next 5,000", 5000, 0, kAdivino, kPropia, false, Credenciales::Bloqueadas, 0, kBloqueo},
      {"his right pair", 3, 0, kAdivino, kPropia, true, Credenciales::Bloqueadas, 0, ""},
      {"six wrong pairs from the site", 6, 0, kSitio, kPropia, false, Credenciales::Incorrectas, 6, ""},
      {"the site's right pair after them", 1, 0, kSitio, kPropia, true, Credenciales::Correctas, 1, ""},
      {"38 wrong pairs from as many addresses", 38, 0, "", kPropia, false, Credenciales::Incorrectas, 38, ""},
      {"the fiftieth", 1, 0, "", kPropia, false, Credenciales::Incorrectas, 1, kFreno},
      {"new addresses' right pairs in that second", 3, 0.5, "", kPropia, true, Credenciales::Frenadas, 0, ""},
      {"the site's in that second", 3, 0, kSitio, kPropia, true, Credenciales::Correctas, 3, ""},
      {"a proxy's shared address, wrong", 6, 0, "127.0.0.1", kCompartida, false, Credenciales::Incorrectas, 6, ""},
      {"a proxy's shared address, right", 1, 0, "127.0.0.1", kCompartida, true, Credenciales::Correctas, 1, ""},
      {"a new address's right pair a second later", 1, 0.5, kNueva, kPropia, true, Credenciales::Correctas, 1, ""},
      {"that address again in that second", 2, 0, kNueva, kPropia, true, Credenciales::Correctas, 2, ""},
      {"another new address in that second", 1, 0, "", kPropia, false, Credenciales::Frenadas, 0, ""},
      {"another a second later", 1, 1, "", kPropia, false, Credenciales::Incorrectas, 1, ""},
      {"the guesser's right pair a second before his window ends", 1, 15 * 60 - 3, kAdivino, kPropia, true,
       Credenciales::Bloqueadas, 0, ""},
      {"as it ends", 1, 1, kAdivino, kPropia, true, Credenciales::Correctas, 1, ""},
      {"a new address's wrong pair, the section's window ended too", 1, 0, "", kPropia, false,
       Credenciales::Incorrectas, 1, ""},
      // Past fifty with the proxy's pairs, which it never slows: no line
      // says it slows until a pair it holds is counted.
      {"49 wrong pairs from the proxy's shared address", 49, 0, "127.0.0.2", kCompartida, false,
       Credenciales::Incorrectas, 49, ""},
      {"a new address's wrong pair a second later", 1, 1, "", kPropia, false, Credenciales::Incorrectas, 1,
       kFrenoTrasProxy},
      {"another in that second", 1, 0, "", kPropia, false, Credenciales::Frenadas, 0, ""},
  };
  int otra = 0;
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.que);
    now += std::chrono::milliseconds(int(p.segundos * 1000));
    api::Aviso aviso;
    std::string linea;
    int comparadas = 0;
    for (int i = 0; i < p.veces; ++i) {
      const std::string direccion = *p.direccion ? p.direccion : "198.51.100." + std::to_string(++otra);
      const auto comparar = [&] {
        ++comparadas;
        return p.correctas;
      };
      ASSERT_EQ(limite.Comprobar("[Web]", direccion, p.origen, comparar, aviso), p.resultado) << i;
      if (!aviso.texto.empty()) {
        EXPECT_EQ(linea, "") << "a second line: " << aviso.texto;
        linea = aviso.texto;
      }
    }
    EXPECT_EQ(comparadas, p.comparadas);
    EXPECT_EQ(linea, p.linea);
  }
}

// 300 addresses each sending a wrong pair every 100 ms for 20 s, the site
// calling between them: the section compares 50, then about one a second;
// the site's every pair is compared and right.
TEST(SectionCredentialsLimit, ThreeHundredAddressesGetAboutOnePairASecondComparedPastTheFirstFifty) {
  using Credenciales = LimiteCredenciales::Veredicto;
  LimiteCredenciales limite;
  auto now = Clock::now();
  limite.SetReloj([&now] { return now; });
  api::Aviso aviso;
  int comparadas = 0, sitio = 0;
  auto comprobar = [&](const std::string& direccion, bool correctas) {
    return limite.Comprobar(
        "[Pasarela]", direccion, Origen::Llamante,
        [&] {
          comparadas += !correctas;
          return correctas;
        },
        aviso);
  };
  EXPECT_EQ(comprobar("192.0.2.10", true), Credenciales::Correctas);
  for (int ronda = 0; ronda < 200; ++ronda) {
    for (int a = 0; a < 300; ++a)
      EXPECT_NE(comprobar("10.0." + std::to_string(a / 250) + "." + std::to_string(a % 250), false),
                Credenciales::Correctas);
    sitio += comprobar("192.0.2.10", true) == Credenciales::Correctas;
    now += std::chrono::milliseconds(100);
  }
  EXPECT_EQ(sitio, 200);
  EXPECT_GE(comparadas, 50 + 19);
  EXPECT_LE(comparadas, 50 + 20);
}

}  // namespace
