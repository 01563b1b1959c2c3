/*
 * Turns a data URL's text into its bytes. It checks the scheme without regard to case, cuts off
 * the fragment, and percent-decodes everything after the first comma. When the media type's last
 * parameter is base64, it also base64-decodes the result. Any malformed part gives nullopt, and so
 * does a decoded result longer than maxBytes.
 */
#include "platform/net/data_url.h"

#include <array>

namespace net {
namespace {

// Only ASCII letters are folded; any other byte must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  // These are the same white-space characters that base64Decoded drops.
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' that is not followed by two hexadecimal digits stands for itself.
std::vector<std::uint8_t> percentDecoded(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%4" at the end or "%zz" is kept as literal characters; "%41" becomes one byte and skips
    // both digits.
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<std::uint8_t>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(text[i]));
    }
  }
  return bytes;
}

// Maps each byte to its index in the base64 alphabet; every other byte, including '=', maps to −1
// and fails the decode.
constexpr std::array<int, 256> kBase64Values = [] {
  std::array<int, 256> values{};
  values.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  return values;
}();

// The forgiving base64 decode: white space dropped; a length of 4n may end in one or two '='; what
// is then left must be base64 digits whose count is not 4n + 1; leftover bits are dropped.
std::optional<std::vector<std::uint8_t>> base64Decoded(const std::vector<std::uint8_t>& input) {
  std::vector<std::uint8_t> digits;
  digits.reserve(input.size());
  for (std::uint8_t c : input) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') digits.push_back(c);
  }
  // Padding is stripped only when the length is a multiple of 4. "QQ==" loses both '=', but "QQ="
  // keeps its '=' and then fails as a non-digit.
  if (digits.size() % 4 == 0) {
    for (int i = 0; i < 2 && !digits.empty() && digits.back() == '='; ++i) digits.pop_back();
  }
  // 4n + 1 digits leave 6 bits after the last whole group, too few for a byte.
  if (digits.size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(digits.size() / 4 * 3 + 2);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::uint8_t c : digits) {
    const int value = kBase64Values[c];
    if (value < 0) return std::nullopt;
    // After each step fewer than 8 bits stay pending, so the 32-bit buffer never overflows. Four
    // digits give 24 bits, or 3 bytes; two digits give 12 bits, one byte plus 4 dropped bits;
    // three digits give 18 bits, two bytes plus 2 dropped bits.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
      buffer &= (1u << bits) - 1;
    }
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readDataUrl(std::string_view text, std::size_t maxBytes) {
  constexpr std::string_view kScheme = "data:";
  // Text shorter than "data:" is rejected before substr could cut a shorter prefix.
  if (text.size() < kScheme.size() || !equalsIgnoringCase(text.substr(0, kScheme.size()), kScheme)) return std::nullopt;
  text.remove_prefix(kScheme.size());
  // The fragment is not part of the data.
  if (const auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  // Only the first comma separates the media type; later commas belong to the data.
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view mediaType = text.substr(0, comma);
  bool base64 = false;
  // Only the text after the last ';' is compared. ";charset=x; base64" is base64, but a bare
  // "base64" with no ';' is not.
  if (const auto semicolon = mediaType.rfind(';'); semicolon != std::string_view::npos) {
    base64 = equalsIgnoringCase(trimmed(mediaType.substr(semicolon + 1)), "base64");
  }
  const std::string_view data = text.substr(comma + 1);
  // Percent-decoding always runs first, so base64 data may itself be percent-encoded.
  std::optional<std::vector<std::uint8_t>> bytes = percentDecoded(data);
  if (base64) bytes = base64Decoded(*bytes);
  // The limit applies to the decoded size, which for base64 is about three quarters of the digit
  // count.
  if (bytes && bytes->size() > maxBytes) return std::nullopt;
  return bytes;
}

}  // namespace net
