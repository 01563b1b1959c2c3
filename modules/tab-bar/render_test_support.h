#pragma once

// What the avatar and badged-glyph tests share: a fresh folder for outputs, promises whose
// outcome a test reads, images made from colours, and the PNG files read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/url.h"
#include "platform/graphics/testing/png_reading.h"
#include "platform/native-modules/promise.h"
#include "platform/ui/image.h"

namespace tabbar::testing {

using graphics::testing::DecodedPng;
using graphics::testing::Rgba;

// A promise whose settlement lands in `outcome`.
struct PromiseProbe {
  std::shared_ptr<std::optional<framework::CallResult>> outcome = std::make_shared<std::optional<framework::CallResult>>();
  framework::Promise promise() {
    return framework::Promise([outcome = outcome](framework::CallResult result) { *outcome = std::move(result); });
  }
  // 1 resolved true, 0 resolved false, -1 anything else (unsettled, rejected, not a Boolean).
  int resolved() const {
    if (!*outcome || (*outcome)->isError() || !(*outcome)->value.isBool()) return -1;
    return (*outcome)->value.asBool() ? 1 : 0;
  }
};

inline int resolvedBool(const framework::CallResult& result) {
  if (result.isError() || !result.value.isBool()) return -1;
  return result.value.asBool() ? 1 : 0;
}

class OutputFolder {
 public:
  OutputFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("morvasel-render-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~OutputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  std::string url(const std::string& name) const { return foundation::fileUrlForPath(file(name)); }
  // The names of what the folder holds, so that a test sees no stray temporary file either.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// An opaque bitmap of `width` × `height` whose colour is given per pixel.
template <class Colour>
std::shared_ptr<ui::Image> imageOf(int width, int height, Colour colour,
                                   ui::ImageOrientation orientation = ui::ImageOrientation::Up) {
  auto bitmap = std::make_shared<ui::Bitmap>(ui::Bitmap::transparent(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = colour(x, y);
      // Premultiplied, as the renderer keeps pixels.
      auto pre = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
      const std::uint32_t word = std::uint32_t{c.a} << 24 | pre(c.r) << 16 | pre(c.g) << 8 | pre(c.b);
      std::memcpy(bitmap->pixels.data() + static_cast<std::size_t>(y) * bitmap->stride + x * 4, &word, 4);
    }
  }
  return std::make_shared<ui::Image>(std::move(bitmap), 1.0, orientation);
}

inline bool near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

}  // namespace tabbar::testing
