/*
 * Reads and writes PNG pictures through libpng, between byte strings or files and an 8-bit sample
 * buffer. Reading goes from file to bytes to a temporary Decoded, which replaces the picture only
 * once it is complete; writing runs the other way. libpng calls back into small functions for
 * input, output and errors. An error jumps back into DecodePng or EncodePng, which free libpng's
 * structures and return false, and the caller then raises the exception with the saved message.
 */
#include "components/pngimage.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/errors.h"

namespace {

// libpng reports through longjmp: the message is kept here and raised as an
// exception once back in C++ frames.
struct PngErrorState {
  // A fixed array, so storing the message allocates nothing on the way to the jump.
  char message[256] = {};
  jmp_buf jump;
};

// libpng requires that an error handler does not return; longjmp meets that. An overlong message
// is cut to fit.
void OnPngError(png_structp png, png_const_charp msg) {
  auto* st = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(st->message, sizeof st->message, "%s", msg ? msg : "error");
  longjmp(st->jump, 1);
}

// Without a handler of its own, libpng would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

struct MemoryReader {
  const std::string* bytes;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error does not return, so the copy runs only when all n bytes are there.
  if (r->at + n > r->bytes->size()) png_error(png, "unexpected end of data");
  std::memcpy(out, r->bytes->data() + r->at, n);
  r->at += n;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

void FlushNothing(png_structp) {}

// Samples per pixel, each one byte here. A palette pixel is a single index, so it counts as one.
int ChannelsOf(int colorType) {
  switch (colorType) {
    case TPngImage::Grey:
    case TPngImage::Palette: return 1;
    case TPngImage::GreyAlpha: return 2;
    case TPngImage::Rgb: return 3;
    case TPngImage::RgbAlpha: return 4;
  }
  throw Exception("Tipo de color PNG desconocido: " + std::to_string(colorType));
}

// What a read produces before it becomes the image.
struct Decoded {
  // Owned by the caller of DecodePng, so its vectors are freed normally even after a jump out of
  // libpng.
  int colorType = 0, width = 0, height = 0, bitDepth = 0;
  std::vector<uint8_t> samples;
  std::vector<TPngImage::PaletteEntry> palette;
  std::vector<uint8_t> paletteAlpha;
  std::vector<unsigned char*> rows;
};

// Only plain data lives in this frame between setjmp and longjmp.
bool DecodePng(MemoryReader* reader, Decoded* out, PngErrorState* err) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, err, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 when first called and 1 when OnPngError jumps back, so every later libpng error
  // in this function ends in this cleanup.
  if (!info || setjmp(err->jump)) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, reader, ReadFromMemory);
  png_read_info(png, info);
  out->width = int(png_get_image_width(png, info));
  out->height = int(png_get_image_height(png, info));
  out->colorType = png_get_color_type(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  // Returns before any samples are read; LoadFromMemory looks at bitDepth and raises.
  if (out->bitDepth == 16) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;  // refused by the caller
  }
  // Grey values are scaled to the full range, so a 1-bit 1 becomes 255. Palette indices are only
  // unpacked to one per byte, since scaling would make them point at other entries.
  if (out->bitDepth < 8) {
    if (out->colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    else png_set_packing(png);
  }
  if (out->colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp pal = nullptr;
    int n = 0;
    // Copied because the palette and transparency arrays belong to libpng and go away with its
    // structures. The transparency list may be shorter than the palette.
    if (png_get_PLTE(png, info, &pal, &n))
      for (int i = 0; i < n; ++i) out->palette.push_back({pal[i].red, pal[i].green, pal[i].blue});
    png_bytep trans = nullptr;
    int nt = 0;
    if (png_get_tRNS(png, info, &trans, &nt, nullptr)) out->paletteAlpha.assign(trans, trans + nt);
  }
  // Order matters: the transformations are requested first, then png_read_update_info applies
  // them, and only then does the row size describe 8-bit output.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  out->samples.resize(rowBytes * out->height);
  out->rows.resize(out->height);
  // The rows point into one continuous block. libpng gets them all at once because an interlaced
  // picture is filled in several passes.
  for (int y = 0; y < out->height; ++y) out->rows[y] = out->samples.data() + rowBytes * y;
  png_read_image(png, out->rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool EncodePng(const TPngImage* img, std::string* out, PngErrorState* err) {
  // Filled before setjmp and not changed afterwards, so its contents stay valid if an error jumps
  // back here.
  std::vector<png_color> pal;
  for (const auto& e : img->PaletteColors) pal.push_back({e.r, e.g, e.b});
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, err, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(err->jump)) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, out, WriteToMemory, FlushNothing);
  png_set_IHDR(png, info, img->Width(), img->Height(), 8, img->GetColorType(), PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency must be set before png_write_info, which writes the chunks that
  // precede the pixels.
  if (img->GetColorType() == TPngImage::Palette) {
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    if (!img->PaletteAlpha.empty())
      png_set_tRNS(png, info, img->PaletteAlpha.data(), int(img->PaletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);
  for (int y = 0; y < img->Height(); ++y) png_write_row(png, img->Row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string ReadFile(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) throw EOSError("No se puede abrir " + path + ": " + std::strerror(errno));
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
  return bytes;
}

}  // namespace

// The size_t cast comes first so that the product is not computed in int. Samples start at zero:
// black, and fully transparent where there is alpha. An unknown colour type raises in ChannelsOf.
TPngImage::TPngImage(int colorType, int width, int height)
    : colorType_(colorType),
      width_(width),
      height_(height),
      samples_(size_t(width) * height * ChannelsOf(colorType), 0) {}

int TPngImage::Channels() const { return ChannelsOf(colorType_); }

void TPngImage::LoadFromFile(const std::string& path) { LoadFromMemory(ReadFile(path), path); }

void TPngImage::LoadFromMemory(const std::string& bytes, const std::string& name) {
  MemoryReader reader{&bytes, 0};
  Decoded d;
  PngErrorState err;
  if (!DecodePng(&reader, &d, &err)) throw Exception("Error leyendo la imagen PNG " + name + ": " + err.message);
  // Both checks come before the first assignment, so a picture that fails to load leaves the
  // current one untouched. The name serves only the messages.
  if (d.bitDepth == 16) throw Exception("Imagen PNG de 16 bits por muestra no admitida: " + name);
  colorType_ = d.colorType;
  width_ = d.width;
  height_ = d.height;
  samples_ = std::move(d.samples);
  PaletteColors = std::move(d.palette);
  PaletteAlpha = std::move(d.paletteAlpha);
}

std::string TPngImage::SaveToMemory() const {
  std::string bytes;
  PngErrorState err;
  if (!EncodePng(this, &bytes, &err)) throw Exception(std::string("Error escribiendo la imagen PNG: ") + err.message);
  return bytes;
}

void TPngImage::SaveToFile(const std::string& path) const {
  // Encoded before the file is opened, because "wb" empties an existing file; an encoding error
  // therefore leaves it intact.
  const std::string bytes = SaveToMemory();
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  // The flush brings out write errors still hidden in the buffer, as the result of the automatic
  // fclose is not looked at.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0)
    throw EOSError("No se puede escribir " + path + ": " + std::strerror(errno));
}
