#pragma once

// URL parsing (RFC 3986). A text that is not a valid URI reference does not parse, and neither does
// the empty text. A plain path such as "/tmp/a.pag" parses as a reference without a scheme.
//
// Values; usable on any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class Url {
 public:
  static std::optional<Url> parse(std::string_view text);

  const std::string& absoluteString() const { return text_; }
  // Lower-cased; empty when the text has none.
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  bool isFileURL() const { return scheme_ == "file"; }
  // Percent escapes decoded, built from the parsed segments; absolute when the URL has an authority
  // ("file://localhost/a/b" and "file:///a/b" both give "/a/b").
  const std::string& path() const { return path_; }

 private:
  std::string text_;
  std::string scheme_;
  std::string host_;
  std::string path_;
};

// "file://" and the absolute path, percent-encoded except for unreserved characters and '/'.
std::string fileUrlForPath(const std::filesystem::path& absolutePath);

}  // namespace foundation
