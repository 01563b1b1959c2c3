#pragma once

// The largest side, in pixels, of a PNG that the module renders: a bitmap of 4096 × 4096 pixels
// takes 64 MiB, and encoding holds about twice that again. Larger requests resolve with false.

#include <cstdint>

namespace tabbar {

inline constexpr std::int64_t kMaxRenderSide = 4096;

}  // namespace tabbar
