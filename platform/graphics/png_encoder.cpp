// PNG chunk writer over libdeflate. Any thread; nothing is shared between calls.

#include "platform/graphics/png_encoder.h"

#include <libdeflate.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace graphics {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kColorTypeRgba = 6;
constexpr std::uint8_t kFilterUp = 2;
constexpr std::uint8_t kRenderingIntentPerceptual = 0;
constexpr int kCompressionLevel = 1;

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// Appends a chunk whose data is already at the end of `out`, after a reserved length and type.
void finishChunk(std::vector<std::uint8_t>& out, std::size_t chunkStart) {
  const std::size_t dataLength = out.size() - chunkStart - 8;
  for (int i = 0; i < 4; ++i) out[chunkStart + i] = static_cast<std::uint8_t>(dataLength >> (24 - 8 * i));
  const std::uint32_t crc = libdeflate_crc32(0, out.data() + chunkStart + 4, dataLength + 4);
  putBigEndian32(out, crc);
}

std::size_t startChunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
  const std::size_t start = out.size();
  out.insert(out.end(), {0, 0, 0, 0});
  out.insert(out.end(), type, type + 4);
  return start;
}

// Straight (un-premultiplied) 8-bit value of a premultiplied one, rounded to nearest.
inline std::uint8_t unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
  const std::uint32_t value = (channel * 255 + alpha / 2) / alpha;
  return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// One row of RGBA bytes from ARGB32 words.
void convertRow(const std::uint8_t* source, int width, bool opaque, std::uint8_t* rgba) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t word;
    std::memcpy(&word, source + 4 * x, 4);
    const std::uint32_t alpha = opaque ? 255 : word >> 24;
    std::uint8_t* out = rgba + 4 * x;
    if (alpha == 255) {
      out[0] = static_cast<std::uint8_t>(word >> 16);
      out[1] = static_cast<std::uint8_t>(word >> 8);
      out[2] = static_cast<std::uint8_t>(word);
      out[3] = 255;
    } else if (alpha == 0) {
      std::memset(out, 0, 4);
    } else {
      out[0] = unpremultiply((word >> 16) & 0xff, alpha);
      out[1] = unpremultiply((word >> 8) & 0xff, alpha);
      out[2] = unpremultiply(word & 0xff, alpha);
      out[3] = static_cast<std::uint8_t>(alpha);
    }
  }
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// What one thread keeps between encodings: the compressor (its tables are large) and the filtered
// rows of images up to kKeptScratchBytes; fresh memory costs a page fault a page, which at these
// sizes is as much as the filtering itself.
constexpr std::size_t kKeptScratchBytes = std::size_t{4} << 20;

struct ThreadScratch {
  Compressor compressor{libdeflate_alloc_compressor(kCompressionLevel)};
  std::vector<std::uint8_t> filtered;
};

ThreadScratch& threadScratch() {
  thread_local ThreadScratch scratch;
  return scratch;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const PremultipliedPixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.stride < pixels.width * 4) return std::nullopt;
  if (pixels.width > std::numeric_limits<std::int32_t>::max() / 4) return std::nullopt;
  const std::size_t width = static_cast<std::size_t>(pixels.width);
  const std::size_t height = static_cast<std::size_t>(pixels.height);
  const std::size_t stride = static_cast<std::size_t>(pixels.stride);
  if (pixels.data.size() < (height - 1) * stride + width * 4) return std::nullopt;

  try {
    ThreadScratch& scratch = threadScratch();
    if (!scratch.compressor) return std::nullopt;
    libdeflate_compressor* compressor = scratch.compressor.get();

    // Filtered rows: a filter byte, then each byte minus the one above it (Up).
    const std::size_t rowBytes = width * 4;
    const std::size_t filteredBytes = height * (rowBytes + 1);
    std::vector<std::uint8_t> ownFiltered;
    std::vector<std::uint8_t>& filtered = filteredBytes <= kKeptScratchBytes ? scratch.filtered : ownFiltered;
    filtered.resize(filteredBytes);
    std::vector<std::uint8_t> rows(2 * rowBytes, 0);
    std::uint8_t* current = rows.data();
    std::uint8_t* previous = rows.data() + rowBytes;
    for (std::size_t y = 0; y < height; ++y) {
      convertRow(pixels.data.data() + y * stride, pixels.width, pixels.opaque, current);
      std::uint8_t* out = filtered.data() + y * (rowBytes + 1);
      out[0] = kFilterUp;
      for (std::size_t i = 0; i < rowBytes; ++i) out[1 + i] = static_cast<std::uint8_t>(current[i] - previous[i]);
      std::swap(current, previous);
    }

    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, filteredBytes);

    std::vector<std::uint8_t> out;
    out.reserve(kSignature.size() + 25 + 13 + 12 + bound + 12);
    out.insert(out.end(), kSignature.begin(), kSignature.end());

    std::size_t chunk = startChunk(out, "IHDR");
    putBigEndian32(out, static_cast<std::uint32_t>(width));
    putBigEndian32(out, static_cast<std::uint32_t>(height));
    out.insert(out.end(), {8, kColorTypeRgba, 0, 0, 0});  // depth, colour type, compression, filter, interlace
    finishChunk(out, chunk);

    chunk = startChunk(out, "sRGB");
    out.push_back(kRenderingIntentPerceptual);
    finishChunk(out, chunk);

    chunk = startChunk(out, "IDAT");
    const std::size_t dataStart = out.size();
    out.resize(dataStart + bound);
    const std::size_t compressed =
        libdeflate_zlib_compress(compressor, filtered.data(), filteredBytes, out.data() + dataStart, bound);
    if (compressed == 0 || compressed > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    out.resize(dataStart + compressed);
    finishChunk(out, chunk);

    chunk = startChunk(out, "IEND");
    finishChunk(out, chunk);
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace graphics
