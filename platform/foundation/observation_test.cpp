/*
 * Tests Observable and its ObserverList: every set notifies, options choose whether a new value
 * and an initial call are delivered, and tokens end observations. Notification works on a snapshot
 * of the observers, yet still honours observations ended during it. Callbacks run synchronously on
 * the setting thread, so the tests need no waiting beyond a join.
 */
#include "platform/foundation/observation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace foundation {
namespace {

TEST(Observable, EverySetNotifiesAlsoOfAnUnchangedValue) {
  Observable<double> alpha(1.0);
  std::vector<std::optional<double>> seen;
  auto token = alpha.observe(ObservingOptions::New, [&](const ObservedChange<double>& c) { seen.push_back(c.newValue); });
  alpha.set(1.0);
  alpha.set(0.5);
  EXPECT_EQ(seen, (std::vector<std::optional<double>>{1.0, 0.5}));
}

TEST(Observable, OptionsDecideWhatIsReported) {
  Observable<int> value(3);
  std::vector<std::optional<int>> none, initial;
  auto a = value.observe(ObservingOptions::None, [&](const ObservedChange<int>& c) { none.push_back(c.newValue); });
  // Initial calls at once with the current 3, then the set delivers 4; None gets an empty newValue
  // each time.
  auto b = value.observe(ObservingOptions::New | ObservingOptions::Initial,
                         [&](const ObservedChange<int>& c) { initial.push_back(c.newValue); });
  value.set(4);
  EXPECT_EQ(none, (std::vector<std::optional<int>>{std::nullopt}));
  EXPECT_EQ(initial, (std::vector<std::optional<int>>{3, 4}));
}

TEST(Observable, ReleasedTokenEndsTheObservationAndOutlivingTokenIsHarmless) {
  int calls = 0;
  Observation outliving;
  {
    Observable<int> value;
    auto token = value.observe(ObservingOptions::None, [&](const auto&) { ++calls; });
    value.set(1);
    // Move-assigning an empty token invalidates the old one, which erases its entry.
    token = Observation();
    value.set(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value.observerCount(), 0u);
    outliving = value.observe(ObservingOptions::None, [&](const auto&) { ++calls; });
  }
  // The Observable is gone, so ending this token only marks its entry inactive.
  outliving.invalidate();
  EXPECT_FALSE(outliving.isActive());
}

TEST(Observable, CallbackEndingAnotherObservationOfTheSameChangeStopsIt) {
  Observable<int> value;
  std::vector<std::string> calls;
  Observation second;
  auto first = value.observe(ObservingOptions::None, [&](const auto&) {
    calls.push_back("first");
    second.invalidate();
  });
  second = value.observe(ObservingOptions::None, [&](const auto&) { calls.push_back("second"); });
  // notify copied both entries before calling any; the first callback clears `second`'s active
  // flag, so the copy skips it.
  value.set(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST(Observable, CallbackEndingItsOwnObservationFinishesItsWork) {
  Observable<int> value;
  std::vector<std::string> calls;
  Observation self;
  self = value.observe(ObservingOptions::New, [&](const ObservedChange<int>& c) {
    self = Observation();  // as a re-wiring would do
    calls.push_back("after reset " + std::to_string(*c.newValue));
  });
  // The snapshot keeps the entry alive while its callback resets its own token, so the callback
  // finishes with 7; the set to 8 then finds no entry.
  value.set(7);
  value.set(8);
  EXPECT_EQ(calls, (std::vector<std::string>{"after reset 7"}));
}

TEST(Observable, CallbackMayReenterBySettingTheSameProperty) {
  Observable<double> alpha(0);
  std::vector<double> seen;
  auto guard = alpha.observe(ObservingOptions::None, [&](const auto&) {
    seen.push_back(alpha.get());
    if (alpha.get() > 0.01) alpha.set(0);
  });
  // set releases its lock before notifying, and notify releases its lock before calling, so the
  // nested set(0) can run. The callback sees 1, then 0, which is not above 0.01 and ends the
  // recursion.
  alpha.set(1);
  EXPECT_EQ(seen, (std::vector<double>{1, 0}));
  EXPECT_EQ(alpha.get(), 0);
}

TEST(Observable, ChangesFromAnotherThreadAreReportedOnThatThread) {
  Observable<float> volume(0.5f);
  std::thread::id reportedOn;
  auto token = volume.observe(ObservingOptions::New, [&](const auto&) { reportedOn = std::this_thread::get_id(); });
  std::thread::id setter;
  std::thread t([&] {
    setter = std::this_thread::get_id();
    volume.set(0.25f);
  });
  t.join();
  EXPECT_EQ(reportedOn, setter);
}

}  // namespace
}  // namespace foundation
