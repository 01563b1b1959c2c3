/*
 * Checks renderBadgedGlyph end to end by reading back the PNGs it writes. One test goes through
 * the module's JS side. The rest call it directly with a PromiseProbe to check the canvas side,
 * alpha, badge width, text placement, colour texts and extreme numbers, and to confirm that each
 * failure leaves the output folder untouched. Pixel positions are points times the default ratio
 * of 3. Under the default options the badge's right edge sits at 44 points and its top at 0. Each
 * test gets its own OutputFolder through the fixture.
 */
#include "modules/tab-bar/badged_glyph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/tab-bar/render_limits.h"
#include "modules/tab-bar/render_test_support.h"
#include "platform/environment/environment.h"
#include "platform/graphics/image_renderer.h"
#include "platform/graphics/text.h"
#include "platform/native-modules/js_driver.h"

namespace tabbar {
namespace {

using namespace testing;

// A transparent pixel, and the default fill colour as opaque bytes.
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kDefaultFill{255, 51, 65, 255};

class BadgedGlyph : public ::testing::Test {
 protected:
  // A default record whose output is a file URL in this test's folder; tests change only the
  // fields they check.
  BadgedGlyphOptions options(const std::string& name) {
    BadgedGlyphOptions o;
    o.outputPath = folder.url(name);
    return o;
  }
  // Renders and reads the PNG back; fails the test when it resolves otherwise than with true.
  DecodedPng render(const BadgedGlyphOptions& o, const std::shared_ptr<ui::Image>& image = nullptr) {
    PromiseProbe probe;
    renderBadgedGlyph(image, o, probe.promise());
    EXPECT_EQ(probe.resolved(), 1);
    auto url = foundation::Url::parse(o.outputPath);
    auto png = graphics::testing::readPngFile(url->path());
    EXPECT_TRUE(png);
    return png ? *png : DecodedPng{};
  }
  // The label's inked box in points, as the drawing measures it.
  static ui::Rect inkedBox(const BadgedGlyphOptions& o) {
    ui::Rect box;
    // The 1 × 1 renderer only supplies a context; scaling by ratio first, as drawBadgedGlyph does,
    // makes the measured box the one the drawing centres.
    graphics::ImageRenderer({1, 1}, {}).pngData([&](graphics::DrawingContext& context) {
      context.scaleBy(o.ratio, o.ratio);
      const auto font = graphics::Font::systemFont(o.textSize, graphics::FontWeight::Semibold);
      box = graphics::TextLine(graphics::AttributedString(o.label, font, {})).imageBounds(context);
    });
    return box;
  }
  static bool allClear(const DecodedPng& png) {
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        if (png.at(x, y) != kClear) return false;
      }
    }
    return true;
  }

  OutputFolder folder;
};

// Default options through the framework's conversion give 44 × 3 = 132 pixels; the badge stays 16
// points wide, a rounded rect at (28, 0) with radius 8, i.e. a circle about (36, 8) points, which
// is (108, 24) pixels.
TEST_F(BadgedGlyph, WorkedExampleThroughTheJsSide) {
  platform::Environment env;
  framework::JsDriver driver{{framework::moduleEntry<MorvaselTabBarModule>()}};
  const auto result = driver.callAsyncAndWait(
      kModuleName, "composeBadgedGlyph", {framework::Value(framework::Record{{"outputPath", folder.url("glyph.png")}})});
  ASSERT_EQ(resolvedBool(result), 1);
  auto png = graphics::testing::readPngFile(folder.file("glyph.png"));
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, 132);
  ASSERT_EQ(png->height, 132);
  // The badge is a circle of radius 24 pixels about (108, 24); everything else is transparent.
  for (int y = 0; y < 132; ++y) {
    for (int x = 0; x < 132; ++x) {
      const double distance = std::hypot(x + 0.5 - 108, y + 0.5 - 24);
      // A band of two pixels about the circle's edge is left unchecked for antialiasing.
      if (distance < 23) {
        ASSERT_EQ(png->at(x, y), kDefaultFill) << x << "," << y;
      } else if (distance > 25) {
        ASSERT_EQ(png->at(x, y), kClear) << x << "," << y;
      }
    }
  }
}

struct SideCase {
  const char* name;
  double canvasPt, ratio;
  int side;
};

class BadgedGlyphSide : public BadgedGlyph, public ::testing::WithParamInterface<SideCase> {};

TEST_P(BadgedGlyphSide, IsCanvasTimesRatioRoundedHalfAwayFromZero) {
  BadgedGlyphOptions o = options("side.png");
  o.canvasPt = GetParam().canvasPt;
  o.ratio = GetParam().ratio;
  const DecodedPng png = render(o);
  EXPECT_EQ(png.width, GetParam().side);
  EXPECT_EQ(png.height, GetParam().side);
}

// 43.5 rounds up to 44, 10.49 down to 10, 0.5 to 1 rather than 0, and −44 × −1 is a positive 44.
INSTANTIATE_TEST_SUITE_P(Sides, BadgedGlyphSide,
                         ::testing::Values(SideCase{"halfRoundsUp", 43.5, 1, 44}, SideCase{"ratioTwoAndAHalf", 44, 2.5, 110},
                                           SideCase{"justUnderHalf", 10.49, 1, 10}, SideCase{"halfPixel", 0.5, 1, 1},
                                           SideCase{"negativeTimesNegative", -44, -1, 44}),
                         [](const auto& info) { return info.param.name; });

// 0, −1 and NaN all fail alpha > 0, so drawing stops before the badge, yet the 132-pixel canvas is
// still written.
TEST_F(BadgedGlyph, NoBadgeUnlessAlphaIsAboveZero) {
  for (double alpha : {0.0, -1.0, std::nan("")}) {
    BadgedGlyphOptions o = options("clear.png");
    o.alpha = alpha;
    o.label = "12";
    const DecodedPng png = render(o);
    EXPECT_EQ(png.width, 132);
    EXPECT_TRUE(allClear(png)) << alpha;
  }
}

// A 28 × 28 glyph in the 28-point box sits at overhang + 0 = 8, covering 8–36 points, 24–108
// pixels.
TEST_F(BadgedGlyph, HalfAlphaAppliesToFillAndTextButNotToTheGlyph) {
  BadgedGlyphOptions o = options("half.png");
  o.glyphUri = "file:///glyph.png";  // the image is handed over directly
  o.glyphWidthPt = 28;
  o.glyphHeightPt = 28;
  o.alpha = 0.5;
  o.label = "8";
  o.textColor = "#0000FF";
  const DecodedPng png = render(o, imageOf(4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; }));
  // The glyph fills the icon box, 8 to 36 points, at full opacity.
  EXPECT_EQ(png.at(3 * 14, 3 * 30), (Rgba{0, 255, 0, 255}));
  // Outside the box, the badge fill alone: its colour at half opacity.
  const Rgba fill = png.at(3 * 40, 3 * 2 + 1);
  // Half of 255 is 127.5, hence a tolerance of 1.
  EXPECT_TRUE(near(fill, {255, 51, 65, 128}, 1)) << int(fill.r) << " " << int(fill.g) << " " << int(fill.b) << " " << int(fill.a);
  // The text's pixels: blue over the half-transparent fill never reaches more than half opacity
  // of its own; where fill and text are both over the glyph the glyph still shows through.
  int bluest = 0;
  // The scan covers 0–16 points down and 28–44 across; the part from 8 points down and left of 36
  // lies over the opaque glyph, so its pixels must stay fully opaque.
  for (int y = 0; y < 48; ++y) {
    for (int x = 84; x < 132; ++x) {
      const Rgba p = png.at(x, y);
      if (p.a > 0 && p.b > p.r) bluest = std::max<int>(bluest, p.b);
      if (x >= 3 * 28 && x < 3 * 36 && y >= 3 * 8) {
        EXPECT_EQ(p.a, 255) << x << "," << y;
      }
    }
  }
  EXPECT_GT(bluest, 100);
  const Rgba overGlyph = png.at(91, 27);  // (30.3, 9) points: inside the badge and the box, left of the text
  EXPECT_GT(overGlyph.g, 100);
  EXPECT_GT(overGlyph.r, 100);
}

// Four digits make the ink width plus 2 × 4.5 exceed 16, so the text sets w and the left edge
// moves to 44 − w.
TEST_F(BadgedGlyph, LabelWidensTheBadgeToTheLeftWithItsInkCentred) {
  BadgedGlyphOptions o = options("label.png");
  o.label = "1234";
  o.textColor = "#0000FF";
  const DecodedPng png = render(o);
  const ui::Rect ink = inkedBox(o);
  const double w = ink.width() + 2 * o.paddingH;
  ASSERT_GT(w, o.badgeHeight);
  const double left = 44 - w;  // the right edge stays at 44 points
  const int row = 3 * 8;       // the badge's middle row
  // Two pixels either side of the left edge, on the middle row, so the antialiased column is not
  // tested.
  EXPECT_EQ(png.at(static_cast<int>(3 * left) - 2, row), kClear);
  EXPECT_EQ(png.at(static_cast<int>(3 * left) + 2, row).a, 255);
  EXPECT_EQ(png.at(129, row).a, 255);
  // The blue pixels' box is centred on the badge: (44 - w / 2, 8) points.
  int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const Rgba p = png.at(x, y);
      // The fill's blue byte is below its red one, so b > r picks pixels where the text dominates.
      if (p.b > p.r) {  // more text than fill
        minX = std::min(minX, x), maxX = std::max(maxX, x + 1);
        minY = std::min(minY, y), maxY = std::max(maxY, y + 1);
      }
    }
  }
  ASSERT_GE(maxX, 0);
  // Tolerances of 1.5 and 2.5 pixels allow for antialiasing at each edge.
  EXPECT_NEAR((minX + maxX) / 2.0, 3 * (44 - w / 2), 1.5);
  EXPECT_NEAR((minY + maxY) / 2.0, 3 * 8, 1.5);
  EXPECT_NEAR(maxX - minX, 3 * ink.width(), 2.5);
  EXPECT_NEAR(maxY - minY, 3 * ink.height(), 2.5);
}

// Empty ink plus 2 × 10 is 20 > 16, so the badge spans 24–44 points, 72–132 pixels; it is checked
// at 70, 74 and 102 on row 24.
TEST_F(BadgedGlyph, EmptyLabelBadgeIsTheLargerOfItsHeightAndThePadding) {
  BadgedGlyphOptions o = options("empty.png");
  o.paddingH = 10;  // 2 × 10 = 20 points, wider than the height of 16
  const DecodedPng png = render(o);
  EXPECT_EQ(png.at(3 * 24 - 2, 3 * 8), kClear);
  EXPECT_EQ(png.at(3 * 24 + 2, 3 * 8), kDefaultFill);
  EXPECT_EQ(png.at(3 * 34, 3 * 8), kDefaultFill);
}

// The glyph's width and height stay 0, so it is drawn into an empty rect, and alpha 0 draws no
// badge; the render still resolves true with every pixel clear.
TEST_F(BadgedGlyph, GlyphOfNoSizeDoesNotShow) {
  BadgedGlyphOptions o = options("nothing.png");
  o.glyphUri = "file:///glyph.png";
  o.alpha = 0;
  const DecodedPng png = render(o, imageOf(4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; }));
  EXPECT_TRUE(allClear(png));
}

// Only fillColor changes, read at (108, 24), the badge's centre: without the hash the default
// colour still results, and the other two texts give the colours asserted.
TEST_F(BadgedGlyph, ColourTextsFollowTheirRules) {
  BadgedGlyphOptions o = options("colours.png");
  o.fillColor = "FF3341";
  EXPECT_EQ(render(o).at(108, 24), kDefaultFill);
  o.fillColor = "##FF3341";
  EXPECT_EQ(render(o).at(108, 24), (Rgba{255, 0, 0, 255}));
  o.fillColor = "12zzzz";
  EXPECT_EQ(render(o).at(108, 24), (Rgba{0, 0, 18, 255}));
}

// Each product rounds to 1, so the canvas is one pixel; the label makes the text be measured and
// drawn at that scale.
TEST_F(BadgedGlyph, ExtremeButFiniteScalesStillWriteTheCanvas) {
  // The product is a small canvas while the scale itself is beyond what a drawing context can take.
  for (auto [canvasPt, ratio] : {std::pair{1e300, 1e-300}, {1e-300, 1e300}, {1e154, 1e-154}}) {
    BadgedGlyphOptions o = options("extreme.png");
    o.canvasPt = canvasPt;
    o.ratio = ratio;
    o.label = "12";
    const DecodedPng png = render(o);
    EXPECT_EQ(png.width, 1);
  }
}

// With the default canvas the side stays 132 whatever the geometry; then 1e-4 × 1e6 gives 100
// pixels under a million-fold scale.
TEST_F(BadgedGlyph, HugeGeometryIsDrawnInBoundedTime) {
  // A badge whose corners are arcs of 1e300 points, and glyphs of 1e300 points: clipped to the canvas.
  BadgedGlyphOptions o = options("huge.png");
  o.badgeHeight = 1e300;
  o.paddingH = 1e300;
  o.textSize = 1e300;
  o.label = "12";
  EXPECT_EQ(render(o).width, 132);
  o.ratio = 1e6;
  o.canvasPt = 1e-4;
  o.textSize = 11;
  EXPECT_EQ(render(o).width, 100);
}

// A named change to a default record that must make renderBadgedGlyph resolve false.
struct GlyphFailure {
  const char* name;
  void (*change)(BadgedGlyphOptions&, const std::string& dir);
};

class BadgedGlyphFailure : public BadgedGlyph, public ::testing::WithParamInterface<GlyphFailure> {};

TEST_P(BadgedGlyphFailure, ResolvesFalseAndLeavesEveryFileAsItWas) {
  // existing.png is written first, so the test can see that a failed render neither overwrites it
  // nor adds any entry beside it.
  writeFile(folder.file("existing.png"), "old contents");
  BadgedGlyphOptions o = options("existing.png");
  GetParam().change(o, folder.path().string());
  PromiseProbe probe;
  // No image is passed, so any glyphUri fails the request as a glyph not had.
  renderBadgedGlyph(nullptr, o, probe.promise());
  EXPECT_EQ(probe.resolved(), 0);
  EXPECT_EQ(readFile(folder.file("existing.png")), "old contents");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"existing.png"});
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// 1e10 × 1e9 = 1e19 lies above 2^63 ≈ 9.22e18; 2^63 itself is out because the limit is exclusive;
// −0.5 rounds to −1 and 44 × −3 to −132, both below 1; the bare path and the missing folder must
// fail without touching the file as well.
INSTANTIATE_TEST_SUITE_P(
    Failures, BadgedGlyphFailure,
    ::testing::Values(
        GlyphFailure{"glyphAskedForButNotHad", [](BadgedGlyphOptions& o, const std::string&) { o.glyphUri = "file:///none.png"; }},
        GlyphFailure{"outputDoesNotParse", [](BadgedGlyphOptions& o, const std::string&) { o.outputPath = ""; }},
        GlyphFailure{"outputIsABarePath", [](BadgedGlyphOptions& o, const std::string& dir) { o.outputPath = dir + "/existing.png"; }},
        GlyphFailure{"outputFolderMissing", [](BadgedGlyphOptions& o, const std::string& dir) { o.outputPath = "file://" + dir + "/missing/x.png"; }},
        GlyphFailure{"canvasNotANumber", [](BadgedGlyphOptions& o, const std::string&) { o.canvasPt = std::nan(""); }},
        GlyphFailure{"ratioInfinite", [](BadgedGlyphOptions& o, const std::string&) { o.ratio = kInf; }},
        GlyphFailure{"productBeyond64Bits", [](BadgedGlyphOptions& o, const std::string&) { o.canvasPt = 1e10, o.ratio = 1e9; }},
        GlyphFailure{"productAtTwoToThe63", [](BadgedGlyphOptions& o, const std::string&) { o.canvasPt = 9223372036854775808.0, o.ratio = 1; }},
        GlyphFailure{"sideZero", [](BadgedGlyphOptions& o, const std::string&) { o.canvasPt = 0; }},
        GlyphFailure{"halfRoundsAwayToMinusOne", [](BadgedGlyphOptions& o, const std::string&) { o.canvasPt = -0.5, o.ratio = 1; }},
        GlyphFailure{"sideNegative", [](BadgedGlyphOptions& o, const std::string&) { o.ratio = -3; }},
        GlyphFailure{"sideAboveTheCap", [](BadgedGlyphOptions& o, const std::string&) { o.canvasPt = kMaxRenderSide + 1, o.ratio = 1; }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tabbar
