/*
 * Keeps the thermal state and low-power mode as last read from replaceable sources, and posts a
 * notification when a read finds a change. A handler on both notification names counts how many
 * names have observers. The first observed name triggers a silent refresh and starts polls on the
 * main queue; each poll refreshes with posts and schedules the next until the count returns to
 * zero. mutex_ guards the sources, cached values, count and pending poll, but sources are called
 * and posts are sent without holding it.
 */
#include "platform/foundation/process_info.h"

#include "platform/base/shared_instances.h"
#include "platform/dispatch/main_queue.h"
#include "platform/dispatch/work_item.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/power_profile.h"
#include "platform/foundation/power_profiles_daemon.h"
#include "platform/foundation/thermal_zones.h"

namespace foundation {

// The defaults capture their readers by value; the power profile asks the daemon first and falls
// back to the platform file.
ProcessInfo::ProcessInfo()
    : thermalSource_([zones = ThermalZones()] { return zones.read(); }),
      lowPowerSource_([profile = PowerProfile(PowerProfile::kDefaultPlatformProfile, powerProfilesDaemonActiveProfile)] {
        return profile.isLowPower();
      }) {
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {kThermalStateDidChangeNotification, kPowerStateDidChangeNotification}) {
    center.setObservationHandler(name, [this](bool observed) { this->observed(observed); });
  }
}

ProcessInfo::~ProcessInfo() {
  // The centre outlives the process information: it was made first.
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {kThermalStateDidChangeNotification, kPowerStateDidChangeNotification}) {
    // Handlers are cleared before the pending poll is cancelled, so no observer change can restart
    // polling during destruction.
    center.setObservationHandler(name, nullptr);
  }
  std::lock_guard lock(mutex_);
  if (nextPoll_) nextPoll_->cancel();
}

ProcessInfo& ProcessInfo::processInfo() { return platform::SharedInstances::get<ProcessInfo>(); }

ThermalState ProcessInfo::thermalState() const { return refreshThermal(true); }

bool ProcessInfo::isLowPowerModeEnabled() const { return refreshLowPower(true); }

void ProcessInfo::setThermalSource(ThermalSource source) {
  {
    std::lock_guard lock(mutex_);
    thermalSource_ = std::move(source);
  }
  refreshThermal(true);
}

void ProcessInfo::setLowPowerSource(LowPowerSource source) {
  {
    std::lock_guard lock(mutex_);
    lowPowerSource_ = std::move(source);
  }
  refreshLowPower(true);
}

void ProcessInfo::setThermalState(ThermalState state) {
  setThermalSource([state] { return state; });
}

void ProcessInfo::setLowPowerModeEnabled(bool enabled) {
  setLowPowerSource([enabled] { return enabled; });
}

bool ProcessInfo::isPolling() const {
  std::lock_guard lock(mutex_);
  return nextPoll_ != nullptr;
}

// From the notification centre, on the thread that added or removed an observer.
void ProcessInfo::observed(bool observed) {
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    observedNames_ += observed ? 1 : -1;
    // Trace: thermal observed gives 1 and starts polling; power observed gives 2 and does nothing.
    // One name losing its last observer gives 1 and polling goes on; the other then gives 0 and
    // the pending poll is cancelled.
    if (observedNames_ == 1 && observed) {
      start = true;
    } else if (observedNames_ == 0 && nextPoll_) {
      nextPoll_->cancel();
      nextPoll_.reset();
    }
  }
  if (!start) return;
  refreshThermal(false);
  refreshLowPower(false);
  schedulePoll();
}

void ProcessInfo::schedulePoll() {
  // The item is made outside the lock. If observing ended meanwhile it is dropped; otherwise any
  // earlier pending poll is cancelled, so at most one waits.
  auto item = dispatch::WorkItem::make([this] { poll(); });
  {
    std::lock_guard lock(mutex_);
    if (observedNames_ == 0) return;
    if (nextPoll_) nextPoll_->cancel();
    nextPoll_ = item;
  }
  dispatch::MainQueue::main().asyncAfter(kPollIntervalSeconds, item);
}

// On the main thread.
void ProcessInfo::poll() {
  refreshThermal(true);
  refreshLowPower(true);
  schedulePoll();
}

ThermalState ProcessInfo::refreshThermal(bool post) const {
  ThermalSource source;
  {
    std::lock_guard lock(mutex_);
    source = thermalSource_;
  }
  // Read without the lock: the machine's files, or a test's source, may take their time.
  const ThermalState state = source ? source() : ThermalState::Nominal;
  {
    std::lock_guard lock(mutex_);
    // A null source reads as Nominal. An equal value returns without posting, and the compare and
    // store happen under one lock.
    if (thermalState_ == state) return state;
    thermalState_ = state;
  }
  // Posting after the lock is released lets an observer that runs during post call back into
  // ProcessInfo.
  if (post) NotificationCenter::defaultCenter().post(kThermalStateDidChangeNotification, this);
  return state;
}

bool ProcessInfo::refreshLowPower(bool post) const {
  LowPowerSource source;
  {
    std::lock_guard lock(mutex_);
    source = lowPowerSource_;
  }
  const bool enabled = source && source();
  {
    std::lock_guard lock(mutex_);
    if (lowPowerModeEnabled_ == enabled) return enabled;
    lowPowerModeEnabled_ = enabled;
  }
  if (post) NotificationCenter::defaultCenter().post(kPowerStateDidChangeNotification, this);
  return enabled;
}

}  // namespace foundation
