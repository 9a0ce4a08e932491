/*
 * Checks picture operations on images of a few pixels, small enough for the expected samples to be
 * worked out by hand. MakeImage fills a picture from a function of the coordinates and Samples
 * reads a pixel back. Resizing, rotating and greying change the picture they are given, so a test
 * that compares with the source keeps a copy or its own table. Refusals arrive as exceptions,
 * whose text ErrorOf returns, and must leave type and size as they were. DisabledImages differs in
 * that it returns a new list.
 */
#include "components/graphutils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <QPainter>
#include <memory>
#include <vector>

#include "components/pngimage.h"
#include "components/qt/imagelist.h"
#include "components_fixture.h"

namespace {

const char* const kOnlyRgb = "Only COLOR_RGBALPHA and COLOR_RGB formats are supported";

// A w × h image of the colour type whose pixel (x, y) is f(x, y) (samples in the image's channel order).
template <class F>
TPngImage MakeImage(int type, int w, int h, F f) {
  TPngImage img(type, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // f has to return exactly as many samples as the type has channels: extra ones would run
      // into the next pixel, or past the end at the last one.
      const std::vector<uint8_t> px = f(x, y);
      std::copy(px.begin(), px.end(), img.Pixel(x, y));
    }
  return img;
}

// Widened to int so that a failed comparison prints numbers instead of characters, and so that
// results compare directly with plain int lists.
std::vector<int> Samples(const TPngImage& img, int x, int y) {
  return std::vector<int>(img.Pixel(x, y), img.Pixel(x, y) + img.Channels());
}

}  // namespace

TEST(PictureResize, TwoColumnsToFourSampleAtQuarters) {
  // Columns 0 and 1: red 0 → 200, green 100 → 20, blue 0 → 1, alpha 255 → 0.
  TPngImage img = MakeImage(TPngImage::RgbAlpha, 2, 2, [](int x, int) {
    return x == 0 ? std::vector<uint8_t>{0, 100, 0, 255} : std::vector<uint8_t>{200, 20, 1, 0};
  });
  // Target column x samples the source at x × (2 − 1) / 4, so the last one stops at 0.75 and does
  // not reach the second source column. There red is 0.75 × 200 = 150 and green is 0.25 × 100 +
  // 0.75 × 20 = 40.
  SmoothResizePng(img, 4, 2);
  ASSERT_EQ(img.Width(), 4);
  ASSERT_EQ(img.Height(), 2);
  EXPECT_EQ(img.GetColorType(), TPngImage::RgbAlpha);
  const std::vector<std::vector<int>> expected = {
      {0, 100, 0, 255},   // 0: the first source column
      {50, 80, 0, 191},   // 0.25 (blue 0.25 → 0, alpha 191.25 → 191)
      {100, 60, 0, 128},  // 0.5: halves to even (blue 0.5 → 0, alpha 127.5 → 128)
      {150, 40, 1, 64},   // 0.75: three quarters of the way
  };
  for (int x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Samples(img, x, 0), expected[x]);
    // Both source rows are equal, so vertical blending must not alter the values.
    EXPECT_EQ(Samples(img, x, 1), expected[x]);
  }
}

TEST(PictureRotate, ZeroKeepsThePictureAndNinetySwapsTheSize) {
  // Red tells the column and green the row, which makes the six pixels distinct, so a misplaced
  // one is noticed.
  auto f = [](int x, int y) { return std::vector<uint8_t>{uint8_t(x * 40), uint8_t(y * 90), 7}; };
  TPngImage img = MakeImage(TPngImage::Rgb, 3, 2, f);
  const TPngImage original = img;
  SmoothRotate(img, 0);
  ASSERT_EQ(img.Width(), 3);
  ASSERT_EQ(img.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(Samples(img, x, y), Samples(original, x, y));
    }
  // The picture still equals the original after the turn by zero, so this result can be compared
  // with the original too.
  SmoothRotate(img, 90);
  EXPECT_EQ(img.Width(), 2);
  EXPECT_EQ(img.Height(), 3);
  // Clockwise: the source's bottom-left corner comes to the top-left.
  EXPECT_EQ(Samples(img, 0, 0), Samples(original, 0, 1));
}

TEST(PictureGrey, GreenBlendsTowardsItsGrey) {
  struct Case {
    int amount;
    std::vector<int> rgb;
  } cases[] = {{255, {150, 150, 150}}, {128, {76, 203, 76}}, {0, {1, 255, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    TPngImage rgba = MakeImage(TPngImage::RgbAlpha, 1, 1, [](int, int) { return std::vector<uint8_t>{0, 255, 0, 33}; });
    MakePngGrayscale(rgba, uint8_t(c.amount));
    EXPECT_EQ(Samples(rgba, 0, 0), (std::vector<int>{c.rgb[0], c.rgb[1], c.rgb[2], 33}));  // alpha untouched

    TPngImage pal(TPngImage::Palette, 1, 1);
    // A palette picture keeps its colours in the table while the pixels are indices, so the table
    // has to turn grey, with the same results as direct samples.
    pal.PaletteColors = {{0, 255, 0}};
    MakePngGrayscale(pal, uint8_t(c.amount));
    ASSERT_EQ(pal.PaletteColors.size(), 1u);
    EXPECT_EQ((std::vector<int>{pal.PaletteColors[0].r, pal.PaletteColors[0].g, pal.PaletteColors[0].b}), c.rgb);
  }
  // A picture that is grey already keeps both its sample and its alpha, even at the full amount.
  TPngImage grey = MakeImage(TPngImage::GreyAlpha, 1, 1, [](int, int) { return std::vector<uint8_t>{90, 10}; });
  MakePngGrayscale(grey, 255);
  EXPECT_EQ(Samples(grey, 0, 0), (std::vector<int>{90, 10}));
}

TEST(PictureErrors, RefusedImagesStayAsTheyWere) {
  struct Case {
    const char* name;
    TPngImage image;
    std::function<void(TPngImage&)> call;
    std::string message;
  };
  auto palette = TPngImage(TPngImage::Palette, 3, 3);
  palette.PaletteColors = {{1, 2, 3}};
  // The rows about sizes use RGB types so that they get past the colour type check and reach the
  // size checks. Blending needs a second row as well as a second column, which is why 5 x 1 is
  // refused like 1 x 1.
  const std::vector<Case> cases = {
      {"resize palette", palette, [](TPngImage& i) { SmoothResizePng(i, 5, 5); }, kOnlyRgb},
      {"resize grey", TPngImage(TPngImage::Grey, 3, 3), [](TPngImage& i) { SmoothResizePng(i, 5, 5); }, kOnlyRgb},
      {"resize grey alpha", TPngImage(TPngImage::GreyAlpha, 3, 3), [](TPngImage& i) { SmoothResizePng(i, 5, 5); },
       kOnlyRgb},
      {"rotate palette", palette, [](TPngImage& i) { SmoothRotate(i, 30); }, kOnlyRgb},
      {"rotate grey", TPngImage(TPngImage::Grey, 3, 3), [](TPngImage& i) { SmoothRotate(i, 30); }, kOnlyRgb},
      {"one-pixel source", TPngImage(TPngImage::Rgb, 1, 1), [](TPngImage& i) { SmoothResizePng(i, 4, 4); },
       "SmoothResizePng: la imagen de origen debe medir al menos 2 x 2 píxeles (mide 1 x 1)"},
      {"one row", TPngImage(TPngImage::Rgb, 5, 1), [](TPngImage& i) { SmoothResizePng(i, 4, 4); },
       "SmoothResizePng: la imagen de origen debe medir al menos 2 x 2 píxeles (mide 5 x 1)"},
      {"empty target", TPngImage(TPngImage::RgbAlpha, 3, 3), [](TPngImage& i) { SmoothResizePng(i, 0, 4); },
       "SmoothResizePng: el tamaño de destino debe ser al menos 1 x 1 (pedido 0 x 4)"},
  };
  // Copied by value because the list is const and the call needs an image it may change.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    const int type = c.image.GetColorType(), w = c.image.Width(), h = c.image.Height();
    EXPECT_EQ(ErrorOf([&] { c.call(c.image); }), c.message);
    EXPECT_EQ(c.image.GetColorType(), type);
    EXPECT_EQ(c.image.Width(), w);
    EXPECT_EQ(c.image.Height(), h);
  }
}

TEST(PngFile, KeepsColourTypeAndPaletteAndRefusesSixteenBits) {
  ScratchDir dir;
  TPngImage pal = MakeImage(TPngImage::Palette, 3, 2, [](int x, int) { return std::vector<uint8_t>{uint8_t(x)}; });
  pal.PaletteColors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Two alpha values for three colours are valid, as PNG lets the transparency list be shorter
  // than the palette. Loading must return the two and not pad them to three.
  pal.PaletteAlpha = {0, 128};
  pal.SaveToFile(dir / "pal.png");
  TPngImage back;
  back.LoadFromFile(dir / "pal.png");
  EXPECT_EQ(back.GetColorType(), TPngImage::Palette);
  ASSERT_EQ(back.PaletteColors.size(), 3u);
  EXPECT_EQ(back.PaletteColors[2].b, 255);
  EXPECT_EQ(back.PaletteAlpha, (std::vector<uint8_t>{0, 128}));
  // The sample is still the index 2, so loading has not expanded the picture to RGB.
  EXPECT_EQ(Samples(back, 2, 1), std::vector<int>{2});

  // A 16-bit RGB file written with libpng's own simple writer.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = PNG_FORMAT_LINEAR_RGB;
  std::vector<uint16_t> pixels(2 * 2 * 3, 30000);
  // The first 0 tells libpng not to convert to 8 bits, without which the file would not be a
  // 16-bit one; the second lets it work out the row stride.
  ASSERT_TRUE(png_image_write_to_file(&image, (dir / "deep.png").c_str(), 0, pixels.data(), 0, nullptr));
  TPngImage deep(TPngImage::Rgb, 2, 2);
  EXPECT_EQ(ErrorOf([&] { deep.LoadFromFile(dir / "deep.png"); }),
            "Imagen PNG de 16 bits por muestra no admitida: " + (dir / "deep.png"));
  EXPECT_EQ(deep.Width(), 2);

  // The signature is correct and what follows is not, so the failure comes from decoding and not
  // from a missing signature. The end of the message is left open and the beginning is compared.
  WriteWholeFile(dir / "bad.png", "\x89PNG\r\n\x1a\nnot really");
  EXPECT_THAT(ErrorOf([&] { back.LoadFromFile(dir / "bad.png"); }),
              testing::StartsWith("Error leyendo la imagen PNG " + (dir / "bad.png") + ": "));
}

TEST(DisabledImageList, GreysEveryPixelAndKeepsTheBackgroundTransparent) {
  QObject owner;
  auto* source = new TImageList(2, 2, &owner);
  QImage img(2, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgb(0, 0, 0));
  img.setPixel(1, 0, qRgb(255, 255, 255));
  img.setPixel(0, 1, qRgb(30, 60, 90));
  img.setPixel(1, 1, qRgba(0, 0, 0, 0));  // transparent: shows the medium grey
  source->Add(img);

  // The new list gets the source's parent, so owner deletes both and the test must not.
  TImageList* grey = DisabledImages(*source);
  EXPECT_EQ(grey->parent(), &owner);
  ASSERT_EQ(grey->Count(), 1);
  EXPECT_EQ(grey->Width(), 2);
  const QImage& g = grey->Image(0);
  EXPECT_EQ(g.pixel(0, 0), qRgb(128, 128, 128));
  EXPECT_EQ(g.pixel(1, 0), qRgb(255, 255, 255));
  // The expected greys equal 128 plus half the mean of the samples: 30, 60 and 90 have the mean
  // 60, and 128 + 30 = 158. Black gives 128 and white 255.
  EXPECT_EQ(g.pixel(0, 1), qRgb(158, 158, 158));
  EXPECT_EQ(qAlpha(g.pixel(1, 1)), 0);

  TImageList empty(16, 24);
  // The source has no parent here, so the result has none either and the test has to delete it.
  std::unique_ptr<TImageList> none(DisabledImages(empty));
  EXPECT_EQ(none->Count(), 0);
  EXPECT_EQ(none->Width(), 16);
  EXPECT_EQ(none->Height(), 24);
}
