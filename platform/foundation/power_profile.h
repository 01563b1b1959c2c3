#pragma once

// Low-power mode from the machine's power profile, as the desktop's power mode switch sets it:
// power-profiles-daemon's active profile "power-saver" where the daemon answers on the system bus;
// otherwise the ACPI platform profile (/sys/firmware/acpi/platform_profile) "low-power". Any other
// profile, or neither being there, is off. Read afresh on every call, from any thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace foundation {

class PowerProfile {
 public:
  static constexpr const char* kDefaultPlatformProfile = "/sys/firmware/acpi/platform_profile";
  // The daemon's active profile, or none when it does not answer.
  using DaemonProfile = std::function<std::optional<std::string>()>;

  explicit PowerProfile(std::filesystem::path platformProfile = kDefaultPlatformProfile,
                        DaemonProfile daemonProfile = nullptr);
  bool isLowPower() const;

 private:
  std::filesystem::path platformProfile_;
  DaemonProfile daemonProfile_;
};

}  // namespace foundation
