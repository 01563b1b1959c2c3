#pragma once

// The navigation-screens library's tab bar controller class. The library makes one inside the
// application's windows when the JS side shows its tabs; the app's own code recognises it only by
// its class name. Main thread only, like every view controller.
//
// With tabs set, each tab is a child controller whose view holds a scroll view, registered as its
// content scroll view for the bottom edge, and the tab bar shows one of two forms, each a direct
// subview of the bar: the full form, one button element per tab with the tab's icon in an image
// view at the icon's size in points (an empty image view when its file does not decode), and the
// minimized form, a single button element. With minimize-on-scroll-down the bar minimizes when the
// selected tab's bottom-edge content scroll view scrolls down and expands when it is back at the
// top; a scroll view that is not (or no longer) registered for the bottom edge of the selected tab
// drives nothing.
//
// What the real library and platform do that this stand-in does not: titles are kept but never
// drawn; there is no layout of buttons beyond their icons, no tap handling or tab switching by
// touch, no animation between the forms, no "more" tab, no badges, and minimizing follows only the
// offset's direction and whether it is back at the top, not the distance scrolled.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/observation.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace navigation {

struct TabItem {
  std::string title;
  std::string icon;  // a file path
};

enum class MinimizeBehavior { Never, OnScrollDown };

class NavigationTabBarController : public ui::TabBarController {
 public:
  // Replaces the tabs: a child controller per tab, the first one selected, and the bar's two forms
  // in their full state.
  void setTabs(const std::vector<TabItem>& tabs);
  const std::vector<TabItem>& tabs() const { return tabs_; }
  void setMinimizeBehavior(MinimizeBehavior behavior) { minimizeBehavior_ = behavior; }
  MinimizeBehavior minimizeBehavior() const { return minimizeBehavior_; }

  // The scroll view that a tab's screen shows (whether or not it is registered for an edge).
  std::shared_ptr<ui::ScrollView> scrollViewOfTab(std::size_t index) const;
  std::shared_ptr<ui::ScrollView> selectedScrollView() const;

  // The forms; nothing before tabs are set.
  const std::shared_ptr<ui::View>& fullForm() const { return fullForm_; }
  const std::shared_ptr<ui::View>& minimizedForm() const { return minimizedForm_; }
  const std::vector<std::shared_ptr<ui::ImageView>>& iconViews() const { return iconViews_; }
  bool isMinimized() const { return minimized_; }

 private:
  struct TabScreen {
    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<ui::ScrollView> scrollView;
    double lastOffsetY = 0;
    foundation::Observation offsetObservation;
  };

  void buildForms();
  void scrolled(std::size_t index);
  void setMinimized(bool minimized);

  std::vector<TabItem> tabs_;
  MinimizeBehavior minimizeBehavior_ = MinimizeBehavior::Never;
  std::vector<TabScreen> screens_;
  std::shared_ptr<ui::View> fullForm_;
  std::shared_ptr<ui::View> minimizedForm_;
  std::vector<std::shared_ptr<ui::ImageView>> iconViews_;
  bool minimized_ = false;
};

}  // namespace navigation
