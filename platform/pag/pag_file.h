#pragma once

// A loaded PAG file as the player reports it: the figures of its main composition. readFile turns
// the bytes of a file into those figures without rendering anything; the bytes come from outside,
// so every field is bounds-checked and anything truncated, out of range or malformed is a failure.
//
// Pure and thread-agnostic: the loader calls it on its own thread.

#include <cstdint>
#include <memory>
#include <span>

namespace pag {

class File {
 public:
  File(std::int32_t width, std::int32_t height, std::int64_t duration, float frameRate)
      : width_(width), height_(height), duration_(duration), frameRate_(frameRate) {}

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  // Microseconds: frames × 1,000,000 / frame rate.
  std::int64_t duration() const { return duration_; }
  float frameRate() const { return frameRate_; }

 private:
  std::int32_t width_;
  std::int32_t height_;
  std::int64_t duration_;
  float frameRate_;
};

enum class FileReadError {
  None,
  TooShort,                // fewer bytes than a header and one tag
  NotPag,                  // no "PAG" signature
  Encrypted,               // version 3
  UnsupportedVersion,      // version 0 or above 3
  BodyLengthMismatch,      // the header's body length is not the file's
  UnsupportedCompression,  // anything but uncompressed
  Truncated,               // a field or tag runs past its enclosing data
  Malformed,               // an encoded integer or a tag list that cannot be valid
  NoComposition,           // no composition block, or the main one has no attributes
  OutOfRange,              // size, frame rate or duration that no animation can have
};

struct FileReadResult {
  std::shared_ptr<File> file;  // set exactly when error is None
  FileReadError error = FileReadError::None;
};

FileReadResult readFile(std::span<const std::uint8_t> bytes);

}  // namespace pag
