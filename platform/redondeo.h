#pragma once
// Floating-point rounding direction for money totals, and the rounding of
// amounts to cents the totals use.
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

// Two decimals, half away from zero: value / 0.01, plus 0.5 (minus 0.5 for a
// negative value), truncated toward zero, times 0.01. Under upward rounding
// it gives the same bits as the suite's other programs.
double Round2(double valor);
