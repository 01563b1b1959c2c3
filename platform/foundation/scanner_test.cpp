/*
 * Table-driven tests of hexadecimal scanning and grapheme counting. Each HexCase runs a fresh
 * Scanner on its text, with the output preset to a sentinel. A failing case thus proves the value
 * is left alone and the location stays at 0. The cases cover the optional prefix, which characters
 * count as skippable white space, non-digits, and saturation past 64 bits. A further test scans
 * twice in one text to show each scan starts where the last one stopped.
 */
#include "platform/foundation/scanner.h"

#include <gtest/gtest.h>

#include <limits>

namespace foundation {
namespace {

// Sentinel preset into the output; every failing case expects it back unchanged.
constexpr std::uint64_t kUntouched = 0xdeadbeef;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct HexCase {
  const char* name;
  std::string text;
  bool success;
  std::uint64_t value;     // kUntouched on failure
  // "noBreakSpaceAndNextLine" ends at 11: U+00A0 and U+0085 take 2 bytes each, U+2028 and U+3000
  // take 3 each, then 'A' takes 1.
  std::size_t location;    // where the scan stands afterwards (bytes)
};

class ScanHex : public ::testing::TestWithParam<HexCase> {};

// The test name promises behaviour matching the platform scanner, and these cases state that
// behaviour.
TEST_P(ScanHex, ReadsAsThePlatformScannerDoes) {
  const HexCase& c = GetParam();
  Scanner scanner(c.text);
  std::uint64_t value = kUntouched;
  EXPECT_EQ(scanner.scanHexLongLong(&value), c.success);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(scanner.scanLocation(), c.location);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScanHex,
    ::testing::Values(
        HexCase{"sixDigits", "FF3341", true, 0xFF3341, 6},
        HexCase{"lowerCase", "ff3341", true, 0xFF3341, 6},
        HexCase{"mixedCase", "fF3a4B", true, 0xFF3A4B, 6},
        HexCase{"stopsAtTheFirstNonDigit", "12zzzz", true, 0x12, 2},
        HexCase{"prefix", "0x1F", true, 0x1F, 4},
        HexCase{"upperPrefix", "0XaB", true, 0xAB, 4},
        HexCase{"prefixWithoutDigitIsTheZero", "0xg", true, 0, 1},
        HexCase{"bareZero", "0", true, 0, 1},
        HexCase{"leadingSpacesAndLineBreaks", " \t\r\n\v\f7", true, 7, 7},
        HexCase{"noBreakSpaceAndNextLine", "\u00a0\u0085\u2028\u3000A", true, 10, 11},
        HexCase{"spaceAfterPrefixEndsIt", "0x 12", true, 0, 1},
        HexCase{"noDigit", "zz", false, kUntouched, 0},
        HexCase{"empty", "", false, kUntouched, 0},
        HexCase{"onlySpace", "   ", false, kUntouched, 0},
        HexCase{"signIsNoDigit", "-12", false, kUntouched, 0},
        HexCase{"hashIsNoDigit", "#FF", false, kUntouched, 0},
        HexCase{"fullWidthDigitIsNoDigit", "\uff11", false, kUntouched, 0},
        HexCase{"zeroWidthSpaceIsNotSkipped", "\u200b1", false, kUntouched, 0},
        HexCase{"malformedByteIsNotSkipped", "\xff" "1", false, kUntouched, 0},
        HexCase{"sixteenDigitsFit", "FFFFFFFFFFFFFFFF", true, kMax, 16},
        HexCase{"overflowReadsAsTheLargest", "123456789ABCDEF01", true, kMax, 17},
        HexCase{"overflowStillConsumesEveryDigit", "10000000000000000zz", true, kMax, 17},
        HexCase{"leadingZerosDoNotOverflow", "000000000000000000001", true, 1, 21}),
    [](const auto& info) { return info.param.name; });

// The second scan skips the two spaces itself, and isAtEnd turns true only once nothing but the
// end is left.
TEST(Scanner, ScansOnFromWhereItStopped) {
  Scanner scanner("1a  2b");
  std::uint64_t value = 0;
  EXPECT_TRUE(scanner.scanHexLongLong(&value));
  EXPECT_EQ(value, 0x1a);
  EXPECT_FALSE(scanner.isAtEnd());
  EXPECT_TRUE(scanner.scanHexLongLong(&value));
  EXPECT_EQ(value, 0x2b);
  EXPECT_TRUE(scanner.isAtEnd());
  // At the end a scan fails and the value keeps 0x2b.
  EXPECT_FALSE(scanner.scanHexLongLong(&value));
}

struct CountCase {
  const char* name;
  std::string text;
  std::size_t count;
};

class CountCharacters : public ::testing::TestWithParam<CountCase> {};

// Counts are grapheme clusters: the flag pair, the family joined by zero-width joiners and CR LF
// each count as one, while each malformed byte counts on its own.
TEST_P(CountCharacters, CountsGraphemeClusters) {
  EXPECT_EQ(userPerceivedCharacterCount(GetParam().text), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CountCharacters,
    ::testing::Values(CountCase{"empty", "", 0}, CountCase{"ascii", "FF3341", 6},
                      CountCase{"combiningAccent", "e\u0301FFFFF", 6},
                      CountCase{"crLfIsOne", "\r\nFFFF", 5},
                      CountCase{"flagIsOne", "\U0001F1EB\U0001F1F7", 1},
                      CountCase{"familyEmojiIsOne", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
                      CountCase{"skinToneIsOne", "\U0001F44D\U0001F3FD", 1},
                      CountCase{"hangulSyllableFromJamo", "\u1100\u1161\u11A8", 1},
                      CountCase{"malformedBytesEachCount", "\xff\xfe", 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace foundation
