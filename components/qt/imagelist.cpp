/*
 * Keeps pictures at one common size and derives a greyed set from them. Both ways of adding end in
 * Add, which converts to 32-bit ARGB and scales when the size differs; DisabledImages builds its
 * new list through AddMasked.
 */
#include "components/qt/imagelist.h"

#include <QPainter>

#include "components/graphutils.h"

namespace {

const QColor kMedGray(160, 160, 164);

}  // namespace

int TImageList::Add(const QImage& image) {
  QImage img = image.convertToFormat(QImage::Format_ARGB32);
  if (img.width() != width_ || img.height() != height_)
    img = img.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  images_.push_back(std::move(img));
  return Count() - 1;
}

// The mask is compared without its alpha byte, and before Add scales, because smooth scaling would
// blend mask pixels with their neighbours. The caller's image is not changed: writing to `img`
// detaches it.
int TImageList::AddMasked(const QImage& image, QRgb maskColor) {
  QImage img = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((row[x] & 0xFFFFFF) == (maskColor & 0xFFFFFF)) row[x] = 0;
  }
  return Add(img);
}

// With a source that has no parent the new list has none either, and the caller must free it.
TImageList* DisabledImages(const TImageList& source) {
  auto* list = new TImageList(source.Width(), source.Height(), source.parent());
  // The background goes through the same DisabledGrey as the pictures, so this is the exact grey
  // it ends up with and the one to mask out.
  const int maskGrey = DisabledGrey(kMedGray.red(), kMedGray.green(), kMedGray.blue());
  QImage work(source.Width(), source.Height(), QImage::Format_ARGB32);
  for (int i = 0; i < source.Count(); ++i) {
    // The work image is reused, so the fill also wipes the previous picture.
    work.fill(kMedGray);
    {
      QPainter painter(&work);
      painter.drawImage(0, 0, source.Image(i));
    }
    for (int x = 0; x < work.width(); ++x)
      for (int y = 0; y < work.height(); ++y) {
        const QRgb c = work.pixel(x, y);
        const int v = DisabledGrey(qRed(c), qGreen(c), qBlue(c));
        work.setPixel(x, y, qRgb(v, v, v));
      }
    list->AddMasked(work, qRgb(maskGrey, maskGrey, maskGrey));
  }
  return list;
}
