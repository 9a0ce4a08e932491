#pragma once
// A list of same-sized pictures (icons of buttons, navigation arrows), and its
// greyed copy for disabled controls.
//
// Ownership: a QObject; its parent, when given, frees it. Pictures are kept
// by value. User-interface thread only.
#include <QImage>
#include <QObject>
#include <vector>

class TImageList : public QObject {
 public:
  TImageList(int width, int height, QObject* owner = nullptr) : QObject(owner), width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return int(images_.size()); }
  const QImage& Image(int index) const { return images_.at(size_t(index)); }

  // Adds the picture scaled to the list's size; returns its index.
  int Add(const QImage& image);
  // Adds it with every pixel of the mask colour made transparent.
  int AddMasked(const QImage& image, QRgb maskColor);
  void Clear() { images_.clear(); }

 private:
  int width_, height_;
  std::vector<QImage> images_;
};

// A greyed copy of the list, owned by the source's owner (parent). Each picture
// is drawn over medium grey, every pixel becomes DisabledGrey of its colour
// (components/graphutils.h), and what was background turns transparent again.
TImageList* DisabledImages(const TImageList& source);
