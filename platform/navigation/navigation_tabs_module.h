#pragma once

// The navigation library's own native module, "NavigationTabs": it only declares the tab host
// view, which the JS side shows with morvasel.createView("NavigationTabs", props, onEvent). The
// library registers it with the runtime itself (navigation_registration.cpp); it is not one of the
// application's catalog entries. The definition is built on the framework's thread that asks.

#include <memory>

#include "platform/native-modules/module.h"

namespace navigation {

class NavigationTabsModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override;
};

}  // namespace navigation
