/*
 * Controllers own their children strongly and know their parent weakly; adding a child first takes
 * it from any old parent. The root view is built by the virtual loadView on the first view() call.
 * Content scroll views are kept weakly, one map entry per single edge bit. A TabBarController
 * places its tab bar along the bottom of a screen-sized root view, and its selected index is
 * checked against the children only when read.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>

#include "platform/ui/main_thread.h"
#include "platform/ui/screen.h"

namespace ui {

std::shared_ptr<View> ViewController::view() {
  requireMainThread("ui::ViewController::view");
  if (!view_) view_ = loadView();
  return view_;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  requireMainThread("ui::ViewController::addChildViewController");
  // Null and self are ignored.
  if (!child || child.get() == this) return;
  child->removeFromParentViewController();
  children_.push_back(child);
  child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
  requireMainThread("ui::ViewController::removeFromParentViewController");
  auto parent = parent_.lock();
  if (!parent) return;
  // Keeps the child alive while it is erased from the parent's list, which may hold the last
  // reference.
  auto self = shared_from_this();
  std::erase(parent->children_, self);
  parent_.reset();
}

std::shared_ptr<ScrollView> ViewController::contentScrollView(unsigned edge) const {
  requireMainThread("ui::ViewController::contentScrollView");
  auto found = contentScrollViews_.find(edge);
  return found == contentScrollViews_.end() ? nullptr : found->second.lock();
}

void ViewController::setContentScrollView(const std::shared_ptr<ScrollView>& scrollView, unsigned edges) {
  requireMainThread("ui::ViewController::setContentScrollView");
  // Each set bit gets its own entry, so kEdgeAll fills four entries; a null scroll view stores an
  // entry that reads back as null.
  for (unsigned bit : {kEdgeTop, kEdgeLeading, kEdgeBottom, kEdgeTrailing}) {
    if (edges & bit) contentScrollViews_[bit] = scrollView;
  }
}

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

std::shared_ptr<View> TabBarController::loadView() {
  const Rect screen = Screen::main().bounds();
  auto root = std::make_shared<View>(screen);
  // On the default 390x844 screen, the bar frame is (0, 761, 390, 83).
  const double barHeight = 83;
  tabBar_->setFrame(makeRect(0, screen.height() - barHeight, screen.width(), barHeight));
  root->addSubview(tabBar_);
  return root;
}

void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers) {
  requireMainThread("ui::TabBarController::setViewControllers");
  // A copy: each removal changes the list.
  const auto previous = childViewControllers();
  for (const auto& child : previous) child->removeFromParentViewController();
  for (const auto& controller : controllers) addChildViewController(controller);
  selectedIndex_ = 0;
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  requireMainThread("ui::TabBarController::selectedViewController");
  const auto& children = childViewControllers();
  // Any index at or past the number of children, including any index on an empty list, yields
  // null.
  return selectedIndex_ < children.size() ? children[selectedIndex_] : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
  requireMainThread("ui::TabBarController::setSelectedIndex");
  selectedIndex_ = index;
}

}  // namespace ui
