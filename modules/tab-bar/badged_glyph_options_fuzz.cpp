// Fuzzes colour texts and the badged glyph's options record: arbitrary bytes as a colour text,
// then an options object built from the input as the JS side could send it (any key, any kind of
// value, numbers including NaN, infinities and extremes), converted by the framework and, when it
// converts and its canvas is small, drawn and encoded as the render step does (without the write).

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>

#include "modules/tab-bar/badged_glyph.h"
#include "modules/tab-bar/color_from_hex.h"
#include "platform/graphics/image_renderer.h"

namespace {

constexpr const char* kKeys[] = {"glyphUri", "glyphWidthPt", "glyphHeightPt", "label",    "alpha",       "canvasPt",
                                 "ratio",    "iconBox",      "overhang",      "badgeHeight", "paddingH", "badgeRight",
                                 "badgeTop", "textSize",     "fillColor",     "textColor", "outputPath", "unknownKey"};
// Large enough for every default canvas, small enough to keep each run quick.
constexpr std::int64_t kMaxFuzzedSide = 200;

double fuzzedNumber(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return input.ConsumeBool() ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    case 2: return input.ConsumeFloatingPoint<double>();
    case 3: return input.ConsumeFloatingPointInRange(-64.0, 64.0);
    default: return static_cast<double>(input.ConsumeIntegralInRange(-100, 100)) / 2;
  }
}

framework::Value fuzzedValue(FuzzedDataProvider& input, int depth) {
  switch (input.ConsumeIntegralInRange(0, depth > 0 ? 5 : 6)) {
    case 0: return framework::Value();
    case 1: return framework::Value::null();
    case 2: return framework::Value(input.ConsumeBool());
    case 3: return framework::Value(input.ConsumeRandomLengthString(24));
    case 4:
    case 5: return framework::Value(fuzzedNumber(input));
    default: {
      framework::Array items;
      for (int i = input.ConsumeIntegralInRange(0, 3); i > 0; --i) items.push_back(fuzzedValue(input, depth + 1));
      return framework::Value(std::move(items));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(32);
  const double alpha = fuzzedNumber(input);
  const ui::Color color = tabbar::colorFromHex(text, alpha);
  // The alpha is always the caller's; the channels are bytes over 255.
  if (!(color.alpha == alpha || (std::isnan(alpha) && std::isnan(color.alpha)))) __builtin_trap();
  for (double channel : {color.red, color.green, color.blue}) {
    if (!(channel >= 0 && channel <= 1)) __builtin_trap();
  }

  framework::Record object;
  while (input.remaining_bytes() > 0 && input.ConsumeBool()) {
    object.set(input.PickValueInArray(kKeys), fuzzedValue(input, 0));
  }
  tabbar::BadgedGlyphOptions options;
  framework::ConversionFailure failure;
  if (!framework::Converter<tabbar::BadgedGlyphOptions>::fromJs(framework::Value(object), options, failure)) return 0;

  const double side = std::round(options.canvasPt * options.ratio);
  if (!(side >= 1 && side <= kMaxFuzzedSide)) return 0;
  graphics::ImageRenderer renderer({side, side}, {.scale = 1, .opaque = false});
  const auto png = renderer.pngData(
      [&](graphics::DrawingContext& context) { tabbar::drawBadgedGlyph(context, options, nullptr); });
  if (!png) __builtin_trap();  // a canvas this small always encodes
  return 0;
}
