// composeBadgedGlyph, its render step and the drawing of the canvas. The request lives in the
// load's completion (with a glyph) until its promise is resolved; nothing else is kept.

#include "modules/tab-bar/badged_glyph.h"

#include <cmath>
#include <optional>

#include "modules/tab-bar/color_from_hex.h"
#include "modules/tab-bar/image_loading.h"
#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/tab-bar/render_limits.h"
#include "platform/foundation/data_write.h"
#include "platform/foundation/url.h"
#include "platform/graphics/image_renderer.h"
#include "platform/graphics/text.h"

namespace tabbar {
namespace {

// canvasPt × ratio to the nearest whole number, halves away from zero; nothing when that is not
// finite or lies outside the signed 64-bit range.
std::optional<std::int64_t> sideInPixels(double canvasPt, double ratio) {
  const double side = std::round(canvasPt * ratio);
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!std::isfinite(side) || side < -kLimit || side >= kLimit) return std::nullopt;
  return static_cast<std::int64_t>(side);
}

}  // namespace

void MorvaselTabBarModule::composeBadgedGlyph(const BadgedGlyphOptions& options, framework::Promise promise) {
  if (options.glyphUri.empty()) {
    renderBadgedGlyph(nullptr, options, std::move(promise));
    return;
  }
  auto held = std::make_shared<framework::Promise>(std::move(promise));
  loadImage(options.glyphUri, [options, held](std::shared_ptr<ui::Image> image) {
    renderBadgedGlyph(image, options, std::move(*held));
  });
}

void renderBadgedGlyph(const std::shared_ptr<ui::Image>& image, const BadgedGlyphOptions& options,
                       framework::Promise promise) {
  // A glyph that cannot be had fails the request rather than being left out.
  if (!options.glyphUri.empty() && !image) {
    promise.resolve(false);
    return;
  }
  const std::optional<foundation::Url> output = foundation::Url::parse(options.outputPath);
  if (!output) {
    promise.resolve(false);
    return;
  }
  const std::optional<std::int64_t> side = sideInPixels(options.canvasPt, options.ratio);
  if (!side || *side < 1 || *side > kMaxRenderSide) {
    promise.resolve(false);
    return;
  }
  const double points = static_cast<double>(*side);
  const graphics::ImageRenderer renderer({points, points}, {.scale = 1, .opaque = false});
  bool drawn = true;
  const auto png = renderer.pngData(
      [&](graphics::DrawingContext& context) { drawn = drawBadgedGlyph(context, options, image.get()); });
  // A glyph whose data fails to decode only when drawn cannot be had either.
  if (!png || !drawn) {
    promise.resolve(false);
    return;
  }
  promise.resolve(!foundation::writeData(*png, *output, foundation::WritingOptions::Atomic).has_value());
}

bool drawBadgedGlyph(graphics::DrawingContext& context, const BadgedGlyphOptions& options, const ui::Image* image) {
  const BadgedGlyphOptions& o = options;
  // From here on one unit is one point of the options.
  context.scaleBy(o.ratio, o.ratio);

  // The glyph first, so that the badge covers it where they meet; the badge's alpha is not its.
  if (image && !context.drawImage(*image, ui::makeRect(o.overhang + (o.iconBox - o.glyphWidthPt) * 0.5,
                                                       o.overhang + (o.iconBox - o.glyphHeightPt) * 0.5,
                                                       o.glyphWidthPt, o.glyphHeightPt))) {
    return false;
  }
  if (!(o.alpha > 0)) return true;

  const graphics::Font font = graphics::Font::systemFont(o.textSize, graphics::FontWeight::Semibold);
  const graphics::AttributedString text(o.label, font, colorFromHex(o.textColor, o.alpha));
  const ui::Rect ink = graphics::TextLine(text).imageBounds(context);
  const double bx = ink.origin.x, by = ink.origin.y, bw = ink.width(), bh = ink.height();

  // The larger of the two; badgeHeight when either is not a number.
  const double textWidth = bw + 2 * o.paddingH;
  const double w = o.badgeHeight <= textWidth ? textWidth : o.badgeHeight;
  // The right edge stays put: a longer label widens the badge to the left.
  const double r = o.overhang + o.iconBox - o.badgeRight;
  const double t = o.overhang + o.badgeTop;

  context.setFillColor(colorFromHex(o.fillColor, o.alpha));
  context.fill(graphics::BezierPath::roundedRect(ui::makeRect(r - w, t, w, o.badgeHeight), o.badgeHeight * 0.5));

  // The inked box's centre on the badge's centre; the baseline lies the ascender below the point.
  const double a = font.ascender();
  text.drawAt(context, {r - w * 0.5 - (bx + bw * 0.5), t + o.badgeHeight * 0.5 + (by + bh * 0.5) - a});
  return true;
}

}  // namespace tabbar
