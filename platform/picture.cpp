/*
 * Keeps picture bytes beside their format, and tells a format from the leading bytes.
 */
#include "platform/picture.h"

#include <utility>

// The format is stored as given, not checked against the bytes; transparent_ stays as it was.
void TPicture::Assign(std::string bytes, Format format) {
  bytes_ = std::move(bytes);
  format_ = format;
}

void TPicture::Clear() {
  bytes_.clear();
  format_ = Format::Unknown;
  transparent_ = false;
}

TPicture::Format DetectPictureFormat(std::string_view b) {
  // substr stops at the end, so input shorter than a signature just compares unequal.
  auto starts = [&](std::string_view sig) { return b.substr(0, sig.size()) == sig; };
  if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8))) return TPicture::Format::Png;
  if (starts("\xFF\xD8\xFF")) return TPicture::Format::Jpeg;
  if (starts("BM") && b.size() >= 14) return TPicture::Format::Bmp;
  if (starts("GIF87a") || starts("GIF89a")) return TPicture::Format::Gif;
  return TPicture::Format::Unknown;
}
