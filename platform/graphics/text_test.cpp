/*
 * Checks the system font, line bounds and drawing by rendering into an offscreen image at 3 pixels
 * a point, reading the PNG back, and comparing the inked pixels with what TextLine reports.
 * drawScaled gives each body a scaled context and decodes its result; inkOf reduces the decoded
 * pixels to the box of everything with alpha. The tests cover face names, ascender scaling and
 * degenerate sizes, per-glyph bounds, where drawn ink lands relative to the point and ascender,
 * the colour's alpha, and identical layout on a second thread.
 */
#include "platform/graphics/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/graphics/image_renderer.h"
#include "platform/graphics/testing/png_reading.h"

namespace graphics {
namespace {

// Runs the body with a drawing context scaled like the badged glyph's (3 pixels a point).
testing::DecodedPng drawScaled(double points, const std::function<void(DrawingContext&)>& body) {
  // The image is 3·points pixels a side at scale 1, so 44 points gives 132×132 pixels, and the 3×
  // scale inside maps the body's points onto it.
  auto png = ImageRenderer({3 * points, 3 * points}, {.scale = 1, .opaque = false}).pngData([&](DrawingContext& context) {
    context.scaleBy(3, 3);
    body(context);
  });
  EXPECT_TRUE(png);
  // A failed render is already recorded by EXPECT_TRUE; the empty image returned then has no
  // pixels, so inkOf finds nothing.
  return png ? *testing::readPng(*png) : testing::DecodedPng{};
}

// The box of the pixels with any alpha, in pixels.
struct InkBox {
  // The far-out starting values let the first inked pixel set all four edges; right and bottom are
  // exclusive, so one pixel at (5, 7) gives 5, 7, 6, 8, and right stays -1 only when nothing is
  // inked.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
InkBox inkOf(const testing::DecodedPng& png) {
  InkBox box;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      if (png.at(x, y).a == 0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

TEST(SystemFont, SemiboldIsInterSemiBoldFromTheApplicationsConfiguration) {
  Font font = Font::systemFont(11, FontWeight::Semibold);
  // faceName reads the fontconfig full name of the face the description resolves to.
  EXPECT_EQ(font.faceName(), "Inter Semi Bold");  // the face's own full name
  EXPECT_EQ(Font::systemFont(11, FontWeight::Regular).faceName(), "Inter Regular");
  EXPECT_DOUBLE_EQ(font.pointSize(), 11);
}

TEST(SystemFont, AscenderIsTheFontsOwnAndScalesWithItsSize) {
  const double small = Font::systemFont(11, FontWeight::Semibold).ascender();
  const double large = Font::systemFont(22, FontWeight::Semibold).ascender();
  // Inter's ascender is close to an em.
  EXPECT_GT(small, 0.85 * 11);
  EXPECT_LT(small, 1.1 * 11);
  // Metrics are unhinted and unrounded, so doubling the size from 11 to 22 points doubles the
  // ascender within 0.01.
  EXPECT_NEAR(large, 2 * small, 0.01);
  EXPECT_EQ(Font::systemFont(0, FontWeight::Semibold).ascender(), 0);
  // systemFont turns NaN into size 0, and a size that is not above zero makes ascender return 0
  // without loading a font.
  EXPECT_EQ(Font::systemFont(std::nan(""), FontWeight::Semibold).ascender(), 0);
}

TEST(TextLine, ImageBoundsAreTheInkedBoxFromTheBaselineUpwards) {
  const Font font = Font::systemFont(11, FontWeight::Semibold);
  drawScaled(44, [&](DrawingContext& context) {
    const ui::Rect h = TextLine(AttributedString("H", font, {1, 1, 1, 1})).imageBounds(context);
    // A capital sits on the baseline: y from 0 up to the cap height (about 0.73 em in Inter).
    EXPECT_NEAR(h.origin.y, 0, 0.05);
    EXPECT_NEAR(h.height(), 0.727 * 11, 0.4);
    EXPECT_GT(h.origin.x, 0);
    EXPECT_GT(h.width(), 3);
    const ui::Rect g = TextLine(AttributedString("g", font, {1, 1, 1, 1})).imageBounds(context);
    EXPECT_LT(g.origin.y, -1);  // the descender reaches below the baseline
    const ui::Rect two = TextLine(AttributedString("12", font, {1, 1, 1, 1})).imageBounds(context);
    const ui::Rect four = TextLine(AttributedString("1234", font, {1, 1, 1, 1})).imageBounds(context);
    EXPECT_GT(four.width(), 1.6 * two.width());
    EXPECT_EQ(TextLine(AttributedString("", font, {1, 1, 1, 1})).imageBounds(context), ui::Rect{});
    // Spaces are laid out but ink nothing, so the zero-sized ink box gives an all-zero Rect, like
    // the empty string's early return.
    EXPECT_EQ(TextLine(AttributedString("   ", font, {1, 1, 1, 1})).imageBounds(context), ui::Rect{});
  });
}

TEST(AttributedString, DrawsWithTheLinesTopAtThePointAndInkWhereTheBoundsSay) {
  const Font font = Font::systemFont(11, FontWeight::Semibold);
  const ui::Point at{10, 12};
  ui::Rect bounds;
  double ascender = 0;
  testing::DecodedPng png = drawScaled(44, [&](DrawingContext& context) {
    AttributedString text("Hg", font, {0, 0, 1, 0.5});
    bounds = TextLine(text).imageBounds(context);
    ascender = font.ascender();
    text.drawAt(context, at);
  });
  const InkBox ink = inkOf(png);
  ASSERT_FALSE(ink.empty());
  const double baseline = at.y + ascender;
  // Points to pixels (3 a point); antialiasing may add a pixel at each edge.
  EXPECT_NEAR(ink.left, 3 * (at.x + bounds.origin.x), 1.5);
  EXPECT_NEAR(ink.right, 3 * (at.x + bounds.origin.x + bounds.width()), 1.5);
  // Bounds point up and image rows down: the ink's top is the baseline minus the box's upper edge,
  // e.g. baseline 22 and top 8 above it gives 3 × 14 = 42 pixels.
  EXPECT_NEAR(ink.top, 3 * (baseline - bounds.origin.y - bounds.height()), 1.5);
  EXPECT_NEAR(ink.bottom, 3 * (baseline - bounds.origin.y), 1.5);
  // The colour's alpha applies to the glyphs.
  int maxAlpha = 0;
  for (int y = ink.top; y < ink.bottom; ++y) {
    for (int x = ink.left; x < ink.right; ++x) maxAlpha = std::max<int>(maxAlpha, png.at(x, y).a);
  }
  // Alpha 0.5 of 255 is 127.5; fully covered interior pixels are expected to hold 128, and no
  // pixel more.
  EXPECT_EQ(maxAlpha, 128);
}

TEST(AttributedString, LaysOutTheSameOnAnotherThread) {
  const Font font = Font::systemFont(11, FontWeight::Semibold);
  ui::Rect here, there;
  // The colour plays no part, since imageBounds only lays out; the second thread builds its own
  // font map on the shared configuration, and the bounds must match exactly.
  drawScaled(44, [&](DrawingContext& context) { here = TextLine(AttributedString("27", font, {})).imageBounds(context); });
  std::thread([&] {
    drawScaled(44, [&](DrawingContext& context) {
      there = TextLine(AttributedString("27", font, {})).imageBounds(context);
    });
  }).join();
  EXPECT_EQ(here, there);
}

}  // namespace
}  // namespace graphics
