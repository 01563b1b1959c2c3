#pragma once

// Test helper: records volume reports from whichever thread makes them, and lets the test thread
// wait for them.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/observation.h"

namespace audio {

class VolumeRecorder {
 public:
  struct Report {
    std::optional<float> newValue;
    std::thread::id thread;
  };

  auto callback() {
    return [this](const foundation::ObservedChange<float>& change) {
      // Notified under the lock: the waiting test may destroy the recorder as soon as it wakes.
      std::lock_guard lock(mutex_);
      reports_.push_back({change.newValue, std::this_thread::get_id()});
      changed_.notify_all();
    };
  }

  // Waits until at least `count` reports have come; false if they do not come in a long while.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return reports_.size() >= count; });
  }

  std::vector<Report> reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

  std::vector<std::optional<float>> values() const {
    std::lock_guard lock(mutex_);
    std::vector<std::optional<float>> values;
    for (const auto& report : reports_) values.push_back(report.newValue);
    return values;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Report> reports_;
};

}  // namespace audio
