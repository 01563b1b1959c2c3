/*
 * Tests colorFromHex over a table of texts, each read at five alphas, and checks that a NaN alpha
 * passes through on both the readable and the fallback path.
 */
#include "modules/tab-bar/color_from_hex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tabbar {
namespace {

struct ColorCase {
  const char* name;
  std::string text;
  // Red, green and blue in 0..255; kRed marks pure red, the unreadable text's colour.
  int r, g, b;
};

// The fallback colour expected for a text that is not read.
constexpr int kRedR = 255, kRedG = 0, kRedB = 0;

class ColorFromHex : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorFromHex, ReadsTheTextAndKeepsTheAlpha) {
  const ColorCase& c = GetParam();
  // Negative, above-one and zero alphas are included: the alpha is never clamped.
  for (double alpha : {1.0, 0.5, 0.0, -1.0, 2.5}) {
    const ui::Color color = colorFromHex(c.text, alpha);
    EXPECT_DOUBLE_EQ(color.red, c.r / 255.0) << alpha;
    EXPECT_DOUBLE_EQ(color.green, c.g / 255.0) << alpha;
    EXPECT_DOUBLE_EQ(color.blue, c.b / 255.0) << alpha;
    // Exact equality, because the alpha is passed on and never computed.
    EXPECT_EQ(color.alpha, alpha);
  }
}

// Traced: in digitsThenLetters the scanner reads 0x12 and stops at z, giving blue 18 with red and
// green 0. prefix reads 0x1234, giving green 0x12 and blue 0x34. sevenDigits has seven characters
// after the hash, so it is not read. In crLfCountsOnce, CR LF is one character, which makes six;
// the case expects the break to be skipped and 0x0FFFFF read.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColorFromHex,
    ::testing::Values(
        ColorCase{"defaultFill", "#FF3341", 255, 51, 65},
        ColorCase{"defaultText", "#FFFFFF", 255, 255, 255},
        ColorCase{"withoutHash", "FF3341", 255, 51, 65},
        ColorCase{"lowerCase", "#ff3341", 255, 51, 65},
        ColorCase{"black", "#000000", 0, 0, 0},
        ColorCase{"twoHashes", "##FF3341", kRedR, kRedG, kRedB},
        ColorCase{"threeDigits", "#FFF", kRedR, kRedG, kRedB},
        ColorCase{"sevenDigits", "#FF33410", kRedR, kRedG, kRedB},
        ColorCase{"empty", "", kRedR, kRedG, kRedB},
        ColorCase{"hashOnly", "#", kRedR, kRedG, kRedB},
        ColorCase{"digitsThenLetters", "12zzzz", 0, 0, 18},
        ColorCase{"noDigitAtTheStart", "zz1234", kRedR, kRedG, kRedB},
        ColorCase{"greenBlueOfLeadingSpaces", "  ABCD", 0, 0xAB, 0xCD},
        ColorCase{"lineBreakSkipped", "\nABCDE", 0x0A, 0xBC, 0xDE},
        ColorCase{"prefix", "0x1234", 0, 0x12, 0x34},
        ColorCase{"prefixWithoutDigits", "0xzzzz", 0, 0, 0},
        ColorCase{"trailingSpace", "ABCD  ", 0, 0xAB, 0xCD},
        ColorCase{"signIsNoNumber", "-12345", kRedR, kRedG, kRedB},
        // Six user-perceived characters, more code points: read, digits up to the accent.
        ColorCase{"combiningAccentCountsOnce", "AB\u0301CDEF", 0, 0, 0xAB},
        ColorCase{"flagCountsOnce", "12345\U0001F1EB\U0001F1F7", 0x01, 0x23, 0x45},
        // Six code points but five user-perceived characters: not read.
        ColorCase{"fiveClustersAreNotSix", "1234e\u0301", kRedR, kRedG, kRedB},
        ColorCase{"crLfCountsOnce", "\r\nFFFFF", 0x0F, 0xFF, 0xFF},
        ColorCase{"crLfAndFourAreFive", "\r\nFFFF", kRedR, kRedG, kRedB},
        ColorCase{"malformedBytes", "\xff\xfe\xfd\xfc\xfb\xfa", kRedR, kRedG, kRedB}),
    [](const auto& info) { return info.param.name; });

// Checked with isnan, since NaN never compares equal to itself.
TEST(ColorFromHexAlpha, NotANumberIsPassedOn) {
  EXPECT_TRUE(std::isnan(colorFromHex("#FF3341", std::nan("")).alpha));
  EXPECT_TRUE(std::isnan(colorFromHex("nope", std::nan("")).alpha));
}

}  // namespace
}  // namespace tabbar
