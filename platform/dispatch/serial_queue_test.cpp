/*
 * Checks the serial queue: tasks run in first-in, first-out order on the queue's own thread, sync
 * runs its body there and returns its answer, and destroying the queue runs the tasks already
 * queued.
 */
#include "platform/dispatch/serial_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace dispatch {
namespace {

TEST(SerialQueue, RunsTasksInOrderOnItsOwnThread) {
  std::vector<int> ran;
  bool onQueue = false;
  {
    SerialQueue queue("test.serial", Priority::UserInitiated);
    for (int i = 0; i < 100; ++i) queue.async([&ran, i] { ran.push_back(i); });
    // sync is queued behind the 100 tasks and its body checks isCurrent on the worker thread,
    // while the line below checks it from the test thread.
    onQueue = queue.sync([&] { return queue.isCurrent(); });
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(queue.name(), "test.serial");
  }
  EXPECT_TRUE(onQueue);
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
}

TEST(SerialQueue, DestructionRunsWhatIsAlreadyQueued) {
  int count = 0;
  {
    SerialQueue queue("test.drain", Priority::Utility);
    // Ten increments are queued and the queue is destroyed at once; the count must still reach 10.
    for (int i = 0; i < 10; ++i) queue.async([&count] { ++count; });
  }
  EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace dispatch
