#include "components/colors.h"

#include <gtest/gtest.h>

#include "components/resample.h"
#include "components_fixture.h"

TEST(Colors, NamesHexAndDecimal) {
  struct Case {
    const char* text;
    TColor color;
  } cases[] = {{"clYellow", 0x00FFFF},
               {"clyellow", 0x00FFFF},
               {"clBtnFace", TColor(0xFF00000F)},
               {"$000080FF", 0x0080FF},
               {"$FF000005", TColor(0xFF000005)},
               {"1229274", 1229274},
               {"-16777201", TColor(0xFF00000F)},
               {"clNone", clNone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringToColor(c.text), c.color);
  }
  for (const char* bad : {"", "amarillo", "$GG", "12x"}) {
    SCOPED_TRACE(bad);
    TColor out = 7;
    EXPECT_FALSE(TryStringToColor(bad, out));
    EXPECT_EQ(out, 7);
    EXPECT_EQ(ErrorOf([&] { StringToColor(bad); }), std::string("'") + bad + "' is not a valid integer value");
  }
}

TEST(MitchellResample, KeepsFlatAreasAndEdges) {
  // 4 × 1, dark then light halves, one channel.
  TPixels src{4, 1, 1, {10, 10, 250, 250}};
  struct Case {
    int w;
    std::vector<uint8_t> expected;
  } cases[] = {
      {4, {10, 23, 237, 250}},  // the filter is no interpolator: weights 1/18, 8/9, 1/18 at the same size
      {2, {41, 219}},           // shrinking widens it over four source pixels
      {1, {130}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    const TPixels out = MitchellResample(src, c.w, 1);
    EXPECT_EQ(out.data, c.expected);
  }
  const TPixels up = MitchellResample(src, 8, 2);
  ASSERT_EQ(up.data.size(), 16u);
  EXPECT_LE(up.data[0], 12);  // the ends keep their value, the filter only softens the step
  EXPECT_GE(up.data[7], 248);
  EXPECT_EQ(ErrorOf([&] { MitchellResample(src, 0, 1); }),
            "MitchellResample: el tamaño de destino debe ser al menos 1 x 1 (pedido 0 x 1)");
}
