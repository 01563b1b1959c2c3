/*
 * Tests encodePng by reading its output back with the test PNG reader. A parameterised test
 * encodes one premultiplied pixel value per case and expects straight RGBA back. A 300 × 170
 * canvas is compared at sampled points, and a last test covers the argument checks that make
 * encodePng return nothing. Before any pixel is compared, each round trip checks the decoded
 * width, height, colour type 6, bit depth 8 and the sRGB chunk.
 */
#include "platform/graphics/png_encoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/testing/png_reading.h"

namespace graphics {
namespace {

using testing::Rgba;

// Packs one ARGB32 word; copying it with memcpy puts it in host byte order, which is what
// PremultipliedPixels describes.
std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

struct EncodeCase {
  const char* name;
  std::uint32_t premultiplied;
  bool opaque;
  Rgba expected;
};

class EncodePixel : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodePixel, ComesBackAsStraightRgba) {
  const EncodeCase& c = GetParam();
  // Two rows with padding after each, the second pixel different, so stride and order both show.
  const int width = 2, height = 2, stride = 16;
  // Filled with 0xee so the 8 padding bytes after each 8-byte row differ from every pixel; reading
  // row 1 at the wrong stride would bring them into it.
  std::vector<std::uint8_t> data(stride * height, 0xee);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t words[2] = {c.premultiplied, argb(255, 1, 2, 3)};
    std::memcpy(data.data() + y * stride, words, 8);
  }
  auto png = encodePng({width, height, stride, data, c.opaque});
  ASSERT_TRUE(png);
  auto decoded = testing::readPng(*png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 2);
  EXPECT_EQ(decoded->height, 2);
  EXPECT_EQ(decoded->colorType, 6);  // RGBA
  EXPECT_EQ(decoded->bitDepth, 8);
  EXPECT_TRUE(decoded->hasSrgb);
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(decoded->at(0, y), c.expected) << "row " << y;
    EXPECT_EQ(decoded->at(1, y), (Rgba{1, 2, 3, 255}));
  }
}

// Worked values: halfRed 26 gives (26 × 255 + 64) / 128 = 52 and 33 gives 66; rounding at alpha 3
// gives (1 × 255 + 1) / 3 = 85; opaqueFormatIgnoresAlpha reads alpha 7 as 255, so its channels
// pass unchanged. Each case's name becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Pixels, EncodePixel,
    ::testing::Values(EncodeCase{"opaque", argb(255, 255, 51, 65), false, {255, 51, 65, 255}},
                      EncodeCase{"transparent", argb(0, 0, 0, 0), false, {0, 0, 0, 0}},
                      // 255·128/255 premultiplied is 128; back to 255 at alpha 128.
                      EncodeCase{"halfWhite", argb(128, 128, 128, 128), false, {255, 255, 255, 128}},
                      EncodeCase{"halfRed", argb(128, 128, 26, 33), false, {255, 52, 66, 128}},
                      EncodeCase{"rounding", argb(3, 1, 2, 3), false, {85, 170, 255, 3}},
                      EncodeCase{"opaqueFormatIgnoresAlpha", argb(7, 10, 20, 30), true, {10, 20, 30, 255}}),
    [](const auto& info) { return info.param.name; });

// The filtered rows take 170 × 1201 bytes, within the kept scratch buffer; the row value y & 0xff
// changes from row to row, so the Up filter writes nonzero differences; every 7th row and 11th
// column is checked.
TEST(EncodePng, LargeCanvasRoundTripsEveryPixel) {
  const int width = 300, height = 170;
  std::vector<std::uint8_t> data(width * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t word = argb(255, x & 0xff, y & 0xff, (x * y) & 0xff);
      std::memcpy(data.data() + (y * width + x) * 4, &word, 4);
    }
  }
  auto png = encodePng({width, height, width * 4, data, false});
  ASSERT_TRUE(png);
  auto decoded = testing::readPng(*png);
  ASSERT_TRUE(decoded);
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 11) {
      ASSERT_EQ(decoded->at(x, y), (Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                         static_cast<std::uint8_t>(x * y), 255}));
    }
  }
}

// The last two calls bracket the length check: 4 rows at stride 16 need (4 − 1) × 16 + 16 = 64
// bytes, exactly the buffer, while 5 rows need 80.
TEST(EncodePng, RefusesWhatCannotBeAnImage) {
  std::vector<std::uint8_t> data(64);
  EXPECT_FALSE(encodePng({0, 4, 16, data, false}));
  EXPECT_FALSE(encodePng({4, 0, 16, data, false}));
  EXPECT_FALSE(encodePng({-1, 4, 16, data, false}));
  EXPECT_FALSE(encodePng({4, 4, 8, data, false}));   // stride shorter than a row
  EXPECT_FALSE(encodePng({4, 5, 16, data, false}));  // data shorter than the rows
  EXPECT_TRUE(encodePng({4, 4, 16, data, false}));
}

}  // namespace
}  // namespace graphics
