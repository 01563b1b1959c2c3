/*
 * Checks the PAG file reader against the real fixture files and against files built byte by byte
 * with PagBytes. Each crafted case pairs some bytes with the exact FileReadError expected, or with
 * the figures a good read must give. Truncation and single-byte corruption loops run the reader
 * over many broken variants of the fixtures. Every read must either return a file with no error or
 * return no file with an error.
 */
#include "platform/pag/pag_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/pag/testing/pag_fixtures.h"

namespace pag {
namespace {

using testing::attributes;
using testing::FixtureFigures;
using testing::PagBytes;
using testing::pagFile;
using testing::vectorComposition;

class FixtureTest : public ::testing::TestWithParam<FixtureFigures> {};

// The fixture's figures come from fixtureFigures, so the duration checked here is frames divided
// by frame rate, in whole microseconds.
TEST_P(FixtureTest, ReadsTheMainCompositionsFigures) {
  const FixtureFigures& expected = GetParam();
  const auto result = readFile(testing::readBytes(testing::fixturePath(expected.name)));
  ASSERT_EQ(result.error, FileReadError::None);
  ASSERT_NE(result.file, nullptr);
  EXPECT_EQ(result.file->width(), expected.width);
  EXPECT_EQ(result.file->height(), expected.height);
  EXPECT_EQ(result.file->frameRate(), expected.frameRate);
  EXPECT_EQ(result.file->duration(), expected.durationUs);
}

// Cutting the file anywhere must fail cleanly: first with the header's length left as it was, then
// with it patched to the cut length so that the tag walk itself meets the end.
TEST_P(FixtureTest, EveryTruncationFails) {
  const auto whole = testing::readBytes(testing::fixturePath(GetParam().name));
  // Every cut shorter than the whole file is tried, from the empty file up to one byte short of
  // complete.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    const auto asIs = readFile(cut);
    EXPECT_EQ(asIs.file, nullptr) << size;
    // The header keeps the full file's body length, so a cut file either fails the length check or
    // is too short to hold a header at all.
    EXPECT_TRUE(asIs.error == FileReadError::TooShort || asIs.error == FileReadError::BodyLengthMismatch) << size;
    // Cuts under 11 bytes are skipped, because after the 9-byte header they leave no room for even
    // one 2-byte tag header to walk.
    if (size < 11) continue;
    // The 9-byte header is excluded, so a 20-byte cut gets a body length of 11, written
    // little-endian into bytes 4 to 7 as withBodyLength does.
    const auto body = static_cast<std::uint32_t>(size - 9);
    for (int i = 0; i < 4; ++i) cut[4 + i] = static_cast<std::uint8_t>(body >> (8 * i));
    const auto patched = readFile(cut);
    EXPECT_EQ(patched.file, nullptr) << size;
    EXPECT_EQ(patched.error, FileReadError::Truncated) << size;
  }
}

// Test names may only hold letters, digits and underscores, so "data-TimeStretch.pag" becomes
// "data_TimeStretch_pag".
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(testing::fixtureFigures()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The defaults give 3 frames at 2 frames a second, which is 1.5 s or 1'500'000 µs, the figures the
// "Crafted" case expects.
PagBytes oneComposition(std::int32_t width = 10, std::int32_t height = 20, std::uint64_t frames = 3,
                        float frameRate = 2) {
  return PagBytes().tag(2, vectorComposition(attributes(width, height, frames, frameRate))).endTag();
}

// Works on a copy and returns it, so the shared kGood stays intact; `at` must lie inside the
// bytes, since operator[] is unchecked.
std::vector<std::uint8_t> withByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

std::vector<std::uint8_t> withBodyLength(std::vector<std::uint8_t> bytes, std::uint32_t length) {
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return bytes;
}

// The width, height, duration and frame rate are checked only when `error` is None; failing cases
// leave them at zero.
struct ReadCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  FileReadError error;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t durationUs = 0;
  float frameRate = 0;
};

class ReadCaseTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCaseTest, GivesTheFiguresOrTheFailure) {
  const ReadCase& c = GetParam();
  const auto result = readFile(c.bytes);
  ASSERT_EQ(result.error, c.error);
  if (c.error != FileReadError::None) {
    EXPECT_EQ(result.file, nullptr);
    return;
  }
  ASSERT_NE(result.file, nullptr);
  EXPECT_EQ(result.file->width(), c.width);
  EXPECT_EQ(result.file->height(), c.height);
  EXPECT_EQ(result.file->duration(), c.durationUs);
  EXPECT_EQ(result.file->frameRate(), c.frameRate);
}

// One good file built from the default composition; the header-level failure cases each corrupt a
// copy of it.
const std::vector<std::uint8_t> kGood = pagFile(oneComposition());
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// The width's encoded bytes are given raw so malformed encodings can be tried; height 20, 3 frames
// and 2 fps follow, plus three zero colour bytes.
PagBytes attributesWithRawWidth(const std::vector<std::uint8_t>& width) {
  return PagBytes().raw(width).encodedInt32(20).encodedUint(3).f32(2).u8(0).u8(0).u8(0);
}

// For the good cases the duration is frames / frame rate in µs: 1234 frames at 1'000'000 fps give
// 1234, and 41 at 25 give 1'640'000. The body length must equal the size minus 9 exactly, so one
// less (BodyLengthShort) and one more (BodyLengthLong) both fail. A tag header of code << 6 | 63
// announces a 4-byte length, which AbsurdLongTagLength sets far beyond the body. The overlong
// cases spread small values over extra continuation bytes, and TinyFrameRate's 10'000'000 frames
// at 1e-30 fps give a duration that no int64 count of microseconds can hold.
const std::vector<ReadCase> kReadCases = {
    {"Crafted", kGood, FileReadError::None, 10, 20, 1'500'000, 2},
    {"MicrosecondFraction", pagFile(oneComposition(1, 1, 1234, 1'000'000)), FileReadError::None, 1, 1, 1234,
     1'000'000},
    {"VersionTwo", pagFile(oneComposition(), 2), FileReadError::None, 10, 20, 1'500'000, 2},
    {"MainIsTheLastComposition",
     pagFile(PagBytes()
                 .tag(2, vectorComposition(attributes(800, 800, 45, 25)))
                 .tag(2, vectorComposition(attributes(400, 300, 41, 25)))
                 .endTag()),
     FileReadError::None, 400, 300, 1'640'000, 25},
    {"VideoCompositionSkipsHasAlpha",
     pagFile(PagBytes().tag(50, PagBytes().encodedUint(7).u8(1).tag(3, attributes(64, 32, 24, 24)).endTag()).endTag()),
     FileReadError::None, 64, 32, 1'000'000, 24},
    {"BitmapComposition",
     pagFile(PagBytes().tag(45, vectorComposition(attributes(5, 6, 30, 30))).endTag()), FileReadError::None, 5, 6,
     1'000'000, 30},
    {"OtherTagsSkippedIncludingLongOnes",
     pagFile(PagBytes()
                 .tag(31, PagBytes().raw(std::vector<std::uint8_t>(200, 0xAB)))
                 .tag(2, PagBytes()
                             .encodedUint(1)
                             .tag(5, PagBytes().raw(std::vector<std::uint8_t>(70, 0)))
                             .tag(3, attributes(10, 20, 3, 2))
                             .tag(6, PagBytes().u8(1))
                             .endTag())
                 .endTag()),
     FileReadError::None, 10, 20, 1'500'000, 2},
    {"ZeroFrames", pagFile(oneComposition(10, 20, 0, 2)), FileReadError::None, 10, 20, 0, 2},

    {"Empty", {}, FileReadError::TooShort},
    {"HeaderOnly", std::vector<std::uint8_t>(kGood.begin(), kGood.begin() + 10), FileReadError::TooShort},
    {"NotPag", withByte(kGood, 2, 'F'), FileReadError::NotPag},
    {"VersionZero", pagFile(oneComposition(), 0), FileReadError::UnsupportedVersion},
    {"VersionThreeIsEncrypted", pagFile(oneComposition(), 3), FileReadError::Encrypted},
    {"VersionFour", pagFile(oneComposition(), 4), FileReadError::UnsupportedVersion},
    {"Version255", pagFile(oneComposition(), 255), FileReadError::UnsupportedVersion},
    {"BodyLengthShort", withBodyLength(kGood, static_cast<std::uint32_t>(kGood.size() - 10)),
     FileReadError::BodyLengthMismatch},
    {"BodyLengthLong", withBodyLength(kGood, static_cast<std::uint32_t>(kGood.size() - 8)),
     FileReadError::BodyLengthMismatch},
    {"BodyLengthAbsurd", withBodyLength(kGood, 0xFFFFFFFF), FileReadError::BodyLengthMismatch},
    {"CompressionZ", pagFile(oneComposition(), 1, 'Z'), FileReadError::UnsupportedCompression},
    {"CompressionZeroByte", pagFile(oneComposition(), 1, 0), FileReadError::UnsupportedCompression},
    {"TrailingGarbageInsteadOfEndTag", pagFile(PagBytes().tag(2, vectorComposition(attributes(1, 1, 1, 1))).u8(7)),
     FileReadError::Truncated},
    {"NoEndTag", pagFile(PagBytes().tag(2, vectorComposition(attributes(1, 1, 1, 1)))), FileReadError::Truncated},
    {"AbsurdLongTagLength", pagFile(PagBytes().u16(2 << 6 | 63).u32(0xFFFFFFF0).u16(0)), FileReadError::Truncated},
    {"ShortTagOverrunsBody", pagFile(PagBytes().u16(2 << 6 | 20).u16(0)), FileReadError::Truncated},
    {"NestedTagOverrunsBlock",
     pagFile(PagBytes().tag(2, PagBytes().encodedUint(1).u16(3 << 6 | 40).raw({1, 2, 3})).endTag()),
     FileReadError::Truncated},
    {"BlockWithoutEndTag", pagFile(PagBytes().tag(2, PagBytes().encodedUint(1).tag(3, attributes(1, 1, 1, 1))).endTag()),
     FileReadError::Truncated},
    {"AttributesTooShort",
     pagFile(PagBytes().tag(2, PagBytes().encodedUint(1).tag(3, PagBytes().encodedInt32(1).encodedInt32(1)).endTag()).endTag()),
     FileReadError::Truncated},
    {"WidthOverlong", pagFile(PagBytes().tag(2, vectorComposition(attributesWithRawWidth({0x94, 0x80, 0x00}))).endTag()),
     FileReadError::Malformed},
    {"WidthTooManyBytes",
     pagFile(PagBytes().tag(2, vectorComposition(attributesWithRawWidth({0x94, 0x80, 0x80, 0x80, 0x80, 0x01}))).endTag()),
     FileReadError::Malformed},
    {"WidthBeyond32Bits",
     pagFile(PagBytes().tag(2, vectorComposition(attributesWithRawWidth({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}))).endTag()),
     FileReadError::Malformed},
    {"CompositionIdOverlong", pagFile(PagBytes().tag(2, PagBytes().raw({0x81, 0x00}).tag(3, attributes(1, 1, 1, 1)).endTag()).endTag()),
     FileReadError::Malformed},
    {"NoComposition", pagFile(PagBytes().tag(31, PagBytes().u8(1)).endTag()), FileReadError::NoComposition},
    {"OnlyEndTag", pagFile(PagBytes().endTag()), FileReadError::NoComposition},
    {"CompositionWithoutAttributes", pagFile(PagBytes().tag(2, PagBytes().encodedUint(1).endTag()).endTag()),
     FileReadError::NoComposition},
    {"LastCompositionWithoutAttributes",
     pagFile(PagBytes().tag(2, vectorComposition(attributes(1, 1, 1, 1))).tag(2, PagBytes().encodedUint(2).endTag()).endTag()),
     FileReadError::NoComposition},
    {"ZeroWidth", pagFile(oneComposition(0, 20)), FileReadError::OutOfRange},
    {"NegativeHeight", pagFile(oneComposition(10, -20)), FileReadError::OutOfRange},
    {"ZeroFrameRate", pagFile(oneComposition(10, 20, 3, 0)), FileReadError::OutOfRange},
    {"NegativeFrameRate", pagFile(oneComposition(10, 20, 3, -24)), FileReadError::OutOfRange},
    {"NaNFrameRate", pagFile(oneComposition(10, 20, 3, kNaN)), FileReadError::OutOfRange},
    {"InfiniteFrameRate", pagFile(oneComposition(10, 20, 3, kInfinity)), FileReadError::OutOfRange},
    {"DurationBeyondInt64", pagFile(oneComposition(10, 20, 0xFFFFFFFFFFFFFFFF, 1)), FileReadError::OutOfRange},
    {"TinyFrameRate", pagFile(oneComposition(10, 20, 10'000'000, 1e-30f)), FileReadError::OutOfRange},
};

// Names come straight from the cases, so each one must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Crafted, ReadCaseTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every single-byte change to a real file must either read or fail; never read out of bounds
// (the sanitizer builds watch for that).
TEST(PagFileTest, SingleByteCorruptionsNeverCrash) {
  // Bytes from 9 on are changed, so the header stays valid and the body walk is what gets
  // exercised. With three values per byte, that is 3 × (size − 9) reads.
  const auto whole = testing::readBytes(testing::fixturePath("1.pag"));
  for (std::size_t at = 9; at < whole.size(); ++at) {
    for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x3F}, std::uint8_t{0xFF}}) {
      const auto result = readFile(withByte(whole, at, value));
      EXPECT_EQ(result.file == nullptr, result.error != FileReadError::None) << at;
    }
  }
}

}  // namespace
}  // namespace pag
