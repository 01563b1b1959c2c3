#pragma once

// Finding the view controller that registers a content scroll view for the bottom edge, the one
// that ties the tab bar's minimizing to scrolling. Main thread only; reads and changes nothing.

#include <memory>
#include <optional>

#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace tabbar {

struct ScrollOwner {
  std::shared_ptr<ui::ViewController> owner;
  std::shared_ptr<ui::ScrollView> scrollView;
};

// The controller itself first, then its children in order, depth first; presented controllers are
// not searched. Nothing when no controller in the tree has a bottom-edge content scroll view.
std::optional<ScrollOwner> findBottomScrollOwner(const std::shared_ptr<ui::ViewController>& controller);

}  // namespace tabbar
