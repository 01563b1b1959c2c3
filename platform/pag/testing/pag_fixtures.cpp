/*
 * Lists the fixture files with their expected figures and reads files whole. PagBytes appends
 * fields in the PAG encodings: little-endian integers, floats as raw bits, 7-bit variable-length
 * integers and tag headers. attributes, vectorComposition and pagFile stack these into a
 * composition, a body, and a whole file with its 9-byte header.
 */
#include "platform/pag/testing/pag_fixtures.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pag::testing {

const std::vector<FixtureFigures>& fixtureFigures() {
  // Built once on first call. Each duration is frames / frame rate in µs, truncated: 10 frames at
  // 24 fps give 416'666.
  static const std::vector<FixtureFigures> figures = {
      {"1.pag", 800, 800, 41, 25, 1'640'000},
      {"22.pag", 500, 500, 27, 50, 540'000},
      {"2J.pag", 720, 1280, 10, 24, 416'666},
      {"data-TimeStretch.pag", 1076, 1920, 120, 30, 4'000'000},
  };
  return figures;
}

std::string fixturePath(const std::string& name) { return std::string(MORVASEL_PAG_TESTDATA_DIR) + "/" + name; }

// Throws runtime_error if the file cannot be opened; the bytes are read whole, in binary mode.
std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PagBytes& PagBytes::u8(std::uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

// Low byte first: 0x1234 is written as 0x34 then 0x12.
PagBytes& PagBytes::u16(std::uint16_t value) {
  for (int i = 0; i < 2; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
  return *this;
}

PagBytes& PagBytes::u32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
  return *this;
}

// The bit pattern is written as is, so NaN and infinity reach the reader unchanged.
PagBytes& PagBytes::f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }

// Seven bits per byte, low group first, with the high bit set while more bytes follow. For
// example, 300 becomes 0xAC 0x02, and 0 still writes one 0x00 byte thanks to the do-while.
PagBytes& PagBytes::encodedUint(std::uint64_t value) {
  do {
    auto byte = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value != 0) byte |= 0x80;
    u8(byte);
  } while (value != 0);
  return *this;
}

PagBytes& PagBytes::encodedInt32(std::int32_t value) {
  // The magnitude is taken through int64, so the most negative int32 does not overflow. The value
  // is doubled with the sign in its low bit: 10 becomes 20 and −20 becomes 41.
  const std::uint64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  return encodedUint((magnitude << 1) | (value < 0 ? 1 : 0));
}

PagBytes& PagBytes::raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// The length field has 6 bits, and 63 marks the long form. Code 3 with 10 bytes gives the header 3
// << 6 | 10 = 202, while 200 bytes give 63 followed by a u32 of 200. Codes must fit in 10 bits.
PagBytes& PagBytes::tag(std::uint16_t code, const PagBytes& content) {
  const std::size_t length = content.bytes_.size();
  if (length < 63) {
    u16(static_cast<std::uint16_t>(code << 6 | length));
  } else {
    u16(static_cast<std::uint16_t>(code << 6 | 63));
    u32(static_cast<std::uint32_t>(length));
  }
  return raw(content.bytes_);
}

PagBytes attributes(std::int32_t width, std::int32_t height, std::uint64_t frames, float frameRate) {
  // The three 0xFF bytes stand in the background colour's place.
  return PagBytes().encodedInt32(width).encodedInt32(height).encodedUint(frames).f32(frameRate).u8(0xFF).u8(0xFF).u8(0xFF);
}

PagBytes vectorComposition(const PagBytes& attributesContent) {
  // Composition id 1, then the attributes in tag 3, then the end tag that closes the block.
  return PagBytes().encodedUint(1).tag(3, attributesContent).endTag();
}

// The header is 'P', 'A', 'G', the version, the body length as a u32 and the compression byte, 9
// bytes in all, so the body length always equals the file size minus 9.
std::vector<std::uint8_t> pagFile(const PagBytes& body, std::uint8_t version, std::uint8_t compression) {
  PagBytes file;
  file.u8('P').u8('A').u8('G').u8(version).u32(static_cast<std::uint32_t>(body.bytes().size()));
  file.u8(compression).raw(body.bytes());
  return file.bytes();
}

}  // namespace pag::testing
