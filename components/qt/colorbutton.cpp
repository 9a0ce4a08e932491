/*
 * Paints a flat button in one colour and lets handlers outside the class take part in drag and
 * drop. The setters store a value, and those that change the resting look also ask for a repaint;
 * paintEvent then reads the stored state and draws background, frame, glyph and caption in that
 * order. The drag events go to OnDragOver and OnDragDrop when these are set, and otherwise to
 * QToolButton.
 */
#include "components/qt/colorbutton.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>

TColorButton::TColorButton(QWidget* parent) : QToolButton(parent), color_(palette().color(QPalette::Button)) {
  // Without focus, a touch on the button leaves the keyboard focus on the control that had it.
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(false);
}

void TColorButton::SetColor(const QColor& c) {
  color_ = c;
  update();
}

void TColorButton::SetGlyph(const QPixmap& glyph) {
  glyph_ = glyph;
  update();
}

void TColorButton::SetLayout(TButtonLayout layout) {
  layout_ = layout;
  update();
}

void TColorButton::SetHotGlyph(const QPixmap& glyph, int margin) {
  hotGlyph_ = glyph;
  hotMargin_ = margin;
}

void TColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, isDown() ? color_.darker(115) : color_);
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const bool hot = underMouse() && !hotGlyph_.isNull();
  const QPixmap& glyph = hot ? hotGlyph_ : glyph_;
  QRect textRect = r.adjusted(2, 2, -2, -2);
  if (!glyph.isNull()) {
    // Size in layout units: a 64 × 64 pixmap with a device pixel ratio of 2 counts as 32 × 32.
    const QSize g = glyph.deviceIndependentSize().toSize();
    QPoint at;
    switch (layout_) {
      case blGlyphTop:
        // With a 32 × 32 glyph on a button 100 wide, the centre is 49, so the glyph starts at x =
        // 33; with the default spacing of 4 the caption's area starts at y = 36.
        at = QPoint(r.center().x() - g.width() / 2, 0);
        textRect.setTop(g.height() + spacing_);
        break;
      case blGlyphBottom:
        at = QPoint(r.center().x() - g.width() / 2, r.height() - g.height());
        textRect.setBottom(r.height() - g.height() - spacing_);
        break;
      case blGlyphRight:
        at = QPoint(r.width() - g.width() - 2, r.center().y() - g.height() / 2);
        textRect.setRight(at.x() - spacing_);
        break;
      case blGlyphLeft:
        at = QPoint(2, r.center().y() - g.height() / 2);
        textRect.setLeft(at.x() + g.width() + spacing_);
        break;
    }
    if (hot) at += QPoint(hotMargin_, 0);
    p.drawPixmap(at, glyph);
  }
  if (!text().isEmpty()) {
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    p.drawText(textRect, Qt::AlignCenter | (wordWrap_ ? Qt::TextWordWrap : 0), text());
  }
}

void TColorButton::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends the moves and the drop only to a widget that accepted the enter event, so either
  // handler is reason enough to accept.
  if (OnDragOver || OnDragDrop) event->acceptProposedAction();
  else QToolButton::dragEnterEvent(event);
}

void TColorButton::dragMoveEvent(QDragMoveEvent* event) {
  if (OnDragOver) OnDragOver(event);
  else QToolButton::dragMoveEvent(event);
}

void TColorButton::dropEvent(QDropEvent* event) {
  if (OnDragDrop) OnDragDrop(event);
  else QToolButton::dropEvent(event);
}
