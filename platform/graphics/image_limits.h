#pragma once

// The largest image the decoders accept. Decoders check a file's claimed size against it before
// they allocate anything for pixels, so a small file claiming a huge image is refused at once.

#include <cstdint>

namespace graphics {

// 64 Mi pixels: 256 MiB as ARGB32 (8192 × 8192, or any other shape of that area).
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;
// The renderer's surfaces (cairo) are at most 32,767 pixels on a side.
inline constexpr std::int64_t kMaxImageSide = 32767;
// Files larger than this are not read.
inline constexpr std::int64_t kMaxEncodedBytes = std::int64_t{256} << 20;

inline bool withinPixelCap(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

}  // namespace graphics
