/*
 * For SIGTERM and then SIGINT, checks that a live TerminationSignals blocks the signal and passes
 * a process-wide kill to its handler with the right signal number. It also checks that leaving the
 * scope unblocks the signal again.
 */
#include "platform/runtime/termination_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

namespace runtime {
namespace {

// Passing a null new set only reads the current thread's mask without changing it.
bool isBlocked(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(TerminationSignalsTest, ReportsEachSignalOnItsThreadAndRestoresTheMaskAtItsEnd) {
  for (int signal : {SIGTERM, SIGINT}) {
    // On the second pass, this also proves the first object's destructor restored the mask.
    ASSERT_FALSE(isBlocked(signal));
    std::promise<int> received;
    auto future = received.get_future();
    {
      TerminationSignals signals([&received](int number) { received.set_value(number); });
      ASSERT_TRUE(signals.isWatching());
      EXPECT_TRUE(isBlocked(signal));
      // The whole process is the target, as with kill from a shell.
      ASSERT_EQ(kill(getpid(), signal), 0);
      // The wait has a limit, so a lost signal fails the test instead of hanging it.
      ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
      EXPECT_EQ(future.get(), signal);
    }
    EXPECT_FALSE(isBlocked(signal));
  }
}

}  // namespace
}  // namespace runtime
