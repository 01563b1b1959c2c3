// Any thread.

#include "platform/graphics/image_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace graphics {
namespace {

// The size check comes before memcmp, so a short buffer is never read past its end; the offset
// lets a mark be matched further in, as WEBP is at byte 8.
bool startsWith(std::span<const std::uint8_t> data, std::string_view prefix, std::size_t offset = 0) {
  return data.size() >= offset + prefix.size() && std::memcmp(data.data() + offset, prefix.data(), prefix.size()) == 0;
}

// HEIF's and AVIF's brands (ISO/IEC 23008-12 and the AV1 image format).
bool isHeifBrand(std::string_view brand) {
  constexpr std::array<std::string_view, 12> kBrands = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                                        "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
  for (auto known : kBrands) {
    if (brand == known) return true;
  }
  return false;
}

// An ISO base media file whose "ftyp" box names a HEIF or AVIF brand, major or compatible.
bool isHeif(std::span<const std::uint8_t> data) {
  // The first 16 bytes are the box size, "ftyp", the major brand and a 4-byte minor version;
  // anything shorter cannot be classified.
  if (!startsWith(data, "ftyp", 4) || data.size() < 16) return false;
  // The box size is big-endian.
  const std::uint32_t boxSize = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                                (std::uint32_t{data[2]} << 8) | data[3];
  // A box smaller than 16 bytes cannot hold its own header fields, so its brands are not trusted.
  if (boxSize < 16) return false;
  // The scan stops at whichever comes first, the box or the data: a 32-byte box with 24 bytes of
  // data is scanned at 16 and 20 only.
  const std::size_t end = std::min<std::size_t>(boxSize, data.size());
  auto brandAt = [&](std::size_t at) { return std::string_view(reinterpret_cast<const char*>(data.data() + at), 4); };
  if (isHeifBrand(brandAt(8))) return true;
  // Compatible brands follow the minor version at 12, four bytes each.
  for (std::size_t at = 16; at + 4 <= end; at += 4) {
    if (isHeifBrand(brandAt(at))) return true;
  }
  return false;
}

}  // namespace

ImageFormat sniffImageFormat(std::span<const std::uint8_t> data) {
  using namespace std::string_view_literals;
  // The sv literals keep embedded NUL bytes in their length, which the TIFF marks below depend on.
  if (startsWith(data, "\x89PNG\r\n\x1a\n"sv)) return ImageFormat::Png;
  if (startsWith(data, "\xFF\xD8\xFF"sv)) return ImageFormat::Jpeg;
  if (startsWith(data, "GIF87a"sv) || startsWith(data, "GIF89a"sv)) return ImageFormat::Gif;
  // The 4 bytes between the two marks hold the RIFF size and are not checked.
  if (startsWith(data, "RIFF"sv) && startsWith(data, "WEBP"sv, 8)) return ImageFormat::Webp;
  // Little-endian (II) and big-endian (MM) headers, each with either version mark.
  if (startsWith(data, "II*\0"sv) || startsWith(data, "MM\0*"sv) || startsWith(data, "II+\0"sv) ||
      startsWith(data, "MM\0+"sv)) {
    return ImageFormat::Tiff;
  }
  // Tried last, so any data that already matched a fixed prefix above is never parsed as a box.
  if (isHeif(data)) return ImageFormat::Heif;
  return ImageFormat::Unknown;
}

}  // namespace graphics
