#pragma once

// The battery as the kernel's power-supply class shows it (/sys/class/power_supply): the first
// system battery in name order. Without one the level is -1 and the state unknown.

#include <filesystem>

#include "platform/device/battery_source.h"

namespace device {

class PowerSupplyBatterySource : public BatterySource {
 public:
  static constexpr const char* kDefaultRoot = "/sys/class/power_supply";

  explicit PowerSupplyBatterySource(std::filesystem::path root = kDefaultRoot) : root_(std::move(root)) {}
  BatteryReading read() const override;

 private:
  std::filesystem::path root_;
};

}  // namespace device
