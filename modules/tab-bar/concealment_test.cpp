// Hiding and showing the tab bar from the JS side: the animation and its completion, the retry
// chain while there is no tab bar, and how both work with the alpha guard and detaching.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "modules/tab-bar/tab_bar_module_fixture.h"
#include "platform/ui/animation.h"
#include "platform/ui/main_thread.h"

namespace tabbar {
namespace {

using Peer = MorvaselTabBarModuleTestPeer;
using Events = std::vector<int>;

class ConcealmentTest : public TabBarModuleTest {
 protected:
  // Calls the module's JS-facing function. True means a bar was found and the animation started;
  // false means a retry chain began.
  bool conceal(bool hide, double durationMs) {
    auto result = call("setConcealed", {hide, durationMs});
    EXPECT_TRUE(result.ok) << result.message;
    return result.value == framework::Value(true);
  }
  // NaN when nothing has been animated, so any comparison with it fails; the back record is the
  // newest animate call.
  double lastAnimationDuration() const {
    const auto& records = ui::AnimationLog::shared().records();
    return records.empty() ? std::nan("") : records.back().duration;
  }
  // Read through the test peer, since the counter is private.
  std::int64_t retries() { return Peer::concealRetries(*module()); }
};

TEST_F(ConcealmentTest, HideHidesAccessibilityAtOnceAndFadesOutWhileTheGuardWaits) {
  showTabBar();
  addGroup(2);
  listen();
  // addGroup(2) is a full group, so the first report on listening is 0.
  ASSERT_EQ(delivered(), Events{0});

  EXPECT_TRUE(conceal(true, 250));
  EXPECT_TRUE(bar->accessibilityElementsHidden());
  // The alpha is already 0 right after the call: the animation block's write lands at once, and
  // the duration is only recorded.
  EXPECT_EQ(bar->alpha(), 0);
  EXPECT_EQ(lastAnimationDuration(), 0.25);
  EXPECT_TRUE(Peer::animatingAlpha(*module()));
  bar->setAlpha(0.6);  // during the animation the guard leaves writes alone
  EXPECT_EQ(bar->alpha(), 0.6);

  // 250 ms is 0.25 s, so advancing by that much runs the completion.
  advanceBy(0.25);
  EXPECT_FALSE(Peer::animatingAlpha(*module()));
  EXPECT_EQ(bar->alpha(), 0);  // the completion applies the request
  bar->setAlpha(1);
  EXPECT_EQ(bar->alpha(), 0);  // and the guard holds it again
  EXPECT_EQ(delivered(), Events{0});
}

TEST_F(ConcealmentTest, ShowReportsWhatChangedWhileTheBarWasHidden) {
  showTabBar();
  addGroup(2);
  listen();
  ASSERT_TRUE(conceal(true, 0));
  env.mainQueue().runUntilIdle();
  // While hidden, the full group is swapped for a single one; no report follows until the bar is
  // shown.
  bar->subviews().front()->removeFromSuperview();
  addGroup(1);
  env.mainQueue().runUntilIdle();
  ASSERT_EQ(delivered(), Events{0});  // hidden: the last state holds

  EXPECT_TRUE(conceal(false, 0));
  EXPECT_FALSE(bar->accessibilityElementsHidden());
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_EQ(lastAnimationDuration(), 0);
  env.mainQueue().runUntilIdle();
  EXPECT_FALSE(Peer::animatingAlpha(*module()));
  // The show's completion runs refreshMinimized, which reports the single group as 1.
  EXPECT_EQ(delivered(), (Events{0, 1}));
}

struct DurationCase {
  const char* name;
  double durationMs;
  double seconds;
};

class ConcealDuration : public ConcealmentTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(ConcealDuration, ReachesTheAnimationInSeconds) {
  showTabBar();
  EXPECT_TRUE(conceal(true, GetParam().durationMs));
  EXPECT_EQ(lastAnimationDuration(), GetParam().seconds);
  EXPECT_EQ(bar->alpha(), 0);
}

// Traced through animationSeconds: 250 becomes 0.25; -5 and NaN both fail durationMs >= 0 and
// become 0; infinity divided by 1000 stays infinite.
INSTANTIATE_TEST_SUITE_P(Durations, ConcealDuration,
                         ::testing::Values(DurationCase{"Quarter", 250, 0.25}, DurationCase{"Zero", 0, 0},
                                           DurationCase{"Negative", -5, 0}, DurationCase{"NaN", std::nan(""), 0},
                                           DurationCase{"Infinite", std::numeric_limits<double>::infinity(),
                                                        std::numeric_limits<double>::infinity()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Attempt n runs at 0.1 × (n − 1) s and raises the counter to n. At 2.95 s the attempt at 2.9 s
// has made it 30; the attempt at 3.0 s makes it 31, which exceeds 30, so nothing more is
// scheduled.
TEST_F(ConcealmentTest, WithoutATabBarThirtyRetriesFollowATenthOfASecondApart) {
  EXPECT_FALSE(conceal(true, 250));
  EXPECT_TRUE(Peer::concealed(*module()));
  EXPECT_EQ(retries(), 1);
  advanceBy(0.05);
  EXPECT_EQ(retries(), 1);
  advanceBy(0.1);
  EXPECT_EQ(retries(), 2);
  advanceBy(2.8);  // 2.95 s: the 29th retry has run
  EXPECT_EQ(retries(), 30);
  advanceBy(0.1);
  EXPECT_EQ(retries(), 31);
  EXPECT_FALSE(env.mainQueue().hasPendingWork());
  advanceBy(10);
  EXPECT_EQ(retries(), 31);
  // No bar was ever found, so nothing was animated.
  EXPECT_TRUE(ui::AnimationLog::shared().records().empty());
}

// The attempts at 0, 0.1, 0.2 and 0.3 s raise the counter to 4. The one at 0.4 s finds the bar and
// does not count, so the counter stays at 4.
TEST_F(ConcealmentTest, ABarThatAppearsLaterIsHiddenByTheNextRetryAndTheCountHolds) {
  EXPECT_FALSE(conceal(true, 250));
  advanceBy(0.35);
  showTabBar();
  EXPECT_EQ(bar->alpha(), 1);
  advanceBy(0.1);  // the retry at 0.4 s
  EXPECT_EQ(bar->alpha(), 0);
  EXPECT_TRUE(bar->accessibilityElementsHidden());
  EXPECT_EQ(retries(), 4);
  EXPECT_EQ(lastAnimationDuration(), 0.25);  // the request's duration, kept by the chain
  advanceBy(5);
  EXPECT_EQ(retries(), 4);

  EXPECT_TRUE(conceal(false, 0));
  // A new request resets the counter, and a found bar does not raise it.
  EXPECT_EQ(retries(), 0);
}

TEST_F(ConcealmentTest, AShowDuringTheHideAnimationWinsAtEveryCompletion) {
  showTabBar();
  ASSERT_TRUE(conceal(true, 250));
  advanceBy(0.1);
  ASSERT_TRUE(conceal(false, 250));
  EXPECT_EQ(bar->alpha(), 1);
  bar->setAlpha(0.4);
  // At 0.25 s the hide's completion reads the show's concealed = false and sets alpha 1.
  advanceBy(0.15);  // the hide's completion, with the show's request
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_FALSE(Peer::animatingAlpha(*module()));
  bar->setAlpha(0.4);
  advanceBy(0.1);  // the show's own completion
  EXPECT_EQ(bar->alpha(), 1);
}

// Traced: the hide's attempts at 0 through 0.4 s make 5. The show resets the counter and its own
// attempt makes 1. By 0.55 s the hide chain's attempt at 0.5 s and the show chain's attempt at
// 0.55 s make 3.
TEST_F(ConcealmentTest, AShowWhileAHidesRetriesArePendingRestartsTheSharedCount) {
  ASSERT_FALSE(conceal(true, 0));
  advanceBy(0.45);
  ASSERT_EQ(retries(), 5);
  ASSERT_FALSE(conceal(false, 0));
  EXPECT_EQ(retries(), 1);
  advanceBy(0.1);  // one attempt of each chain
  EXPECT_EQ(retries(), 3);

  showTabBar();
  bar->setAlpha(0.3);
  bar->setAccessibilityElementsHidden(true);
  // Whichever chain runs first now finds the bar and applies concealed, which the show set to
  // false.
  advanceBy(0.1);
  EXPECT_EQ(bar->alpha(), 1);  // the newest request
  EXPECT_FALSE(bar->accessibilityElementsHidden());
}

// Without a listener nothing is attached, so no guard holds the alpha and no event is sent.
TEST_F(ConcealmentTest, HideWithoutAListenerFadesOutAndNothingHoldsIt) {
  showTabBar();
  addGroup(1);
  ASSERT_TRUE(conceal(true, 250));
  advanceBy(0.25);
  EXPECT_EQ(bar->alpha(), 0);
  bar->setAlpha(1);
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_EQ(delivered(), Events{});
}

// Detaching shows the bar at once and clears concealed and animatingAlpha, so the hide's later
// completion also sets 1.
TEST_F(ConcealmentTest, DetachDuringTheHideShowsTheBarAtOnce) {
  showTabBar();
  addGroup(2);
  listen();
  ASSERT_TRUE(conceal(true, 250));
  stopListening();
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_FALSE(bar->accessibilityElementsHidden());
  EXPECT_FALSE(Peer::concealed(*module()));
  EXPECT_FALSE(Peer::animatingAlpha(*module()));
  advanceBy(0.25);
  EXPECT_EQ(bar->alpha(), 1);
}

// Listening with no bar attaches nothing, yet stopping still clears concealed, so the pending
// retry shows the bar.
TEST_F(ConcealmentTest, APendingRetryAfterDetachShowsRatherThanHides) {
  listen();  // no bar: nothing attached
  ASSERT_FALSE(conceal(true, 0));
  stopListening();
  EXPECT_FALSE(Peer::concealed(*module()));
  showTabBar();
  bar->setAlpha(0.5);
  advanceBy(0.1);
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_FALSE(bar->accessibilityElementsHidden());
}

// A module made by hand, so that a test can destroy it; its events reach `events` through a
// module that declares the same event.
class EventOnlyModule : public framework::Module {
 public:
  using Module::Module;
  framework::Definition definition() override {
    return framework::DefinitionBuilder().name("EventOnly").events({kMinimizedChangeEvent}).build();
  }
};

class StandaloneModuleTest : public TabBarModuleTest {
 protected:
  // The listener is registered on EventOnly before the standalone module is made on the same
  // runtime's context.
  void makeStandalone() {
    eventDriver.addListener("EventOnly", kMinimizedChangeEvent, events.listener());
    eventDriver.flush();
    standalone = std::make_shared<MorvaselTabBarModule>(eventDriver.runtime().context());
    definition = standalone->definition();
  }
  // Calls the function straight from the definition; an argument error or no result gives an empty
  // Value.
  framework::Value callOnMain(const char* function, framework::Array args) {
    framework::ArgumentError error;
    return definition.findFunction(function)->invokeSync(args, error).value_or(framework::Value());
  }
  // Runs the handler of the first StartObserving component, then drains the main queue so that
  // queued attach work finishes.
  void startObserving() {
    definition.componentsOf(framework::ComponentKind::StartObserving).front()->handler();
    env.mainQueue().runUntilIdle();
  }
  void stopObserving() {
    definition.componentsOf(framework::ComponentKind::StopObserving).front()->handler();
    env.mainQueue().runUntilIdle();
  }
  // Releases the module and its definition's closures; true when nothing else holds it.
  bool destroy() {
    // Expiry after dropping the test's pointer and the definition's closures shows that no pending
    // retry, animation or observation keeps the module alive.
    std::weak_ptr<MorvaselTabBarModule> weak = standalone;
    standalone.reset();
    definition = {};
    return weak.expired();
  }
  std::vector<int> heard() {
    eventDriver.flush();
    return events.values();
  }

  framework::JsDriver eventDriver{{framework::moduleEntry<EventOnlyModule>()}};
  std::shared_ptr<MorvaselTabBarModule> standalone;
  framework::Definition definition;
};

// The pending retry holds the module weakly, so it finds nothing to lock and leaves the bar shown.
TEST_F(StandaloneModuleTest, APendingConcealRetryHoldsNothingAndDoesNothing) {
  makeStandalone();
  ASSERT_EQ(callOnMain("setConcealed", {true, 0.0}), framework::Value(false));
  ASSERT_TRUE(env.mainQueue().hasPendingWork());
  EXPECT_TRUE(destroy());
  showTabBar();
  advanceBy(5);
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_FALSE(bar->accessibilityElementsHidden());
}

TEST_F(StandaloneModuleTest, APendingAttachRetryHoldsNothingAndDoesNothing) {
  makeStandalone();
  startObserving();  // finds no bar: a retry is scheduled
  ASSERT_TRUE(env.mainQueue().hasPendingWork());
  EXPECT_TRUE(destroy());
  showTabBar();
  addGroup(2);
  advanceBy(1);
  EXPECT_FALSE(barHasProbe());
  EXPECT_EQ(heard(), std::vector<int>{});
}

// The animation block holds only the bar; the completion's weak lock fails, so nothing resets the
// 0.5 written mid-animation.
TEST_F(StandaloneModuleTest, ARunningAnimationEndsOnTheBarWithoutItsCompletion) {
  showTabBar();
  makeStandalone();
  ASSERT_EQ(callOnMain("setConcealed", {true, 250.0}), framework::Value(true));
  EXPECT_TRUE(destroy());
  bar->setAlpha(0.5);
  advanceBy(0.25);
  EXPECT_EQ(bar->alpha(), 0.5);  // the completion would have set 0
}

// Adding the hidden single group queues the re-wiring step, which after destruction does nothing;
// unhiding the group later sends no report.
TEST_F(StandaloneModuleTest, ASublayerChangeQueuedBeforeDestructionDoesNothing) {
  showTabBar();
  addGroup(2);
  makeStandalone();
  startObserving();
  ASSERT_EQ(heard(), std::vector<int>{0});
  auto single = addGroup(1, /*hidden=*/true);  // queues the re-wiring step
  ASSERT_TRUE(env.mainQueue().hasPendingWork());
  EXPECT_TRUE(destroy());
  env.mainQueue().runUntilIdle();
  single->setHidden(false);
  EXPECT_EQ(heard(), std::vector<int>{0});
}

// Detach shows a concealed bar while the alpha observation is still active, which may report the
// bar's state one last time (heard here through a listener that outlives the module's own); the
// next attach reports afresh, even with the same value.
TEST_F(StandaloneModuleTest, DetachMaySendALastReportAndTheNextAttachReportsAgain) {
  // Traced: while hidden, the full group is hidden and a single group is added, and nothing is
  // sent. Detaching restores alpha 1 while the alpha observation is still active, which sends 1.
  // Attaching again reports 1 afresh.
  showTabBar();
  auto full = addGroup(2);
  makeStandalone();
  startObserving();
  ASSERT_EQ(callOnMain("setConcealed", {true, 0.0}), framework::Value(true));
  env.mainQueue().runUntilIdle();
  full->setHidden(true);
  addGroup(1);
  env.mainQueue().runUntilIdle();
  ASSERT_EQ(heard(), std::vector<int>{0});  // hidden: nothing learned or sent

  stopObserving();
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_EQ(heard(), (std::vector<int>{0, 1}));
  startObserving();
  EXPECT_EQ(heard(), (std::vector<int>{0, 1, 1}));
}

// The attempts at 0, 0.1 and 0.2 s make 3 by 0.25 s.
TEST_F(TabBarModuleTest, SetConcealedResetsTheRetryCountBeforeLookingForTheBar) {
  ASSERT_FALSE(call("setConcealed", {true, 0.0}).value.asBool());
  advanceBy(0.25);
  ASSERT_EQ(MorvaselTabBarModuleTestPeer::concealRetries(*module()), 3);
  ASSERT_FALSE(call("setConcealed", {true, 0.0}).value.asBool());
  EXPECT_EQ(MorvaselTabBarModuleTestPeer::concealRetries(*module()), 1);  // reset, then this attempt
}

// The observer records the subview count at each sublayer change: 2 once the probe joins the
// group, then 1 once it is removed. Adding and removing the listener before a flush still attaches
// and then detaches.
TEST_F(TabBarModuleTest, AttachAddsTheProbeThenDetachRemovesIt) {
  showTabBar();
  addGroup(2);
  std::vector<std::size_t> sublayerCounts;
  auto observation = bar->layer()->observeSublayers(foundation::ObservingOptions::None,
                                                    [&](const auto&) { sublayerCounts.push_back(bar->subviews().size()); });
  listenerId = driver.addListener(kModuleName, kMinimizedChangeEvent, events.listener());
  driver.removeListener(listenerId);
  driver.flush();
  EXPECT_EQ(sublayerCounts, (std::vector<std::size_t>{2, 1}));
  EXPECT_FALSE(barHasProbe());
}

// The threadsafe death-test style runs the block in a fresh process. parkMinimize on another
// thread reaches connectedScenes, which a checked build aborts with this message.
TEST_F(TabBarModuleTest, ATabBarBodyOffTheMainThreadIsCaught) {
  if (!ui::mainThreadCheckEnabled()) GTEST_SKIP() << "this build does not check the main thread";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  showTabBar();
  EXPECT_DEATH(
      {
        auto tabBarModule = module();
        std::thread offMain([&] { MorvaselTabBarModuleTestPeer::parkMinimize(*tabBarModule); });
        offMain.join();
      },
      "ui::Application::connectedScenes must be used from the main thread only");
}

}  // namespace
}  // namespace tabbar
