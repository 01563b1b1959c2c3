// Any thread.

#include "platform/graphics/jpeg_markers.h"

#include <array>
#include <cstring>

namespace graphics {
namespace {

constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint8_t kApp14 = 0xEE;

bool hasPrefix(std::span<const std::uint8_t> payload, const char* prefix, std::size_t length) {
  return payload.size() >= length && std::memcmp(payload.data(), prefix, length) == 0;
}

// After the first scan: entropy-coded data and further segments; only the end marker matters.
// Inside scan data 0xFF is followed by 0x00 (stuffing) or a restart marker, so an FF D9 pair is the
// end marker.
bool reachesEnd(std::span<const std::uint8_t> rest) {
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
    if (rest[i] == 0xFF && rest[i + 1] == kEoi) return true;
  }
  return false;
}

}  // namespace

std::optional<JpegMarkers> readJpegMarkers(std::span<const std::uint8_t> data) {
  if (data.size() < 4 || data[0] != 0xFF || data[1] != kSoi) return std::nullopt;
  JpegMarkers markers;
  std::array<std::vector<std::uint8_t>, 256> iccChunks;
  unsigned iccChunkCount = 0;
  std::size_t at = 2;
  while (true) {
    // Fill bytes (0xFF) may precede a marker.
    while (at < data.size() && data[at] == 0xFF && at + 1 < data.size() && data[at + 1] == 0xFF) ++at;
    if (at + 4 > data.size() || data[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = data[at + 1];
    if (marker == kEoi) return std::nullopt;  // no scan at all
    const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    if (length < 2 || at + 2 + length > data.size()) return std::nullopt;
    const auto payload = data.subspan(at + 4, length - 2);
    if (marker == kSos) {
      if (!reachesEnd(data.subspan(at + 2 + length))) return std::nullopt;
      break;
    }
    if (marker == kApp1 && markers.exif.empty() && hasPrefix(payload, "Exif\0\0", 6)) {
      markers.exif = payload;
    } else if (marker == kApp2 && hasPrefix(payload, "ICC_PROFILE\0", 12) && payload.size() >= 14) {
      const unsigned sequence = payload[12];
      const unsigned count = payload[13];
      if (sequence >= 1 && sequence <= count && (iccChunkCount == 0 || iccChunkCount == count)) {
        iccChunkCount = count;
        iccChunks[sequence].assign(payload.begin() + 14, payload.end());
      }
    } else if (marker == kApp14 && hasPrefix(payload, "Adobe", 5)) {
      markers.adobeTransform = true;
    }
    at += 2 + length;
  }
  for (unsigned sequence = 1; sequence <= iccChunkCount; ++sequence) {
    if (iccChunks[sequence].empty()) {
      markers.iccProfile.clear();
      break;
    }
    markers.iccProfile.insert(markers.iccProfile.end(), iccChunks[sequence].begin(), iccChunks[sequence].end());
  }
  return markers;
}

}  // namespace graphics
