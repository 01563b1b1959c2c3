#include "platform/device/device.h"

#include "platform/base/shared_instances.h"
#include "platform/device/power_supply_battery_source.h"

namespace device {

Device::Device() : source_(std::make_shared<PowerSupplyBatterySource>()) {}

Device& Device::current() { return platform::SharedInstances::get<Device>(); }

float Device::batteryLevel() const { return read().level; }

BatteryState Device::batteryState() const { return read().state; }

void Device::setBatterySource(std::shared_ptr<const BatterySource> source) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
}

BatteryReading Device::read() const {
  if (!monitoring_) return {};
  std::shared_ptr<const BatterySource> source;
  {
    std::lock_guard lock(mutex_);
    source = source_;
  }
  return source ? source->read() : BatteryReading{};
}

}  // namespace device
