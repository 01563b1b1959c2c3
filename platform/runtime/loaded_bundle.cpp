/*
 * Reads a bundle into memory from a file URL, returning either the bundle, with the URL as given,
 * or a message naming the step that failed: parsing the URL, finding a regular file, opening it or
 * reading it.
 */
#include "platform/runtime/loaded_bundle.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <iterator>

#include "platform/foundation/url.h"

namespace runtime {

BundleLoad loadBundle(const std::string& url) {
  auto parsed = foundation::Url::parse(url);
  if (!parsed || !parsed->isFileURL() || parsed->path().empty()) return {std::nullopt, "not a file URL: " + url};
  std::error_code error;
  // The error_code overload keeps a filesystem error from throwing; it is treated as no file.
  if (!std::filesystem::is_regular_file(parsed->path(), error)) return {std::nullopt, "no bundle file at " + parsed->path()};
  std::ifstream file(parsed->path(), std::ios::binary);
  if (!file) return {std::nullopt, "cannot open " + parsed->path()};
  std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof, so only bad() counts as a read failure.
  if (file.bad()) return {std::nullopt, "cannot read " + parsed->path()};
  return {LoadedBundle{url, std::move(source)}, {}};
}

}  // namespace runtime
