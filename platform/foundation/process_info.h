#pragma once

// The process's view of the device's thermal state and low-power mode, read from the machine:
// the thermal state from the thermal zones (thermal_zones.h says how), low-power mode from the
// power profile (power_profile.h). Every read is fresh; a read that finds a value different from
// the last one posts its notification through the default notification centre, with the process
// information as the sender. While either notification has observers the machine is polled on the
// main queue every kPollIntervalSeconds, so that a change is posted even when nobody asks; when
// observing starts the values are taken as they are, without a post, so that a change from before
// is not reported as new.
//
// Every function may be called from any thread; polls and their posts run on the main thread.

#include <functional>
#include <memory>
#include <mutex>

namespace dispatch {
class WorkItem;
}

namespace foundation {

inline constexpr const char* kThermalStateDidChangeNotification = "NSProcessInfoThermalStateDidChangeNotification";
inline constexpr const char* kPowerStateDidChangeNotification = "NSProcessInfoPowerStateDidChangeNotification";

// Any other value of the underlying integer may be set too and is kept as it is.
enum class ThermalState : int { Nominal = 0, Fair = 1, Serious = 2, Critical = 3 };

class ProcessInfo {
 public:
  using ThermalSource = std::function<ThermalState()>;
  using LowPowerSource = std::function<bool()>;
  static constexpr double kPollIntervalSeconds = 2.0;

  // The machine's thermal zones and power profile.
  ProcessInfo();
  ~ProcessInfo();
  ProcessInfo(const ProcessInfo&) = delete;
  ProcessInfo& operator=(const ProcessInfo&) = delete;

  static ProcessInfo& processInfo();

  ThermalState thermalState() const;
  bool isLowPowerModeEnabled() const;

  // Control interface. Other sources (fixture trees in tests); they are read at once, and a value
  // that differs from the last one is posted.
  void setThermalSource(ThermalSource source);
  void setLowPowerSource(LowPowerSource source);
  // Fixed values in place of the machine's: setting the value a property already has posts nothing.
  void setThermalState(ThermalState state);
  void setLowPowerModeEnabled(bool enabled);
  bool isPolling() const;

 private:
  void observed(bool observed);
  void schedulePoll();
  void poll();
  ThermalState refreshThermal(bool post) const;
  bool refreshLowPower(bool post) const;

  mutable std::mutex mutex_;
  ThermalSource thermalSource_;
  LowPowerSource lowPowerSource_;
  mutable ThermalState thermalState_ = ThermalState::Nominal;
  mutable bool lowPowerModeEnabled_ = false;
  int observedNames_ = 0;
  std::shared_ptr<dispatch::WorkItem> nextPoll_;
};

}  // namespace foundation
