#pragma once

// The largest image the decoders accept. Decoders check a file's claimed size against it before
// they allocate anything for pixels, so a small file claiming a huge image is refused at once.

#include <cstddef>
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

// Formats whose coding bounds how many pixels a byte of data can make; a header claiming more than
// its data could hold is refused before anything is allocated for it. WebP, HEIF, AVIF and TIFF
// (whose fax coding packs a blank row into a few bits) can legitimately make a huge flat image
// from very little data, so only the cap applies to them.
//   PNG: deflate expands at most 1032 times, and a byte of 1-bit rows holds 8 pixels.
inline constexpr std::int64_t kPngMaxPixelsPerByte = 1032 * 8;
//   GIF: one 12-bit LZW code stands for at most 4096 pixels.
inline constexpr std::int64_t kGifMaxPixelsPerByte = 4096 * 8 / 12 + 1;
//   JPEG: every 8 × 8 block costs at least one bit with Huffman coding (a DC code); arithmetic
//   coding can go below that, and a nearly flat arithmetic-coded file of more than 8 blocks a bit
//   is refused.
inline constexpr std::int64_t kJpegMaxPixelsPerByte = 64 * 8 * 8;

inline bool plausibleForData(std::int64_t width, std::int64_t height, std::size_t dataBytes,
                             std::int64_t maxPixelsPerByte) {
  return width * height <= static_cast<std::int64_t>(dataBytes) * maxPixelsPerByte;
}

}  // namespace graphics
