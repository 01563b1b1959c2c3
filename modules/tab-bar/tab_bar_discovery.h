#pragma once

// Finding the navigation library's tab bar controller in the application's windows, afresh on
// every call: nothing is cached. Main thread only; reads the user-interface objects and changes
// nothing.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace tabbar {

// The navigation library's tab bar controller class name; a controller whose class name contains
// it (case-sensitively) is the library's.
inline constexpr std::string_view tabBarControllerClassFragment = "NavigationTabBarController";

using TabBarControllerList = std::vector<std::shared_ptr<ui::TabBarController>>;
using WindowList = std::vector<std::shared_ptr<ui::Window>>;

// The library's tab bar controller of the highest-level visible window of the connected window
// scenes, or null.
std::shared_ptr<ui::TabBarController> findTabBarController();

// Appends every tab bar controller of the tree below the controller (itself included): a node
// before what is below it, its presented controller before its children.
void collectTabBarControllers(const std::shared_ptr<ui::ViewController>& controller,
                              TabBarControllerList& candidates);

// Highest window level first; windows of equal level keep their order.
void sortWindowsByLevel(WindowList& windows);

}  // namespace tabbar
