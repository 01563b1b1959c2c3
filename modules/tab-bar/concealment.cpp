// Hiding and showing the tab bar for the JS side: accessibility elements at once, the alpha in a
// block animation, and a bounded retry chain while no tab bar exists yet. Main thread only:
// setConcealed's body runs there through runOnMainSync, retries are delayed main-queue calls and
// completions run on the main queue; both reach the module weakly.

#include <cmath>

#include "modules/tab-bar/morvasel_tab_bar_module.h"
#include "modules/tab-bar/tab_bar_discovery.h"
#include "platform/ui/animation.h"

namespace tabbar {
namespace {

constexpr double kHiddenAlpha = 0;
constexpr double kShownAlpha = 1;
constexpr double kMillisecondsPerSecond = 1000;
constexpr double kConcealRetryDelaySeconds = 0.1;
constexpr std::int64_t kMaxConcealRetries = 30;

// Negative and NaN durations are none; an infinite one passes through.
double animationSeconds(double durationMs) {
  return durationMs >= 0 ? durationMs / kMillisecondsPerSecond : 0;
}

}  // namespace

bool MorvaselTabBarModule::setConcealed(bool hide, double durationMs) {
  concealed = hide;
  concealRetries = 0;
  return applyConcealment(durationMs);
}

bool MorvaselTabBarModule::applyConcealment(double durationMs) {
  auto controller = findTabBarController();
  auto bar = controller ? controller->tabBar() : nullptr;
  if (!bar) {
    // Retry chains are never cancelled and share the counter, which each request resets; every
    // attempt applies the newest request.
    if (++concealRetries <= kMaxConcealRetries) {
      dispatch::MainQueue::main().asyncAfter(kConcealRetryDelaySeconds, [weak = weakSelf(), durationMs] {
        if (auto module = weak.lock()) module->applyConcealment(durationMs);
      });
    }
    return false;
  }

  bar->setAccessibilityElementsHidden(concealed);
  // Lets the animation's own alpha writes pass the alpha guard.
  animatingAlpha = true;
  const double targetAlpha = concealed ? kHiddenAlpha : kShownAlpha;
  ui::animate(
      animationSeconds(durationMs), [bar, targetAlpha] { bar->setAlpha(targetAlpha); },
      [weak = weakSelf(), bar](bool /*finished*/) {
        auto module = weak.lock();
        if (!module) return;
        module->animatingAlpha = false;
        // The request current now wins over the one this animation started for.
        bar->setAlpha(module->concealed ? kHiddenAlpha : kShownAlpha);
        module->refreshMinimized();
      });
  return true;
}

}  // namespace tabbar
