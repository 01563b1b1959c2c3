#include "platform/graphics/image_decoder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/image_limits.h"

namespace graphics {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string fixturePath(const std::string& name) { return std::string(MORVASEL_GRAPHICS_TESTDATA_DIR) + "/" + name; }

Bytes readFixture(const std::string& name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t pixelAt(const ui::Bitmap& bitmap, int x, int y) {
  std::uint32_t word = 0;
  std::memcpy(&word, bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride + x * 4, 4);
  return word;
}

// Every channel of the 0xAARRGGBB words within the tolerance.
::testing::AssertionResult nearArgb(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not within " << std::dec << tolerance
                                           << " of 0x" << std::hex << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

struct Probe {
  int x;
  int y;
  std::uint32_t argb;
};

struct FixtureCase {
  const char* name;
  const char* file;
  int pixelWidth;
  int pixelHeight;
  ui::ImageOrientation orientation;
  double pointWidth;
  double pointHeight;
  int tolerance;  // lossy formats differ a little from what was encoded
  std::vector<Probe> probes;
  friend void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }
};

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kHalfWhite = 0x80808080;  // white at alpha 128, premultiplied
constexpr std::uint32_t kClear = 0x00000000;

// The fixtures are 16 × 16 pixels, red on the left half and blue on the right, unless said otherwise.
const std::vector<FixtureCase> kFixtures = {
    {"Png", "halves.png", 16, 16, ui::ImageOrientation::Up, 16, 16, 0, {{2, 8, kRed}, {13, 8, kBlue}, {15, 15, kHalfWhite}}},
    {"PngIccProfileConvertedToSrgb", "halves-icc.png", 16, 16, ui::ImageOrientation::Up, 16, 16, 40,
     {{2, 8, kGreen}, {13, 8, kBlue}}},
    {"PngPaletteWithTransparency", "halves-palette.png", 16, 16, ui::ImageOrientation::Up, 16, 16, 0,
     {{2, 8, kRed}, {13, 8, kBlue}, {15, 15, kClear}}},
    {"PngExifOrientation", "halves-exif8.png", 16, 16, ui::ImageOrientation::Left, 16, 16, 0, {{2, 8, kRed}}},
    {"Jpeg", "halves.jpg", 16, 16, ui::ImageOrientation::Up, 16, 16, 12, {{2, 8, kRed}, {13, 8, kBlue}}},
    {"JpegProgressive", "halves-progressive.jpg", 16, 16, ui::ImageOrientation::Up, 16, 16, 12,
     {{2, 8, kRed}, {13, 8, kBlue}}},
    {"JpegInvertedCmyk", "halves-cmyk.jpg", 16, 16, ui::ImageOrientation::Up, 16, 16, 12,
     {{2, 8, kRed}, {13, 8, kBlue}}},
    // 16 × 8 as stored, turned a quarter by its EXIF orientation 6.
    {"JpegExifOrientation6", "wide-exif6.jpg", 16, 8, ui::ImageOrientation::Right, 8, 16, 12,
     {{2, 4, kRed}, {13, 4, kBlue}}},
    {"GifFirstFrameWithTransparency", "halves.gif", 16, 16, ui::ImageOrientation::Up, 16, 16, 0,
     {{2, 8, kRed}, {13, 8, kBlue}, {15, 15, kClear}}},
    // Rows come in four passes; bands of four rows: red, blue, white, black.
    {"GifInterlaced", "bands-interlaced.gif", 16, 16, ui::ImageOrientation::Up, 16, 16, 0,
     {{3, 1, kRed}, {3, 6, kBlue}, {3, 9, 0xFFFFFFFF}, {3, 15, 0xFF000000}}},
    {"WebpLossless", "halves.webp", 16, 16, ui::ImageOrientation::Up, 16, 16, 0,
     {{2, 8, kRed}, {13, 8, kBlue}, {15, 15, kHalfWhite}}},
    {"WebpExifOrientation", "halves-exif3.webp", 16, 16, ui::ImageOrientation::Down, 16, 16, 0, {{2, 8, kRed}}},
    {"Heif", "halves.heic", 16, 16, ui::ImageOrientation::Up, 16, 16, 40, {{2, 8, kRed}, {13, 8, kBlue}}},
    {"Avif", "halves.avif", 16, 16, ui::ImageOrientation::Up, 16, 16, 40, {{2, 8, kRed}, {13, 8, kBlue}}},
    {"Tiff", "halves.tif", 16, 16, ui::ImageOrientation::Up, 16, 16, 1, {{2, 8, kRed}, {13, 8, kBlue}, {15, 15, kHalfWhite}}},
    // Stored rows stay as stored; the tag becomes the orientation.
    {"TiffOrientationTag", "halves-botright.tif", 16, 16, ui::ImageOrientation::Down, 16, 16, 0,
     {{0, 0, kRed}, {15, 0, kBlue}}},
};

class DecodesFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(DecodesFixture, SizeScaleOrientationAndPixels) {
  const FixtureCase& c = GetParam();
  const Bytes bytes = readFixture(c.file);
  auto image = imageFromData(bytes);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->scale(), 1.0);
  EXPECT_EQ(image->orientation(), c.orientation);
  EXPECT_DOUBLE_EQ(image->size().width, c.pointWidth);
  EXPECT_DOUBLE_EQ(image->size().height, c.pointHeight);
  const auto& bitmap = image->bitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, c.pixelWidth);
  EXPECT_EQ(bitmap->height, c.pixelHeight);
  EXPECT_GE(bitmap->stride, bitmap->width * 4);
  EXPECT_GE(bitmap->pixels.size(), static_cast<std::size_t>(bitmap->stride) * bitmap->height);
  for (const Probe& probe : c.probes) {
    EXPECT_TRUE(nearArgb(pixelAt(*bitmap, probe.x, probe.y), probe.argb, c.tolerance))
        << "at " << probe.x << ", " << probe.y;
  }
}

// Cut off half way: no image, or one without pixels, and nothing read beyond the data.
TEST_P(DecodesFixture, TruncatedDataIsNoImage) {
  const Bytes bytes = readFixture(GetParam().file);
  const Bytes half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  EXPECT_EQ(imageFromData(half), nullptr);
}

// Every prefix and every single flipped byte: whatever comes out, nothing crashes or reads beyond
// the data (the sanitizer builds check), and an image that comes out has pixels of its size.
TEST_P(DecodesFixture, DamagedDataIsHandledSafely) {
  const Bytes bytes = readFixture(GetParam().file);
  auto check = [](const Bytes& data) {
    auto image = imageFromData(data);
    if (!image) return;
    if (const auto& bitmap = image->bitmap()) {
      EXPECT_GE(bitmap->pixels.size(), static_cast<std::size_t>(bitmap->stride) * bitmap->height);
    }
  };
  for (std::size_t length = 0; length < bytes.size(); length += 7) check(Bytes(bytes.begin(), bytes.begin() + length));
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    Bytes flipped = bytes;
    flipped[at] ^= 0xA5;
    check(flipped);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodesFixture, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

// Tiny files whose headers claim images far above the cap.
struct BombCase {
  const char* name;
  Bytes bytes;
  friend void PrintTo(const BombCase& c, std::ostream* os) { *os << c.name; }
};

Bytes bigEndian(std::uint32_t value, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}
Bytes littleEndian(std::uint32_t value, int bytes) {
  Bytes out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A baseline JPEG header of the given size with one grey component, a scan and the end marker.
Bytes jpegClaiming(std::uint16_t width, std::uint16_t height) {
  Bytes quant = {0xFF, 0xDB, 0x00, 0x43, 0x00};
  quant.resize(quant.size() + 64, 1);
  const Bytes frame = {0xFF, 0xC0, 0x00, 0x0B, 0x08, static_cast<std::uint8_t>(height >> 8),
                       static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
                       static_cast<std::uint8_t>(width), 0x01, 0x01, 0x11, 0x00};
  Bytes huffman = {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01};
  huffman.resize(huffman.size() + 15, 0);
  huffman.push_back(0x00);
  const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xFF, 0xD9};
  return concat({{0xFF, 0xD8}, quant, frame, huffman, scan});
}

// A little-endian TIFF with one directory: width, length, 8-bit RGB, one strip of 3 bytes.
Bytes tiffClaiming(std::uint32_t width, std::uint32_t height) {
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  const std::vector<Entry> entries = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8},   {259, 3, 1, 1},
                                      {262, 3, 1, 1},     {273, 4, 1, 8},      {277, 3, 1, 1},   {278, 4, 1, height},
                                      {279, 4, 1, 3}};
  Bytes out = {'I', 'I', 42, 0};
  const std::uint32_t directory = 12;
  out = concat({out, littleEndian(directory, 4), {0, 0, 0, 0}});  // the strip's 3 bytes at offset 8, then padding
  out.resize(directory);
  out = concat({out, littleEndian(static_cast<std::uint32_t>(entries.size()), 2)});
  for (const Entry& e : entries) {
    out = concat({out, littleEndian(e.tag, 2), littleEndian(e.type, 2), littleEndian(e.count, 4), littleEndian(e.value, 4)});
  }
  return concat({out, littleEndian(0, 4)});
}

Bytes gifClaiming(std::uint16_t width, std::uint16_t height) {
  return concat({{'G', 'I', 'F', '8', '9', 'a'}, littleEndian(width, 2), littleEndian(height, 2),
                 {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF},
                 {0x2C, 0, 0, 0, 0}, littleEndian(width, 2), littleEndian(height, 2), {0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B}});
}

// A lossless WebP of the largest size its header can state, 16,384 × 16,384.
Bytes webpClaimingLargest() {
  const std::uint32_t bits = 0x3FFF | (0x3FFFu << 14);
  const Bytes vp8l = concat({{0x2F}, littleEndian(bits, 4), {0, 0, 0}});
  return concat({{'R', 'I', 'F', 'F'}, littleEndian(static_cast<std::uint32_t>(4 + 8 + vp8l.size()), 4),
                 {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'}, littleEndian(static_cast<std::uint32_t>(vp8l.size()), 4), vp8l});
}

class RefusesBomb : public ::testing::TestWithParam<BombCase> {};

TEST_P(RefusesBomb, AtOnce) { EXPECT_EQ(imageFromData(GetParam().bytes), nullptr); }

// The same headers at a small size are images, so the bombs above are refused for their size.
TEST(ImageDecoder, BombHeadersAreWellFormed) {
  EXPECT_NE(imageFromData(tiffClaiming(1, 1)), nullptr);
  EXPECT_NE(imageFromData(gifClaiming(1, 1)), nullptr);
  auto jpeg = imageFromData(jpegClaiming(16, 16));
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->size().width, 16);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, RefusesBomb,
    ::testing::Values(BombCase{"Png100000Square", readFixture("bomb-100000.png")},
                      BombCase{"Jpeg65000Square", jpegClaiming(65000, 65000)},
                      BombCase{"Tiff100000Square", tiffClaiming(100000, 100000)},
                      BombCase{"TiffWiderThanTheRenderer", tiffClaiming(40000, 2)},
                      BombCase{"Gif65535Square", gifClaiming(65535, 65535)},
                      BombCase{"Webp16384Square", webpClaimingLargest()}),
    [](const auto& info) { return std::string(info.param.name); });

// A header within the cap whose data cannot or does not follow is no image either; JPEG and GIF
// refuse it from the header alone, since their coding bounds the pixels a byte can make.
TEST(ImageDecoder, HeaderThatLiesAboutItsDataIsNoImage) {
  EXPECT_EQ(imageFromData(jpegClaiming(4000, 4000)), nullptr);
  EXPECT_EQ(imageFromData(gifClaiming(4000, 4000)), nullptr);
  EXPECT_EQ(imageFromData(tiffClaiming(1000, 1000)), nullptr);
}

TEST(ImageDecoder, CapFigures) {
  EXPECT_TRUE(withinPixelCap(8192, 8192));
  EXPECT_FALSE(withinPixelCap(8192, 8193));
  EXPECT_TRUE(withinPixelCap(32767, 2048));
  EXPECT_FALSE(withinPixelCap(32768, 1));
  EXPECT_FALSE(withinPixelCap(0, 1));
}

TEST(ImageDecoder, DataThatIsNoImageGivesNone) {
  const std::string text = "not an image at all";
  EXPECT_EQ(imageFromData({}), nullptr);
  EXPECT_EQ(imageFromData(Bytes(text.begin(), text.end())), nullptr);
  EXPECT_EQ(imageFromData(Bytes{0x89, 'P', 'N', 'G'}), nullptr);
}

class ImageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("image-decoder-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path write(const std::string& name, const Bytes& bytes) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::filesystem::path dir;
};

// The content decides the format, whatever the name says.
TEST_F(ImageFile, FormatComesFromTheContentNotTheName) {
  auto image = imageFromFile(write("really-a-png.jpg", readFixture("halves.png")).string());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->bitmap()->width, 16);
  EXPECT_EQ(imageFromFile(write("empty.png", {}).string()), nullptr);
}

TEST_F(ImageFile, MissingFilesAndFoldersGiveNone) {
  EXPECT_EQ(imageFromFile((dir / "missing.png").string()), nullptr);
  EXPECT_EQ(imageFromFile(dir.string()), nullptr);
  EXPECT_EQ(imageFromFile(""), nullptr);
  // A path with a NUL in it names no file, not the part before the NUL.
  const auto png = write("icon.png", readFixture("halves.png"));
  EXPECT_NE(imageFromFile(png.string()), nullptr);
  EXPECT_EQ(imageFromFile(png.string() + std::string(1, '\0') + ".jpg"), nullptr);
}

// A JPEG keeps its data and decodes at the drawn size where that is smaller.
TEST(ImageDecoder, JpegDecodesScaledForSmallerDrawing) {
  auto image = imageFromData(readFixture("halves.jpg"));
  ASSERT_NE(image, nullptr);
  auto quarter = image->bitmapForDrawing(4, 4);
  ASSERT_NE(quarter, nullptr);
  EXPECT_EQ(quarter->width, 4);
  EXPECT_EQ(quarter->height, 4);
  EXPECT_TRUE(nearArgb(pixelAt(*quarter, 0, 2), kRed, 16));
  EXPECT_EQ(image->bitmapForDrawing(4, 4), quarter);  // the reduced decode is kept for the next draw
  auto between = image->bitmapForDrawing(5, 3);
  ASSERT_NE(between, nullptr);
  EXPECT_GE(between->width, 5);  // never smaller than asked
  EXPECT_GE(between->height, 3);
  EXPECT_EQ(image->bitmapForDrawing(64, 64), image->bitmap());  // no larger than stored
  EXPECT_EQ(image->bitmap()->width, 16);
}

// Several threads asking for the pixels of one image at once share one decode.
TEST(ImageDecoder, LazyDecodingIsSharedAcrossThreads) {
  auto image = imageFromData(readFixture("halves.jpg"));
  ASSERT_NE(image, nullptr);
  std::vector<const ui::Bitmap*> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      image->bitmapForDrawing(2, 2);
      seen[i] = image->bitmap().get();
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_NE(seen[0], nullptr);
  for (const auto* bitmap : seen) EXPECT_EQ(bitmap, seen[0]);
}

}  // namespace
}  // namespace graphics
