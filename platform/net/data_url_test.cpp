/*
 * Checks readDataUrl against a table of texts, each named case pairing a URL with the bytes
 * expected or with no result, then checks the size cap separately. The table runs with the largest
 * possible cap, so only parsing and decoding decide its outcomes.
 */
#include "platform/net/data_url.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace net {
namespace {

// One row of the table; the name also becomes the generated test's name.
struct DataUrlCase {
  const char* name;
  std::string text;
  std::optional<std::string> bytes;  // nothing: not a readable data URL
};

class DataUrlTest : public ::testing::TestWithParam<DataUrlCase> {};

TEST_P(DataUrlTest, ReadsTheData) {
  const DataUrlCase& c = GetParam();
  // The cap is std::size_t's maximum, so no case in the table can be refused for its size.
  const auto bytes = readDataUrl(c.text, std::numeric_limits<std::size_t>::max());
  // A case fails here when one side has bytes and the other has none, before any bytes are
  // compared.
  ASSERT_EQ(bytes.has_value(), c.bytes.has_value());
  if (bytes) {
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DataUrlTest,
    ::testing::Values(
        DataUrlCase{"Plain", "data:,hello", "hello"}, DataUrlCase{"SchemeInAnyCase", "DaTa:,x", "x"},
        DataUrlCase{"Empty", "data:,", ""},
        DataUrlCase{"PercentDecoded", "data:text/plain;charset=utf-8,%E2%9C%93%2c", "\xE2\x9C\x93,"},
        DataUrlCase{"StrayPercentKept", "data:,100%zz%4", "100%zz%4"},
        DataUrlCase{"FragmentDropped", "data:,a#b", "a"},
        DataUrlCase{"Base64", "data:image/png;base64,aGVsbG8=", "hello"},
        DataUrlCase{"Base64AnyCaseAndSpaces", "data:;BASE64 ,aGVs bG8\n=", "hello"},
        DataUrlCase{"Base64WithoutPadding", "data:;base64,aGVsbG8", "hello"},
        DataUrlCase{"Base64PaddingEscaped", "data:;base64,aGVsbA%3D%3D", "hell"},
        DataUrlCase{"Base64Bytes", "data:;base64,AP8=", std::string("\0\xFF", 2)},
        DataUrlCase{"Base64OnlyAsTheLastParameter", "data:text/plain;base64;x=y,abc", "abc"},
        DataUrlCase{"Base64OneDigitTooMany", "data:;base64,aGVsb", std::nullopt},
        DataUrlCase{"Base64PaddingInTheMiddle", "data:;base64,aG=sbG8=", std::nullopt},
        DataUrlCase{"Base64TooMuchPadding", "data:;base64,aGVsbG8==", std::nullopt},
        DataUrlCase{"Base64ForeignDigit", "data:;base64,aGV*bG8=", std::nullopt},
        DataUrlCase{"NoComma", "data:text/plain", std::nullopt}, DataUrlCase{"OtherScheme", "http://x/,a", std::nullopt},
        DataUrlCase{"TooShort", "data", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The cap counts decoded bytes, not the text: "abcdef" holds 6 bytes, so caps 6 and 5 split there,
// and the 8 base64 digits "aGVsbG8=" give 5 bytes, so caps 5 and 4 split there.
TEST(DataUrlCapTest, DataAboveTheCapIsRefused) {
  EXPECT_TRUE(readDataUrl("data:,abcdef", 6));
  EXPECT_FALSE(readDataUrl("data:,abcdef", 5));
  EXPECT_TRUE(readDataUrl("data:;base64,aGVsbG8=", 5));
  EXPECT_FALSE(readDataUrl("data:;base64,aGVsbG8=", 4));
}

}  // namespace
}  // namespace net
