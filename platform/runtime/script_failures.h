#pragma once

// Failures of the JavaScript side that the application cannot go on from: a bundle that is
// missing or does not run, no entry component, an error left uncaught. Reported from any thread;
// a headless application loop ends once there is one, with kScriptFailureStatus. One count per
// platform environment.

#include <atomic>
#include <cstddef>

#include "platform/base/shared_instances.h"

namespace runtime {

inline constexpr int kScriptFailureStatus = 1;

class ScriptFailures {
 public:
  static ScriptFailures& shared() { return platform::SharedInstances::get<ScriptFailures>(); }

  void report() { count_.fetch_add(1, std::memory_order_acq_rel); }
  std::size_t count() const { return count_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::size_t> count_{0};
};

}  // namespace runtime
