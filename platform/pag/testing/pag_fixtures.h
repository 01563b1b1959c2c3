#pragma once

// Test support: the real PAG files in platform/pag/testdata, and a builder for crafted ones.

#include <cstdint>
#include <string>
#include <vector>

namespace pag::testing {

struct FixtureFigures {
  const char* name;
  std::int32_t width;
  std::int32_t height;
  std::uint64_t frames;
  float frameRate;
  std::int64_t durationUs;
};

// The four fixture files with the figures their README gives.
const std::vector<FixtureFigures>& fixtureFigures();

std::string fixturePath(const std::string& name);
std::vector<std::uint8_t> readBytes(const std::string& path);

// Bytes of a crafted PAG file, written field by field in the file's own encodings.
class PagBytes {
 public:
  PagBytes& u8(std::uint8_t value);
  PagBytes& u16(std::uint16_t value);
  PagBytes& u32(std::uint32_t value);
  PagBytes& f32(float value);
  PagBytes& encodedUint(std::uint64_t value);
  PagBytes& encodedInt32(std::int32_t value);
  PagBytes& raw(const std::vector<std::uint8_t>& bytes);
  // A tag header (short or long form as the length needs) followed by the content.
  PagBytes& tag(std::uint16_t code, const PagBytes& content);
  PagBytes& endTag() { return u16(0); }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Width, height, frames, frame rate and a background colour, as a composition's attributes tag holds them.
PagBytes attributes(std::int32_t width, std::int32_t height, std::uint64_t frames, float frameRate);
// A vector composition block (tag 2) with the given attributes content.
PagBytes vectorComposition(const PagBytes& attributesContent);
// "PAG", version, body length (file size - 9), compression, then the body.
std::vector<std::uint8_t> pagFile(const PagBytes& body, std::uint8_t version = 1, std::uint8_t compression = 'U');

}  // namespace pag::testing
