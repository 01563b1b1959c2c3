/*
 * Tests for the main queue, mostly driven by a manual clock that moves only when a test calls
 * advanceBy, so due times are exact numbers. The fixture builds the queue on the test's thread,
 * which the first test expects to become the main thread, and record makes tasks that append a
 * name to ran, so the order of names shows the order of running. Later tests cover cancelled work
 * items, tokens from expectWork that count as pending work, NaN and infinite delays, sync and
 * runUntil across threads, and run and stop under the system clock.
 */
#include "platform/dispatch/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace dispatch {
namespace {

class MainQueueTest : public ::testing::Test {
 protected:
  MainQueue queue{MainQueue::Clock::Manual};
  std::vector<std::string> ran;
  Task record(std::string name) {
    // The task captures this, so it may only run while the fixture lives, which holds because the
    // queue is a member of the fixture.
    return [this, name] { ran.push_back(name); };
  }
};

TEST_F(MainQueueTest, BoundToTheCreatingThread) {
  EXPECT_TRUE(MainQueue::isMainThread());
  EXPECT_EQ(&MainQueue::main(), &queue);
  bool elsewhere = true;
  std::thread([&] { elsewhere = MainQueue::isMainThread(); }).join();
  EXPECT_FALSE(elsewhere);
}

TEST_F(MainQueueTest, DelayedWorkRunsInDueOrderWithTiesInQueueOrder) {
  queue.asyncAfter(0.5, record("late"));
  queue.asyncAfter(0.25, record("tie-1"));
  queue.async(record("now"));
  queue.asyncAfter(0.25, record("tie-2"));
  queue.asyncAfter(0.1, record("early"));
  // At now 0.2 only "now" (delay zero) and "early" (due at 0.1) are due; both ties fall due at
  // 0.25 and "late" at 0.5.
  queue.advanceBy(0.2);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "early"}));
  // Moving on by 0.05 reaches 0.25 exactly, and both ties run in the order they were queued: tie-1
  // before tie-2, even though "now" was queued between them.
  queue.advanceBy(0.05);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "early", "tie-1", "tie-2"}));
  EXPECT_DOUBLE_EQ(queue.now(), 0.25);
  queue.advanceBy(1);
  EXPECT_EQ(ran.back(), "late");
}

TEST_F(MainQueueTest, WorkQueuedByATaskRunsAtItsOwnDueTime) {
  queue.asyncAfter(1, [this] {
    ran.push_back("first at " + std::to_string(queue.now()));
    // Queued while the clock reads 1, so it falls due at 2; the single advanceBy(5) must still run
    // it, and each task must see its own due time as now.
    queue.asyncAfter(1, [this] { ran.push_back("second at " + std::to_string(queue.now())); });
  });
  queue.advanceBy(5);
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0], "first at 1.000000");
  EXPECT_EQ(ran[1], "second at 2.000000");
}

TEST_F(MainQueueTest, CancelledWorkItemNeverRunsAndLateCancelHasNoEffect) {
  auto cancelled = WorkItem::make(record("cancelled"));
  auto kept = WorkItem::make(record("kept"));
  queue.asyncAfter(1, cancelled);
  queue.asyncAfter(1, kept);
  cancelled->cancel();
  queue.advanceBy(2);
  // By now kept has already run, so cancelling it changes nothing recorded.
  kept->cancel();
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
}

TEST_F(MainQueueTest, CancelledWorkItemIsNoPendingWork) {
  auto item = WorkItem::make(record("cancelled"));
  queue.asyncAfter(10, item);
  EXPECT_TRUE(queue.hasPendingWork());
  EXPECT_DOUBLE_EQ(queue.nextDueTime(), 10);
  item->cancel();
  EXPECT_FALSE(queue.hasPendingWork());
  queue.asyncAfter(20, record("plain"));
  // The cancelled item due at 10 is skipped, so the next due time is the plain task's 20.
  EXPECT_DOUBLE_EQ(queue.nextDueTime(), 20);
}

TEST_F(MainQueueTest, ExpectedWorkIsPendingUntilItsTokenGoesEvenFromAnotherThread) {
  auto first = queue.expectWork();
  auto second = queue.expectWork();
  EXPECT_TRUE(queue.hasPendingWork());
  first.reset();
  EXPECT_TRUE(queue.hasPendingWork());
  // The token is moved into the thread, so its release happens off the main thread and must still
  // clear the pending state.
  std::thread([token = std::move(second)]() mutable { token.reset(); }).join();
  EXPECT_FALSE(queue.hasPendingWork());
  EXPECT_EQ(queue.nextDueTime(), std::numeric_limits<double>::infinity());  // nothing is scheduled
}

TEST_F(MainQueueTest, OddDelays) {
  queue.asyncAfter(-3, record("negative"));
  queue.asyncAfter(std::nan(""), record("nan"));
  queue.asyncAfter(std::numeric_limits<double>::infinity(), record("never"));
  // A negative delay and a NaN delay are both expected to run at once; the infinite one never
  // falls due.
  queue.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"negative", "nan"}));
  // Even 1e9 seconds of manual time does not reach an infinite due time.
  queue.advanceBy(1e9);
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(MainQueueTest, SyncRunsInlineOnTheMainThread) {
  EXPECT_EQ(queue.sync([] { return 7; }), 7);
  EXPECT_FALSE(queue.hasPendingWork());
}

TEST_F(MainQueueTest, SyncFromAnotherThreadCompletesWhileTheMainThreadWaits) {
  std::atomic<bool> done{false};
  std::atomic<bool> ranOnMain{false};
  int result = 0;
  std::thread other([&] {
    // This blocks the other thread until the main thread runs the body inside runUntil below.
    result = queue.sync([&] {
      ranOnMain = MainQueue::isMainThread();
      return 42;
    });
    done = true;
    // Wakes the main loop so that runUntil checks the predicate again after done was set, instead
    // of waiting for more work.
    queue.wake();
  });
  EXPECT_TRUE(queue.runUntil([&] { return done.load(); }));
  other.join();
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(ranOnMain);
}

TEST_F(MainQueueTest, RunUntilGivesUpAfterItsLimit) {
  // The predicate never holds, so runUntil gives up after its 0.01 limit and answers false.
  EXPECT_FALSE(queue.runUntil([] { return false; }, 0.01));
}

TEST(MainQueueSystemClock, RunServesUntilStopped) {
  MainQueue queue(MainQueue::Clock::System);
  std::vector<int> ran;
  queue.async([&] { ran.push_back(1); });
  // The thread is joined before the delayed task is queued, so task 3 is queued from another
  // thread yet still ahead of 2, and the expected order is 1, 3, 2.
  std::thread([&] { queue.async([&] { ran.push_back(3); }); }).join();
  // Queued last, so that it falls due after the others however long the thread took.
  queue.asyncAfter(0.02, [&] {
    ran.push_back(2);
    queue.stop();
  });
  queue.run();
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran.back(), 2);
}

// A delay too long for the clock's ticks (as `--run-for 1e300` asks) is waited for as no deadline
// at all: the loop sleeps, still serves what other threads queue, and stops when told.
TEST(MainQueueSystemClock, AFarDueTimeIsNeverADeadline) {
  MainQueue queue(MainQueue::Clock::System);
  bool farRan = false;
  queue.asyncAfter(1e300, [&] { farRan = true; });
  // Twice the longest wait is also beyond what the loop waits for as a deadline, so this task must
  // not run either.
  queue.asyncAfter(MainQueue::kLongestWaitSeconds * 2, [&] { farRan = true; });
  std::thread other;
  queue.async([&] {
    // The stop request comes from a second thread started by a main-queue task, so the loop has to
    // be woken while it waits with only far due times pending.
    other = std::thread([&] { queue.async([&] { queue.stop(); }); });
  });
  queue.run();
  other.join();
  EXPECT_FALSE(farRan);
}

}  // namespace
}  // namespace dispatch
