#pragma once

// "data:" URLs (RFC 2397: "data:[<media type>][;base64],<data>"), answered in-process as the
// platform's URL-loading client answers them. Base64 is read forgivingly, as browsers read it
// (white space ignored, the padding optional); the rest of the text is percent-decoded.
//
// Plain functions; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace net {

// The bytes the URL holds, or nothing when the text is no well-formed "data:" URL (the scheme in
// any case) or its data would be larger than maxBytes.
std::optional<std::vector<std::uint8_t>> readDataUrl(std::string_view text, std::size_t maxBytes);

}  // namespace net
