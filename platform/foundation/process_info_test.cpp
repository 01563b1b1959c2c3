/*
 * Tests the process-information singleton: its setters post a change notification once per real
 * change, and posts from another thread reach observers only when the main queue runs. The tests
 * also check that polling of the thermal and low-power sources runs only while something observes
 * either notification. ProcessInfoTest puts the shared singleton into Nominal, not low-power
 * before adding its observers, then records each delivered notification's name, sender and the
 * thermal state seen at delivery. ProcessInfoPollingTest swaps the sources for atomics the test
 * flips, and drives one poll by moving the main queue's clock forward one poll interval.
 */
#include "platform/foundation/process_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/foundation/notification_center.h"

namespace foundation {
namespace {

class ProcessInfoTest : public ::testing::Test {
 protected:
  // Fixed values in place of the machine's, so that the tests read the same everywhere.
  ProcessInfoTest() {
    // The Environment member is already constructed when this body runs, so these setters and the
    // observers below are set up with it in place.
    ProcessInfo::processInfo().setThermalState(ThermalState::Nominal);
    ProcessInfo::processInfo().setLowPowerModeEnabled(false);
    // One observer per notification name, with no sender filter and delivered through the main
    // operation queue, so nothing is recorded until the test runs that queue.
    for (const char* name : {kThermalStateDidChangeNotification, kPowerStateDidChangeNotification}) {
      tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
          name, nullptr, mainOperationQueue(), [this](const Notification& n) {
            posts_.push_back(n.name);
            senders_.push_back(n.object);
            // The thermal state is read as the observer runs, not taken from the notification, so
            // it shows what an observer can see at delivery time.
            thermal_.push_back(ProcessInfo::processInfo().thermalState());
          }));
    }
  }

  // Owns the main queue that the tests drain with runUntilIdle.
  platform::Environment env_;
  std::vector<NotificationCenter::ObserverToken> tokens_;
  // posts_, senders_ and thermal_ grow together, one entry per delivered notification, in delivery
  // order.
  std::vector<std::string> posts_;  // main thread only
  std::vector<const void*> senders_;
  std::vector<ThermalState> thermal_;
};

// The machine's own thermal zones and power profile, printed for the test log.
TEST(ProcessInfoMachine, ReadsAStateOfThisMachine) {
  platform::Environment env;
  // Reads this machine's real state with no sources substituted, so only the range can be checked.
  const auto state = ProcessInfo::processInfo().thermalState();
  const bool lowPower = ProcessInfo::processInfo().isLowPowerModeEnabled();
  std::cout << "thermal state " << static_cast<int>(state) << ", low-power mode " << lowPower << '\n';
  // The four named states are expected to map onto 0 through 3.
  EXPECT_GE(static_cast<int>(state), 0);
  EXPECT_LE(static_cast<int>(state), 3);
}

// Repeated sets of an unchanged value post nothing. That gives three notifications from five
// calls, each with the singleton as its sender.
TEST_F(ProcessInfoTest, EachChangePostsItsNotificationOnce) {
  auto& info = ProcessInfo::processInfo();
  info.setThermalState(ThermalState::Serious);
  info.setThermalState(ThermalState::Serious);
  info.setLowPowerModeEnabled(true);
  info.setLowPowerModeEnabled(true);
  // A value outside the named states still counts as a change and is handed back unaltered, not
  // clamped.
  info.setThermalState(static_cast<ThermalState>(7));
  env_.mainQueue().runUntilIdle();

  EXPECT_EQ(posts_, (std::vector<std::string>{kThermalStateDidChangeNotification, kPowerStateDidChangeNotification,
                                              kThermalStateDidChangeNotification}));
  EXPECT_EQ(senders_, (std::vector<const void*>{&info, &info, &info}));
  // Serious, Serious, 7: although all three are delivered in one runUntilIdle, the first two
  // observers still see Serious, the state their own change produced.
  EXPECT_EQ(thermal_, (std::vector<ThermalState>{ThermalState::Serious, ThermalState::Serious, static_cast<ThermalState>(7)}));
  EXPECT_TRUE(info.isLowPowerModeEnabled());
}

TEST_F(ProcessInfoTest, ChangesFromAnotherThreadReachMainQueueObservers) {
  // The thread is joined before the check, so the post has certainly been made; it waits on the
  // main queue until the test runs it.
  std::thread([] { ProcessInfo::processInfo().setLowPowerModeEnabled(true); }).join();
  EXPECT_TRUE(posts_.empty());
  env_.mainQueue().runUntilIdle();
  EXPECT_EQ(posts_, (std::vector<std::string>{kPowerStateDidChangeNotification}));
}

// The machine stand-in: sources that a test changes behind the process information's back, as
// the machine's files change.
class ProcessInfoPollingTest : public ::testing::Test {
 protected:
  // The sources read the atomics the test stores to, standing in for the machine's files changing
  // underneath.
  ProcessInfoPollingTest() {
    info.setThermalSource([this] { return thermal.load(); });
    info.setLowPowerSource([this] { return lowPower.load(); });
  }
  void observe() {
    for (const char* name : {kThermalStateDidChangeNotification, kPowerStateDidChangeNotification}) {
      tokens.push_back(NotificationCenter::defaultCenter().addObserver(
          name, nullptr, mainOperationQueue(), [this](const Notification& n) { posts.push_back(n.name); }));
    }
  }
  void stopObserving() {
    for (const auto& token : tokens) NotificationCenter::defaultCenter().removeObserver(token);
    tokens.clear();
  }
  // Advances the main queue's clock by exactly one poll interval, so one scheduled poll comes due
  // per call.
  void poll() { env.mainQueue().advanceBy(ProcessInfo::kPollIntervalSeconds); }

  platform::Environment env;
  // The singleton itself, so the sources installed here apply to every later user of
  // processInfo().
  ProcessInfo& info = ProcessInfo::processInfo();
  std::atomic<ThermalState> thermal{ThermalState::Nominal};
  std::atomic<bool> lowPower{false};
  std::vector<NotificationCenter::ObserverToken> tokens;
  std::vector<std::string> posts;  // main thread only
};

// Adding the first observer starts the poll and removing the last one stops it. Only polls that
// find a value different from the last one post.
TEST_F(ProcessInfoPollingTest, PollsOnlyWhileObservedAndPostsRealChanges) {
  EXPECT_FALSE(info.isPolling());
  observe();
  EXPECT_TRUE(info.isPolling());
  poll();
  // A poll that finds the same values as before posts nothing.
  EXPECT_TRUE(posts.empty());

  thermal = ThermalState::Serious;
  poll();
  lowPower = true;
  poll();
  // A second poll with nothing new adds no post, so the two posts come from the two changes only.
  poll();
  EXPECT_EQ(posts, (std::vector<std::string>{kThermalStateDidChangeNotification, kPowerStateDidChangeNotification}));

  stopObserving();
  EXPECT_FALSE(info.isPolling());
  // Stopping also leaves no scheduled poll behind on the main queue.
  EXPECT_FALSE(env.mainQueue().hasPendingWork());
  thermal = ThermalState::Critical;
  poll();
  // The Critical change made after observing stopped is never posted.
  EXPECT_EQ(posts.size(), 2u);
}

// Values that changed before the first observer was added become the baseline rather than a
// change. A poll afterwards posts nothing while the getters already report Fair and low-power.
TEST_F(ProcessInfoPollingTest, ChangeFromBeforeObservingIsNotPostedAsNew) {
  thermal = ThermalState::Fair;
  lowPower = true;
  observe();
  poll();
  EXPECT_TRUE(posts.empty());
  EXPECT_EQ(info.thermalState(), ThermalState::Fair);
  EXPECT_TRUE(info.isLowPowerModeEnabled());
}

// An observer of the power notification alone is enough to start polling, and removing it alone
// stops it.
TEST_F(ProcessInfoPollingTest, EitherNotificationAloneKeepsThePollGoing) {
  auto token = NotificationCenter::defaultCenter().addObserver(kPowerStateDidChangeNotification, nullptr,
                                                              mainOperationQueue(), [this](const Notification& n) {
                                                                posts.push_back(n.name);
                                                              });
  EXPECT_TRUE(info.isPolling());
  lowPower = true;
  poll();
  EXPECT_EQ(posts, (std::vector<std::string>{kPowerStateDidChangeNotification}));
  NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_FALSE(info.isPolling());
}

}  // namespace
}  // namespace foundation
