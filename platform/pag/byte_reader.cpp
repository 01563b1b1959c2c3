/*
 * Fixed-width reads go through require, which refuses once any failure is recorded or when fewer
 * bytes remain than asked, and then returns 0 without moving. Encoded reads scan ahead with a
 * local cursor and move the position only after a complete, valid value. fail records only the
 * first failure, so later errors never overwrite it.
 */
#include "platform/pag/byte_reader.h"

#include <bit>

namespace pag {

void ByteReader::fail(Failure failure) {
  if (failure_ == Failure::None) failure_ = failure;
}

bool ByteReader::require(std::size_t count) {
  if (!ok()) return false;
  if (count > remaining()) {
    fail(Failure::Truncated);
    return false;
  }
  return true;
}

std::uint8_t ByteReader::readUint8() {
  if (!require(1)) return 0;
  return bytes_[position_++];
}

std::uint16_t ByteReader::readUint16() {
  if (!require(2)) return 0;
  // Low byte first: bytes 0x34 0x12 give 0x1234.
  const auto value = static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
  position_ += 2;
  return value;
}

std::uint32_t ByteReader::readUint32() {
  if (!require(4)) return 0;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[position_ + static_cast<std::size_t>(i)];
  position_ += 4;
  return value;
}

float ByteReader::readFloat32() { return std::bit_cast<float>(readUint32()); }

std::uint64_t ByteReader::readEncoded(unsigned maxBits) {
  if (!ok()) return 0;
  // Bytes allowed for the type, rounded up: 5 for 32 bits, 10 for 64.
  const unsigned maxBytes = (maxBits + 6) / 7;
  std::uint64_t value = 0;
  std::size_t at = position_;
  for (unsigned i = 0; i < maxBytes; ++i) {
    if (at >= bytes_.size()) {
      fail(Failure::Truncated);
      return 0;
    }
    const std::uint8_t byte = bytes_[at++];
    const unsigned shift = 7 * i;
    const std::uint64_t payload = byte & 0x7Fu;
    // Only the last allowed byte can overflow: for 32 bits it sits at shift 28 and may carry 4
    // bits, so a payload of 0x1F there is refused.
    const bool overflows = shift + 7 > maxBits && (payload >> (maxBits - shift)) != 0;
    const bool redundantZero = i > 0 && byte == 0;
    if (overflows || redundantZero) break;
    value |= payload << shift;
    if ((byte & 0x80u) == 0) {
      position_ = at;
      return value;
    }
  }
  // Too many bytes, bits beyond the type, or a trailing zero byte.
  fail(Failure::Malformed);
  return 0;
}

std::uint32_t ByteReader::readEncodedUint32() { return static_cast<std::uint32_t>(readEncoded(32)); }

std::uint64_t ByteReader::readEncodedUint64() { return readEncoded(64); }

std::int32_t ByteReader::readEncodedInt32() {
  const std::uint32_t raw = readEncodedUint32();
  // Raw 3 gives magnitude 1 with the sign bit set, so -1; raw 1600 gives 800.
  const auto magnitude = static_cast<std::int32_t>(raw >> 1);
  return (raw & 1u) != 0 ? -magnitude : magnitude;
}

ByteReader ByteReader::readBytes(std::size_t count) {
  if (!require(count)) {
    ByteReader failed;
    // The empty reader carries this reader's failure, so a sub-parser handed it fails at once.
    failed.fail(failure_);
    return failed;
  }
  // The part views the same storage as this reader, so the bytes must outlive both.
  ByteReader part(bytes_.subspan(position_, count));
  position_ += count;
  return part;
}

void ByteReader::skip(std::size_t count) {
  if (require(count)) position_ += count;
}

}  // namespace pag
