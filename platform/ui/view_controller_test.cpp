/*
 * Exercises a tab bar controller as a window's root inside a scene, and the weak per-edge registry
 * of content scroll views.
 */
#include "platform/ui/view_controller.h"

#include <gtest/gtest.h>

#include "platform/environment/environment.h"
#include "platform/ui/application.h"
#include "platform/ui/scene.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

TEST(ViewController, RootControllerOfAWindowPutsItsTabBarOnScreen) {
  platform::Environment env;
  auto scene = std::make_shared<WindowScene>();
  Application::shared().connectScene(scene);
  auto window = std::make_shared<Window>(Screen::main().bounds());
  window->setWindowScene(scene);
  auto tabs = std::make_shared<TabBarController>();
  auto first = std::make_shared<ViewController>();
  tabs->setViewControllers({first, std::make_shared<ViewController>()});
  window->setRootViewController(tabs);

  // A new window starts hidden; because it already has a scene, makeKeyAndVisible keeps that scene
  // instead of connecting another, so exactly one scene stays connected.
  EXPECT_TRUE(window->isHidden());
  window->makeKeyAndVisible();
  EXPECT_EQ(scene->windows(), (std::vector<std::shared_ptr<Window>>{window}));
  EXPECT_EQ(tabs->tabBar()->window(), window);
  EXPECT_EQ(tabs->selectedViewController(), first);
  EXPECT_EQ(first->parentViewController(), tabs);
  EXPECT_EQ(Application::shared().connectedScenes().size(), 1u);
}

TEST(ViewController, ContentScrollViewsByEdgeAreHeldWeakly) {
  platform::Environment env;
  auto controller = std::make_shared<ViewController>();
  auto scroll = std::make_shared<ScrollView>();
  // kEdgeAll sets each of the four edges separately, so clearing the bottom edge leaves the top
  // edge set.
  controller->setContentScrollView(scroll, kEdgeAll);
  EXPECT_EQ(controller->contentScrollView(kEdgeBottom), scroll);
  controller->setContentScrollView(nullptr, kEdgeBottom);
  EXPECT_EQ(controller->contentScrollView(kEdgeBottom), nullptr);
  EXPECT_EQ(controller->contentScrollView(kEdgeTop), scroll);
  // Dropping the only strong reference expires the weak entries, so every edge reads null.
  scroll.reset();
  EXPECT_EQ(controller->contentScrollView(kEdgeTop), nullptr);
}

}  // namespace
}  // namespace ui
