#pragma once

// The process's memory figures as Linux shows them: the footprint from /proc/self/status, and the
// room left before the tightest memory limit that applies to the process: every level of its
// cgroup from its own folder up to the hierarchy's mount (memory.max in cgroup v2,
// memory.limit_in_bytes in v1, both where both are mounted) and its RLIMIT_AS and RLIMIT_DATA.
// The room is that limit minus the process's own footprint, never below 0; with no limit anywhere
// it is 0, "none applies".
//
// How this differs from the platform's figure: there the limit is the one the system sets for this
// one application. Here a cgroup's limit is shared by every process in the group, while only this
// process's footprint is taken off it, so with busy neighbours less may really be left; and
// address space that is reserved but untouched counts against RLIMIT_AS without being in the
// footprint.
//
// Every reading is made afresh below a root folder ("/" on the machine, a fixture tree in tests).
// Any thread.

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/device/memory_source.h"

namespace device {

class LinuxMemorySource : public MemorySource {
 public:
  // A resource limit's soft value, or none where it is unlimited.
  using ResourceLimit = std::function<std::optional<std::uint64_t>(int resource)>;
  static std::optional<std::uint64_t> processResourceLimit(int resource);

  explicit LinuxMemorySource(std::filesystem::path root = "/", ResourceLimit resourceLimit = processResourceLimit);

  int taskVmInfo(TaskVmInfo& info) const override;
  std::uint64_t availableMemory() const override;

  // The tightest limit that applies, in bytes, or none.
  std::optional<std::uint64_t> tightestLimit() const;

 private:
  const std::filesystem::path root_;
  const ResourceLimit resourceLimit_;
};

// The footprint in bytes from the text of /proc/self/status, or none without its figures.
std::optional<std::int64_t> footprintFromStatus(std::string_view status);

// The process's memory cgroup folders, from the texts of /proc/self/cgroup and
// /proc/self/mountinfo: the v2 one and the v1 memory controller's, each with the mount point above
// which no limit is looked for.
struct CgroupLocation {
  enum class Version { V1, V2 };
  Version version;
  std::filesystem::path mountPoint;
  std::filesystem::path directory;
};
std::vector<CgroupLocation> cgroupLocations(std::string_view procCgroup, std::string_view mountinfo);

// The least limit from the folder up to the mount point, with every path taken below `root`.
std::optional<std::uint64_t> limitInCgroup(const CgroupLocation& location, const std::filesystem::path& root = "/");

}  // namespace device
