/*
 * Runs isLowPower over a table of platform file contents and daemon answers, each case in its own
 * temporary folder. It checks that only the saving profile, from whichever source decides, turns
 * low-power on.
 */
#include "platform/foundation/power_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/base/testing/temp_folder.h"

namespace foundation {
namespace {

struct ProfileCase {
  std::string name;
  std::optional<std::string> platformProfile;  // none: no such file
  std::optional<std::string> daemonProfile;    // none: no daemon answers
  bool lowPower;
};

class PowerProfileTest : public ::testing::TestWithParam<ProfileCase> {
 protected:
  platform::testing::TempFolder root_;
};

TEST_P(PowerProfileTest, LowPowerOnlyInTheSavingProfile) {
  const auto& c = GetParam();
  const auto file = root_.path() / "platform_profile";
  // The file is written only when the case has a profile, with a trailing newline that getline
  // drops; otherwise the file does not exist.
  if (c.platformProfile) std::ofstream(file) << *c.platformProfile << '\n';
  // The lambda returns the case's answer on every call, so an empty optional acts as a daemon that
  // does not answer.
  PowerProfile profile(file, [&] { return c.daemonProfile; });
  EXPECT_EQ(profile.isLowPower(), c.lowPower);
}

// The last argument turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Profiles, PowerProfileTest,
    ::testing::Values(ProfileCase{"PlatformLowPower", "low-power", {}, true},
                      ProfileCase{"PlatformCool", "cool", {}, false},
                      ProfileCase{"PlatformQuiet", "quiet", {}, false},
                      ProfileCase{"PlatformBalanced", "balanced", {}, false},
                      ProfileCase{"PlatformBalancedPerformance", "balanced-performance", {}, false},
                      ProfileCase{"PlatformPerformance", "performance", {}, false},
                      ProfileCase{"PlatformCustom", "custom", {}, false},
                      ProfileCase{"NoPlatformProfile", {}, {}, false},
                      ProfileCase{"DaemonPowerSaver", "balanced", "power-saver", true},
                      ProfileCase{"DaemonPowerSaverWithoutPlatformProfile", {}, "power-saver", true},
                      // The daemon's choice is what the desktop shows, whatever the firmware says.
                      ProfileCase{"DaemonBalancedOverPlatformLowPower", "low-power", "balanced", false},
                      ProfileCase{"DaemonPerformance", {}, "performance", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace foundation
