/*
 * Decides low-power mode: a daemon answer, when there is one, decides alone. Otherwise the first
 * line of the platform profile file must read "low-power" once trailing spaces and carriage
 * returns are stripped.
 */
#include "platform/foundation/power_profile.h"

#include <fstream>

namespace foundation {

namespace {

constexpr const char* kDaemonPowerSaver = "power-saver";
constexpr const char* kPlatformLowPower = "low-power";

}  // namespace

PowerProfile::PowerProfile(std::filesystem::path platformProfile, DaemonProfile daemonProfile)
    : platformProfile_(std::move(platformProfile)), daemonProfile_(std::move(daemonProfile)) {}

bool PowerProfile::isLowPower() const {
  if (daemonProfile_) {
    if (const auto profile = daemonProfile_()) return *profile == kDaemonPowerSaver;
  }
  std::ifstream in(platformProfile_);
  std::string profile;
  // A missing or empty file yields false.
  if (!std::getline(in, profile)) return false;
  while (!profile.empty() && (profile.back() == ' ' || profile.back() == '\r')) profile.pop_back();
  return profile == kPlatformLowPower;
}

}  // namespace foundation
