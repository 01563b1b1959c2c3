// Parking and re-arming minimize-on-scroll, driven from the JS side without a listener.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "modules/tab-bar/tab_bar_module_fixture.h"

namespace tabbar {
namespace {

using Peer = MorvaselTabBarModuleTestPeer;
using Events = std::vector<int>;

// A view controller that records every content scroll view registration made on it.
class RecordingController : public ui::ViewController {
 public:
  struct Registration {
    std::shared_ptr<ui::ScrollView> scrollView;
    unsigned edges;
    bool operator==(const Registration&) const = default;
  };
  void setContentScrollView(const std::shared_ptr<ui::ScrollView>& scrollView, unsigned edges) override {
    registrations.push_back({scrollView, edges});
    ViewController::setContentScrollView(scrollView, edges);
  }
  std::vector<Registration> registrations;
};

class MinimizeOnScrollTest : public TabBarModuleTest {
 protected:
  // The selected tab's controller owns a scroll view for every edge; a second tab owns one too.
  void showTabs() {
    showTabBar();
    controller->setViewControllers({first, second});
    first->setContentScrollView(firstScroll, ui::kEdgeAll);
    second->setContentScrollView(secondScroll, ui::kEdgeAll);
    first->registrations.clear();
    second->registrations.clear();
  }
  bool callBool(const char* function) {
    auto result = call(function);
    EXPECT_TRUE(result.ok) << result.message;
    return result.value == framework::Value(true);
  }
  static void expectAllEdges(const ui::ViewController& owner, const std::shared_ptr<ui::ScrollView>& scrollView) {
    for (unsigned edge : {ui::kEdgeTop, ui::kEdgeLeading, ui::kEdgeBottom, ui::kEdgeTrailing}) {
      EXPECT_EQ(owner.contentScrollView(edge), scrollView) << "edge " << edge;
    }
  }

  std::shared_ptr<RecordingController> first = std::make_shared<RecordingController>();
  std::shared_ptr<RecordingController> second = std::make_shared<RecordingController>();
  std::shared_ptr<ui::ScrollView> firstScroll = std::make_shared<ui::ScrollView>();
  std::shared_ptr<ui::ScrollView> secondScroll = std::make_shared<ui::ScrollView>();
};

TEST_F(MinimizeOnScrollTest, ParkClearsEveryEdgeAndRearmGivesTheSameScrollViewBack) {
  showTabs();
  EXPECT_TRUE(callBool("parkMinimize"));
  expectAllEdges(*first, nullptr);
  EXPECT_EQ(Peer::parkedOwner(*module()), first);
  EXPECT_EQ(Peer::parkedScrollView(*module()), firstScroll);

  EXPECT_TRUE(callBool("rearmMinimize"));
  expectAllEdges(*first, firstScroll);
  EXPECT_EQ(first->registrations, (std::vector<RecordingController::Registration>{{nullptr, 15}, {firstScroll, 15}}));
  EXPECT_EQ(Peer::parkedOwner(*module()), nullptr);
  EXPECT_EQ(Peer::parkedScrollView(*module()), nullptr);
}

TEST_F(MinimizeOnScrollTest, ASecondRearmSearchesAndRegistersTheFoundPairAnew) {
  showTabs();
  ASSERT_TRUE(callBool("parkMinimize"));
  ASSERT_TRUE(callBool("rearmMinimize"));
  first->registrations.clear();

  EXPECT_TRUE(callBool("rearmMinimize"));
  EXPECT_EQ(first->registrations, (std::vector<RecordingController::Registration>{{nullptr, 15}, {firstScroll, 15}}));
  expectAllEdges(*first, firstScroll);
}

TEST_F(MinimizeOnScrollTest, WithoutATabBarControllerBothFailAndAParkedPairStays) {
  EXPECT_FALSE(callBool("rearmMinimize"));
  EXPECT_FALSE(callBool("parkMinimize"));

  showTabs();
  ASSERT_TRUE(callBool("parkMinimize"));
  window->setRootViewController(nullptr);
  EXPECT_FALSE(callBool("parkMinimize"));
  EXPECT_EQ(Peer::parkedOwner(*module()), first);

  // Restoring does not look for the tab bar controller at all.
  EXPECT_TRUE(callBool("rearmMinimize"));
  expectAllEdges(*first, firstScroll);
}

TEST_F(MinimizeOnScrollTest, WithoutASelectedTabNothingIsParked) {
  showTabBar();
  EXPECT_FALSE(callBool("parkMinimize"));
  EXPECT_FALSE(callBool("rearmMinimize"));
}

TEST_F(MinimizeOnScrollTest, ParkSearchesAfreshAndTheOldOwnerStaysCleared) {
  showTabs();
  ASSERT_TRUE(callBool("parkMinimize"));
  controller->setSelectedIndex(1);
  EXPECT_TRUE(callBool("parkMinimize"));
  EXPECT_EQ(Peer::parkedOwner(*module()), second);
  expectAllEdges(*second, nullptr);

  // The remembered owner is given back its scroll view even once it is no longer selected.
  controller->setSelectedIndex(0);
  EXPECT_TRUE(callBool("rearmMinimize"));
  expectAllEdges(*second, secondScroll);
  expectAllEdges(*first, nullptr);
}

TEST_F(MinimizeOnScrollTest, AHalfGonePairIsNotRestoredAndTheFieldsStay) {
  showTabs();
  ASSERT_TRUE(callBool("parkMinimize"));
  firstScroll.reset();
  ASSERT_EQ(Peer::parkedScrollView(*module()), nullptr);

  // The selected tab has nothing registered any more: the search finds nothing.
  EXPECT_FALSE(callBool("rearmMinimize"));
  EXPECT_EQ(Peer::parkedOwner(*module()), first);

  // Once something is registered there again, it is registered anew; the owner is still remembered.
  auto replacement = std::make_shared<ui::ScrollView>();
  first->setContentScrollView(replacement, ui::kEdgeBottom);
  EXPECT_TRUE(callBool("rearmMinimize"));
  expectAllEdges(*first, replacement);
  EXPECT_EQ(Peer::parkedOwner(*module()), first);

  // With the owner gone as well, a new park replaces the pair.
  controller->setViewControllers({second});
  first.reset();
  EXPECT_EQ(Peer::parkedOwner(*module()), nullptr);
  EXPECT_TRUE(callBool("parkMinimize"));
  EXPECT_EQ(Peer::parkedOwner(*module()), second);
}

// A tree below the selected tab: which controller owns the bottom-edge scroll view.
struct OwnerSearchCase {
  const char* name;
  // Controllers by path from the selected tab ("" is the tab itself, "0" its first child, "01" the
  // second child of that); each listed one registers a scroll view for the bottom edge.
  std::vector<std::string> tree;
  std::vector<std::string> registered;
  const char* owner;  // nullptr: nothing is found
  bool presentedOnly = false;
};

class OwnerSearch : public TabBarModuleTest, public ::testing::WithParamInterface<OwnerSearchCase> {};

TEST_P(OwnerSearch, TheControllerBeforeItsChildrenInOrderDepthFirst) {
  const auto& param = GetParam();
  showTabBar();
  std::map<std::string, std::shared_ptr<ui::ViewController>> nodes{{"", std::make_shared<ui::ViewController>()}};
  for (const auto& path : param.tree) {
    nodes[path] = std::make_shared<ui::ViewController>();
    nodes[path.substr(0, path.size() - 1)]->addChildViewController(nodes[path]);
  }
  std::vector<std::shared_ptr<ui::ScrollView>> scrollViews;
  for (const auto& path : param.registered) {
    scrollViews.push_back(std::make_shared<ui::ScrollView>());
    nodes[path]->setContentScrollView(scrollViews.back(), ui::kEdgeBottom);
  }
  if (param.presentedOnly) {
    auto presented = std::make_shared<ui::ViewController>();
    scrollViews.push_back(std::make_shared<ui::ScrollView>());
    presented->setContentScrollView(scrollViews.back(), ui::kEdgeBottom);
    nodes[""]->presentViewController(presented);
  }
  controller->setViewControllers({nodes[""]});

  const auto result = call("parkMinimize");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.value, framework::Value(param.owner != nullptr));
  EXPECT_EQ(Peer::parkedOwner(*module()), param.owner ? nodes[param.owner] : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, OwnerSearch,
    ::testing::Values(OwnerSearchCase{"SecondChildAfterAnEmptyFirstSubtree", {"0", "00", "1"}, {"1"}, "1"},
                      OwnerSearchCase{"TheTabShadowsItsChildren", {"0"}, {"", "0"}, ""},
                      OwnerSearchCase{"AChildShadowsItsOwnChildren", {"0", "00"}, {"0", "00"}, "0"},
                      OwnerSearchCase{"DeepInTheFirstChildBeforeTheSecond", {"0", "00", "1"}, {"00", "1"}, "00"},
                      OwnerSearchCase{"PresentedControllersAreNotSearched", {"0"}, {}, nullptr, true},
                      OwnerSearchCase{"NothingRegistered", {"0", "1"}, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The library's tabs follow the registration: parked, scrolling no longer minimizes the bar.
TEST_F(TabBarModuleTest, ParkedTabsStopMinimizingOnScrollUntilRearmed) {
  showTabBar();
  controller->setTabs({{"Home", "/home.png"}, {"Me", "/me.png"}});
  controller->setMinimizeBehavior(navigation::MinimizeBehavior::OnScrollDown);
  auto scroll = controller->selectedScrollView();
  listen();
  ASSERT_EQ(delivered(), Events{0});

  ASSERT_EQ(call("parkMinimize").value, framework::Value(true));
  scroll->setContentOffset({0, 300});
  EXPECT_EQ(delivered(), Events{0});
  EXPECT_EQ(call("isMinimized").value, framework::Value(false));

  ASSERT_EQ(call("rearmMinimize").value, framework::Value(true));
  scroll->setContentOffset({0, 600});
  EXPECT_EQ(delivered(), (Events{0, 1}));
  scroll->setContentOffset({0, 0});
  EXPECT_EQ(delivered(), (Events{0, 1, 0}));
}

}  // namespace
}  // namespace tabbar
