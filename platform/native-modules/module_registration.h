#pragma once

// Modules that libraries register with the runtime themselves, beside the application's module
// catalog: a library declares one ModuleRegistration at namespace scope, and the runtime creates
// its modules after the catalog's. Registrations happen during static initialisation and are read
// afterwards; both are safe from any thread.

#include <mutex>
#include <vector>

#include "platform/native-modules/module.h"

namespace framework {

class SelfRegisteredModules {
 public:
  static void add(ModuleEntry entry);
  // In registration order.
  static std::vector<ModuleEntry> entries();

 private:
  static SelfRegisteredModules& instance();
  std::mutex mutex_;
  std::vector<ModuleEntry> entries_;
};

// `const framework::ModuleRegistration<MyModule> kMyModule;` registers MyModule, reached under the
// name its definition declares.
template <class M>
struct ModuleRegistration {
  ModuleRegistration() { SelfRegisteredModules::add(moduleEntry<M>()); }
};

}  // namespace framework
