// Hexadecimal scanning and grapheme counting on ICU's character properties and break rules.
// Any thread.

#include "platform/foundation/scanner.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <limits>
#include <memory>

namespace foundation {
namespace {

// Tab through carriage return and U+0085 are tested directly because Unicode classes them as
// control characters, not separators. Everything else is skipped only as a space, line or
// paragraph separator, so U+00A0 and U+3000 are skipped while U+200B is not.
bool isWhitespaceOrLineBreak(UChar32 c) {
  if ((c >= 0x09 && c <= 0x0d) || c == 0x85) return true;
  const auto type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// ASCII digits only; bytes of a full-width digit give -1.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Decodes the UTF-8 text one code point at a time. A malformed sequence gives a negative code
// point and ends the skipping there, so "\xff" is never passed over. Offsets are 32-bit, as the
// decoding macro expects.
std::size_t Scanner::skipped(std::size_t from) const {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text_.data());
  const auto length = static_cast<std::int32_t>(text_.size());
  auto offset = static_cast<std::int32_t>(from);
  while (offset < length) {
    std::int32_t next = offset;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !isWhitespaceOrLineBreak(c)) break;
    offset = next;
  }
  return static_cast<std::size_t>(offset);
}

bool Scanner::isAtEnd() const { return skipped(location_) >= text_.size(); }

bool Scanner::scanHexLongLong(std::uint64_t* value) {
  // Texts longer than the largest 32-bit offset are refused outright, since skipped() cannot index
  // them.
  if (text_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  // "0xg" example: text[2] is 'g', not a digit, so the prefix is not taken; the '0' is read as the
  // value and the location ends at 1.
  std::size_t at = skipped(location_);
  // The prefix counts only when a digit follows it; otherwise its "0" is the number.
  if (at + 2 < text_.size() && text_[at] == '0' && (text_[at + 1] == 'x' || text_[at + 1] == 'X') &&
      hexDigitValue(text_[at + 2]) >= 0) {
    at += 2;
  }
  std::uint64_t result = 0;
  bool overflowed = false;
  const std::size_t start = at;
  for (; at < text_.size(); ++at) {
    const int digit = hexDigitValue(text_[at]);
    if (digit < 0) break;
    // Tested before the shift: once result exceeds max >> 4, the shift would drop high bits.
    // "10000000000000000" holds 2^60 after sixteen digits, so the seventeenth digit saturates it.
    // Scanning goes on so that every digit is still consumed.
    if (result > (std::numeric_limits<std::uint64_t>::max() >> 4)) overflowed = true;
    result = result << 4 | static_cast<std::uint64_t>(digit);
  }
  // No digit: the skipped white space is not consumed either, because location_ is left where it
  // was.
  if (at == start) return false;
  if (value) *value = overflowed ? std::numeric_limits<std::uint64_t>::max() : result;
  location_ = at;
  return true;
}

// Counts the boundaries after the first one of an ICU character break iterator in the root locale.
// The UText reads the bytes in place.
std::size_t userPerceivedCharacterCount(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())) return 0;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status), utext_close);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status),
                                                                 ubrk_close);
  // ICU calls do nothing when the status already holds an error, so one check covers both opens.
  if (U_FAILURE(status)) return 0;
  ubrk_setUText(breaks.get(), utext.get(), &status);
  if (U_FAILURE(status)) return 0;
  std::size_t count = 0;
  ubrk_first(breaks.get());
  while (ubrk_next(breaks.get()) != UBRK_DONE) ++count;
  return count;
}

}  // namespace foundation
