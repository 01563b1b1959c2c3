#pragma once

// Where the device's battery figures come from: the machine's power supplies, or a settable source
// that tests fill in. Sources are read from any thread.

#include <mutex>

namespace device {

enum class BatteryState : int { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

struct BatteryReading {
  float level = -1;  // 0 to 1; negative when it cannot be told
  BatteryState state = BatteryState::Unknown;
  bool operator==(const BatteryReading&) const = default;
};

class BatterySource {
 public:
  virtual ~BatterySource() = default;
  virtual BatteryReading read() const = 0;
};

class SettableBatterySource : public BatterySource {
 public:
  explicit SettableBatterySource(BatteryReading reading = {}) : reading_(reading) {}
  BatteryReading read() const override {
    std::lock_guard lock(mutex_);
    return reading_;
  }
  void set(BatteryReading reading) {
    std::lock_guard lock(mutex_);
    reading_ = reading;
  }

 private:
  mutable std::mutex mutex_;
  BatteryReading reading_;
};

}  // namespace device
