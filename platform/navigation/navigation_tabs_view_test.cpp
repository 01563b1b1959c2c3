// The "NavigationTabs" view as the JS side shows it: mounted into the key window, scrolled through
// its stand-in control, its bar's state reported after each change.

#include "platform/navigation/navigation_tabs_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/native-modules/js_driver.h"
#include "platform/navigation/navigation_tabs_module.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace navigation {
namespace {

// Builds the payload that onTabBarChange is expected to carry, with the same four keys the view
// sends.
framework::Record barState(const char* form, double alpha, bool hidden, std::int64_t overlays) {
  return {{"form", form}, {"alpha", alpha}, {"accessibilityElementsHidden", hidden}, {"overlays", overlays}};
}

class NavigationTabsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A key window with a root controller is what didCreate mounts into.
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  framework::ViewHandle show(framework::Record extra = {}) {
    framework::Record props{{kTabsProp, framework::Array{framework::Record{{"title", "Home"}, {"icon", "/icons/home.png"}},
                                                         framework::Record{{"title", "Me"}, {"icon", "/icons/me.png"}}}},
                            {kMinimizeBehaviorProp, kOnScrollDown}};
    // Extra props are set over the defaults, so a key given here replaces the default value.
    for (const auto& [key, value] : extra) props.set(key, value);
    auto handle = driver.createView(kTabsModuleName, "", props);
    // Draining the main queue runs the report queued by setTabs.
    env.mainQueue().runUntilIdle();
    return handle;
  }
  std::shared_ptr<NavigationTabBarController> controllerOf(framework::ViewHandle handle) {
    return driver.nativeView<NavigationTabsView>(handle)->controller();
  }
  // The result holds every event recorded for the handle since it was created, not only the new
  // ones, so the counts below are cumulative.
  std::vector<framework::Record> reports(framework::ViewHandle handle) {
    env.mainQueue().runUntilIdle();
    driver.flush();
    std::vector<framework::Record> payloads;
    for (const auto& event : driver.viewEvents(handle)) {
      EXPECT_EQ(event.name, kTabBarChangeEvent);
      payloads.push_back(event.payload);
    }
    return payloads;
  }

  platform::Environment env;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  framework::JsDriver driver{{framework::moduleEntry<NavigationTabsModule>()}};
};

TEST_F(NavigationTabsViewTest, ShowingPutsTheControllerIntoTheKeyWindowAndTearingDownTakesItOut) {
  auto handle = show();
  auto controller = controllerOf(handle);
  ASSERT_EQ(ui::Application::shared().keyWindow(), window);
  ASSERT_NE(window->windowScene(), nullptr);  // joined the application's scene
  EXPECT_EQ(controller->parentViewController(), root);
  EXPECT_EQ(controller->tabBar()->window(), window);
  EXPECT_EQ(controller->childViewControllers().size(), 2u);
  // The single report is the state right after the tabs are set: full form, alpha 1, accessibility
  // shown, no overlays.
  EXPECT_EQ(reports(handle), (std::vector<framework::Record>{barState("full", 1, false, 0)}));

  driver.destroyView(handle);
  driver.flush();
  EXPECT_TRUE(root->childViewControllers().empty());
  EXPECT_EQ(controller->tabBar()->window(), nullptr);
}

TEST_F(NavigationTabsViewTest, ScrollingTheSelectedTabMinimizesAndExpandsTheBar) {
  // The selection is applied whether it reaches the view before or after the tabs.
  auto handle = show({{kSelectedIndexProp, 1}});
  auto controller = controllerOf(handle);
  EXPECT_EQ(controller->selectedViewController(), controller->childViewControllers()[1]);

  // The offset reaches tab 1's scroll view, which is selected and registered for the bottom edge,
  // so it minimizes the bar and one report follows.
  driver.setProps(handle, {{kContentOffsetProp, 300.0}});
  EXPECT_EQ(controller->scrollViewOfTab(1)->contentOffset().y, 300);
  EXPECT_EQ(reports(handle), (std::vector<framework::Record>{barState("full", 1, false, 0), barState("minimized", 1, false, 0)}));
  driver.setProps(handle, {{kContentOffsetProp, 0.0}});
  EXPECT_EQ(reports(handle).back(), barState("full", 1, false, 0));
  // A third call to reports adds nothing, because nothing changed since the second call.
  EXPECT_EQ(reports(handle).size(), 3u);
}

TEST_F(NavigationTabsViewTest, ReportsAlphaAccessibilityAndOverlaysOnceTheMainQueueTurns) {
  auto handle = show();
  auto controller = controllerOf(handle);
  auto bar = controller->tabBar();
  bar->setAccessibilityElementsHidden(true);
  bar->setAlpha(1);  // changed and changed back in one turn: one report of the end state
  bar->setAlpha(0);
  controller->iconViews()[1]->addSubview(std::make_shared<ui::ImageView>());
  // Three changes made in one turn give one report that carries all of them.
  EXPECT_EQ(reports(handle), (std::vector<framework::Record>{barState("full", 1, false, 0), barState("full", 0, true, 1)}));
  bar->setAlpha(0);  // no change: nothing sent
  EXPECT_EQ(reports(handle).size(), 2u);
}

TEST_F(NavigationTabsViewTest, WithoutAKeyWindowTheTabsAreShownNowhere) {
  // The window stays key but has no root view controller, so didCreate finds nothing to mount
  // into.
  window->setRootViewController(nullptr);
  auto handle = show();
  EXPECT_EQ(controllerOf(handle)->parentViewController(), nullptr);
  EXPECT_EQ(controllerOf(handle)->tabBar()->window(), nullptr);
}

}  // namespace
}  // namespace navigation
