#pragma once

// Reading a file URL's contents into memory (the platform's data-from-URL read, with no reading
// options). Files larger than kMaxReadBytes are not read.
//
// A plain function; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/foundation/url.h"

namespace foundation {

inline constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

// Nothing when the URL is no file URL, or its file cannot be opened or read whole (a folder, no
// permission, larger than the cap).
std::optional<std::vector<std::uint8_t>> readData(const Url& url);

}  // namespace foundation
