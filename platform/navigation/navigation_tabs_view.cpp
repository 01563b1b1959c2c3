// Main thread only.

#include "platform/navigation/navigation_tabs_view.h"

#include "platform/dispatch/main_queue.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace navigation {
namespace {
constexpr auto kNoOptions = foundation::ObservingOptions::None;
// These are the values sent in the report's "form" field.
constexpr const char* kFullForm = "full";
constexpr const char* kMinimizedForm = "minimized";
}  // namespace

void NavigationTabsView::didCreate() {
  // Every setter and report dereferences controller_ without a check, so this must run before any
  // prop is applied.
  controller_ = std::make_shared<NavigationTabBarController>();
  auto content = controller_->view();
  setFrame(ui::Screen::main().bounds());
  content->setFrame(bounds());
  // The content view fills this view, which fills the main screen; the mask keeps it matched if
  // this view is resized.
  content->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
  addSubview(content);
  // Mounted into the key window; without one the tabs exist but are shown nowhere.
  if (auto window = ui::Application::shared().keyWindow()) {
    if (auto root = window->rootViewController()) {
      root->addChildViewController(controller_);
      // shared_from_this requires that the framework owns this view through a shared_ptr.
      root->view()->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
    }
  }
  // No tabs exist yet, so only the bar's alpha and hidden flag are observed here. setTabs observes
  // again to cover the forms and icons it creates.
  observeBar();
}

void NavigationTabsView::tearDown() {
  // The observations are ended first, so taking the views out schedules no further reports.
  observations_.clear();
  controller_->removeFromParentViewController();
  removeFromSuperview();
}

void NavigationTabsView::setTabs(const std::vector<TabProp>& tabs) {
  std::vector<TabItem> items;
  for (const auto& tab : tabs) items.push_back({tab.title, tab.icon});
  controller_->setTabs(items);
  // The selection may have come before the tabs.
  setSelectedIndex(selectedIndex_);
  observeBar();
  // A report is queued even if no observed property changed. This way the first state after the
  // tabs are set is always sent, once.
  scheduleReport();
}

void NavigationTabsView::setSelectedIndex(std::int64_t index) {
  selectedIndex_ = index;
  // A negative or out-of-range index is stored but not applied. For example, index 1 given before
  // any tabs is ignored while there are no children, then applied when setTabs creates two.
  if (index >= 0 && static_cast<std::size_t>(index) < controller_->childViewControllers().size()) {
    controller_->setSelectedIndex(static_cast<std::size_t>(index));
  }
}

void NavigationTabsView::setMinimizeBehavior(const std::string& behavior) {
  // Any string other than exactly "onScrollDown", including an empty one, selects Never.
  controller_->setMinimizeBehavior(behavior == kOnScrollDown ? MinimizeBehavior::OnScrollDown : MinimizeBehavior::Never);
}

void NavigationTabsView::setContentOffset(double y) {
  // With no selected tab, nothing is scrolled.
  if (auto scrollView = controller_->selectedScrollView()) scrollView->setContentOffset({0, y});
}

// The bar's alpha, its forms' visibility and what lies over each icon; the accessibility flag is
// read with them, since it changes together with the alpha when the bar is hidden or shown.
void NavigationTabsView::observeBar() {
  // The callbacks hold the view weakly, so neither the observations nor queued work keep it alive.
  std::weak_ptr<NavigationTabsView> weak = std::static_pointer_cast<NavigationTabsView>(shared_from_this());
  auto changed = [weak](const auto&) {
    if (auto self = weak.lock()) self->scheduleReport();
  };
  std::vector<foundation::Observation> list;
  auto bar = controller_->tabBar();
  list.push_back(bar->observeAlpha(kNoOptions, changed));
  list.push_back(bar->observeHidden(kNoOptions, changed));
  for (const auto& form : {controller_->fullForm(), controller_->minimizedForm()}) {
    if (form) list.push_back(form->observeHidden(kNoOptions, changed));
  }
  for (const auto& icon : controller_->iconViews()) list.push_back(icon->layer()->observeSublayers(kNoOptions, changed));
  // Replacing the list drops the observations from any earlier call, so each property is observed
  // once.
  observations_ = std::move(list);
}

void NavigationTabsView::scheduleReport() {
  // At most one report is queued at a time. Any number of changes before the main queue turns give
  // one report of the state at that point.
  if (reportQueued_) return;
  reportQueued_ = true;
  std::weak_ptr<NavigationTabsView> weak = std::static_pointer_cast<NavigationTabsView>(shared_from_this());
  dispatch::MainQueue::main().async([weak] {
    if (auto self = weak.lock()) self->report();
  });
}

void NavigationTabsView::report() {
  // The flag is cleared before the state is read, so a change made after this point queues a new
  // report.
  reportQueued_ = false;
  if (!controller_->fullForm()) return;  // no tabs yet
  const BarState state = currentState();
  // lastSent_ starts empty, so the first state is always sent; a state equal to the last one sent
  // is dropped.
  if (lastSent_ == state) return;
  lastSent_ = state;
  onTabBarChange(framework::Record{{"form", state.minimized ? kMinimizedForm : kFullForm},
                                   {"alpha", state.alpha},
                                   {"accessibilityElementsHidden", state.accessibilityElementsHidden},
                                   {"overlays", state.overlays}});
}

NavigationTabsView::BarState NavigationTabsView::currentState() const {
  auto bar = controller_->tabBar();
  std::int64_t overlays = 0;
  // Icon views are built with no subviews, so every counted subview was added by other code. One
  // image view added over the second icon gives 1.
  for (const auto& icon : controller_->iconViews()) overlays += static_cast<std::int64_t>(icon->subviews().size());
  return {controller_->isMinimized(), bar->alpha(), bar->accessibilityElementsHidden(), overlays};
}

}  // namespace navigation
