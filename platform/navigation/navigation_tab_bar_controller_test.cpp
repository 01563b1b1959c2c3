// The library's tab bar controller: its tabs, the bar's two forms, and minimizing on scroll only
// through the selected tab's bottom-edge content scroll view.

#include "platform/navigation/navigation_tab_bar_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/ui/screen.h"

namespace navigation {
namespace {

// Counts every descendant, at any depth, that is an accessibility element with the button trait;
// the view passed in is not counted itself.
std::size_t buttonsBelow(const ui::View& view) {
  std::size_t count = 0;
  for (const auto& subview : view.subviews()) {
    if (subview->isAccessibilityElement() && (subview->accessibilityTraits() & ui::kAccessibilityTraitButton)) ++count;
    count += buttonsBelow(*subview);
  }
  return count;
}

// 75 x 75 pixels.
const std::string kIcon = std::string(MORVASEL_NAVIGATION_TESTDATA_DIR) + "/icon.png";

class NavigationTabBarControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The controller's view is loaded before its tabs are set.
    controller->view();
    controller->setTabs({{"Home", kIcon}, {"Search", kIcon}, {"Me", kIcon}});
    controller->setMinimizeBehavior(MinimizeBehavior::OnScrollDown);
  }
  // Setting the offset fires the scroll view's content-offset observation, which runs the
  // controller's scroll handling for that tab.
  void scrollSelected(double y) { controller->selectedScrollView()->setContentOffset({0, y}); }

  platform::Environment env;
  std::shared_ptr<NavigationTabBarController> controller = std::make_shared<NavigationTabBarController>();
};

TEST_F(NavigationTabBarControllerTest, EachTabHasAControllerWithABottomEdgeScrollView) {
  ASSERT_EQ(controller->childViewControllers().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& child = controller->childViewControllers()[i];
    EXPECT_EQ(child->contentScrollView(ui::kEdgeBottom), controller->scrollViewOfTab(i));
    // Only the bottom edge is registered; the top edge stays empty.
    EXPECT_EQ(child->contentScrollView(ui::kEdgeTop), nullptr);
  }
  EXPECT_EQ(controller->selectedViewController(), controller->childViewControllers()[0]);
}

TEST_F(NavigationTabBarControllerTest, TheBarShowsTheFullFormWithAnIconPerTab) {
  auto bar = controller->tabBar();
  ASSERT_EQ(bar->subviews().size(), 2u);
  EXPECT_EQ(bar->subviews()[0], controller->fullForm());
  EXPECT_EQ(bar->subviews()[1], controller->minimizedForm());
  EXPECT_FALSE(controller->fullForm()->isHidden());
  EXPECT_TRUE(controller->minimizedForm()->isHidden());
  EXPECT_EQ(buttonsBelow(*controller->fullForm()), 3u);
  EXPECT_EQ(buttonsBelow(*controller->minimizedForm()), 1u);
  ASSERT_EQ(controller->iconViews().size(), 3u);
  for (const auto& icon : controller->iconViews()) {
    ASSERT_NE(icon->image(), nullptr);
    // The 75-pixel file gives 25 points because the image is built at the main screen's scale,
    // which is checked on the next line.
    EXPECT_EQ(icon->image()->size(), (ui::Size{25, 25}));
    EXPECT_EQ(icon->image()->scale(), ui::Screen::main().scale());
    EXPECT_EQ(icon->frame().size, icon->image()->size());
  }
}

TEST_F(NavigationTabBarControllerTest, AnIconFileThatDoesNotDecodeLeavesItsImageViewEmpty) {
  controller->setTabs({{"Home", kIcon}, {"Missing", "/no/such/icon.png"}});
  ASSERT_EQ(controller->iconViews().size(), 2u);
  EXPECT_NE(controller->iconViews()[0]->image(), nullptr);
  EXPECT_EQ(controller->iconViews()[1]->image(), nullptr);
  // A tab whose icon fails to decode still gets its button, so the count matches the two tabs.
  EXPECT_EQ(buttonsBelow(*controller->fullForm()), 2u);
}

// The offsets are applied in order to the selected tab, which starts at offset 0; minimized is the
// expected end state.
struct ScrollCase {
  const char* name;
  std::vector<double> offsets;
  bool minimized;
};

class MinimizeOnScroll : public NavigationTabBarControllerTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(MinimizeOnScroll, FollowsTheDirectionAndTheTop) {
  for (double y : GetParam().offsets) scrollSelected(y);
  EXPECT_EQ(controller->isMinimized(), GetParam().minimized);
  EXPECT_EQ(controller->fullForm()->isHidden(), GetParam().minimized);
  EXPECT_EQ(controller->minimizedForm()->isHidden(), !GetParam().minimized);
}

// Trace of the cases: Down 0 → 300 minimizes; DownThenUpPartly 300 → 100 stays minimized;
// DownThenTop and PastTheTop reach an offset ≤ 0 and expand; UpFromTheTop −40 is ≤ 0 and asks for
// the full form it already has. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Offsets, MinimizeOnScroll,
                         ::testing::Values(ScrollCase{"Down", {300}, true}, ScrollCase{"DownThenUpPartly", {300, 100}, true},
                                           ScrollCase{"DownThenTop", {300, 0}, false},
                                           ScrollCase{"PastTheTop", {300, -20}, false},
                                           ScrollCase{"UpFromTheTop", {-40}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTabBarControllerTest, NothingMinimizesWithoutTheBehaviour) {
  controller->setMinimizeBehavior(MinimizeBehavior::Never);
  // The offset is still recorded while the behaviour is Never, but it drives nothing.
  scrollSelected(300);
  EXPECT_FALSE(controller->isMinimized());
}

TEST_F(NavigationTabBarControllerTest, OnlyARegisteredScrollViewOfTheSelectedTabDrivesTheBar) {
  // Tab 1 has its own lastOffsetY, so scrolling it leaves the selected tab's comparison untouched.
  controller->scrollViewOfTab(1)->setContentOffset({0, 300});  // not selected
  EXPECT_FALSE(controller->isMinimized());

  auto selected = controller->selectedViewController();
  auto scrollView = controller->selectedScrollView();
  // Clearing every edge removes the bottom-edge registration. The next scroll then only records
  // 300 as the last offset.
  selected->setContentScrollView(nullptr, ui::kEdgeAll);
  scrollSelected(300);
  EXPECT_FALSE(controller->isMinimized());

  selected->setContentScrollView(scrollView, ui::kEdgeAll);
  // After re-registering, 600 is greater than the recorded 300, so the bar minimizes; 0 then
  // expands it.
  scrollSelected(600);
  EXPECT_TRUE(controller->isMinimized());
  scrollSelected(0);
  EXPECT_FALSE(controller->isMinimized());
}

}  // namespace
}  // namespace navigation
