/*
 * Validates a PAG header (signature, a readable unencrypted version, a body length equal to the
 * rest of the file, an uncompressed body), then walks the top-level tag list up to its end tag.
 * Each composition block is walked in turn for its attributes tag. The last composition's
 * attributes become the File once width, height, frame rate and duration are checked. Every tag's
 * content is read through a bounded sub-reader so that a tag never reads into its neighbour, and
 * reader failures map to Truncated or Malformed.
 */
#include "platform/pag/pag_file.h"

#include <cmath>
#include <optional>

#include "platform/pag/byte_reader.h"

namespace pag {
namespace {

// "PAG", version, uint32 body length, compression; then at least one tag header.
constexpr std::size_t kHeaderSize = 9;
// The header plus the two bytes of the smallest tag header, so a file of 10 bytes is TooShort.
constexpr std::size_t kMinimumFileSize = kHeaderSize + 2;
constexpr std::uint8_t kSignature[] = {'P', 'A', 'G'};
constexpr std::uint8_t kFirstReadableVersion = 1;
constexpr std::uint8_t kLastReadableVersion = 2;
constexpr std::uint8_t kEncryptedVersion = 3;
constexpr std::uint8_t kUncompressed = 'U';

constexpr std::uint16_t kTagEnd = 0;
constexpr std::uint16_t kTagVectorComposition = 2;
constexpr std::uint16_t kTagCompositionAttributes = 3;
constexpr std::uint16_t kTagBitmapComposition = 45;
constexpr std::uint16_t kTagVideoComposition = 50;
constexpr std::uint32_t kLongTagLength = 63;

constexpr double kMicrosecondsPerSecond = 1'000'000.0;
constexpr double kDurationLimit = 0x1p63;  // first value that no int64 holds

struct TagHeader {
  std::uint16_t code = 0;
  std::uint32_t length = 0;
};

struct CompositionAttributes {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint64_t frames = 0;
  float frameRate = 0;
};

FileReadResult failure(FileReadError error) { return {nullptr, error}; }

bool isComposition(std::uint16_t code) {
  return code == kTagVectorComposition || code == kTagBitmapComposition || code == kTagVideoComposition;
}

TagHeader readTagHeader(ByteReader& reader) {
  const std::uint16_t codeAndLength = reader.readUint16();
  // The top 10 bits are the code and the low 6 the length: 0x00C5 is code 3 with length 5. A
  // length of 63 means the real length follows as a uint32.
  TagHeader tag{static_cast<std::uint16_t>(codeAndLength >> 6), codeAndLength & 0x3Fu};
  if (tag.length == kLongTagLength) tag.length = reader.readUint32();
  return tag;
}

CompositionAttributes readAttributes(ByteReader& reader) {
  CompositionAttributes attributes;
  attributes.width = reader.readEncodedInt32();
  attributes.height = reader.readEncodedInt32();
  attributes.frames = reader.readEncodedUint64();
  attributes.frameRate = reader.readFloat32();
  reader.skip(3);  // background colour
  return attributes;
}

struct CompositionBlock {
  std::optional<CompositionAttributes> attributes;
  FileReadError error = FileReadError::None;
};

FileReadError errorOf(const ByteReader& reader) {
  switch (reader.failure()) {
    case ByteReader::Failure::None: return FileReadError::None;
    case ByteReader::Failure::Truncated: return FileReadError::Truncated;
    case ByteReader::Failure::Malformed: return FileReadError::Malformed;
  }
  // Reached only for a value outside the enumerators.
  return FileReadError::Malformed;
}

CompositionBlock readComposition(std::uint16_t code, ByteReader block) {
  CompositionBlock result;
  block.readEncodedUint32();  // id
  if (code == kTagVideoComposition) block.readUint8();  // hasAlpha
  for (;;) {
    const TagHeader tag = readTagHeader(block);
    // The nested list must close with an end tag; running out of bytes first is Truncated.
    if (!block.ok() || tag.code == kTagEnd) break;
    ByteReader content = block.readBytes(tag.length);
    if (!block.ok()) break;
    if (tag.code != kTagCompositionAttributes) continue;
    // A later attributes tag replaces an earlier one.
    result.attributes = readAttributes(content);
    if (!content.ok()) {
      result.error = errorOf(content);
      return result;
    }
  }
  result.error = errorOf(block);
  return result;
}

}  // namespace

FileReadResult readFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMinimumFileSize) return failure(FileReadError::TooShort);
  ByteReader reader(bytes);
  for (std::uint8_t expected : kSignature) {
    if (reader.readUint8() != expected) return failure(FileReadError::NotPag);
  }
  const std::uint8_t version = reader.readUint8();
  if (version == kEncryptedVersion) return failure(FileReadError::Encrypted);
  if (version < kFirstReadableVersion || version > kLastReadableVersion) {
    return failure(FileReadError::UnsupportedVersion);
  }
  // The length field covers everything after the 9-byte header.
  if (reader.readUint32() != bytes.size() - kHeaderSize) return failure(FileReadError::BodyLengthMismatch);
  if (reader.readUint8() != kUncompressed) return failure(FileReadError::UnsupportedCompression);

  // The main composition is the last composition block of the top-level list.
  bool sawComposition = false;
  std::optional<CompositionAttributes> main;
  for (;;) {
    const TagHeader tag = readTagHeader(reader);
    if (!reader.ok()) return failure(errorOf(reader));
    if (tag.code == kTagEnd) break;
    ByteReader content = reader.readBytes(tag.length);
    if (!reader.ok()) return failure(errorOf(reader));
    if (!isComposition(tag.code)) continue;
    sawComposition = true;
    CompositionBlock block = readComposition(tag.code, content);
    if (block.error != FileReadError::None) return failure(block.error);
    // A later composition without attributes clears main, which then ends as NoComposition.
    main = block.attributes;
  }
  if (!sawComposition || !main) return failure(FileReadError::NoComposition);

  if (main->width <= 0 || main->height <= 0) return failure(FileReadError::OutOfRange);
  if (!std::isfinite(main->frameRate) || !(main->frameRate > 0)) return failure(FileReadError::OutOfRange);
  // 60 frames at 30 fps give 60 × 1,000,000 / 30 = 2,000,000 µs.
  const double duration =
      static_cast<double>(main->frames) * kMicrosecondsPerSecond / static_cast<double>(main->frameRate);
  // Keeps the cast to int64 below within range; a tiny frame rate can push the duration to
  // infinity, which this also refuses.
  if (!(duration < kDurationLimit)) return failure(FileReadError::OutOfRange);
  return {std::make_shared<File>(main->width, main->height, static_cast<std::int64_t>(duration),
                                 main->frameRate),
          FileReadError::None};
}

}  // namespace pag
