#include "platform/device/power_supply_battery_source.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace device {

namespace {

std::optional<std::string> attribute(const std::filesystem::path& supply, const char* name) {
  std::ifstream in(supply / name);
  std::string value;
  if (!std::getline(in, value)) return std::nullopt;
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
  return value;
}

// A peripheral's battery (a mouse, a headset) has the scope "Device"; only the system's counts.
bool isSystemBattery(const std::filesystem::path& supply) {
  return attribute(supply, "type") == "Battery" && attribute(supply, "scope") != "Device" &&
         attribute(supply, "present") != "0";
}

float level(const std::filesystem::path& supply) {
  const auto capacity = attribute(supply, "capacity");
  int percent = -1;
  if (!capacity || std::from_chars(capacity->data(), capacity->data() + capacity->size(), percent).ec != std::errc() ||
      percent < 0 || percent > 100) {
    return -1;
  }
  return static_cast<float>(percent) / 100.0f;
}

BatteryState state(const std::filesystem::path& supply) {
  const auto status = attribute(supply, "status");
  if (status == "Discharging") return BatteryState::Unplugged;
  // "Not charging" is on external power but held below full (a charge limit): plugged in and
  // not full, which is what charging means to the app.
  if (status == "Charging" || status == "Not charging") return BatteryState::Charging;
  if (status == "Full") return BatteryState::Full;
  return BatteryState::Unknown;
}

}  // namespace

BatteryReading PowerSupplyBatterySource::read() const {
  std::vector<std::filesystem::path> supplies;
  std::error_code error;
  for (std::filesystem::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
    supplies.push_back(it->path());
  }
  std::sort(supplies.begin(), supplies.end());
  for (const auto& supply : supplies) {
    if (isSystemBattery(supply)) return {level(supply), state(supply)};
  }
  return {};
}

}  // namespace device
