#pragma once

// The process's view of the device's thermal state and low-power mode. Both are platform state
// that only the stand-in's setters change (nominal and off at first); a change posts its
// notification through the default notification centre, on the thread that made it, with the
// process information as the sender. Every function may be called from any thread.

#include <mutex>

namespace foundation {

inline constexpr const char* kThermalStateDidChangeNotification = "NSProcessInfoThermalStateDidChangeNotification";
inline constexpr const char* kPowerStateDidChangeNotification = "NSProcessInfoPowerStateDidChangeNotification";

// Any other value of the underlying integer may be set too and is kept as it is.
enum class ThermalState : int { Nominal = 0, Fair = 1, Serious = 2, Critical = 3 };

class ProcessInfo {
 public:
  static ProcessInfo& processInfo();

  ThermalState thermalState() const;
  bool isLowPowerModeEnabled() const;

  // Control interface: setting the value a property already has posts nothing.
  void setThermalState(ThermalState state);
  void setLowPowerModeEnabled(bool enabled);

 private:
  mutable std::mutex mutex_;
  ThermalState thermalState_ = ThermalState::Nominal;
  bool lowPowerModeEnabled_ = false;
};

}  // namespace foundation
