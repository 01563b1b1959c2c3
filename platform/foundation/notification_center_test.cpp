/*
 * Checks the default notification centre, with a fresh platform Environment in each fixture. It
 * covers block observers filtered by name and sender, and delivery either inline or through the
 * main operation queue depending on the posting thread. It also covers removal by token or by
 * target, including deliveries already queued, and the per-name observation handler. Each test
 * collects delivered names in `seen` and drains the main queue explicitly with runUntilIdle.
 */
#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/environment/environment.h"

namespace foundation {
namespace {

class NotificationCenterTest : public ::testing::Test {
 protected:
  platform::Environment env;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::vector<std::string> seen;
};

// A post on the main thread runs the block inside post, so `seen` fills at once and "Other" is
// ignored by name. A post from a joined thread is only queued, so the count stays at 1 until the
// main queue is drained.
TEST_F(NotificationCenterTest, BlockObserverOnTheMainQueueRunsInlineOnTheMainThreadAndQueuedFromOthers) {
  auto token = center.addObserver("Changed", nullptr, mainOperationQueue(),
                                  [&](const Notification& n) { seen.push_back(n.name); });
  center.post("Changed");
  center.post("Other");
  EXPECT_EQ(seen, (std::vector<std::string>{"Changed"}));
  std::thread([&] { center.post("Changed"); }).join();
  EXPECT_EQ(seen.size(), 1u);
  env.mainQueue().runUntilIdle();
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(NotificationCenterTest, RemovedTokenGetsNothingAlsoWhenAlreadyQueued) {
  auto token = center.addObserver("Changed", nullptr, mainOperationQueue(), [&](const Notification&) { seen.push_back("x"); });
  // The post from the other thread queues a delivery that removeObserver must cancel, so draining
  // the queue afterwards calls nothing.
  std::thread([&] { center.post("Changed"); }).join();
  center.removeObserver(token);
  env.mainQueue().runUntilIdle();
  center.post("Changed");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(center.registrationCount(), 0u);
}

TEST_F(NotificationCenterTest, DroppingATokenDoesNotRemoveTheObserver) {
  { auto token = center.addObserver("Changed", nullptr, nullptr, [&](const Notification&) { seen.push_back("kept"); }); }
  center.post("Changed");
  EXPECT_EQ(seen, (std::vector<std::string>{"kept"}));
}

TEST_F(NotificationCenterTest, SenderFilterAndTargetRemoval) {
  int sender = 0, other = 0, target = 0;
  auto token = center.addObserver("Changed", &sender, nullptr, [&](const Notification&) { seen.push_back("from sender"); });
  center.addObserverTarget(&target, "Changed", nullptr, [&](const Notification&) { seen.push_back("target a"); });
  center.addObserverTarget(&target, "Gone", nullptr, [&](const Notification&) { seen.push_back("target b"); });
  // Trace: &other reaches only the target's nil-sender block ("target a"), and &sender reaches
  // both blocks in registration order. After removeObserverTarget only "from sender" remains, and
  // "Gone" reaches nobody.
  center.post("Changed", &other);
  center.post("Changed", &sender);
  center.removeObserverTarget(&target);
  center.post("Changed", &sender);
  center.post("Gone");
  EXPECT_EQ(seen, (std::vector<std::string>{"target a", "from sender", "target a", "from sender"}));
}

TEST_F(NotificationCenterTest, ObservationHandlerHearsWhenANameGetsItsFirstObserverAndLosesItsLast) {
  std::vector<bool> heard;
  int target = 0;
  auto early = center.addObserver("Polled", nullptr, nullptr, [](const Notification&) {});
  center.setObservationHandler("Polled", [&](bool observed) { heard.push_back(observed); });
  EXPECT_EQ(heard, (std::vector<bool>{true}));  // already observed

  auto second = center.addObserver("Polled", nullptr, nullptr, [](const Notification&) {});
  auto unrelated = center.addObserver("Other", nullptr, nullptr, [](const Notification&) {});
  center.removeObserver(early);
  center.removeObserverTarget(nullptr);  // no target: removes no block observer
  EXPECT_EQ(heard, (std::vector<bool>{true}));
  // Only removing the last "Polled" observer reports false: removing `early` left `second`, and
  // "Other" is counted separately.
  center.removeObserver(second);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  center.addObserverTarget(&target, "Polled", nullptr, [](const Notification&) {});
  center.removeObserverTarget(&target);
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));

  center.setObservationHandler("Polled", nullptr);
  auto after = center.addObserver("Polled", nullptr, nullptr, [](const Notification&) {});
  EXPECT_EQ(heard.size(), 4u);
  // The two left are `unrelated` and `after`: clearing the handler stops the reports but not the
  // registrations.
  EXPECT_EQ(center.registrationCount(), 2u);
}

}  // namespace
}  // namespace foundation
