#pragma once

// The process's memory figures as Linux shows them under /proc and in its cgroup v2 hierarchy.
// The parsing steps are exposed for tests with hand-made files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/device/memory_source.h"

namespace device {

class LinuxMemorySource : public MemorySource {
 public:
  int taskVmInfo(TaskVmInfo& info) const override;
  std::uint64_t availableMemory() const override;
};

// The footprint in bytes from the text of /proc/self/status, or none without its figures.
std::optional<std::int64_t> footprintFromStatus(std::string_view status);

// The process's cgroup v2 folder, from the texts of /proc/self/cgroup and /proc/self/mountinfo,
// together with the mount point above which no limit is looked for.
struct CgroupLocation {
  std::filesystem::path mountPoint;
  std::filesystem::path directory;
};
std::optional<CgroupLocation> cgroupLocation(std::string_view procCgroup, std::string_view mountinfo);

// The least room left under any memory.max from the folder up to the mount point; 0 when no
// level has a limit.
std::uint64_t availableInCgroup(const CgroupLocation& location);

}  // namespace device
