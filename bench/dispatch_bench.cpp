// MainQueue::sync from another thread, beside a bare condition-variable ping-pong between two
// threads: the floor that any cross-thread round trip pays.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/dispatch/main_queue.h"

namespace {

// The promise hands the queue's address over only once the queue exists on its own thread, so sync
// is never called on a queue not yet built; the queue lives on that thread's stack until run
// returns.
void mainQueueSyncRoundTrip(benchmark::State& state) {
  std::promise<dispatch::MainQueue*> ready;
  std::thread mainThread([&] {
    dispatch::MainQueue queue(dispatch::MainQueue::Clock::System);
    ready.set_value(&queue);
    queue.run();
  });
  dispatch::MainQueue* queue = ready.get_future().get();
  int value = 0;
  for (auto _ : state) {
    // Each sync waits for the lambda's result from the queue's thread, so iterations are serial
    // round trips, each depending on the last value.
    value = queue->sync([value] { return value + 1; });
  }
  benchmark::DoNotOptimize(value);
  // Called before join, since the thread ends only once run returns; the pointer is dangling
  // afterwards.
  queue->stop();
  mainThread.join();
}
BENCHMARK(mainQueueSyncRoundTrip)->UseRealTime();

void bareConditionVariablePingPong(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable changed;
  bool request = false, reply = false, done = false;
  std::thread other([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      // The predicate also catches a request set before this thread first waits.
      changed.wait(lock, [&] { return request || done; });
      if (done) return;
      request = false;
      reply = true;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock lock(mutex);
    request = true;
    changed.notify_all();
    changed.wait(lock, [&] { return reply; });
    reply = false;
  }
  {
    // Setting done under the mutex keeps the other thread from missing it between testing the
    // predicate and sleeping.
    std::lock_guard lock(mutex);
    done = true;
  }
  changed.notify_all();
  other.join();
}
BENCHMARK(bareConditionVariablePingPong)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
