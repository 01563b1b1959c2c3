#pragma once

// The framework runtimes of this platform environment, held weakly, so that the application loop
// can tell whether the JavaScript side still has work in hand (a task on its thread, an
// asynchronous function or observing handler on a framework queue). Any thread.

#include <memory>
#include <mutex>
#include <vector>

namespace framework {

class Runtime;

class LiveRuntimes {
 public:
  static LiveRuntimes& shared();

  void add(const std::shared_ptr<Runtime>& runtime);
  // True when no live runtime has work queued or running off the main thread.
  bool allIdle();

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<Runtime>> runtimes_;
};

}  // namespace framework
