/*
 * Holds every added runtime weakly, pruning expired ones on each add, and reports whether each
 * runtime still alive is idle, asking them outside the lock.
 */
#include "platform/native-modules/live_runtimes.h"

#include "platform/base/shared_instances.h"
#include "platform/native-modules/runtime.h"

namespace framework {

LiveRuntimes& LiveRuntimes::shared() { return platform::SharedInstances::get<LiveRuntimes>(); }

void LiveRuntimes::add(const std::shared_ptr<Runtime>& runtime) {
  std::lock_guard lock(mutex_);
  std::erase_if(runtimes_, [](const auto& weak) { return weak.expired(); });
  runtimes_.push_back(runtime);
}

bool LiveRuntimes::allIdle() {
  std::vector<std::shared_ptr<Runtime>> live;
  {
    std::lock_guard lock(mutex_);
    for (const auto& weak : runtimes_) {
      if (auto runtime = weak.lock()) live.push_back(std::move(runtime));
    }
  }
  // The runtimes were made strong under the mutex and are asked here without it, so a slow isIdle
  // never holds up add.
  for (const auto& runtime : live) {
    if (!runtime->isIdle()) return false;
  }
  return true;
}

}  // namespace framework
