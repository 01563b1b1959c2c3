#include "platform/foundation/process_info.h"

#include "platform/base/shared_instances.h"
#include "platform/foundation/notification_center.h"

namespace foundation {

ProcessInfo& ProcessInfo::processInfo() { return platform::SharedInstances::get<ProcessInfo>(); }

ThermalState ProcessInfo::thermalState() const {
  std::lock_guard lock(mutex_);
  return thermalState_;
}

bool ProcessInfo::isLowPowerModeEnabled() const {
  std::lock_guard lock(mutex_);
  return lowPowerModeEnabled_;
}

void ProcessInfo::setThermalState(ThermalState state) {
  {
    std::lock_guard lock(mutex_);
    if (thermalState_ == state) return;
    thermalState_ = state;
  }
  // Posted without the lock: observers on this thread read the new state.
  NotificationCenter::defaultCenter().post(kThermalStateDidChangeNotification, this);
}

void ProcessInfo::setLowPowerModeEnabled(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    if (lowPowerModeEnabled_ == enabled) return;
    lowPowerModeEnabled_ = enabled;
  }
  NotificationCenter::defaultCenter().post(kPowerStateDidChangeNotification, this);
}

}  // namespace foundation
