#pragma once

// The battery as the kernel's power-supply class shows it (/sys/class/power_supply), as a desktop
// shows it: one figure for all the system's batteries (peripherals' batteries, scope "Device", are
// left out). Several batteries add up: their energy now over their energy when full (or their
// charge, where not all of them tell energy; or the mean of their capacities, where not all tell
// either); one battery reads its capacity. The state is unplugged while any battery discharges,
// else charging while any charges, else full when every one is full. Firmware that reports "Not
// charging" at full charge reads as full; below full it is plugged in and held there (a charge
// limit), which reads as charging. Without a system battery the level is -1 and the state unknown.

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
