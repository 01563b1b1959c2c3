#pragma once

// The platform's image decoding: `UIImage(data:)` and `initWithContentsOfFile:`. The format is
// recognised by content (PNG, JPEG, GIF's first frame, WebP, HEIF, AVIF, TIFF), never by file
// name. An image keeps its pixel size, scale and orientation apart from its pixels: the EXIF
// orientation of a JPEG, PNG or WebP, and TIFF's orientation tag, become the image's orientation
// while the bitmap stays as stored (HEIF and AVIF come out turned upright by their decoder).
// Pixels are ui::Bitmap's premultiplied ARGB32; an embedded ICC profile is converted to sRGB.
//
// Hostile input: the dimensions are read before any pixel buffer is allocated, and an image above
// the pixel cap (image_limits.h) or whose data is truncated or corrupt is no image. A JPEG keeps
// its encoded data and decodes when first drawn, at the drawn size where that is smaller (scaled
// decoding); one whose scan data fails only then has no bitmap.
//
// Any thread; images may be drawn on another thread than the one that decoded them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/ui/image.h"

namespace graphics {

// UIImage(data:): scale 1, orientation from the data, nullptr when it is no image.
std::shared_ptr<ui::Image> imageFromData(std::span<const std::uint8_t> data);
// initWithContentsOfFile:: the file's bytes through imageFromData.
std::shared_ptr<ui::Image> imageFromFile(const std::string& path);

}  // namespace graphics
