#pragma once

// The navigation-screens library's tab bar controller class. The library makes one inside the
// application's windows; the app's own code recognises it only by its class name.
// Main thread only, like every view controller.

#include <string>
#include <string_view>

#include "platform/ui/view_controller.h"

namespace navigation {

// Its class name, "NavigationTabBarController", is its C++ name.
class NavigationTabBarController : public ui::TabBarController {};

}  // namespace navigation
