#include "platform/foundation/url.h"

#include <uriparser/Uri.h>

#include <cctype>

namespace foundation {
namespace {

// An absent component has null pointers and reads as "".
std::string textOf(const UriTextRangeA& range) {
  if (range.first == nullptr || range.afterLast == nullptr) return {};
  return std::string(range.first, range.afterLast);
}

std::string unescaped(std::string text) {
  if (text.empty()) return text;
  // Decodes percent escapes in place and returns the new end. '+' stays a '+' and line breaks are
  // left untouched.
  const char* end = uriUnescapeInPlaceExA(text.data(), URI_FALSE, URI_BR_DONT_TOUCH);
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

// Frees the parser's result whatever way parse() leaves.
struct ParsedUri {
  UriUriA uri{};
  ~ParsedUri() { uriFreeUriMembersA(&uri); }
};

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  ParsedUri parsed;
  const char* errorPosition = nullptr;
  if (uriParseSingleUriExA(&parsed.uri, text.data(), text.data() + text.size(), &errorPosition) != URI_SUCCESS) {
    return std::nullopt;
  }
  const UriUriA& uri = parsed.uri;
  Url url;
  url.text_ = std::string(text);
  url.scheme_ = textOf(uri.scheme);
  for (char& c : url.scheme_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  url.host_ = unescaped(textOf(uri.hostText));
  const bool hasAuthority = uri.hostText.first != nullptr;
  for (const UriPathSegmentA* segment = uri.pathHead; segment != nullptr; segment = segment->next) {
    if (segment != uri.pathHead || hasAuthority || uri.absolutePath) url.path_ += '/';
    url.path_ += unescaped(textOf(segment->text));
  }
  return url;
}

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string fileUrlForPath(const std::filesystem::path& absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url("file://");
  // Byte by byte, so each byte of a multibyte UTF-8 character gets its own escape, and a space
  // becomes "%20".
  for (unsigned char c : absolutePath.string()) {
    if (isUnreserved(c) || c == '/') {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      // High nibble first, then low, in upper case.
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 0xF]);
    }
  }
  return url;
}

}  // namespace foundation
