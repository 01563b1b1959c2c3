/*
 * Checks the Linux memory parsing pieces on their own and together. Status texts test the
 * footprint, and pairs of /proc/self/cgroup and mountinfo texts test the cgroup folders. Fixture
 * trees below a test-data folder test the cgroup walk and the final figures. Resource limits come
 * from a lambda in place of getrlimit, so the results do not depend on the machine.
 */
#include "platform/device/linux_memory_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace device {
namespace {

TEST(FootprintFromStatus, IsAnonymousResidentPlusSwapped) {
  // 156 + 4 kB is 160 kB; VmRSS and RssFile play no part.
  EXPECT_EQ(footprintFromStatus("Name:\ttest\nVmRSS:\t  9000 kB\nRssAnon:\t     156 kB\nRssFile:\t 8844 kB\nVmSwap:\t  4 kB\n"),
            160 * 1024);
  // With no VmSwap line, just 2 kB of RssAnon gives 2048 bytes.
  EXPECT_EQ(footprintFromStatus("RssAnon:\t2 kB\n"), 2048);
  EXPECT_EQ(footprintFromStatus("VmRSS:\t9000 kB\n"), std::nullopt);
  // A value that is not a number gives none.
  EXPECT_EQ(footprintFromStatus("RssAnon:\tmany kB\n"), std::nullopt);
  // RssAnonymous is not RssAnon.
  EXPECT_EQ(footprintFromStatus("RssAnonymous:\t2 kB\n"), std::nullopt);
}

struct LocationCase {
  std::string name;
  std::string procCgroup;
  std::string mountinfo;
  std::vector<CgroupLocation> expected;
};

// The header gives CgroupLocation no equality, so its three fields are compared here.
bool operator==(const CgroupLocation& a, const CgroupLocation& b) {
  return a.version == b.version && a.mountPoint == b.mountPoint && a.directory == b.directory;
}

class CgroupLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(CgroupLocationTest, FindsTheMemoryHierarchyFolders) {
  const auto& c = GetParam();
  const auto locations = cgroupLocations(c.procCgroup, c.mountinfo);
  // The sizes are checked first, so the loop below never indexes past either vector.
  ASSERT_EQ(locations.size(), c.expected.size());
  for (std::size_t i = 0; i < locations.size(); ++i) {
    EXPECT_TRUE(locations[i] == c.expected[i]) << locations[i].mountPoint << " " << locations[i].directory;
  }
}

// A cgroup2 mount of the hierarchy's root at /sys/fs/cgroup.
constexpr const char* kUnified = "30 25 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
constexpr auto V1 = CgroupLocation::Version::V1;
constexpr auto V2 = CgroupLocation::Version::V2;

// Root: / relative to mount root / is ., which normalFolder folds into the mount point.
// MountOfASubtree: with mount root /job, /job/task shows as task below the mount, while /other
// lies outside and is dropped. NoUnifiedMount: a v2 path alone cannot use a v1 mount. In the
// hybrid case the v1 location comes first because its mount line does.
INSTANTIATE_TEST_SUITE_P(
    Mounts, CgroupLocationTest,
    ::testing::Values(
        LocationCase{"Unified", "0::/user.slice/app.scope\n", std::string("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n") + kUnified,
                     {{V2, "/sys/fs/cgroup", "/sys/fs/cgroup/user.slice/app.scope"}}},
        LocationCase{"Root", "0::/\n", kUnified, {{V2, "/sys/fs/cgroup", "/sys/fs/cgroup"}}},
        LocationCase{"HybridBesideVersionOne",
                     "5:cpu,cpuacct:/\n4:memory:/job\n0::/\n",
                     "32 31 0:29 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu,cpuacct\n"
                     "41 32 0:38 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
                     "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
                     {{V1, "/sys/fs/cgroup/memory", "/sys/fs/cgroup/memory/job"},
                      {V2, "/sys/fs/cgroup/unified", "/sys/fs/cgroup/unified"}}},
        LocationCase{"MemoryJoinedWithAnotherController", "3:memory,hugetlb:/job\n",
                     "41 32 0:38 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,hugetlb,memory\n",
                     {{V1, "/sys/fs/cgroup/memory", "/sys/fs/cgroup/memory/job"}}},
        LocationCase{"MountOfASubtree", "0::/job/task\n", "30 25 0:26 /job /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                     {{V2, "/sys/fs/cgroup", "/sys/fs/cgroup/task"}}},
        LocationCase{"MountOfAnotherSubtree", "0::/other\n", "30 25 0:26 /job /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", {}},
        LocationCase{"VersionOneWithoutMemory", "5:cpu:/job\n",
                     "32 31 0:29 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n", {}},
        LocationCase{"NoUnifiedMount", "0::/\n", "41 32 0:38 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n", {}}),
    [](const auto& info) { return info.param.name; });

TEST(LimitInCgroup, LevelsAboveTheMountAreNotRead) {
  const std::filesystem::path tree = std::filesystem::path(MORVASEL_DEVICE_TESTDATA_DIR) / "memory" / "v2-nested";
  const std::filesystem::path scope = "/sys/fs/cgroup/user.slice/session.slice/app.scope";
  // With the mount at /sys/fs/cgroup all four levels are read, and their least limit is 512 MiB.
  EXPECT_EQ(limitInCgroup({V2, "/sys/fs/cgroup", scope}, tree), 536870912u);
  // Starting the walk at session.slice leaves 2 GiB, so the 512 MiB is set above it.
  EXPECT_EQ(limitInCgroup({V2, "/sys/fs/cgroup/user.slice/session.slice", scope}, tree), 2147483648u);
  // user.slice lies above the scope taken as mount point, so nothing is read.
  EXPECT_EQ(limitInCgroup({V2, scope, "/sys/fs/cgroup/user.slice"}, tree), std::nullopt);  // outside the mount
}

// Fixture trees of /proc/self and the cgroup hierarchies beside this test (testdata/memory), each
// with the process's resource limits. Their footprint is RssAnon + VmSwap: 100000 kB, or 102400 kB
// in "v2-nested"; 300000 kB in "over-limit".
struct MemoryCase {
  std::string name;
  std::string tree;
  // Soft resource limits handed to the source; none stands for unlimited.
  std::optional<std::uint64_t> addressSpaceLimit;
  std::optional<std::uint64_t> dataLimit;
  std::optional<std::uint64_t> limit;
  std::uint64_t available;
};

class LinuxMemoryTree : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(LinuxMemoryTree, AvailableIsTheTightestLimitLessTheFootprint) {
  const auto& c = GetParam();
  // The lambda answers the case's limits for RLIMIT_AS and RLIMIT_DATA, and none for any other
  // resource.
  LinuxMemorySource source(std::filesystem::path(MORVASEL_DEVICE_TESTDATA_DIR) / "memory" / c.tree, [&](int resource) {
    return resource == RLIMIT_AS ? c.addressSpaceLimit : resource == RLIMIT_DATA ? c.dataLimit : std::nullopt;
  });
  EXPECT_EQ(source.tightestLimit(), c.limit);
  EXPECT_EQ(source.availableMemory(), c.available);
  TaskVmInfo info;
  // Every tree carries a readable status file, or the available figure would be 0.
  EXPECT_EQ(source.taskVmInfo(info), kKernSuccess);
}

// 100000 kB in bytes, which is 102400000.
constexpr std::uint64_t kFootprint = 100000 * 1024;
constexpr std::uint64_t MiB = 1024 * 1024;

// In VersionTwo, 1024 MiB is 1073741824 bytes; less 102400000, that leaves 971341824. In
// over-limit the footprint of 307200000 bytes passes 256 MiB (268435456), so 0 is left.
// DataLimitAlone has no cgroup, so the 200 MiB data limit alone decides.
INSTANTIATE_TEST_SUITE_P(
    Trees, LinuxMemoryTree,
    ::testing::Values(
        MemoryCase{"VersionTwo", "v2", {}, {}, 1024 * MiB, 1024 * MiB - kFootprint},
        MemoryCase{"VersionTwoNestedParentTighter", "v2-nested", {}, {}, 512 * MiB, 512 * MiB - 102400 * 1024},
        MemoryCase{"VersionOne", "v1", {}, {}, 256 * MiB, 256 * MiB - kFootprint},
        MemoryCase{"HybridTighterInVersionTwo", "hybrid", {}, {}, 768 * MiB, 768 * MiB - kFootprint},
        MemoryCase{"NoLimitAnywhere", "no-limit", {}, {}, std::nullopt, 0},
        MemoryCase{"NoCgroupNoLimit", "no-cgroup", {}, {}, std::nullopt, 0},
        MemoryCase{"AddressSpaceLimitTighterThanCgroup", "v2", 300 * MiB, {}, 300 * MiB, 300 * MiB - kFootprint},
        MemoryCase{"CgroupTighterThanAddressSpaceLimit", "v1", 4096 * MiB, 2048 * MiB, 256 * MiB, 256 * MiB - kFootprint},
        MemoryCase{"DataLimitAlone", "no-cgroup", {}, 200 * MiB, 200 * MiB, 200 * MiB - kFootprint},
        MemoryCase{"FootprintBeyondTheLimitLeavesNothing", "over-limit", {}, {}, 256 * MiB, 0}),
    [](const auto& info) { return info.param.name; });

TEST(LinuxMemorySource, WithoutAFootprintNothingIsAvailable) {
  // There is no status below the missing root, so even the 1 GiB limit leaves 0 available.
  LinuxMemorySource source("/nonexistent", [](int) { return std::optional<std::uint64_t>(std::uint64_t{1} << 30); });
  TaskVmInfo info;
  EXPECT_EQ(source.taskVmInfo(info), kKernFailure);
  EXPECT_EQ(source.availableMemory(), 0u);
}

}  // namespace
}  // namespace device
