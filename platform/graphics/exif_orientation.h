#pragma once

// The orientation tag of an EXIF block (libexif), as the image orientation it stands for. Any
// thread.

#include <cstdint>
#include <span>

#include "platform/ui/image.h"

namespace graphics {

// EXIF/TIFF orientation values 1 to 8; anything else is Up.
ui::ImageOrientation orientationFromTag(unsigned value);

// `exif` is the block as a JPEG's APP1 segment holds it ("Exif\0\0" and a TIFF header) or as PNG
// and WebP keep it (the TIFF header alone). No block, no tag or a broken block: Up.
ui::ImageOrientation orientationFromExif(std::span<const std::uint8_t> exif);

}  // namespace graphics
