#pragma once

// Conversions into ui::Bitmap's layout: 32-bit 0xAARRGGBB words in host order, premultiplied.
// On a little-endian host such a word is the bytes B, G, R, A, which is what the decoders are
// asked for ("BGRA"), so most of them write the final layout directly. Any thread.

#include <bit>
#include <cstdint>
#include <memory>

#include "platform/ui/image.h"

namespace graphics {

static_assert(std::endian::native == std::endian::little,
              "the decoders write B, G, R, A bytes as the host's 0xAARRGGBB words");

// c × a / 255, rounded.
inline std::uint8_t premultiplyChannel(unsigned c, unsigned a) {
  const unsigned t = c * a + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// A transparent bitmap of the given size, tightly packed.
inline std::shared_ptr<ui::Bitmap> makeBitmap(int width, int height) {
  return std::make_shared<ui::Bitmap>(ui::Bitmap::transparent(width, height));
}

// Straight-alpha B, G, R, A bytes to premultiplied, in place.
void premultiplyBgra(ui::Bitmap& bitmap);
// Premultiplied back to straight alpha, in place (for colour conversion).
void unpremultiplyBgra(ui::Bitmap& bitmap);
// R, G, B, A bytes to B, G, R, A, in place.
void swapRedBlue(ui::Bitmap& bitmap);
// Whether every pixel is opaque.
bool isOpaque(const ui::Bitmap& bitmap);

}  // namespace graphics
