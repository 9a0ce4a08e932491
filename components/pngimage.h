#pragma once
// A PNG picture as the picture utilities work on it: the colour type of the
// file (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha) and
// 8-bit samples, row by row, pixels in the file's channel order (R G B A, or
// grey and alpha, or a palette index). Smaller depths are widened to 8 bits on
// loading; 16-bit files are refused.
//
// A value type: copies are deep. Not thread-safe; one image, one thread.
#include <cstdint>
#include <string>
#include <vector>

class TPngImage {
 public:
  enum ColorType : int { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, RgbAlpha = 6 };
  struct PaletteEntry {
    uint8_t r, g, b;
  };

  TPngImage() = default;
  // A blank image, every sample 0 (black, and transparent where there is alpha).
  TPngImage(int colorType, int width, int height);

  // Exception naming the file for a file libpng cannot read and for 16-bit images.
  void LoadFromFile(const std::string& path);
  void LoadFromMemory(const std::string& bytes, const std::string& name);
  void SaveToFile(const std::string& path) const;
  std::string SaveToMemory() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int GetColorType() const { return colorType_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Channels() const;  // samples per pixel
  uint8_t* Row(int y) { return samples_.data() + size_t(y) * width_ * Channels(); }
  const uint8_t* Row(int y) const { return samples_.data() + size_t(y) * width_ * Channels(); }
  uint8_t* Pixel(int x, int y) { return Row(y) + size_t(x) * Channels(); }
  const uint8_t* Pixel(int x, int y) const { return Row(y) + size_t(x) * Channels(); }

  // Colour type 3 only: the colours, and the alpha of the first entries (tRNS).
  std::vector<PaletteEntry> PaletteColors;
  std::vector<uint8_t> PaletteAlpha;

 private:
  int colorType_ = Rgb;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> samples_;
};
