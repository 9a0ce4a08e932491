#pragma once
// Floating-point rounding direction for money totals (the rounding of
// amounts to cents is Round2, foundation/stringsutils.h).
//
// Use: a totals computation declares a TRedondeoHaciaArriba for its body;
// arithmetic in that scope rounds upward, as the suite's other programs
// compute, and the direction in force before comes back however the scope is
// left (a callback or a database error raising included). Sources that switch
// the direction are compiled with -frounding-math (CMakeLists.txt) so the
// compiler neither folds nor moves arithmetic across the switch.
// Threads: the direction belongs to the calling thread only.

class TRedondeoHaciaArriba {
 public:
  TRedondeoHaciaArriba();
  ~TRedondeoHaciaArriba();
  TRedondeoHaciaArriba(const TRedondeoHaciaArriba&) = delete;
  TRedondeoHaciaArriba& operator=(const TRedondeoHaciaArriba&) = delete;

 private:
  int anterior_;
};
