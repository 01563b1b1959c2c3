#include "platform/foundation/data_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace foundation {
namespace {

WriteError errorOf(int code, const std::string& what) {
  return WriteError{code, what + ": " + std::system_category().message(code)};
}

// The local path a file URL names, or the reason it names none.
std::optional<WriteError> localPathOf(const Url& url, std::filesystem::path& path) {
  if (!url.isFileURL()) return WriteError{EINVAL, "not a file URL: " + url.absoluteString()};
  std::string host = url.host();
  for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (!host.empty() && host != "localhost") {
    return WriteError{EINVAL, "file URL of another host: " + url.absoluteString()};
  }
  const std::string& text = url.path();
  // A decoded "%00" would cut the path short and name another file.
  if (text.empty() || text.front() != '/' || text.find('\0') != std::string::npos) {
    return WriteError{EINVAL, "file URL without an absolute path: " + url.absoluteString()};
  }
  if (text.back() == '/') return WriteError{EISDIR, "file URL of a folder: " + url.absoluteString()};
  path = text;
  return std::nullopt;
}

std::optional<WriteError> writeAll(int fd, std::span<const std::uint8_t> data, const std::filesystem::path& path) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errorOf(errno, "cannot write " + path.string());
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

std::optional<WriteError> closeChecked(int fd, const std::filesystem::path& path) {
  // The descriptor is gone whatever close answers (EINTR included); a late write error shows here.
  if (::close(fd) != 0 && errno != EINTR) return errorOf(errno, "cannot write " + path.string());
  return std::nullopt;
}

std::string randomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<std::uint64_t> fallback{0};
  std::uint8_t bytes[12];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy to be had: unique within the process is enough, O_EXCL settles the rest.
    std::uint64_t value = fallback.fetch_add(1) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
    for (auto& byte : bytes) {
      value = value * 6364136223846793005u + 1442695040888963407u;
      byte = static_cast<std::uint8_t>(value >> 56);
    }
  }
  std::string suffix;
  for (std::uint8_t byte : bytes) suffix.push_back(kAlphabet[byte % (sizeof kAlphabet - 1)]);
  return suffix;
}

std::optional<WriteError> writePlain(std::span<const std::uint8_t> data, const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errorOf(errno, "cannot open " + path.string());
  if (auto error = writeAll(fd, data, path)) {
    ::close(fd);
    return error;
  }
  return closeChecked(fd, path);
}

std::optional<WriteError> writeAtomically(std::span<const std::uint8_t> data, const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  std::filesystem::path temporary;
  int fd = -1;
  // A short name of its own, so that a target name near the length limit still has room.
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = folder / (".write-" + randomSuffix() + ".tmp");
    // Mode 0666 through open(): the kernel applies the umask, as for any new file.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      return errorOf(errno, "cannot create a file in " + folder.string());
    }
  }
  auto fail = [&](WriteError error) {
    ::unlink(temporary.c_str());
    return error;
  };
  if (auto error = writeAll(fd, data, path)) {
    ::close(fd);
    return fail(*error);
  }
  // On the disk before it takes the target's name, so that even a crash of the machine leaves the
  // old file or the whole new one.
  while (::fdatasync(fd) != 0) {
    if (errno == EINTR) continue;
    const int code = errno;
    ::close(fd);
    return fail(errorOf(code, "cannot flush " + path.string()));
  }
  if (auto error = closeChecked(fd, path)) return fail(*error);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errorOf(errno, "cannot replace " + path.string()));
  return std::nullopt;
}

}  // namespace

std::optional<WriteError> writeData(std::span<const std::uint8_t> data, const Url& url, WritingOptions options) {
  std::filesystem::path path;
  if (auto error = localPathOf(url, path)) return error;
  return options == WritingOptions::Atomic ? writeAtomically(data, path) : writePlain(data, path);
}

}  // namespace foundation
