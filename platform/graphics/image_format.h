#pragma once

// Recognising an image format from the first bytes of its data. Any thread.

#include <cstdint>
#include <span>

namespace graphics {

enum class ImageFormat { Unknown, Png, Jpeg, Gif, Webp, Heif, Tiff };

ImageFormat sniffImageFormat(std::span<const std::uint8_t> data);

}  // namespace graphics
