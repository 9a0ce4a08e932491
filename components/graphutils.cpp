/*
 * Resizes, rotates and greys pictures held in memory. Resizing and rotation both walk the target
 * pixels, work out where each one lies in the source and mix the four pixels around that point, so
 * the target has no holes. They build a separate picture and move it over the original at the end,
 * since the source is read until the last pixel. Greying needs no neighbours and works in place.
 */
#include "components/graphutils.h"

#include <algorithm>
#include <cmath>

#include "components/pngimage.h"
#include "platform/errors.h"

namespace {

// Mixing neighbours makes sense for colour samples but not for palette indices, whose average
// would be an unrelated colour.
void CheckRgb(const TPngImage& png) {
  if (png.GetColorType() != TPngImage::Rgb && png.GetColorType() != TPngImage::RgbAlpha)
    throw Exception("Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
}

// Nearest integer, halves to even, held within a byte.
uint8_t ToByte(double v) {
  const double r = std::nearbyint(v);
  return uint8_t(std::clamp(r, 0.0, 255.0));
}

// Rounded up to a whole number; a value that is whole but for the error of
// the sine and cosine (90° gives cos a = 6e-17) is not rounded up.
int CeilSize(double v) { return int(std::ceil(v - 1e-9)); }

}  // namespace

void SmoothResizePng(TPngImage& png, int width, int height) {
  CheckRgb(png);
  const int w = png.Width(), h = png.Height();
  // With one column or row, w - 1 or h - 1 would be zero and there would be no second pixel to
  // mix.
  if (w < 2 || h < 2)
    throw Exception("SmoothResizePng: la imagen de origen debe medir al menos 2 x 2 píxeles (mide " +
                    std::to_string(w) + " x " + std::to_string(h) + ")");
  if (width < 1 || height < 1)
    throw Exception("SmoothResizePng: el tamaño de destino debe ser al menos 1 x 1 (pedido " + std::to_string(width) +
                    " x " + std::to_string(height) + ")");
  TPngImage out(png.GetColorType(), width, height);
  const int channels = png.Channels();
  // Dividing by w - 1 keeps the source position below the last column, so ix + 1 stays inside.
  // From 3 to 4 columns sx is 2, and x = 3 reads position 1.5, halfway between columns 1 and 2.
  const double sx = double(width) / (w - 1), sy = double(height) / (h - 1);
  for (int y = 0; y < height; ++y) {
    const double srcY = y / sy;
    const int iy = int(srcY);
    const double fy = srcY - iy;
    for (int x = 0; x < width; ++x) {
      const double srcX = x / sx;
      const int ix = int(srcX);
      const double fx = srcX - ix;
      const uint8_t* p00 = png.Pixel(ix, iy);
      const uint8_t* p10 = png.Pixel(ix + 1, iy);
      const uint8_t* p01 = png.Pixel(ix, iy + 1);
      const uint8_t* p11 = png.Pixel(ix + 1, iy + 1);
      uint8_t* t = out.Pixel(x, y);
      for (int c = 0; c < channels; ++c)
        t[c] =
            ToByte(p00[c] * (1 - fx) * (1 - fy) + p10[c] * fx * (1 - fy) + p01[c] * (1 - fx) * fy + p11[c] * fx * fy);
    }
  }
  png = std::move(out);
}

void SmoothRotate(TPngImage& png, double angle) {
  CheckRgb(png);
  const int w = png.Width(), h = png.Height();
  const double a = angle * 2 * M_PI / 360;
  // Size of the box around the turned picture: 4 x 2 turned by 90 degrees gives 2 x 4.
  const int tw = CeilSize(w * std::fabs(std::cos(a)) + h * std::fabs(std::sin(a)));
  const int th = CeilSize(w * std::fabs(std::sin(a)) + h * std::fabs(std::cos(a)));
  TPngImage out(png.GetColorType(), tw, th);
  // dx and dy centre the source in the box and are negative where the box is smaller: -1 and 1 in
  // that example.
  const int cx = tw / 2, cy = th / 2, dx = (tw - w) / 2, dy = (th - h) / 2;
  // The angle is negated because the loop goes from target back to source.
  const double theta = -angle * M_PI / 180;
  const double s = std::sin(theta), c = std::cos(theta);
  const int channels = png.Channels();
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      // Doubling and adding 1 measures from pixel centres without fractions. For 4 x 2 at 90
      // degrees, target (0,0) has tx = -1 and ty = -3 and lands on source (0,1): the bottom left
      // corner moves to the top left.
      const double tx = 2.0 * (x - cx) + 1, ty = 2.0 * (y - cy) + 1;
      const double sxp = (tx * c - ty * s - 1) / 2 + cx - dx;
      const double syp = (tx * s + ty * c - 1) / 2 + cy - dy;
      const double px = std::nearbyint(sxp), py = std::nearbyint(syp);
      // Skipped pixels keep the zero samples that the new picture starts with.
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      const double fx = sxp - px, fy = syp - py;
      const int x0 = int(px), y0 = int(py);
      // At the right and bottom edges the last pixel serves as its own neighbour.
      const int x1 = std::clamp(x0 + 1, 0, w - 1), y1 = std::clamp(y0 + 1, 0, h - 1);
      const uint8_t *pa = png.Pixel(x0, y0), *pb = png.Pixel(x1, y0), *pd = png.Pixel(x0, y1), *pe = png.Pixel(x1, y1);
      uint8_t* t = out.Pixel(x, y);
      for (int ch = 0; ch < channels; ++ch) {
        const double top = (pb[ch] - pa[ch]) * fx + pa[ch];
        const double bottom = (pe[ch] - pd[ch]) * fx + pd[ch];
        t[ch] = ToByte((bottom - top) * fy + top);
      }
    }
  }
  png = std::move(out);
}

namespace {

void BlendTowardsGrey(uint8_t& r, uint8_t& g, uint8_t& b, int amount) {
  // Computed before the channels change, as all three blend towards the same grey. For 200, 100, 0
  // it is 119: amount 255 gives 119 in each, while amount 0 turns 200 into 199.
  const double grey = std::nearbyint(0.3 * r + 0.59 * g + 0.11 * b);
  const double keep = std::nearbyint(grey / 256 * (amount + 1));
  auto blend = [&](uint8_t& ch) { ch = uint8_t(int(std::nearbyint(ch / 256.0 * (255 - amount)) + keep) & 0xFF); };
  blend(r);
  blend(g);
  blend(b);
}

}  // namespace

void MakePngGrayscale(TPngImage& png, uint8_t amount) {
  switch (png.GetColorType()) {
    case TPngImage::Grey:
    case TPngImage::GreyAlpha: return;
    case TPngImage::Palette:
      // Pixels hold indices, so changing the entries recolours the picture without touching its
      // samples.
      for (auto& e : png.PaletteColors) BlendTowardsGrey(e.r, e.g, e.b, amount);
      return;
    default:
      for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x) {
          uint8_t* p = png.Pixel(x, y);
          BlendTowardsGrey(p[0], p[1], p[2], amount);
        }
  }
}
