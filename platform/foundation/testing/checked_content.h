#pragma once

// Contents that tell whether a file is whole: a header with the payload's length and checksum, then
// the payload. Used by the atomic-write tests and the rewriter process they kill.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace foundation::testing {

inline constexpr char kCheckedMagic[8] = {'M', 'V', 'C', 'H', 'E', 'C', 'K', '1'};
inline constexpr std::size_t kCheckedHeaderSize = 24;

inline std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211u;
  return hash;
}

// Generation `generation`'s contents: from 1 KiB to 65 KiB, different for every generation.
inline std::vector<std::uint8_t> checkedContent(std::uint64_t generation) {
  const std::size_t payloadSize = 1024 + static_cast<std::size_t>((generation * 7919u) % (64u * 1024u));
  std::vector<std::uint8_t> content(kCheckedHeaderSize + payloadSize);
  std::uint64_t state = generation + 0x9E3779B97F4A7C15u;
  for (std::size_t i = kCheckedHeaderSize; i < content.size(); ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    content[i] = static_cast<std::uint8_t>(state >> 56);
  }
  const std::uint64_t size = payloadSize;
  const std::uint64_t hash = fnv1a(std::span(content).subspan(kCheckedHeaderSize));
  std::memcpy(content.data(), kCheckedMagic, 8);
  std::memcpy(content.data() + 8, &size, 8);
  std::memcpy(content.data() + 16, &hash, 8);
  return content;
}

inline bool isWholeCheckedContent(std::span<const std::uint8_t> content) {
  if (content.size() < kCheckedHeaderSize || std::memcmp(content.data(), kCheckedMagic, 8) != 0) return false;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  std::memcpy(&size, content.data() + 8, 8);
  std::memcpy(&hash, content.data() + 16, 8);
  return size == content.size() - kCheckedHeaderSize && hash == fnv1a(content.subspan(kCheckedHeaderSize));
}

}  // namespace foundation::testing
