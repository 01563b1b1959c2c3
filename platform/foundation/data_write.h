#pragma once

// Writing data to a file URL, plainly or atomically. An atomic write goes to a temporary file in
// the target's folder that is written whole, flushed to the disk and then renamed over the target,
// so that a reader (or a process killed half-way) only ever sees the old file or the new one; on
// any failure the temporary file is removed and the target is left as it was.
//
// Files get the permissions of a newly created file (0666 less the process's umask), not a
// temporary file's 0600. No shared state: any thread may call it, several at once, also for one
// target (the last rename wins; each file stays whole).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/url.h"

namespace foundation {

enum class WritingOptions { None, Atomic };

struct WriteError {
  int code;             // errno-style: EINVAL for a URL that names no local file, else the system's
  std::string message;  // what failed and where
};

// Nothing on success. A URL other than a file URL with an absolute path on this machine (no host,
// or "localhost") is an error; so are a missing folder, a folder for a target, no permission, no
// space.
std::optional<WriteError> writeData(std::span<const std::uint8_t> data, const Url& url, WritingOptions options);

}  // namespace foundation
