// Any thread.

#include "platform/graphics/image_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/graphics/decoders.h"
#include "platform/graphics/image_format.h"
#include "platform/graphics/image_limits.h"

namespace graphics {
namespace {

std::shared_ptr<ui::Image> decode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>* owned) {
  switch (sniffImageFormat(data)) {
    case ImageFormat::Png: return decodePng(data);
    case ImageFormat::Jpeg:
      // The JPEG decoder keeps the encoded data for its lazy decoding; a file's bytes move there.
      return decodeJpeg(std::make_shared<const std::vector<std::uint8_t>>(
          owned ? std::move(*owned) : std::vector<std::uint8_t>(data.begin(), data.end())));
    case ImageFormat::Gif: return decodeGif(data);
    case ImageFormat::Webp: return decodeWebp(data);
    case ImageFormat::Heif: return decodeHeif(data);
    case ImageFormat::Tiff: return decodeTiff(data);
    case ImageFormat::Unknown: return nullptr;
  }
  return nullptr;
}

// The whole of a regular file no larger than the cap; nothing for anything else (a FIFO or a
// device could block or never end).
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> result;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxEncodedBytes) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    bool failed = false;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = n < 0;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);  // a file that shrank meanwhile is what it is now
    if (!failed) result = std::move(bytes);
  }
  ::close(fd);
  return result;
}

}  // namespace

std::shared_ptr<ui::Image> imageFromData(std::span<const std::uint8_t> data) {
  if (data.empty() || static_cast<std::int64_t>(data.size()) > kMaxEncodedBytes) return nullptr;
  return decode(data, nullptr);
}

std::shared_ptr<ui::Image> imageFromFile(const std::string& path) {
  // A NUL would cut the path short and name another file.
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  auto bytes = readRegularFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return decode(*bytes, &*bytes);
}

}  // namespace graphics
