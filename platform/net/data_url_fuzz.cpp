// libFuzzer target for the "data:" URL reader: any text, no crash, and what it reads is never
// longer than the text nor above the cap.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/data_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cap = size / 2;
  for (std::size_t maxBytes : {cap, static_cast<std::size_t>(-1)}) {
    if (auto bytes = net::readDataUrl(text, maxBytes); bytes && (bytes->size() > size || bytes->size() > maxBytes)) {
      std::abort();
    }
  }
  return 0;
}
