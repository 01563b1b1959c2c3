// Whole-file reads through POSIX calls. Any thread.

#include "platform/foundation/data_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace foundation {
namespace {

// Closes the descriptor on every return path of readData, early failures included.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> readData(const Url& url) {
  if (!url.isFileURL() || url.path().empty()) return std::nullopt;
  // A file URL with a host is read only for "localhost"; any other host answers nothing.
  if (!url.host().empty() && url.host() != "localhost") return std::nullopt;
  FileDescriptor file(::open(url.path().c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat status{};
  // S_ISREG rules out folders, devices and pipes.
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(status.st_size) > kMaxReadBytes) return std::nullopt;

  // The buffer starts at the size seen by fstat and grows only if the file turns out longer.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  // Read to the end, not to the size seen first: a file that grows meanwhile is read whole, within the cap.
  for (;;) {
    if (done == data.size()) {
      // At the cap, one more byte is probed: EOF means the file is exactly kMaxReadBytes and is
      // kept, while any other answer, a read error included, answers nothing.
      if (data.size() >= kMaxReadBytes) {
        std::uint8_t probe;
        const ssize_t more = ::read(file.get(), &probe, 1);
        if (more == 0) break;
        return std::nullopt;
      }
      // The size doubles, starting from 4096 for a file that looked empty, e.g. 0 to 4096 to 8192,
      // and never passes the cap.
      data.resize(std::min(kMaxReadBytes, std::max<std::size_t>(data.size() * 2, 4096)));
    }
    const ssize_t got = ::read(file.get(), data.data() + done, data.size() - done);
    if (got < 0) {
      // A read cut short by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Trims the unfilled tail left by the last growth step.
  data.resize(done);
  return data;
}

}  // namespace foundation
