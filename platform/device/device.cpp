/*
 * Reads the battery through a replaceable source, keeping one reading that the level and the state
 * may each use once before the source is read again.
 */
#include "platform/device/device.h"

#include "platform/base/shared_instances.h"
#include "platform/device/power_supply_battery_source.h"

namespace device {

Device::Device() : source_(std::make_shared<PowerSupplyBatterySource>()) {}

Device& Device::current() { return platform::SharedInstances::get<Device>(); }

float Device::batteryLevel() const { return take(true).level; }

BatteryState Device::batteryState() const { return take(false).state; }

void Device::setBatterySource(std::shared_ptr<const BatterySource> source) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
  // Dropped so that the next call reads the new source.
  reading_.reset();
}

BatteryReading Device::take(bool level) const {
  if (!monitoring_) return {};
  std::lock_guard lock(mutex_);
  bool& taken = level ? levelTaken_ : stateTaken_;
  // For level, state, level: the third call finds levelTaken_ set, reads afresh and clears both
  // flags.
  if (!reading_ || taken) {
    reading_ = source_ ? source_->read() : BatteryReading{};
    levelTaken_ = stateTaken_ = false;
  }
  taken = true;
  return *reading_;
}

}  // namespace device
