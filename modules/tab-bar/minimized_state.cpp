// Attaching to the tab bar and following its minimized state. Main thread only: the observing
// handlers queue attach and detach here, retries are delayed main-queue calls, and the observation
// callbacks run inside the view changes, which happen on the main thread. Every callback and retry
// reaches the module weakly and does nothing once it is gone.

#include "modules/tab-bar/button_elements.h"
#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/tab-bar/tab_bar_discovery.h"
#include "modules/tab-bar/visibility.h"
#include "platform/ui/window.h"

namespace tabbar {
namespace {

constexpr std::int64_t kMaxAttachAttempts = 120;
constexpr double kAttachRetryDelaySeconds = 0.25;
constexpr auto kNoOptions = foundation::ObservingOptions::None;

std::shared_ptr<ui::TabBar> findTabBar() {
  auto controller = findTabBarController();
  return controller ? controller->tabBar() : nullptr;
}

bool isOnScreenAndVisible(const ui::TabBar& bar) { return bar.window() && isVisible(bar); }

}  // namespace

void MorvaselTabBarModule::attachProbe() {
  if (probe) return;
  auto bar = findTabBar();
  if (!bar) {
    // A retry chain is never cancelled; it ends at the first success or at the attempt limit.
    if (++attachAttempts < kMaxAttachAttempts) {
      dispatch::MainQueue::main().asyncAfter(kAttachRetryDelaySeconds, [weak = weakSelf()] {
        if (auto module = weak.lock()) module->attachProbe();
      });
    }
    return;
  }
  attachAttempts = 0;

  auto newProbe = std::make_shared<TabBarProbeView>(bar->bounds());
  newProbe->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
  newProbe->setUserInteractionEnabled(false);
  newProbe->setIsAccessibilityElement(false);
  newProbe->setBackgroundColor(ui::Color::clear());
  // Reports for the bar it was made for, which may differ from observedBar after a re-attach.
  newProbe->onLayout = [weak = weakSelf(), weakBar = std::weak_ptr<ui::TabBar>(bar)] {
    auto module = weak.lock();
    auto bar = weakBar.lock();
    if (module && bar) module->reportMinimized(module->currentMinimizedState(*bar));
  };
  // In a window this already runs the probe's didMoveToWindow, which may send the first report.
  bar->addSubview(newProbe);
  probe = newProbe;
  observedBar = bar;
  wireObservations(bar);
  reportMinimized(currentMinimizedState(*bar));
}

void MorvaselTabBarModule::detachProbe() {
  const bool wasConcealed = concealed;
  concealed = false;
  animatingAlpha = false;
  if (wasConcealed) {
    if (auto bar = observedBar.lock()) {
      bar->setAlpha(1);
      bar->setAccessibilityElementsHidden(false);
    }
  }
  observations.clear();
  edgeState.reset();
  observedBar.reset();
  if (probe) {
    probe->removeFromSuperview();
    probe.reset();
  }
  // Emptied last: the changes above may have sent a final report.
  lastReported.reset();
  attachAttempts = 0;
}

bool MorvaselTabBarModule::isMinimized() {
  auto bar = findTabBar();
  return bar ? currentMinimizedState(*bar) : false;
}

bool MorvaselTabBarModule::currentMinimizedState(const ui::TabBar& bar) const {
  if (isOnScreenAndVisible(bar)) return edgeState ? *edgeState : guessMinimizedFromLayout(bar);
  // Off screen, hidden or faded out: keep what was last said.
  return lastReported.value_or(false);
}

void MorvaselTabBarModule::reportMinimized(bool value) {
  if (lastReported == value) return;
  lastReported = value;
  sendEvent(kMinimizedChangeEvent, framework::Record{{kMinimizedKey, value}});
}

void MorvaselTabBarModule::wireObservations(const std::shared_ptr<ui::TabBar>& bar) {
  const auto weak = weakSelf();
  const std::weak_ptr<ui::TabBar> weakBar = bar;
  std::vector<foundation::Observation> list;

  // The sublayers change inside addSubview and removeFromSuperview: re-wire once that has finished.
  list.push_back(bar->layer()->observeSublayers(kNoOptions, [weak](const auto&) {
    if (weak.expired()) return;
    runOnMainAsync([weak] {
      auto module = weak.lock();
      if (!module) return;
      if (auto observed = module->observedBar.lock()) {
        module->wireObservations(observed);
        module->refreshMinimized();
      }
    });
  }));
  for (const auto& subview : bar->subviews()) {
    if (isProbe(*subview)) continue;
    const std::weak_ptr<ui::View> weakSubview = subview;
    auto evaluate = [weak, weakSubview](const auto&) {
      auto module = weak.lock();
      auto view = weakSubview.lock();
      if (module && view) module->evaluateSubviewChange(*view);
    };
    list.push_back(subview->observeHidden(kNoOptions, evaluate));
    list.push_back(subview->observeAlpha(kNoOptions, evaluate));
  }
  list.push_back(bar->observeHidden(kNoOptions, [weak](const auto&) {
    if (auto module = weak.lock()) module->refreshMinimized();
  }));
  list.push_back(bar->observeAlpha(kNoOptions, [weak, weakBar](const auto&) {
    auto module = weak.lock();
    if (!module) return;
    if (auto changed = weakBar.lock()) module->guardAlpha(*changed);
    module->refreshMinimized();
  }));

  // The old observations end here; a callback of theirs that is running finishes its work.
  observations = std::move(list);
  wiredSubviewCount = static_cast<std::int64_t>(bar->subviews().size());
}

void MorvaselTabBarModule::refreshMinimized() {
  auto bar = observedBar.lock();
  if (!bar) return;
  if (static_cast<std::int64_t>(bar->subviews().size()) != wiredSubviewCount) wireObservations(bar);
  reportMinimized(currentMinimizedState(*bar));
}

void MorvaselTabBarModule::evaluateSubviewChange(const ui::View& subview) {
  auto bar = observedBar.lock();
  if (!bar) return;
  if (!isOnScreenAndVisible(*bar) || !isVisible(subview)) return;
  const std::size_t n = countButtonElements(subview);
  if (n == 0) return;
  edgeState = n == 1;
  refreshMinimized();
}

// Holds a concealed bar at alpha 0 against changes from elsewhere; the conceal animation sets
// animatingAlpha first and passes. The write re-enters the alpha callback, which then only refreshes.
void MorvaselTabBarModule::guardAlpha(ui::TabBar& bar) {
  if (concealed && !animatingAlpha && bar.alpha() > kVisibleAlphaThreshold) bar.setAlpha(0);
}

}  // namespace tabbar
