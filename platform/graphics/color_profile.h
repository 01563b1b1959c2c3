#pragma once

// Embedded ICC profiles, converted to sRGB with Little CMS so that colours come out as the
// platform shows them. Any thread: every call makes its own transform.

#include <cstdint>
#include <span>

#include "platform/ui/image.h"

namespace graphics {

// Converts straight-alpha B, G, R, A pixels from the profile's RGB space to sRGB, in place. A
// profile that does not parse, or is not an RGB profile, leaves the pixels as they are.
void convertBgraToSrgb(ui::Bitmap& bitmap, std::span<const std::uint8_t> iccProfile);

// The same for premultiplied pixels (alpha is taken off for the conversion and put back).
void convertPremultipliedBgraToSrgb(ui::Bitmap& bitmap, std::span<const std::uint8_t> iccProfile);

}  // namespace graphics
