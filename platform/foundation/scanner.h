#pragma once

// The platform's text scanner, for what the application reads with it: hexadecimal integers.
// Made on a text (UTF-8) with the default settings: white space and line breaks are skipped
// before each scan (Unicode space, line and paragraph separators, tab, line feed, vertical tab,
// form feed, carriage return and next line).
//
// A value; use it on one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Skips white space and line breaks, an optional "0x" or "0X", then reads hexadecimal digits of
  // either case for as long as they come. Succeeds when at least one digit was read ("0x" with no
  // digit after it reads as the digit 0, leaving the scan at the "x"); a value too large for 64 bits
  // reads as the largest one and still succeeds. On failure nothing is consumed and `value` is
  // left alone; on success the scan location moves past the digits.
  bool scanHexLongLong(std::uint64_t* value);

  // In bytes of the text.
  std::size_t scanLocation() const { return location_; }
  bool isAtEnd() const;

 private:
  // The byte offset past the white space and line breaks from `from`.
  std::size_t skipped(std::size_t from) const;

  std::string text_;
  std::size_t location_ = 0;
};

// The number of user-perceived characters (extended grapheme clusters) of a UTF-8 text; each
// malformed byte counts as one.
std::size_t userPerceivedCharacterCount(std::string_view text);

}  // namespace foundation
