#pragma once

// PNG files read back for pixel checks in tests: straight RGBA as stored, nothing converted.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace graphics::testing {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct DecodedPng {
  int width = 0;
  int height = 0;
  int colorType = 0;
  int bitDepth = 0;
  bool hasSrgb = false;
  std::vector<std::uint8_t> rgba;

  Rgba at(int x, int y) const {
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

// Nothing when the data is no whole, valid PNG (every chunk's checksum is checked).
std::optional<DecodedPng> readPng(std::span<const std::uint8_t> data);
std::optional<DecodedPng> readPngFile(const std::filesystem::path& path);

}  // namespace graphics::testing
