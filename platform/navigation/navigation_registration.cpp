// The library's registration with the runtime, made during static initialisation. Linked into the
// application as an object of its own, so that the linker keeps it although nothing refers to it.

#include "platform/native-modules/module_registration.h"
#include "platform/navigation/navigation_tabs_module.h"

namespace navigation {
namespace {
const framework::ModuleRegistration<NavigationTabsModule> kNavigationTabsModule;
}
}  // namespace navigation
