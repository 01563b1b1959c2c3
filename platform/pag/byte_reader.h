#pragma once

// A bounds-checked little-endian cursor over bytes that came from outside (a PAG file). The first
// failed read sticks: later reads return 0 and leave the position alone, so a parser can read a run
// of fields and check once. Nothing here ever reads past the span it was given.
//
// Used on whatever thread parses; a reader is not shared between threads.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pag {

class ByteReader {
 public:
  enum class Failure { None, Truncated, Malformed };

  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t remaining() const { return bytes_.size() - position_; }
  std::size_t position() const { return position_; }
  bool ok() const { return failure_ == Failure::None; }
  Failure failure() const { return failure_; }

  std::uint8_t readUint8();
  std::uint16_t readUint16();
  std::uint32_t readUint32();
  float readFloat32();

  // LEB128: seven bits a byte, low bits first. An encoding that is longer than the type allows,
  // carries bits beyond the type, or ends in a redundant zero byte is malformed.
  std::uint32_t readEncodedUint32();
  std::uint64_t readEncodedUint64();
  // An encoded uint32 whose lowest bit is the sign and the rest the magnitude.
  std::int32_t readEncodedInt32();

  // A reader over the next `count` bytes, which this reader then steps over.
  ByteReader readBytes(std::size_t count);
  void skip(std::size_t count);

 private:
  bool require(std::size_t count);
  std::uint64_t readEncoded(unsigned maxBits);
  void fail(Failure failure);

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  Failure failure_ = Failure::None;
};

}  // namespace pag
