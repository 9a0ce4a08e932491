#include "platform/redondeo.h"

#include <cfenv>
#include <cmath>

TRedondeoHaciaArriba::TRedondeoHaciaArriba() : anterior_(std::fegetround()) { std::fesetround(FE_UPWARD); }

TRedondeoHaciaArriba::~TRedondeoHaciaArriba() { std::fesetround(anterior_); }

double Round2(double valor) {
  double escalado = valor / 0.01;
  escalado = valor < 0 ? escalado - 0.5 : escalado + 0.5;
  return std::trunc(escalado) * 0.01;
}
