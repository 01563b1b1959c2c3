// Main thread only.

#include "modules/tab-bar/bottom_scroll_owner.h"

namespace tabbar {

// The owner returned is whichever controller's contentScrollView answered first, not necessarily
// the root passed in; the scroll view comes paired with that same controller.
std::optional<ScrollOwner> findBottomScrollOwner(const std::shared_ptr<ui::ViewController>& controller) {
  if (auto scrollView = controller->contentScrollView(ui::kEdgeBottom)) return ScrollOwner{controller, scrollView};
  for (const auto& child : controller->childViewControllers()) {
    if (auto found = findBottomScrollOwner(child)) return found;
  }
  return std::nullopt;
}

}  // namespace tabbar
