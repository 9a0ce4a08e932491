/*
 * Converts decoded PNG samples to a QImage and runs a QImage through the Mitchell resampler. Both
 * functions produce 32-bit ARGB and leave their input unchanged.
 */
#include "components/qt/pictures.h"

#include <cstring>

#include "components/pngimage.h"
#include "components/resample.h"

QImage PngToQImage(const TPngImage& png) {
  QImage out(png.Width(), png.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < png.Height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < png.Width(); ++x) {
      const uint8_t* p = png.Pixel(x, y);
      switch (png.GetColorType()) {
        case TPngImage::Grey: row[x] = qRgb(p[0], p[0], p[0]); break;
        case TPngImage::GreyAlpha: row[x] = qRgba(p[0], p[0], p[0], p[1]); break;
        case TPngImage::Rgb: row[x] = qRgb(p[0], p[1], p[2]); break;
        case TPngImage::RgbAlpha: row[x] = qRgba(p[0], p[1], p[2], p[3]); break;
        case TPngImage::Palette: {
          const size_t i = p[0];
          // An index beyond the palette gives black instead of reading past its end. An index
          // beyond PaletteAlpha is opaque: with two alpha entries, index 5 gets 255.
          const auto e = i < png.PaletteColors.size() ? png.PaletteColors[i] : TPngImage::PaletteEntry{0, 0, 0};
          row[x] = qRgba(e.r, e.g, e.b, i < png.PaletteAlpha.size() ? png.PaletteAlpha[i] : 255);
          break;
        }
      }
    }
  }
  return out;
}

QImage ResampleQImage(const QImage& image, int width, int height) {
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  // Four bytes per pixel, rows packed without gaps: a 10 × 10 picture takes 400 bytes.
  TPixels pixels{src.width(), src.height(), 4, std::vector<uint8_t>(size_t(src.width()) * src.height() * 4)};
  for (int y = 0; y < src.height(); ++y)
    std::memcpy(&pixels.data[size_t(y) * src.width() * 4], src.constScanLine(y), src.width() * 4);
  const TPixels out = MitchellResample(pixels, width, height);
  QImage result(width, height, QImage::Format_ARGB32);
  // Bytes go in and come back in the same memory order, so no channel is swapped here. The copy
  // relies on the result holding width × height pixels of four bytes, row after row.
  for (int y = 0; y < height; ++y) std::memcpy(result.scanLine(y), &out.data[size_t(y) * width * 4], size_t(width) * 4);
  return result;
}
