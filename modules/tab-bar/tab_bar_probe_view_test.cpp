/*
 * Checks when a probe calls back: once on entering a window, once for each layout pass the main
 * queue runs, and once on leaving; and that a probe with no callback set can go through the same
 * steps.
 */
#include "modules/tab-bar/tab_bar_probe_view.h"

#include <gtest/gtest.h>

#include "platform/environment/environment.h"
#include "platform/ui/window.h"

namespace tabbar {
namespace {

TEST(TabBarProbeView, CallsBackOnWindowMovesAndLayoutPasses) {
  platform::Environment env;
  auto window = std::make_shared<ui::Window>(ui::makeRect(0, 0, 390, 844));
  auto bar = std::make_shared<ui::View>(ui::makeRect(0, 761, 390, 83));
  auto probe = std::make_shared<TabBarProbeView>(bar->bounds());
  probe->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
  int calls = 0;
  probe->onLayout = [&] { ++calls; };

  bar->addSubview(probe);
  EXPECT_EQ(calls, 0);  // no window yet: nothing moved, and layout waits for a window
  window->addSubview(bar);
  EXPECT_EQ(calls, 1);
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(calls, 2);  // the first layout pass in the window

  // The bar grows from 83 to 144 points high, the flexible probe is resized to fill the new
  // bounds, and the layout pass that follows is the third call.
  bar->setFrame(ui::makeRect(0, 700, 390, 144));
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(probe->frame(), ui::makeRect(0, 0, 390, 144));
  EXPECT_EQ(calls, 3);

  // Leaving the window counts as a move, so the callback fires without running the queue.
  probe->removeFromSuperview();
  EXPECT_EQ(calls, 4);
}

TEST(TabBarProbeView, WorksWithoutCallback) {
  platform::Environment env;
  auto window = std::make_shared<ui::Window>();
  auto probe = std::make_shared<TabBarProbeView>();
  window->addSubview(probe);
  env.mainQueue().runUntilIdle();
  probe->removeFromSuperview();
  EXPECT_EQ(probe->className(), "TabBarProbeView");
}

}  // namespace
}  // namespace tabbar
