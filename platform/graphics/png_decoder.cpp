// PNG through libspng: the header first (size against the cap), then the pixels as 8-bit RGBA
// with tRNS applied, the iCCP profile converted to sRGB and the eXIf orientation kept apart.
// Any thread.

#include <spng.h>

#include <memory>

#include "platform/graphics/color_profile.h"
#include "platform/graphics/decoders.h"
#include "platform/graphics/exif_orientation.h"
#include "platform/graphics/image_limits.h"
#include "platform/graphics/pixel_layout.h"

namespace graphics {
namespace {

struct ContextDeleter {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// Ancillary chunks are small; these keep a hostile file from making spng hold much for them.
constexpr std::size_t kMaxChunkBytes = 16u << 20;
constexpr std::size_t kMaxChunkCache = 64u << 20;

}  // namespace

std::shared_ptr<ui::Image> decodePng(std::span<const std::uint8_t> data) {
  std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(0));
  if (!context) return nullptr;
  spng_ctx* png = context.get();
  spng_set_image_limits(png, static_cast<std::uint32_t>(kMaxImageSide), static_cast<std::uint32_t>(kMaxImageSide));
  spng_set_chunk_limits(png, kMaxChunkBytes, kMaxChunkCache);
  if (spng_set_png_buffer(png, data.data(), data.size()) != 0) return nullptr;

  spng_ihdr header{};
  if (spng_get_ihdr(png, &header) != 0 || !withinPixelCap(header.width, header.height) ||
      !plausibleForData(header.width, header.height, data.size(), kPngMaxPixelsPerByte)) {
    return nullptr;
  }
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);

  std::size_t size = 0;
  if (spng_decoded_image_size(png, SPNG_FMT_RGBA8, &size) != 0 ||
      size != static_cast<std::size_t>(width) * height * 4) {
    return nullptr;
  }
  auto bitmap = makeBitmap(width, height);
  if (spng_decode_image(png, bitmap->pixels.data(), bitmap->pixels.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
    return nullptr;
  }
  swapRedBlue(*bitmap);

  spng_iccp profile{};
  if (spng_get_iccp(png, &profile) == 0 && profile.profile && profile.profile_len > 0) {
    convertBgraToSrgb(*bitmap, {reinterpret_cast<const std::uint8_t*>(profile.profile), profile.profile_len});
  }
  premultiplyBgra(*bitmap);

  ui::ImageOrientation orientation = ui::ImageOrientation::Up;
  spng_exif exif{};
  if (spng_get_exif(png, &exif) == 0 && exif.data && exif.length > 0) {
    orientation = orientationFromExif({reinterpret_cast<const std::uint8_t*>(exif.data), exif.length});
  }
  return std::make_shared<ui::Image>(std::shared_ptr<const ui::Bitmap>(std::move(bitmap)), 1.0, orientation);
}

}  // namespace graphics
