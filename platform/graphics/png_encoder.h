#pragma once

// PNG encoding of rendered pixels: 8-bit RGBA, alpha un-premultiplied, with an sRGB chunk. The
// chunks are written here and the image data compressed with libdeflate at its fastest level
// after the Up filter, which keeps encoding a few times cheaper than a general PNG writer at the
// sizes the renderer produces (it runs on the main thread).
//
// Any thread; each thread keeps its compressor and a scratch buffer between calls.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace graphics {

// Pixels as cairo's ARGB32 keeps them: 32-bit words 0xAARRGGBB in host byte order, premultiplied,
// rows `stride` bytes apart. `opaque` reads every alpha as full (cairo's RGB24 leaves it undefined).
struct PremultipliedPixels {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::span<const std::uint8_t> data;
  bool opaque = false;
};

// The PNG file, or nothing when the sizes are not positive, the data is too short for them, or the
// memory for the encoding cannot be had.
std::optional<std::vector<std::uint8_t>> encodePng(const PremultipliedPixels& pixels);

}  // namespace graphics
