/*
 * Holds one badged-glyph request as plain values: sizes in points that drawBadgedGlyph multiplies
 * by ratio, two colour texts, and the glyph and output locations. fields() gives each member's JS
 * key to the framework's converter, and each key matches its member's name.
 */
#pragma once

// The options record of the badged glyph: every key optional, each absent one keeping its default.
// Decoded by the framework on the JS thread; a plain value afterwards.

#include <string>

#include "platform/native-modules/conversion.h"

namespace tabbar {

inline constexpr const char* kDefaultBadgeFillColor = "#FF3341";
inline constexpr const char* kDefaultBadgeTextColor = "#FFFFFF";

struct BadgedGlyphOptions {
  std::string glyphUri;
  double glyphWidthPt = 0;
  double glyphHeightPt = 0;
  std::string label;
  double alpha = 1;
  // canvasPt × ratio, rounded, is the PNG's side in pixels: 44 × 3 gives 132.
  double canvasPt = 44;
  double ratio = 3;
  double iconBox = 28;
  double overhang = 8;
  double badgeHeight = 16;
  double paddingH = 4.5;
  // Insets from the icon box's top-right corner; with overhang 8, −8 puts the badge's right edge
  // at 8 + 28 + 8 = 44 points and its top at 0, the canvas's corner.
  double badgeRight = -8;
  double badgeTop = -8;
  double textSize = 11;
  std::string fillColor = kDefaultBadgeFillColor;
  std::string textColor = kDefaultBadgeTextColor;
  std::string outputPath;

  static auto fields() {
    using O = BadgedGlyphOptions;
    return framework::fields(
        framework::field("glyphUri", &O::glyphUri), framework::field("glyphWidthPt", &O::glyphWidthPt),
        framework::field("glyphHeightPt", &O::glyphHeightPt), framework::field("label", &O::label),
        framework::field("alpha", &O::alpha), framework::field("canvasPt", &O::canvasPt),
        framework::field("ratio", &O::ratio), framework::field("iconBox", &O::iconBox),
        framework::field("overhang", &O::overhang), framework::field("badgeHeight", &O::badgeHeight),
        framework::field("paddingH", &O::paddingH), framework::field("badgeRight", &O::badgeRight),
        framework::field("badgeTop", &O::badgeTop), framework::field("textSize", &O::textSize),
        framework::field("fillColor", &O::fillColor), framework::field("textColor", &O::textColor),
        framework::field("outputPath", &O::outputPath));
  }
};

}  // namespace tabbar
