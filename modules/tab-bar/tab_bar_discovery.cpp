/*
 * Finds the navigation library's tab bar controller by gathering the visible windows of the
 * connected window scenes, ordering them highest level first, and walking each window's controller
 * tree into one candidate list. The first candidate whose class name contains the fragment wins,
 * so window order outranks depth in the tree, and a plain tab bar controller earlier in the walk
 * is passed over.
 */
#include "modules/tab-bar/tab_bar_discovery.h"

#include <algorithm>

#include "modules/tab-bar/visibility.h"
#include "platform/ui/application.h"
#include "platform/ui/scene.h"

namespace tabbar {

std::shared_ptr<ui::TabBarController> findTabBarController() {
  WindowList windows;
  for (const auto& scene : ui::Application::shared().connectedScenes()) {
    // Scenes that are not window scenes hold no windows to search and are skipped.
    const auto* windowScene = dynamic_cast<const ui::WindowScene*>(scene.get());
    if (!windowScene) continue;
    for (const auto& window : windowScene->windows()) {
      if (isVisible(*window)) windows.push_back(window);
    }
  }
  sortWindowsByLevel(windows);

  TabBarControllerList candidates;
  for (const auto& window : windows) {
    if (auto root = window->rootViewController()) collectTabBarControllers(root, candidates);
  }
  for (const auto& candidate : candidates) {
    // Candidates from a higher window precede those of lower ones, so the first match comes from
    // the highest window that holds one.
    if (candidate->className().find(tabBarControllerClassFragment) != std::string::npos) return candidate;
  }
  return nullptr;
}

void collectTabBarControllers(const std::shared_ptr<ui::ViewController>& controller,
                              TabBarControllerList& candidates) {
  if (auto* tabBarController = controller->asTabBarController()) {
    // Aliasing constructor: the result shares ownership with the controller's shared_ptr while
    // pointing at its tab bar controller interface.
    candidates.push_back(std::shared_ptr<ui::TabBarController>(controller, tabBarController));
  }
  if (auto presented = controller->presentedViewController()) collectTabBarControllers(presented, candidates);
  for (const auto& child : controller->childViewControllers()) collectTabBarControllers(child, candidates);
}

void sortWindowsByLevel(WindowList& windows) {
  // stable_sort keeps gathering order, scene order then each scene's window order, among windows
  // of equal level.
  std::stable_sort(windows.begin(), windows.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() > b->windowLevel(); });
}

}  // namespace tabbar
