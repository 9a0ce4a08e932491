/*
 * Saves the rounding direction before switching it, so nested scopes unwind in order.
 */
#include "platform/redondeo.h"

#include <cfenv>

TRedondeoHaciaArriba::TRedondeoHaciaArriba() : anterior_(std::fegetround()) { std::fesetround(FE_UPWARD); }

TRedondeoHaciaArriba::~TRedondeoHaciaArriba() { std::fesetround(anterior_); }
