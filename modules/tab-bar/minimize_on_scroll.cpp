// Parking and re-arming minimize-on-scroll: taking the selected tab's bottom-edge content scroll
// view away from its controller, and giving it back. Main thread only: both bodies run there
// through runOnMainSync, and parkedOwner and parkedScrollView are touched nowhere else.

#include "modules/tab-bar/bottom_scroll_owner.h"
#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/tab-bar/tab_bar_discovery.h"

namespace tabbar {
namespace {

// The owner of the selected tab's bottom-edge content scroll view, searched afresh.
std::optional<ScrollOwner> findSelectedTabScrollOwner() {
  auto controller = findTabBarController();
  if (!controller) return std::nullopt;
  auto selected = controller->selectedViewController();
  if (!selected) return std::nullopt;
  return findBottomScrollOwner(selected);
}

}  // namespace

bool MorvaselTabBarModule::parkMinimize() {
  auto found = findSelectedTabScrollOwner();
  if (!found) return false;
  // Replaces any pair remembered before; that owner stays cleared.
  parkedOwner = found->owner;
  parkedScrollView = found->scrollView;
  found->owner->setContentScrollView(nullptr, ui::kEdgeAll);
  return true;
}

bool MorvaselTabBarModule::rearmMinimize() {
  auto owner = parkedOwner.lock();
  auto scrollView = parkedScrollView.lock();
  if (owner && scrollView) {
    // Given back to the remembered owner, even when it has left the selected tab since.
    parkedOwner.reset();
    parkedScrollView.reset();
    owner->setContentScrollView(scrollView, ui::kEdgeAll);
    return true;
  }
  // Nothing remembered, or half of it gone: register the current pair anew, leaving the fields.
  auto found = findSelectedTabScrollOwner();
  if (!found) return false;
  found->owner->setContentScrollView(nullptr, ui::kEdgeAll);
  found->owner->setContentScrollView(found->scrollView, ui::kEdgeAll);
  return true;
}

}  // namespace tabbar
