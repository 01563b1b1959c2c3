#include "platform/device/linux_memory_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace device {
namespace {

TEST(FootprintFromStatus, IsAnonymousResidentPlusSwapped) {
  EXPECT_EQ(footprintFromStatus("Name:\ttest\nVmRSS:\t  9000 kB\nRssAnon:\t     156 kB\nRssFile:\t 8844 kB\nVmSwap:\t  4 kB\n"),
            160 * 1024);
  EXPECT_EQ(footprintFromStatus("RssAnon:\t2 kB\n"), 2048);
  EXPECT_EQ(footprintFromStatus("VmRSS:\t9000 kB\n"), std::nullopt);
  EXPECT_EQ(footprintFromStatus("RssAnon:\tmany kB\n"), std::nullopt);
  EXPECT_EQ(footprintFromStatus("RssAnonymous:\t2 kB\n"), std::nullopt);
}

struct LocationCase {
  std::string name;
  std::string procCgroup;
  std::string mountinfo;
  std::optional<std::string> mountPoint;
  std::optional<std::string> directory;
};

class CgroupLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(CgroupLocationTest, FindsTheUnifiedHierarchyFolder) {
  const auto& c = GetParam();
  const auto location = cgroupLocation(c.procCgroup, c.mountinfo);
  ASSERT_EQ(location.has_value(), c.directory.has_value());
  if (!location) return;
  EXPECT_EQ(location->mountPoint, *c.mountPoint);
  EXPECT_EQ(location->directory, *c.directory);
}

constexpr const char* kUnified = "30 25 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";

INSTANTIATE_TEST_SUITE_P(
    Mounts, CgroupLocationTest,
    ::testing::Values(
        LocationCase{"Unified", "0::/user.slice/app.scope\n", std::string("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n") + kUnified,
                     "/sys/fs/cgroup", "/sys/fs/cgroup/user.slice/app.scope"},
        LocationCase{"Root", "0::/\n", kUnified, "/sys/fs/cgroup", "/sys/fs/cgroup"},
        LocationCase{"HybridBesideVersionOne",
                     "4:memory:/job\n0::/\n",
                     "41 32 0:38 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
                     "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
                     "/sys/fs/cgroup/unified", "/sys/fs/cgroup/unified"},
        LocationCase{"MountOfASubtree", "0::/job/task\n", "30 25 0:26 /job /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                     "/sys/fs/cgroup", "/sys/fs/cgroup/task"},
        LocationCase{"MountOfAnotherSubtree", "0::/other\n", "30 25 0:26 /job /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                     std::nullopt, std::nullopt},
        LocationCase{"NoUnifiedLine", "4:memory:/job\n", kUnified, std::nullopt, std::nullopt},
        LocationCase{"NoUnifiedMount", "0::/\n", "41 32 0:38 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
                     std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

class AvailableInCgroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "cgroup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "parent" / "child");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void limit(const std::string& folder, const std::string& max, const std::string& current) {
    std::ofstream(root_ / folder / "memory.max") << max << '\n';
    std::ofstream(root_ / folder / "memory.current") << current << '\n';
  }
  std::uint64_t available() { return availableInCgroup({root_, root_ / "parent" / "child"}); }

  std::filesystem::path root_;
};

TEST_F(AvailableInCgroupTest, NoLimitGivesZero) {
  EXPECT_EQ(available(), 0u);
  limit("parent/child", "max", "4096");
  limit("parent", "max", "4096");
  EXPECT_EQ(available(), 0u);
}

TEST_F(AvailableInCgroupTest, LimitMinusUsage) {
  limit("parent/child", "1000000", "250000");
  EXPECT_EQ(available(), 750000u);
}

TEST_F(AvailableInCgroupTest, TightestLevelWins) {
  limit("parent/child", "1000000", "250000");
  limit("parent", "600000", "500000");
  EXPECT_EQ(available(), 100000u);
}

TEST_F(AvailableInCgroupTest, UsageAboveLimitLeavesNothing) {
  limit("parent/child", "max", "0");
  limit("parent", "1000", "2000");
  EXPECT_EQ(available(), 0u);
}

TEST_F(AvailableInCgroupTest, LevelsAboveTheMountAreNotRead) {
  limit("parent", "600000", "500000");
  EXPECT_EQ(availableInCgroup({root_ / "parent" / "child", root_ / "parent" / "child"}), 0u);
  EXPECT_EQ(availableInCgroup({root_ / "parent" / "child", root_ / "parent"}), 0u);  // outside the mount
}

}  // namespace
}  // namespace device
