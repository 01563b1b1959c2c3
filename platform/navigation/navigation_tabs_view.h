#pragma once

// The native view behind the library's "NavigationTabs" component. Showing it puts the library's
// tab bar controller into the key window's controller tree (a child of the window's root view
// controller, its view inside this view, which joins the root controller's view), as the real
// library does when its tab host is mounted; tearing it down takes both out again.
//
// Beside the real component's props ("tabs", "selectedIndex", "minimizeBehavior") it has a
// stand-in control and a stand-in event, so that bundles and tests can see what other code does to
// the bar: the prop "contentOffset" scrolls the selected tab's content to that vertical offset, as
// a finger would, and "onTabBarChange" reports the bar's state after it changed: "form" ("full" or
// "minimized"), "alpha", "accessibilityElementsHidden" and "overlays" (the number of subviews
// placed over the tab icons). A report is sent once the main queue turns after a change, and only
// when the state differs from the last one sent.
//
// Main thread: creation, props, reports and tearDown; the event reaches the JS side on its thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/observation.h"
#include "platform/native-modules/conversion.h"
#include "platform/native-modules/native_view.h"
#include "platform/navigation/navigation_tab_bar_controller.h"

namespace navigation {

inline constexpr const char* kTabsModuleName = "NavigationTabs";
inline constexpr const char* kTabsProp = "tabs";
inline constexpr const char* kSelectedIndexProp = "selectedIndex";
inline constexpr const char* kMinimizeBehaviorProp = "minimizeBehavior";
inline constexpr const char* kContentOffsetProp = "contentOffset";
inline constexpr const char* kTabBarChangeEvent = "onTabBarChange";
inline constexpr const char* kOnScrollDown = "onScrollDown";

// One entry of the "tabs" prop.
struct TabProp {
  std::string title;
  std::string icon;

  static auto fields() {
    return framework::fields(framework::field("title", &TabProp::title), framework::field("icon", &TabProp::icon));
  }
};

class NavigationTabsView : public framework::NativeView {
 public:
  using NativeView::NativeView;

  void didCreate() override;
  void tearDown() override;

  void setTabs(const std::vector<TabProp>& tabs);
  void setSelectedIndex(std::int64_t index);
  void setMinimizeBehavior(const std::string& behavior);
  void setContentOffset(double y);

  const std::shared_ptr<NavigationTabBarController>& controller() const { return controller_; }

 private:
  struct BarState {
    bool minimized;
    double alpha;
    bool accessibilityElementsHidden;
    std::int64_t overlays;
    bool operator==(const BarState&) const = default;
  };

  void observeBar();
  void scheduleReport();
  void report();
  BarState currentState() const;

  std::shared_ptr<NavigationTabBarController> controller_;
  std::int64_t selectedIndex_ = 0;
  std::vector<foundation::Observation> observations_;
  bool reportQueued_ = false;
  std::optional<BarState> lastSent_;
  const framework::EventDispatcher onTabBarChange{kTabBarChangeEvent};
};

}  // namespace navigation
