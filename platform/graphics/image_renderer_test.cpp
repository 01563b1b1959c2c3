/*
 * Tests ImageRenderer by running drawing actions through pngData, decoding the PNG with
 * testing::readPng and comparing pixels as Rgba. The render helper records any failure to produce
 * or decode data, and bitmapOf builds a ui::Bitmap from rows of colours so that drawImage can be
 * checked for scaling, filtering and orientation. Other tests cover the canvas size from points
 * and scale, its cleared start, refused sizes, clipping, fill colour with alpha and the context's
 * own transform.
 */
#include "platform/graphics/image_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/graphics/testing/png_reading.h"

namespace graphics {
namespace {

using testing::DecodedPng;
using testing::Rgba;

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// Each channel is compared on its own; it is used where interpolation or filtering leaves small
// differences.
bool near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

// On failure it returns an empty DecodedPng, so the test goes on to its own checks after the
// expectation has already failed.
DecodedPng render(ui::Size size, const std::function<void(DrawingContext&)>& actions, ImageRendererFormat format = {}) {
  ImageRenderer renderer(size, format);
  auto png = renderer.pngData(actions);
  EXPECT_TRUE(png);
  if (!png) return {};
  auto decoded = testing::readPng(*png);
  EXPECT_TRUE(decoded);
  return decoded ? *decoded : DecodedPng{};
}

// An opaque bitmap from rows of colours, as stored.
std::shared_ptr<const ui::Bitmap> bitmapOf(const std::vector<std::vector<Rgba>>& rows) {
  // The width comes from the first row, so rows must be non-empty and of equal length.
  auto bitmap = std::make_shared<ui::Bitmap>(ui::Bitmap::transparent(static_cast<int>(rows[0].size()),
                                                                     static_cast<int>(rows.size())));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const Rgba& c = rows[y][x];
      // Packed as 0xAARRGGBB and copied in native byte order; each row starts at a multiple of the
      // stride, which may exceed width × 4.
      const std::uint32_t word = std::uint32_t{c.a} << 24 | c.r << 16 | c.g << 8 | c.b;
      std::memcpy(bitmap->pixels.data() + y * bitmap->stride + x * 4, &word, 4);
    }
  }
  return bitmap;
}

TEST(ImageRenderer, PixelSizeIsPointsTimesScaleAndTheCanvasStartsTransparent) {
  // 10 × 7 points at scale 3: 30 × 21 pixels.
  ImageRenderer renderer({10, 7}, {.scale = 3, .opaque = false});
  EXPECT_EQ(renderer.pixelWidth(), 30);
  EXPECT_EQ(renderer.pixelHeight(), 21);
  DecodedPng png = render({10, 7}, [](DrawingContext&) {}, {.scale = 3, .opaque = false});
  ASSERT_EQ(png.width, 30);
  ASSERT_EQ(png.height, 21);
  // ASSERT stops at the first non-clear pixel rather than reporting all 630.
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) ASSERT_EQ(png.at(x, y), kClear);
  }
}

TEST(ImageRenderer, OpaqueCanvasHasNoTransparency) {
  DecodedPng png = render({4, 4}, [](DrawingContext&) {}, {.scale = 1, .opaque = true});
  // Without alpha the cleared memory reads as black at full opacity.
  EXPECT_EQ(png.at(2, 2), (Rgba{0, 0, 0, 255}));
}

TEST(ImageRenderer, EmptyOrOversizedCanvasGivesNoDataAndRunsNoActions) {
  // Each size gives a pixel side of 0: zero and negative are below 1, NaN is not finite, and 40000
  // and 1e300 are above kMaxPixelSide.
  const ui::Size sizes[] = {{0, 10}, {10, 0}, {-5, 10}, {std::nan(""), 10}, {40000, 1}, {1e300, 1e300}};
  for (ui::Size size : sizes) {
    bool ran = false;
    EXPECT_FALSE(ImageRenderer(size, {}).pngData([&](DrawingContext&) { ran = true; }));
    EXPECT_FALSE(ran);
  }
  // Scale 0 also makes both sides 0; null actions are never called here.
  EXPECT_FALSE(ImageRenderer({10, 10}, {.scale = 0, .opaque = false}).pngData({}));
}

TEST(ImageRenderer, OvalClipKeepsTheInscribedCircleOnly) {
  DecodedPng png = render({100, 100}, [](DrawingContext& context) {
    // The clip comes first, so the fill is confined to the circle of radius 50 about (50, 50).
    context.addClip(BezierPath::ovalInRect(ui::makeRect(0, 0, 100, 100)));
    context.setFillColor({0, 0, 1, 1});
    context.fill(BezierPath::roundedRect(ui::makeRect(0, 0, 100, 100), 0));
  });
  EXPECT_EQ(png.at(50, 50), kBlue);
  EXPECT_EQ(png.at(50, 1), kBlue);
  EXPECT_EQ(png.at(1, 50), kBlue);
  // (10, 10) lies about 56.6 from the centre, outside radius 50, as do the corners.
  for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {10, 10}, {89, 89}}) {
    EXPECT_EQ(png.at(x, y), kClear) << x << "," << y;
  }
}

TEST(ImageRenderer, RoundedRectangleFillsWithTheFillColourAndItsAlpha) {
  DecodedPng png = render({40, 20}, [](DrawingContext& context) {
    // 0.2 × 255 = 51, 0.255 × 255 ≈ 65, and alpha 0.5 gives 127.5, rounded to 128; the tolerance
    // of 1 allows for premultiplying and back.
    context.setFillColor({1, 0.2, 0.255, 0.5});
    context.fill(BezierPath::roundedRect(ui::makeRect(0, 0, 40, 20), 10));
  });
  const Rgba inside = png.at(20, 10);
  EXPECT_EQ(inside.a, 128);
  EXPECT_NEAR(inside.r, 255, 1);
  EXPECT_NEAR(inside.g, 51, 1);
  EXPECT_NEAR(inside.b, 65, 1);
  // The ends are half circles: the corners stay clear, the middle of each end is filled.
  EXPECT_EQ(png.at(0, 0), kClear);
  EXPECT_EQ(png.at(39, 19), kClear);
  // The radius 10 is half the height of 20, so each end is a half circle and its middle row
  // reaches the edge.
  EXPECT_EQ(png.at(1, 10).a, 128);
  EXPECT_EQ(png.at(38, 10).a, 128);
}

TEST(ImageRenderer, HugePathsAreDrawnInBoundedTime) {
  // Corners of a radius far beyond the canvas: clipped to it, never subdivided without end.
  DecodedPng png = render({20, 20}, [](DrawingContext& context) {
    context.setFillColor({1, 0, 0, 1});
    // Coordinates of 1e300 must be clipped to the canvas before being flattened into segments.
    context.fill(BezierPath::roundedRect(ui::makeRect(-1e300, -1e300, 2e300, 2e300), 1e300));
    // Added after the fill, this clip affects no drawing; only its handling of huge values is
    // exercised.
    context.addClip(BezierPath::ovalInRect(ui::makeRect(-1e150, 0, 2e150, 1e150)));
  });
  EXPECT_EQ(png.width, 20);
}

TEST(ImageRenderer, ScaledContextDrawsInPoints) {
  DecodedPng png = render({30, 30}, [](DrawingContext& context) {
    // At scale 3 the rectangle from 5 to 10 points covers pixels 15 through 29.
    context.scaleBy(3, 3);
    context.setFillColor({1, 0, 0, 1});
    context.fill(BezierPath::roundedRect(ui::makeRect(5, 5, 5, 5), 0));
  });
  EXPECT_EQ(png.at(15, 15), kRed);
  EXPECT_EQ(png.at(29, 29), kRed);
  EXPECT_EQ(png.at(14, 14), kClear);
  EXPECT_EQ(png.at(15, 14), kClear);
}

TEST(ImageRenderer, ImageFillsItsRectangleOnEachAxisByItself) {
  // 3 × 2 stored: red | green | blue across, the same in both rows.
  auto bitmap = bitmapOf({{kRed, kGreen, kBlue}, {kRed, kGreen, kBlue}});
  // Scale 1 and Up make a 3 × 2 point image.
  ui::Image image(bitmap, 1, ui::ImageOrientation::Up);
  DecodedPng png = render({60, 20}, [&](DrawingContext& context) {
    // The 60 × 10 rectangle stretches 20 times across and 5 times down, each axis by its own
    // factor.
    context.drawImage(image, ui::makeRect(0, 10, 60, 10));
  });
  // Magnified pixels are interpolated between their centres.
  EXPECT_EQ(png.at(5, 15), kRed);
  EXPECT_TRUE(near(png.at(30, 15), kGreen, 8));
  EXPECT_EQ(png.at(55, 15), kBlue);
  // Edges stay solid, and nothing lands outside the rectangle.
  EXPECT_EQ(png.at(0, 10), kRed);
  EXPECT_EQ(png.at(59, 19), kBlue);
  // Row 9 is just above the rectangle, which starts at y = 10.
  EXPECT_EQ(png.at(30, 9), kClear);
}

TEST(ImageRenderer, EmptyRectangleDrawsNothing) {
  auto bitmap = bitmapOf({{kRed}});
  ui::Image image(bitmap, 1, ui::ImageOrientation::Up);
  DecodedPng png = render({10, 10}, [&](DrawingContext& context) {
    // Zero size, negative width and a NaN origin are each expected to leave the canvas untouched.
    context.drawImage(image, ui::makeRect(5, 5, 0, 0));
    context.drawImage(image, ui::makeRect(5, 5, -3, 4));
    context.drawImage(image, ui::makeRect(std::nan(""), 0, 4, 4));
  });
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) ASSERT_EQ(png.at(x, y), kClear);
  }
}

TEST(ImageRenderer, ShrinkingAveragesRatherThanPicks) {
  // Stripes of one pixel shrunk eight times: a filter gives their mean, a pick gives one stripe.
  std::vector<Rgba> row;
  // Each output pixel covers eight alternating black and white stripes, a mean of about 127.5; the
  // edge pixels 0 and 7 are not checked.
  for (int x = 0; x < 64; ++x) row.push_back(x % 2 ? kWhite : Rgba{0, 0, 0, 255});
  std::vector<std::vector<Rgba>> rows(8, row);
  ui::Image image(bitmapOf(rows), 1, ui::ImageOrientation::Up);
  DecodedPng png = render({8, 1}, [&](DrawingContext& context) { context.drawImage(image, ui::makeRect(0, 0, 8, 1)); });
  for (int x = 1; x < 7; ++x) EXPECT_NEAR(png.at(x, 0).r, 128, 24) << x;
}

// The stored bitmap (2 × 3, a distinct colour per pixel) drawn upright into a rectangle of the
// upright size: which stored pixel lands in each corner.
struct OrientationCase {
  const char* name;
  ui::ImageOrientation orientation;
  // The stored pixels (x, y) seen at the upright top-left and top-right corners.
  std::pair<int, int> topLeft, topRight;
};

class DrawOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(DrawOrientation, TurnsTheImageUpright) {
  const OrientationCase& c = GetParam();
  // Red depends on x (40 or 140) and green on y (30, 120 or 210), so every stored pixel has its
  // own colour.
  auto colour = [](int x, int y) { return Rgba{static_cast<std::uint8_t>(40 + 100 * x), static_cast<std::uint8_t>(30 + 90 * y), 7, 255}; };
  std::vector<std::vector<Rgba>> rows;
  for (int y = 0; y < 3; ++y) rows.push_back({colour(0, y), colour(1, y)});
  ui::Image image(bitmapOf(rows), 1, c.orientation);
  // The canvas follows image.size(), the upright size, whichever way the image is turned.
  const ui::Size upright = image.size();
  const int cell = 10;
  DecodedPng png = render({upright.width * cell, upright.height * cell}, [&](DrawingContext& context) {
    context.drawImage(image, ui::makeRect(0, 0, upright.width * cell, upright.height * cell));
  });
  // Probes sit 2 pixels in from the corners, inside the first 10-pixel cell and before any cell
  // centre, so interpolation leaves the corner pixel's colour exact.
  EXPECT_EQ(png.at(2, 2), colour(c.topLeft.first, c.topLeft.second));
  EXPECT_EQ(png.at(png.width - 3, 2), colour(c.topRight.first, c.topRight.second));
}

// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Orientations, DrawOrientation,
    ::testing::Values(OrientationCase{"Up", ui::ImageOrientation::Up, {0, 0}, {1, 0}},
                      OrientationCase{"UpMirrored", ui::ImageOrientation::UpMirrored, {1, 0}, {0, 0}},
                      OrientationCase{"Down", ui::ImageOrientation::Down, {1, 2}, {0, 2}},
                      OrientationCase{"DownMirrored", ui::ImageOrientation::DownMirrored, {0, 2}, {1, 2}},
                      // Stored a quarter turn anticlockwise: the stored left column is the top row.
                      OrientationCase{"Right", ui::ImageOrientation::Right, {0, 2}, {0, 0}},
                      OrientationCase{"Left", ui::ImageOrientation::Left, {1, 0}, {1, 2}},
                      OrientationCase{"LeftMirrored", ui::ImageOrientation::LeftMirrored, {0, 0}, {0, 2}},
                      OrientationCase{"RightMirrored", ui::ImageOrientation::RightMirrored, {1, 2}, {1, 0}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace graphics
