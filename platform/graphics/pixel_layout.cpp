// Any thread; pure functions over one bitmap.

#include "platform/graphics/pixel_layout.h"

#include <algorithm>
#include <utility>

namespace graphics {

// Opaque pixels are skipped because scaling by 255 leaves each channel as it is; alpha 0 sets all
// three colour bytes to 0. Rows are stepped by stride, so bytes past width × 4 are not touched.
void premultiplyBgra(ui::Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height; ++y) {
    std::uint8_t* p = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride;
    for (int x = 0; x < bitmap.width; ++x, p += 4) {
      const unsigned a = p[3];
      if (a == 255) continue;
      p[0] = premultiplyChannel(p[0], a);
      p[1] = premultiplyChannel(p[1], a);
      p[2] = premultiplyChannel(p[2], a);
    }
  }
}

// Rounds to nearest by adding a / 2 before dividing, e.g. 64 at alpha 128 gives (16320 + 64) / 128
// = 128; a channel above its alpha clamps to 255, and alpha 0 gives 0 with no division.
void unpremultiplyBgra(ui::Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height; ++y) {
    std::uint8_t* p = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride;
    for (int x = 0; x < bitmap.width; ++x, p += 4) {
      const unsigned a = p[3];
      if (a == 255) continue;
      for (int c = 0; c < 3; ++c) {
        p[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
      }
    }
  }
}

void swapRedBlue(ui::Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height; ++y) {
    std::uint8_t* p = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride;
    for (int x = 0; x < bitmap.width; ++x, p += 4) std::swap(p[0], p[2]);
  }
}

bool isOpaque(const ui::Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height; ++y) {
    const std::uint8_t* p = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride;
    for (int x = 0; x < bitmap.width; ++x, p += 4) {
      if (p[3] != 255) return false;
    }
  }
  return true;
}

}  // namespace graphics
