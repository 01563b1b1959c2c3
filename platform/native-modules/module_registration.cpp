/*
 * Gathers module entries in one function-local static registry under a mutex, built on first use
 * even during static initialisation; entries() returns a copy.
 */
#include "platform/native-modules/module_registration.h"

#include <utility>

namespace framework {

SelfRegisteredModules& SelfRegisteredModules::instance() {
  static SelfRegisteredModules registry;
  return registry;
}

void SelfRegisteredModules::add(ModuleEntry entry) {
  auto& self = instance();
  std::lock_guard lock(self.mutex_);
  self.entries_.push_back(std::move(entry));
}

std::vector<ModuleEntry> SelfRegisteredModules::entries() {
  auto& self = instance();
  std::lock_guard lock(self.mutex_);
  return self.entries_;
}

}  // namespace framework
