/*
 * Tests the LEB128 decoder against a table of valid, overlong, too-wide and truncated encodings,
 * and checks the sign-in-lowest-bit integers, little-endian fixed-width fields, the sticky first
 * failure and bounded sub-readers.
 */
#include "platform/pag/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace pag {
namespace {

using Failure = ByteReader::Failure;

// One decoding case: the input, the width to decode it as, and the value, failure and final
// position expected.
struct EncodedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  unsigned bits;  // 32 or 64
  std::uint64_t value;
  Failure failure;
  // Zero whenever the read fails, since a failed encoded read leaves the position where it was.
  std::size_t consumed;
};

class EncodedIntegerTest : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedIntegerTest, DecodesOrRefuses) {
  const EncodedCase& c = GetParam();
  ByteReader reader(c.bytes);
  // Any width but 32 decodes as 64.
  const std::uint64_t value = c.bits == 32 ? reader.readEncodedUint32() : reader.readEncodedUint64();
  EXPECT_EQ(reader.failure(), c.failure);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(reader.position(), c.consumed);
}

// Each case is named by its first field, so a failure reports which encoding broke. In TwoBytes,
// 0x80 carries no payload and a continuation, and 0x01 at shift 7 gives 128. Uint32BitsBeyond
// fails because its fifth byte, at shift 28, has a bit above 32.
INSTANTIATE_TEST_SUITE_P(
    Leb128, EncodedIntegerTest,
    ::testing::Values(
        EncodedCase{"Zero", {0x00}, 32, 0, Failure::None, 1},
        EncodedCase{"OneByteMax", {0x7F}, 32, 127, Failure::None, 1},
        EncodedCase{"TwoBytes", {0x80, 0x01}, 32, 128, Failure::None, 2},
        EncodedCase{"StopsAtLastByte", {0x2D, 0x99}, 32, 45, Failure::None, 1},
        EncodedCase{"Uint32Max", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 32, 0xFFFFFFFF, Failure::None, 5},
        EncodedCase{"Uint32BitsBeyond", {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, 32, 0, Failure::Malformed, 0},
        EncodedCase{"Uint32SixBytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 32, 0, Failure::Malformed, 0},
        EncodedCase{"OverlongZero", {0x80, 0x00}, 32, 0, Failure::Malformed, 0},
        EncodedCase{"OverlongValue", {0x81, 0x80, 0x00}, 32, 0, Failure::Malformed, 0},
        EncodedCase{"Empty", {}, 32, 0, Failure::Truncated, 0},
        EncodedCase{"EndsInContinuation", {0x80, 0x80}, 32, 0, Failure::Truncated, 0},
        EncodedCase{"Uint64Max", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 64,
                    0xFFFFFFFFFFFFFFFF, Failure::None, 10},
        EncodedCase{"Uint64BitsBeyond", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, 64, 0,
                    Failure::Malformed, 0},
        EncodedCase{"Uint64ElevenBytes",
                    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 64, 0,
                    Failure::Malformed, 0},
        EncodedCase{"Uint64Beyond32Bits", {0x80, 0x80, 0x80, 0x80, 0x10}, 64, 0x100000000, Failure::None, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// 1 encodes as raw 2 (0x02) and -1 as raw 3. 0xC0 0x0C is 0x40 + (12 << 7) = 1600, which halves to
// 800. The two five-byte values are raw 0xFFFFFFFE and 0xFFFFFFFF, the largest magnitude with each
// sign.
TEST(ByteReaderTest, EncodedInt32KeepsTheSignInTheLowestBit) {
  const std::vector<std::uint8_t> bytes = {0x02, 0x03, 0xC0, 0x0C, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  ByteReader reader(bytes);
  EXPECT_EQ(reader.readEncodedInt32(), 1);
  EXPECT_EQ(reader.readEncodedInt32(), -1);
  EXPECT_EQ(reader.readEncodedInt32(), 800);
  EXPECT_EQ(reader.readEncodedInt32(), 2147483647);
  EXPECT_EQ(reader.readEncodedInt32(), -2147483647);
  EXPECT_TRUE(reader.ok());
}

TEST(ByteReaderTest, FixedWidthFieldsAreLittleEndian) {
  const std::vector<std::uint8_t> bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xC8, 0x41};
  ByteReader reader(bytes);
  EXPECT_EQ(reader.readUint16(), 0x1234);
  EXPECT_EQ(reader.readUint32(), 0x12345678u);
  EXPECT_EQ(reader.readFloat32(), 25.0f);
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_TRUE(reader.ok());
}

// After one byte only two remain, so the four-byte read fails as Truncated. The next one-byte read
// still returns 0 though a byte is there, and the position stays at 1.
TEST(ByteReaderTest, FirstFailureSticksAndNothingMoves) {
  const std::vector<std::uint8_t> bytes = {0x01, 0x02, 0x03};
  ByteReader reader(bytes);
  EXPECT_EQ(reader.readUint8(), 1);
  EXPECT_EQ(reader.readUint32(), 0u);
  EXPECT_EQ(reader.failure(), Failure::Truncated);
  EXPECT_EQ(reader.readUint8(), 0);
  EXPECT_EQ(reader.position(), 1u);
}

// Running past the end of the part fails only the part. The parent fails on its own when asked for
// 3 of its 2 remaining bytes and hands back an empty reader marked failed.
TEST(ByteReaderTest, PartsAreBoundedToTheirLength) {
  const std::vector<std::uint8_t> bytes = {0x01, 0x02, 0x03, 0x04};
  ByteReader reader(bytes);
  ByteReader part = reader.readBytes(2);
  EXPECT_EQ(reader.position(), 2u);
  EXPECT_EQ(part.readUint16(), 0x0201);
  EXPECT_EQ(part.readUint8(), 0);
  EXPECT_EQ(part.failure(), Failure::Truncated);
  EXPECT_TRUE(reader.ok());

  ByteReader tooLong = reader.readBytes(3);
  EXPECT_EQ(reader.failure(), Failure::Truncated);
  EXPECT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.remaining(), 0u);
}

}  // namespace
}  // namespace pag
