// PNG reading through libspng, for tests; any thread.

#include "platform/graphics/testing/png_reading.h"

#include <spng.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace graphics::testing {

// Each step of libspng's pipeline (context, buffer, header, RGBA8 decode) returns nothing on
// failure, and the unique_ptr frees the context on every one of those early returns.
std::optional<DecodedPng> readPng(std::span<const std::uint8_t> data) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
  if (!context) return std::nullopt;
  // Checksum mismatches in critical and ancillary chunks alike are treated as errors instead of
  // being skipped.
  spng_set_crc_action(context.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  if (spng_set_png_buffer(context.get(), data.data(), data.size()) != 0) return std::nullopt;
  spng_ihdr header{};
  if (spng_get_ihdr(context.get(), &header) != 0) return std::nullopt;
  DecodedPng png;
  png.width = static_cast<int>(header.width);
  png.height = static_cast<int>(header.height);
  png.colorType = header.color_type;
  png.bitDepth = header.bit_depth;
  std::uint8_t intent = 0;
  // Only the presence of an sRGB chunk is recorded; the intent it carries is read and then
  // dropped.
  png.hasSrgb = spng_get_srgb(context.get(), &intent) == 0;
  std::size_t size = 0;
  // libspng gives the RGBA8 buffer size, four bytes a pixel whatever the stored colour type: a 2×3
  // image needs 24 bytes.
  if (spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size) != 0) return std::nullopt;
  png.rgba.resize(size);
  if (spng_decode_image(context.get(), png.rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0) return std::nullopt;
  // The decode stops after the image data; a whole file also ends with its end chunk.
  static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  // The length test runs first, so data shorter than the end chunk never makes data.end() - sizeof
  // kEnd point before the start.
  if (data.size() < sizeof kEnd || !std::equal(std::begin(kEnd), std::end(kEnd), data.end() - sizeof kEnd)) {
    return std::nullopt;
  }
  return png;
}

std::optional<DecodedPng> readPngFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The extra parentheses keep this a vector built from two iterators rather than a function
  // declaration; an empty file reaches readPng and fails its end-chunk test.
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return readPng(data);
}

}  // namespace graphics::testing
