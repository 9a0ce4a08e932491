#pragma once
// The coloured touch button control: a QToolButton painted flat in its own
// colour, with a glyph placed by layout, a word-wrapped caption and no focus
// frame; drag-over and drop handlers for the navigation buttons.
//
// Ownership: a QWidget, freed by its parent or its owner. UI thread only.
#include <QPixmap>
#include <QToolButton>
#include <functional>

class QDragMoveEvent;
class QDropEvent;

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TColorButton : public QToolButton {
 public:
  explicit TColorButton(QWidget* parent = nullptr);

  void SetColor(const QColor& c);
  const QColor& Color() const { return color_; }
  void SetGlyph(const QPixmap& glyph);
  const QPixmap& Glyph() const { return glyph_; }
  void SetLayout(TButtonLayout layout);
  TButtonLayout Layout() const { return layout_; }
  void SetSpacing(int spacing) { spacing_ = spacing; }
  void SetWordWrap(bool on) { wordWrap_ = on; }
  // The glyph shown while the pointer is over the button, with its margin.
  void SetHotGlyph(const QPixmap& glyph, int margin);

  std::function<void(QDragMoveEvent*)> OnDragOver;
  std::function<void(QDropEvent*)> OnDragDrop;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QColor color_;
  QPixmap glyph_, hotGlyph_;
  TButtonLayout layout_ = blGlyphLeft;
  int spacing_ = 4, hotMargin_ = 0;
  bool wordWrap_ = true;
};
