#include "platform/navigation/navigation_tab_bar_controller.h"

namespace navigation {
namespace {
constexpr const char* kClassName = "NavigationTabBarController";
}

std::string_view NavigationTabBarController::className() const { return kClassName; }

}  // namespace navigation
