#include "modules/tab-bar/tab_bar_discovery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "platform/environment/environment.h"
#include "platform/navigation/navigation_tab_bar_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/scene.h"

namespace tabbar {
namespace {

using navigation::NavigationTabBarController;

// A tab bar controller with any class name, so the fragment match can be tested on its own.
class NamedTabBarController : public ui::TabBarController {
 public:
  explicit NamedTabBarController(std::string name) : name_(std::move(name)) {}
  std::string_view className() const override { return name_; }

 private:
  std::string name_;
};

// A plain view controller with the library's class name, showing that a matching name alone does
// not make a candidate.
class NamedViewController : public ui::ViewController {
 public:
  explicit NamedViewController(std::string name) : name_(std::move(name)) {}
  std::string_view className() const override { return name_; }

 private:
  std::string name_;
};

// A scene that is not a WindowScene, which discovery must skip.
class OtherScene : public ui::Scene {};

class TabBarDiscovery : public ::testing::Test {
 protected:
  std::shared_ptr<ui::WindowScene> connectWindowScene() {
    auto scene = std::make_shared<ui::WindowScene>();
    ui::Application::shared().connectScene(scene);
    return scene;
  }
  // Makes a 390 × 844 window at the given level, with a root controller when one is given, and
  // makes it key and visible, so it is searched unless the test changes its visibility.
  std::shared_ptr<ui::Window> addWindow(const std::shared_ptr<ui::WindowScene>& scene,
                                        std::shared_ptr<ui::ViewController> root, double level = 0) {
    auto window = std::make_shared<ui::Window>(ui::makeRect(0, 0, 390, 844));
    window->setWindowScene(scene);
    window->setWindowLevel(level);
    if (root) window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
  }

  platform::Environment env;
};

TEST_F(TabBarDiscovery, NothingWithoutWindowScenes) {
  EXPECT_EQ(findTabBarController(), nullptr);
  // A non-window scene alone still yields null.
  ui::Application::shared().connectScene(std::make_shared<OtherScene>());
  EXPECT_EQ(findTabBarController(), nullptr);
}

TEST_F(TabBarDiscovery, FindsTheLibrarysControllerAndForgetsItWhenItLeaves) {
  ui::Application::shared().connectScene(std::make_shared<OtherScene>());
  auto tabs = std::make_shared<NavigationTabBarController>();
  auto window = addWindow(connectWindowScene(), tabs);
  EXPECT_EQ(tabs->className(), tabBarControllerClassFragment);
  EXPECT_EQ(findTabBarController(), tabs);

  // Nothing is cached, so clearing the root is seen by the very next call.
  window->setRootViewController(nullptr);
  EXPECT_EQ(findTabBarController(), nullptr);
}

struct WindowVisibilityCase {
  const char* name;
  bool hidden;
  double alpha;
  bool searched;
};

class WindowVisibility : public TabBarDiscovery, public ::testing::WithParamInterface<WindowVisibilityCase> {};

TEST_P(WindowVisibility, DecidesWhetherTheWindowIsSearched) {
  const auto& param = GetParam();
  auto tabs = std::make_shared<NavigationTabBarController>();
  auto window = addWindow(connectWindowScene(), tabs);
  window->setHidden(param.hidden);
  window->setAlpha(param.alpha);
  EXPECT_EQ(findTabBarController(), param.searched ? tabs : nullptr);
}

// Alpha 0.01 excludes the window and 0.0101 does not; 0 and NaN also exclude it, and hidden
// excludes it even at full alpha.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowVisibility,
    ::testing::Values(WindowVisibilityCase{"Shown", false, 1.0, true},
                      WindowVisibilityCase{"JustAboveThreshold", false, 0.0101, true},
                      WindowVisibilityCase{"AtThreshold", false, 0.01, false},
                      WindowVisibilityCase{"Transparent", false, 0.0, false},
                      WindowVisibilityCase{"NotANumber", false, std::nan(""), false},
                      WindowVisibilityCase{"HiddenAtFullAlpha", true, 1.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The root-less window is higher (10) but adds no candidates, so the controller of the level-0
// window is found.
TEST_F(TabBarDiscovery, SkipsAWindowWithoutRootAndSearchesTheNext) {
  auto scene = connectWindowScene();
  addWindow(scene, nullptr, 10);
  auto tabs = std::make_shared<NavigationTabBarController>();
  addWindow(scene, tabs, 0);
  EXPECT_EQ(findTabBarController(), tabs);
}

// Two visible windows, each holding a matching controller: which one wins.
struct WindowOrderCase {
  const char* name;
  double firstLevel;
  double secondLevel;
  bool secondInOwnScene;
  bool firstWins;
};

class WindowOrder : public TabBarDiscovery, public ::testing::WithParamInterface<WindowOrderCase> {};

// Traced: levels 0 and 2000 sort the second window first, so it wins; at 5 and 5 the stable sort
// keeps the first-gathered window ahead, whether the second is in the same scene or a later one;
// -1 outranks -2.
TEST_P(WindowOrder, HigherLevelFirstThenGatheringOrder) {
  const auto& param = GetParam();
  auto scene = connectWindowScene();
  auto first = std::make_shared<NavigationTabBarController>();
  auto second = std::make_shared<NavigationTabBarController>();
  addWindow(scene, first, param.firstLevel);
  addWindow(param.secondInOwnScene ? connectWindowScene() : scene, second, param.secondLevel);
  EXPECT_EQ(findTabBarController(), param.firstWins ? first : second);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowOrder,
    ::testing::Values(WindowOrderCase{"HigherLevelGatheredLater", 0, 2000, false, false},
                      WindowOrderCase{"HigherLevelGatheredLaterInAnotherScene", 0, 1, true, false},
                      WindowOrderCase{"HigherLevelGatheredFirst", 1, 0, false, true},
                      WindowOrderCase{"EqualLevelSameScene", 5, 5, false, true},
                      WindowOrderCase{"EqualLevelEarlierScene", 5, 5, true, true},
                      WindowOrderCase{"NegativeLevels", -1, -2, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels 0, 2, 0, 1, 2 sort to indices 1 and 4 (both 2, in gathered order), then 3 (level 1), then
// 0 and 2 (both 0).
TEST_F(TabBarDiscovery, SortWindowsByLevelIsStableAndDescending) {
  WindowList windows;
  for (double level : {0.0, 2.0, 0.0, 1.0, 2.0}) {
    windows.push_back(std::make_shared<ui::Window>());
    windows.back()->setWindowLevel(level);
  }
  const WindowList original = windows;
  sortWindowsByLevel(windows);
  EXPECT_EQ(windows, (WindowList{original[1], original[4], original[3], original[0], original[2]}));
}

struct ClassNameCase {
  const char* name;
  const char* className;
  bool matches;
};

class ClassNameTest : public TabBarDiscovery, public ::testing::WithParamInterface<ClassNameCase> {};

TEST_P(ClassNameTest, ContainsTheFragmentCaseSensitively) {
  const auto& param = GetParam();
  auto tabs = std::make_shared<NamedTabBarController>(param.className);
  addWindow(connectWindowScene(), tabs);
  EXPECT_EQ(findTabBarController(), param.matches ? tabs : nullptr);
}

// Matching is by containment: a name with text before and after the fragment matches, but a
// lowercased first letter or a truncated fragment does not.
INSTANTIATE_TEST_SUITE_P(
    Names, ClassNameTest,
    ::testing::Values(ClassNameCase{"Exact", "NavigationTabBarController", true},
                      ClassNameCase{"InsideALongerName", "RNSNavigationTabBarControllerImpl", true},
                      ClassNameCase{"OtherLetterCase", "navigationTabBarController", false},
                      ClassNameCase{"PartOfTheFragment", "NavigationTabBar", false},
                      ClassNameCase{"PlainTabBarController", "UITabBarController", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The root matches by name but is no tab bar controller; once a real one is added as its child,
// that child is returned.
TEST_F(TabBarDiscovery, OnlyTabBarControllersAreCandidates) {
  auto root = std::make_shared<NamedViewController>("NavigationTabBarController");
  addWindow(connectWindowScene(), root);
  EXPECT_EQ(findTabBarController(), nullptr);

  auto tabs = std::make_shared<NavigationTabBarController>();
  root->addChildViewController(tabs);
  EXPECT_EQ(findTabBarController(), tabs);
}

// The plain controller is collected first but fails the name check, so the search goes on to the
// library controller among its view controllers.
TEST_F(TabBarDiscovery, PassesOverPlainTabBarControllersAheadInTheWalk) {
  auto plain = std::make_shared<ui::TabBarController>();
  auto tabs = std::make_shared<NavigationTabBarController>();
  plain->setViewControllers({std::make_shared<ui::ViewController>(), tabs});
  addWindow(connectWindowScene(), plain);
  EXPECT_EQ(findTabBarController(), tabs);
}

// Both are matching candidates; the presented one is collected before the child, so it is
// returned.
TEST_F(TabBarDiscovery, PresentedControllerComesBeforeChildren) {
  auto root = std::make_shared<ui::ViewController>();
  auto child = std::make_shared<NavigationTabBarController>();
  auto presented = std::make_shared<NavigationTabBarController>();
  root->addChildViewController(child);
  root->presentViewController(presented);
  addWindow(connectWindowScene(), root);
  EXPECT_EQ(findTabBarController(), presented);
}

// The outer controller is collected before anything below it, so it matches before its child or
// its presented controller.
TEST_F(TabBarDiscovery, OuterMatchingControllerWinsOverOnesBelowIt) {
  auto outer = std::make_shared<NavigationTabBarController>();
  auto inner = std::make_shared<NavigationTabBarController>();
  outer->setViewControllers({inner});
  outer->presentViewController(std::make_shared<NavigationTabBarController>());
  addWindow(connectWindowScene(), outer);
  EXPECT_EQ(findTabBarController(), outer);
}

TEST_F(TabBarDiscovery, CollectWalksNodePresentedThenChildrenAtEveryLevel) {
  // root(plain vc)
  //   presented: a (tab)           -> children: b (tab)
  //   children:  c (vc, presents d (tab)), e (tab, child f (tab))
  auto root = std::make_shared<ui::ViewController>();
  auto a = std::make_shared<ui::TabBarController>();
  auto b = std::make_shared<ui::TabBarController>();
  auto c = std::make_shared<ui::ViewController>();
  auto d = std::make_shared<ui::TabBarController>();
  auto e = std::make_shared<ui::TabBarController>();
  auto f = std::make_shared<ui::TabBarController>();
  root->presentViewController(a);
  a->setViewControllers({b});
  root->addChildViewController(c);
  c->presentViewController(d);
  root->addChildViewController(e);
  e->setViewControllers({f});
  // Reached twice: presented by f as well as by c.
  f->presentViewController(d);

  // The walk keeps no visited set, so a controller reached along two paths is appended each time.
  TabBarControllerList candidates;
  collectTabBarControllers(root, candidates);
  // Order: a presented by root, b below a, d presented by c, then e, f below e, and d again
  // presented by f.
  EXPECT_EQ(candidates, (TabBarControllerList{a, b, d, e, f, d}));
}

}  // namespace
}  // namespace tabbar
