/*
 * Resizes a picture in two passes, first across into a buffer of doubles, then down into bytes.
 * Contributions works out, for one axis, which source samples feed each target position and with
 * what weights; both passes use it, with widths and then with heights. Channels are filtered
 * independently of each other.
 */
#include "components/resample.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/errors.h"

namespace {

// Even function, zero from a distance of 2 on. It gives 8/9 at 0 and 1/18 at 1, and dips below
// zero between 1 and 2.
double Mitchell(double x) {
  constexpr double B = 1.0 / 3, C = 1.0 / 3;
  x = std::fabs(x);
  if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
  if (x < 2)
    return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
  return 0;
}

// Weights of the source samples for each target position along one axis.
struct Contribution {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Contribution> Contributions(int from, int to) {
  // Halving gives scale 0.5, widen 2 and support 4; enlarging keeps support at 2.
  const double scale = double(to) / from;
  const double widen = scale < 1 ? 1 / scale : 1;  // shrinking: the filter covers more source pixels
  const double support = 2 * widen;
  std::vector<Contribution> out(to);
  for (int i = 0; i < to; ++i) {
    // Maps pixel centres, not corners: from 4 samples to 2, target 0 falls at 0.5 / 0.5 - 0.5 =
    // 0.5, midway between sources 0 and 1.
    const double centre = (i + 0.5) / scale - 0.5;
    const int lo = std::max(0, int(std::floor(centre - support)));
    const int hi = std::min(from - 1, int(std::ceil(centre + support)));
    Contribution& c = out[i];
    c.first = lo;
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double w = Mitchell((j - centre) / widen);
      c.weights.push_back(w);
      sum += w;
    }
    // Makes the weights add up to 1, so a flat area keeps its value, also at the borders where the
    // window was cut short.
    if (sum != 0)
      for (double& w : c.weights) w /= sum;
  }
  return out;
}

// The filter's negative weights can push a sum outside 0 to 255 near sharp edges; without the
// clamp the byte conversion would go wrong.
uint8_t Clamp(double v) { return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

}  // namespace

TPixels MitchellResample(const TPixels& src, int width, int height) {
  if (src.width < 1 || src.height < 1) throw Exception("MitchellResample: imagen de origen vacía");
  if (width < 1 || height < 1)
    throw Exception("MitchellResample: el tamaño de destino debe ser al menos 1 x 1 (pedido " + std::to_string(width) +
                    " x " + std::to_string(height) + ")");
  const int ch = src.channels;
  // Across: source rows, target columns (kept in double for the second pass).
  const auto across = Contributions(src.width, width);
  std::vector<double> mid(size_t(width) * src.height * ch);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < ch; ++k) {
        double v = 0;
        const Contribution& c = across[x];
        for (size_t j = 0; j < c.weights.size(); ++j)
          v += c.weights[j] * src.data[(size_t(y) * src.width + c.first + j) * ch + k];
        mid[(size_t(y) * width + x) * ch + k] = v;
      }
  const auto down = Contributions(src.height, height);
  TPixels out{width, height, ch, std::vector<uint8_t>(size_t(width) * height * ch)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < ch; ++k) {
        double v = 0;
        const Contribution& c = down[y];
        // Rows of mid are already width samples long, so the stride here is the target width, not
        // the source's.
        for (size_t j = 0; j < c.weights.size(); ++j) v += c.weights[j] * mid[((c.first + j) * width + x) * ch + k];
        out.data[(size_t(y) * width + x) * ch + k] = Clamp(v);
      }
  return out;
}
