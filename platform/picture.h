#pragma once
// A stored picture (company logo, captured signature, a line's picture) kept
// as its file bytes. Nothing here decodes pixels: the bytes go unchanged to
// whatever shows or prints them, and the format says how to read them.
#include <string>
#include <string_view>

class TPicture {
 public:
  enum class Format { Unknown, Png, Jpeg, Bmp, Gif };

  TPicture() = default;

  const std::string& Bytes() const { return bytes_; }
  Format GetFormat() const { return format_; }
  bool Empty() const { return bytes_.empty(); }

  // Pictures loaded through the generic path are drawn with their background
  // colour taken as transparent.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; }

  void Assign(std::string bytes, Format format);
  void Clear();

 private:
  std::string bytes_;
  Format format_ = Format::Unknown;
  bool transparent_ = false;
};

// Format told by the file signature: PNG (full 8-byte signature), JPEG (FF D8 FF),
// BMP ("BM"), GIF ("GIF87a"/"GIF89a"); anything else is Unknown.
TPicture::Format DetectPictureFormat(std::string_view bytes);
