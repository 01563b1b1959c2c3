// Attaching to the tab bar and reporting its minimized state, driven from the JS side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "modules/tab-bar/button_elements.h"
#include "modules/tab-bar/tab_bar_module_fixture.h"

namespace tabbar {
namespace {

using Events = std::vector<int>;

struct FirstReportCase {
  const char* name;
  std::vector<int> groups;  // button elements per visible direct subview of the bar
  bool inWindow;
  bool hidden;
  double alpha;
  int minimized;
};

class FirstReport : public TabBarModuleTest, public ::testing::WithParamInterface<FirstReportCase> {};

TEST_P(FirstReport, AttachSendsOneEventWithTheCurrentState) {
  const auto& param = GetParam();
  showTabBar();
  for (int buttons : param.groups) addGroup(buttons);
  if (!param.inWindow) bar->removeFromSuperview();
  bar->setHidden(param.hidden);
  bar->setAlpha(param.alpha);

  listen();
  EXPECT_EQ(delivered(), Events{param.minimized});
  EXPECT_TRUE(barHasProbe());
}

INSTANTIATE_TEST_SUITE_P(
    Bars, FirstReport,
    ::testing::Values(FirstReportCase{"OneSingleGroup", {1}, true, false, 1.0, 1},
                      FirstReportCase{"SingleAndFull", {1, 2}, true, false, 1.0, 0},
                      FirstReportCase{"SingleAndEmpty", {1, 0}, true, false, 1.0, 1},
                      FirstReportCase{"OnlyEmpty", {0}, true, false, 1.0, 0},
                      FirstReportCase{"NoGroups", {}, true, false, 1.0, 0},
                      FirstReportCase{"InNoWindow", {1}, false, false, 1.0, 0},
                      FirstReportCase{"Hidden", {1}, true, true, 1.0, 0},
                      FirstReportCase{"AlphaAtThreshold", {1}, true, false, 0.01, 0},
                      FirstReportCase{"AlphaJustAboveThreshold", {1}, true, false, 0.011, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabBarModuleTest, ProbeIsInvisibleInertAndFillsTheBar) {
  showTabBar();
  listen();
  const auto& last = bar->subviews().back();
  ASSERT_TRUE(isProbe(*last));
  EXPECT_EQ(last->frame(), bar->bounds());
  EXPECT_EQ(last->autoresizingMask(), 18u);
  EXPECT_FALSE(last->isUserInteractionEnabled());
  EXPECT_FALSE(last->isAccessibilityElement());
  EXPECT_EQ(last->backgroundColor(), ui::Color::clear());

  stopListening();
  EXPECT_FALSE(barHasProbe());
}

TEST_F(TabBarModuleTest, LearnsTheEdgeFromASubviewThatBecomesVisible) {
  showTabBar();
  auto full = addGroup(2);
  auto single = addGroup(1, /*hidden=*/true);
  auto three = addGroup(3, /*hidden=*/true);
  auto empty = addGroup(0, /*hidden=*/true);
  listen();
  ASSERT_EQ(delivered(), Events{0});

  single->setHidden(false);  // one button: minimized, although the layout guess says full
  EXPECT_EQ(delivered(), (Events{0, 1}));
  EXPECT_FALSE(guessMinimizedFromLayout(*bar));
  EXPECT_EQ(call("isMinimized").value, framework::Value(true));

  empty->setHidden(false);  // no buttons: learns nothing
  empty->setAlpha(0.5);
  EXPECT_EQ(delivered(), (Events{0, 1}));

  three->setHidden(false);
  EXPECT_EQ(delivered(), (Events{0, 1, 0}));

  single->setAlpha(0.8);  // the alpha observation learns too
  EXPECT_EQ(delivered(), (Events{0, 1, 0, 1}));

  full->setHidden(true);  // hidden now: nothing to learn from it
  EXPECT_EQ(delivered(), (Events{0, 1, 0, 1}));
}

struct IgnoredChangeCase {
  const char* name;
  std::function<void(ui::Window&, ui::TabBar&)> takeAway;
};

class IgnoredSubviewChange : public TabBarModuleTest, public ::testing::WithParamInterface<IgnoredChangeCase> {};

// While the bar is off screen or faded out a subview change teaches nothing: once the bar is back,
// the layout guess (full) holds rather than the single group's "minimized".
TEST_P(IgnoredSubviewChange, WhileTheBarIsNotOnScreenAndVisible) {
  showTabBar();
  addGroup(2);
  auto single = addGroup(1, /*hidden=*/true);
  listen();
  auto root = controller->view();

  GetParam().takeAway(*window, *bar);
  single->setHidden(false);
  bar->setAlpha(1);
  if (!bar->window()) root->addSubview(bar);
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(delivered(), Events{0});
  EXPECT_EQ(call("isMinimized").value, framework::Value(false));
}

INSTANTIATE_TEST_SUITE_P(
    Bars, IgnoredSubviewChange,
    ::testing::Values(IgnoredChangeCase{"AlphaAtThreshold", [](ui::Window&, ui::TabBar& bar) { bar.setAlpha(0.01); }},
                      IgnoredChangeCase{"InNoWindow", [](ui::Window&, ui::TabBar& bar) { bar.removeFromSuperview(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabBarModuleTest, OneEventPerChangeAndAFreshFirstReportAfterDetach) {
  showTabBar();
  auto single = addGroup(1);
  listen();
  ASSERT_EQ(delivered(), Events{1});

  // Many callbacks, one value: layout passes, bar visibility changes, subview changes.
  bar->setFrame(ui::makeRect(0, 700, 390, 144));
  env.mainQueue().runUntilIdle();
  bar->setHidden(true);
  bar->setHidden(false);
  single->setAlpha(0.9);
  bar->setAlpha(0.5);
  EXPECT_EQ(delivered(), Events{1});

  stopListening();
  listen();
  EXPECT_EQ(delivered(), (Events{1, 1}));
}

TEST_F(TabBarModuleTest, AnOffScreenBarKeepsItsLastReportedState) {
  showTabBar();
  auto single = addGroup(1);
  listen();
  ASSERT_EQ(delivered(), Events{1});
  bar->setHidden(true);
  addGroup(2);
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(call("isMinimized").value, framework::Value(true));
  EXPECT_EQ(delivered(), Events{1});

  bar->setHidden(false);  // back: the guess now sees a full group
  EXPECT_EQ(delivered(), (Events{1, 0}));
}

TEST_F(TabBarModuleTest, LayoutPassOfTheProbeReportsWhatChangedDeepInside) {
  showTabBar();
  auto group = addGroup(2);
  listen();
  ASSERT_EQ(delivered(), Events{0});

  // Deep inside a group nothing is observed; the next layout pass notices.
  auto first = group->subviews().front();
  first->removeFromSuperview();
  EXPECT_EQ(delivered(), Events{0});
  bar->setFrame(ui::makeRect(0, 700, 390, 144));
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(delivered(), (Events{0, 1}));
}

TEST_F(TabBarModuleTest, LearnedEdgeOutweighsTheLayoutInLaterReports) {
  showTabBar();
  addGroup(2);
  auto single = addGroup(1, /*hidden=*/true);
  listen();
  single->setHidden(false);
  ASSERT_EQ(delivered(), (Events{0, 1}));

  bar->setFrame(ui::makeRect(0, 700, 390, 144));
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(delivered(), (Events{0, 1}));
  EXPECT_EQ(call("isMinimized").value, framework::Value(true));

  // Forgotten at detach: the next attach starts from the layout again.
  stopListening();
  listen();
  EXPECT_EQ(delivered(), (Events{0, 1, 0}));
}

TEST_F(TabBarModuleTest, SubviewsAddedOrRemovedAreRewiredOnceTheMainQueueTurns) {
  showTabBar();
  addGroup(2);
  auto leaving = addGroup(1, /*hidden=*/true);
  listen();
  ASSERT_EQ(delivered(), Events{0});

  leaving->removeFromSuperview();
  env.mainQueue().runUntilIdle();
  leaving->setHidden(false);  // no longer observed
  EXPECT_EQ(delivered(), Events{0});

  auto arriving = std::make_shared<ui::View>();
  arriving->addSubview(button());
  arriving->setHidden(true);
  bar->addSubview(arriving);
  env.mainQueue().runUntilIdle();
  arriving->setHidden(false);
  EXPECT_EQ(delivered(), (Events{0, 1}));

  // One out, one in, in the same turn: the count stays, and the newcomer is observed all the same.
  auto full = std::make_shared<ui::View>();
  full->addSubview(button());
  full->addSubview(button());
  full->setHidden(true);
  arriving->removeFromSuperview();
  bar->addSubview(full);
  env.mainQueue().runUntilIdle();
  full->setHidden(false);
  EXPECT_EQ(delivered(), (Events{0, 1, 0}));
}

struct RetryCase {
  const char* name;
  double appearsAfter;  // seconds after the first attempt
  double attachedAt;    // the attempt that finds it; NaN: never
};

class AttachRetries : public TabBarModuleTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(AttachRetries, EveryQuarterSecondForAtMostOneHundredTwentyAttempts) {
  const auto& param = GetParam();
  listen();  // the first attempt, at time 0, finds nothing
  advanceBy(param.appearsAfter);
  showTabBar();
  addGroup(1);
  EXPECT_EQ(delivered(), Events{});

  if (std::isnan(param.attachedAt)) {
    advanceBy(120);
    EXPECT_EQ(delivered(), Events{});
    EXPECT_FALSE(barHasProbe());
    return;
  }
  // Short of the attempt that finds it, then just past it.
  advanceBy(param.attachedAt - param.appearsAfter - 0.04);
  EXPECT_EQ(delivered(), Events{});
  advanceBy(0.08);
  EXPECT_EQ(delivered(), Events{1});
  EXPECT_TRUE(barHasProbe());
  advanceBy(60);
  EXPECT_EQ(delivered(), Events{1});
}

INSTANTIATE_TEST_SUITE_P(
    Chains, AttachRetries,
    ::testing::Values(RetryCase{"AfterTenSeconds", 10.1, 10.25}, RetryCase{"BeforeTheLastAttempt", 29.6, 29.75},
                      RetryCase{"AfterTheLastAttemptFailed", 29.8, std::nan("")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabBarModuleTest, PendingRetriesOutliveTheListenerAndAttachAnyway) {
  listen();
  stopListening();
  showTabBar();
  addGroup(1);
  advanceBy(0.25);
  EXPECT_TRUE(barHasProbe());

  // Already attached: a new listener hears the next change, not a first report.
  listen();
  EXPECT_EQ(delivered(), Events{});
  EXPECT_EQ(std::count_if(bar->subviews().begin(), bar->subviews().end(), [](const auto& v) { return isProbe(*v); }), 1);
  addGroup(2);
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(delivered(), Events{0});
}

TEST_F(TabBarModuleTest, AlphaGuardHoldsAConcealedBarAtZeroExceptDuringTheAnimation) {
  showTabBar();
  addGroup(2);
  listen();
  ASSERT_TRUE(call("setConcealed", {true, 0.0}).ok);
  env.mainQueue().runUntilIdle();  // the zero-length animation completes

  bar->setAlpha(1);
  EXPECT_EQ(bar->alpha(), 0);
  bar->setAlpha(0.01);  // not visible: left alone
  EXPECT_EQ(bar->alpha(), 0.01);

  MorvaselTabBarModuleTestPeer::setAnimatingAlpha(*module(), true);
  bar->setAlpha(1);
  EXPECT_EQ(bar->alpha(), 1);
  MorvaselTabBarModuleTestPeer::setAnimatingAlpha(*module(), false);

  ASSERT_TRUE(call("setConcealed", {false, 0.0}).ok);
  env.mainQueue().runUntilIdle();
  bar->setAlpha(0.7);
  EXPECT_EQ(bar->alpha(), 0.7);
  EXPECT_EQ(delivered(), Events{0});
}

TEST_F(TabBarModuleTest, DetachWhileConcealedShowsTheBarAgain) {
  showTabBar();
  addGroup(2);
  listen();
  ASSERT_TRUE(call("setConcealed", {true, 0.0}).ok);
  env.mainQueue().runUntilIdle();
  bar->setAlpha(1);
  ASSERT_EQ(bar->alpha(), 0);
  ASSERT_TRUE(bar->accessibilityElementsHidden());

  stopListening();
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_FALSE(bar->accessibilityElementsHidden());
  EXPECT_FALSE(MorvaselTabBarModuleTestPeer::concealed(*module()));
}

TEST_F(TabBarModuleTest, DetachWithoutAnAttachedBarOnlyClearsTheRequest) {
  listen();  // finds no bar
  ASSERT_TRUE(call("setConcealed", {true, 0.0}).ok);
  showTabBar();
  bar->setAlpha(0.3);
  stopListening();
  EXPECT_EQ(bar->alpha(), 0.3);
  EXPECT_FALSE(MorvaselTabBarModuleTestPeer::concealed(*module()));
}

}  // namespace
}  // namespace tabbar
