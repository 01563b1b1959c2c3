// libFuzzer target: any bytes through the one decoding entry point, then the pixels in full and
// at a reduced drawing size, so that every decoder and the lazy JPEG path see hostile input.

#include <cstddef>
#include <cstdint>

#include "platform/graphics/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image = graphics::imageFromData({data, size});
  if (!image) return 0;
  const auto pixelSize = image->size();
  if (auto reduced = image->bitmapForDrawing(static_cast<int>(pixelSize.width / 3) + 1,
                                             static_cast<int>(pixelSize.height / 3) + 1)) {
    volatile std::uint8_t first = reduced->pixels.empty() ? 0 : reduced->pixels[0];
    (void)first;
  }
  if (const auto& bitmap = image->bitmap()) {
    volatile std::uint8_t last = bitmap->pixels.empty() ? 0 : bitmap->pixels.back();
    (void)last;
  }
  return 0;
}
