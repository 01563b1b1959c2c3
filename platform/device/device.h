#pragma once

// The current device's battery. Level and state read as unknown (-1, Unknown) until battery
// monitoring is switched on; after that they come from the battery source. A reading serves one
// call of each: the level and the state asked for one after the other (in either order) come from
// the same reading, and asking for the same one again reads afresh.
// Every function may be called from any thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/device/battery_source.h"

namespace device {

class Device {
 public:
  Device();

  static Device& current();

  void setBatteryMonitoringEnabled(bool enabled) { monitoring_ = enabled; }
  bool isBatteryMonitoringEnabled() const { return monitoring_; }
  float batteryLevel() const;
  BatteryState batteryState() const;

  // Tests put a settable source here in place of the machine's power supplies.
  void setBatterySource(std::shared_ptr<const BatterySource> source);

 private:
  BatteryReading take(bool level) const;

  std::atomic<bool> monitoring_{false};
  mutable std::mutex mutex_;
  std::shared_ptr<const BatterySource> source_;
  mutable std::optional<BatteryReading> reading_;
  mutable bool levelTaken_ = false;
  mutable bool stateTaken_ = false;
};

}  // namespace device
