#pragma once

// One decoder per format, behind imageFromData (image_decoder.cpp), which recognises the format
// and calls the one that fits. Each gives an image of scale 1, or nullptr when the data is no
// image of its format, is above the pixel cap, is truncated or is corrupt. Any thread.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/ui/image.h"

namespace graphics {

std::shared_ptr<ui::Image> decodePng(std::span<const std::uint8_t> data);
// Keeps the data: the pixels are decoded when first asked for.
std::shared_ptr<ui::Image> decodeJpeg(std::shared_ptr<const std::vector<std::uint8_t>> data);
std::shared_ptr<ui::Image> decodeGif(std::span<const std::uint8_t> data);
std::shared_ptr<ui::Image> decodeWebp(std::span<const std::uint8_t> data);
std::shared_ptr<ui::Image> decodeHeif(std::span<const std::uint8_t> data);
std::shared_ptr<ui::Image> decodeTiff(std::span<const std::uint8_t> data);

}  // namespace graphics
