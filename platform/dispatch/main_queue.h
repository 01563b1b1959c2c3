#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/dispatch/executor.h"
#include "platform/dispatch/work_item.h"

namespace dispatch {

// The main thread's queue. It is bound to the thread that creates it, which serves it through
// run() in a process or through the manual-clock helpers in tests.
//
// Time is the queue's own clock, in seconds: the system's steady clock in a running program, or a
// manual clock that only advanceBy() moves, so that tests never sleep. Tasks run in due-time
// order; tasks due at the same time run in the order they were queued.
class MainQueue : public Executor {
 public:
  enum class Clock { System, Manual };
  // Due times and waits beyond this many seconds (about a hundred years) are never reached; the
  // steady clock's ticks could not hold them as deadlines.
  static constexpr double kLongestWaitSeconds = 3.0e9;

  explicit MainQueue(Clock clock);
  ~MainQueue() override;
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // The main queue of the current environment.
  static MainQueue& main();
  static bool isMainThread();
  // Whether a main queue exists (a platform is set up).
  static bool exists();

  void async(Task task) override;
  // A negative or NaN delay counts as none; an infinite one never comes due.
  void asyncAfter(double delaySeconds, Task task);
  void asyncAfter(double delaySeconds, std::shared_ptr<WorkItem> item);

  // Runs the body on the main thread and returns its result: inline when already there,
  // otherwise the caller blocks until the main queue has run it.
  template <class Body>
  auto sync(Body&& body) -> std::invoke_result_t<Body&> {
    using Result = std::invoke_result_t<Body&>;
    if (isMainThread()) return body();
    std::packaged_task<Result()> job(std::forward<Body>(body));
    auto done = job.get_future();
    async([&job] { job(); });
    return done.get();
  }

  double now() const;
  bool usesManualClock() const { return clock_ == Clock::Manual; }

  // Serves the queue on the main thread until stop() is called (from any thread).
  void run();
  void stop();
  // Whether anything is queued or scheduled, due or not, or expected; a cancelled work item is not.
  bool hasPendingWork() const;
  // Work under way on another thread that will come back to this queue (a file being read, say):
  // the queue counts as having pending work while the returned token is held. Any thread.
  [[nodiscard]] std::shared_ptr<void> expectWork();
  // Time of the earliest scheduled task that is not a cancelled work item, or infinity.
  double nextDueTime() const;

  // Runs every task that is due now, including those queued meanwhile; returns how many ran.
  std::size_t runUntilIdle();
  // Manual clock only: moves time forward, running everything that falls due on the way.
  void advanceBy(double seconds);
  // Serves the queue until the predicate holds, so that another thread waiting in sync() can
  // complete. Gives up after the real-time limit and returns false.
  bool runUntil(const std::function<bool()>& predicate, double realTimeLimitSeconds = 60);
  // Wakes a thread waiting in run() or runUntil() to look at its predicate again.
  void wake();

 private:
  using Key = std::pair<double, std::uint64_t>;  // due time, then queueing order
  struct Entry {
    Task task;
    std::shared_ptr<WorkItem> item;  // set for work items, which may be cancelled while they wait
    bool isCancelled() const { return item && item->isCancelled(); }
  };
  void schedule(double due, Task task, std::shared_ptr<WorkItem> item = nullptr);
  bool popDue(Task& task);
  double systemNow() const;

  const Clock clock_;
  const std::thread::id thread_;
  const std::chrono::steady_clock::time_point epoch_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, Entry> tasks_;
  std::uint64_t sequence_ = 0;
  double manualNow_ = 0;
  bool stopped_ = false;
  std::uint64_t wakes_ = 0;
  // Shared with the tokens, which may outlive the queue.
  std::shared_ptr<std::atomic<std::int64_t>> expected_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

}  // namespace dispatch
