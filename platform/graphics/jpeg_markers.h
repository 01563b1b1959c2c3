#pragma once

// A bounds-checked walk over a JPEG's marker segments: what the decoder needs besides the pixels
// (the EXIF block, the ICC profile's chunks joined up) and whether the data reaches its end
// marker. Any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace graphics {

struct JpegMarkers {
  std::span<const std::uint8_t> exif;  // the APP1 "Exif" segment's payload, within the data
  std::vector<std::uint8_t> iccProfile;  // APP2 "ICC_PROFILE" chunks in sequence order; empty when incomplete
  bool adobeTransform = false;  // an APP14 "Adobe" segment (its CMYK is stored inverted)
};

// nullopt when the segments before the first scan are malformed or the data stops before its
// end-of-image marker (a truncated file).
std::optional<JpegMarkers> readJpegMarkers(std::span<const std::uint8_t> data);

}  // namespace graphics
