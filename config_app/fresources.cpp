/*
 * Paints every picture in code with QPainter instead of loading files, once per pixel size, so
 * each list holds the same index range and an index means the same picture at 16, 22 or 32 px. The
 * constructor fills the lists and derives the disabled ones from them, then publishes the object
 * through FResources. Icono16 turns one finished image into an icon on request.
 */
#include "config_app/fresources.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "components/qt/imagelist.h"

TFResources* FResources = nullptr;

namespace {

// Indexes run from 0 to 99; a new kImg constant must stay below this count or Icono16 returns a
// null icon for it.
constexpr int kImagenes = 100;

// The shape of the pictures the windows name; the others are a plain mark
// in a colour of their own.
void DibujarForma(QPainter& p, int indice, double t) {
  // A 15% margin on each side: at 16 px the shape starts at 2.4 and is 11.2 wide.
  const QRectF r(t * 0.15, t * 0.15, t * 0.7, t * 0.7);
  switch (indice) {
    case kImgArrancar: {  // a green triangle
      QPainterPath tri;
      tri.moveTo(r.left(), r.top());
      tri.lineTo(r.right(), r.center().y());
      tri.lineTo(r.left(), r.bottom());
      tri.closeSubpath();
      p.fillPath(tri, QColor(30, 160, 60));
      return;
    }
    case kImgPausar:  // two amber bars
      p.fillRect(QRectF(r.left(), r.top(), r.width() * 0.35, r.height()), QColor(220, 150, 0));
      p.fillRect(QRectF(r.right() - r.width() * 0.35, r.top(), r.width() * 0.35, r.height()), QColor(220, 150, 0));
      return;
    case kImgParar: p.fillRect(r, QColor(200, 30, 30)); return;  // a red square
    case kImgReiniciar:                                          // a blue ring
      p.setPen(QPen(QColor(30, 90, 200), t * 0.15));
      // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock: this one
      // runs from 30 to 330 degrees, leaving a 60 degree gap on the right.
      p.drawArc(r, 30 * 16, 300 * 16);
      return;
    case kImgLogInfo: p.setBrush(QColor(30, 90, 200)); break;
    case kImgLogAviso: p.setBrush(QColor(230, 180, 0)); break;
    case kImgLogError: p.setBrush(QColor(200, 30, 30)); break;
    case kImgLogSinNivel: p.setBrush(QColor(140, 140, 140)); break;
    // The hue steps by 37 degrees per index and wraps: index 16 gives 592 % 360 = 232. These cases
    // only choose the brush; the disc is drawn after the switch.
    default: p.setBrush(QColor::fromHsv((indice * 37) % 360, 160, 190)); break;
  }
  p.setPen(Qt::NoPen);
  p.drawEllipse(r);
}

QImage Dibujo(int indice, int tam) {
  QImage img(tam, tam, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, so the background must be cleared before painting.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DibujarForma(p, indice, tam);
  return img;
}

TImageList* Lista(int tam, QObject* owner) {
  auto* lista = new TImageList(tam, tam, owner);
  for (int i = 0; i < kImagenes; ++i) lista->Add(Dibujo(i, tam));
  return lista;
}

}  // namespace

// Members are initialised in the order the class declares them, so each action list must stay
// declared before the disabled list that reads it.
TFResources::TFResources(QObject* owner)
    : QObject(owner),
      imlBaseActions22px(Lista(22, this)),
      imlBaseActions22px_disabled(DisabledImages(*imlBaseActions22px)),
      imlBaseActions32px(Lista(32, this)),
      imlBaseActions32px_disabled(DisabledImages(*imlBaseActions32px)),
      iml16px(Lista(16, this)) {
  FResources = this;
}

TFResources::~TFResources() {
  if (FResources == this) FResources = nullptr;
}

QIcon TFResources::Icono16(int indice) const {
  if (indice < 0 || indice >= iml16px->Count()) return {};
  return QIcon(QPixmap::fromImage(iml16px->Image(indice)));
}
