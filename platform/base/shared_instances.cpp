/*
 * Holds the one process-wide registry of shared instances and empties it, destroying the instances
 * newest first.
 */
#include "platform/base/shared_instances.h"

namespace platform {

SharedInstances& SharedInstances::registry() {
  static SharedInstances instance;
  return instance;
}

void SharedInstances::clear() {
  auto& self = registry();
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> doomed;
  {
    std::lock_guard lock(self.mutex_);
    // Swapped out so that the destructors run after the lock is released.
    doomed.swap(self.instances_);
  }
  while (!doomed.empty()) doomed.pop_back();
}

}  // namespace platform
