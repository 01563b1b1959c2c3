// libFuzzer entry for URL parsing and the file-URL helper. The input is read twice: as a URL text,
// which must parse or be refused without harm, and as a path below "/", whose file URL must parse
// back to a file URL with exactly that path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto url = foundation::Url::parse(text)) {
    if (url->absoluteString() != text) __builtin_trap();
    for (char c : url->scheme()) {
      if (c >= 'A' && c <= 'Z') __builtin_trap();  // schemes come out lower-cased
    }
    if (url->isFileURL() != (url->scheme() == "file")) __builtin_trap();
  }

  // Paths are NUL-free on this platform; what follows a NUL is not part of one.
  const std::string path = "/" + std::string(text.substr(0, text.find('\0')));
  const std::string fileUrl = foundation::fileUrlForPath(path);
  const auto back = foundation::Url::parse(fileUrl);
  if (!back || !back->isFileURL() || back->path() != path || back->absoluteString() != fileUrl) __builtin_trap();
  return 0;
}
