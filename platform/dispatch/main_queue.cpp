/*
 * Keeps one process-wide queue, which its constructor registers in an atomic pointer and its
 * destructor clears. Tasks sit in a map ordered by due time and then by a queueing counter.
 * schedule() inserts an entry and notifies the condition variable, and popDue() takes the earliest
 * entry once its time has come. run(), runUntilIdle(), advanceBy() and runUntil() drain the map on
 * the main thread, releasing the lock before each task runs. A wake counter and a token counter
 * shared with outstanding tokens let other threads prompt the queue and mark work still to come.
 */
#include "platform/dispatch/main_queue.h"

#include <atomic>
#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace dispatch {
namespace {
std::atomic<MainQueue*> currentMain{nullptr};
}

MainQueue::MainQueue(Clock clock)
    : clock_(clock), thread_(std::this_thread::get_id()), epoch_(std::chrono::steady_clock::now()) {
  MainQueue* expected = nullptr;
  // The exchange only succeeds while no queue is registered, so constructing a second live queue
  // throws.
  if (!currentMain.compare_exchange_strong(expected, this)) throw std::logic_error("a main queue already exists");
}

MainQueue::~MainQueue() {
  // Entries are moved out under the lock and destroyed outside it, so a closure destructor that
  // calls async() does not lock mutex_ on a thread already holding it. Anything queued that way is
  // discarded by the second clear.
  std::map<Key, Entry> doomed;
  {
    std::lock_guard lock(mutex_);
    doomed.swap(tasks_);
  }
  doomed.clear();  // closures may release objects whose destructors queue more work
  std::lock_guard lock(mutex_);
  tasks_.clear();
  currentMain.store(nullptr);
}

MainQueue& MainQueue::main() {
  MainQueue* queue = currentMain.load();
  if (!queue) throw std::logic_error("no main queue: set up a platform::Environment first");
  return *queue;
}

bool MainQueue::exists() { return currentMain.load() != nullptr; }

bool MainQueue::isMainThread() {
  MainQueue* queue = currentMain.load();
  // This is false on every thread when no queue exists.
  return queue && queue->thread_ == std::this_thread::get_id();
}

double MainQueue::systemNow() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

double MainQueue::now() const {
  if (clock_ == Clock::System) return systemNow();
  std::lock_guard lock(mutex_);
  return manualNow_;
}

void MainQueue::schedule(double due, Task task, std::shared_ptr<WorkItem> item) {
  {
    std::lock_guard lock(mutex_);
    // The counter breaks ties: two tasks due at 2.0 get keys (2.0, 7) and (2.0, 8) and run in that
    // order.
    tasks_.emplace(Key{due, sequence_++}, Entry{std::move(task), std::move(item)});
  }
  changed_.notify_all();
}

void MainQueue::async(Task task) { schedule(now(), std::move(task)); }

void MainQueue::asyncAfter(double delaySeconds, Task task) {
  if (std::isnan(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
  if (std::isinf(delaySeconds)) return;
  schedule(now() + delaySeconds, std::move(task));
}

void MainQueue::asyncAfter(double delaySeconds, std::shared_ptr<WorkItem> item) {
  if (!item) return;
  if (std::isnan(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
  if (std::isinf(delaySeconds)) return;
  // The closure holds its own reference to the item, and the entry keeps one too, so nextDueTime()
  // can ask whether the item was cancelled.
  Task perform = [item] { item->perform(); };
  schedule(now() + delaySeconds, std::move(perform), std::move(item));
}

bool MainQueue::popDue(Task& task) {
  // Callers must hold mutex_, which guards manualNow_ and tasks_. Cancelled work items are not
  // skipped here; they are popped like any other task.
  const double current = clock_ == Clock::Manual ? manualNow_ : systemNow();
  if (tasks_.empty() || tasks_.begin()->first.first > current) return false;
  task = std::move(tasks_.begin()->second.task);
  tasks_.erase(tasks_.begin());
  return true;
}

std::size_t MainQueue::runUntilIdle() {
  assert(isMainThread());
  std::size_t ran = 0;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(mutex_);
      // The lock is dropped before the task runs, so a task may queue more work, and work it
      // queues that is already due runs in this same loop.
      if (!popDue(task)) return ran;
    }
    task();
    ++ran;
  }
}

void MainQueue::advanceBy(double seconds) {
  if (clock_ != Clock::Manual) throw std::logic_error("advanceBy needs the manual clock");
  double target;
  {
    std::lock_guard lock(mutex_);
    // A negative step counts as zero.
    target = manualNow_ + std::max(0.0, seconds);
  }
  // The clock stops at each due time in turn, so a task reads its own due time from now() and work
  // scheduled during the step still runs at its time. With tasks at 3 and 7, advanceBy(10) runs
  // one at 3, the other at 7, then settles on 10.
  for (;;) {
    runUntilIdle();
    std::lock_guard lock(mutex_);
    if (tasks_.empty() || tasks_.begin()->first.first > target) {
      manualNow_ = target;
      break;
    }
    // The max keeps the manual clock from ever moving backward.
    manualNow_ = std::max(manualNow_, tasks_.begin()->first.first);
  }
  runUntilIdle();
}

bool MainQueue::runUntil(const std::function<bool()>& predicate, double realTimeLimitSeconds) {
  // The negated comparison also sends a NaN limit to the cap.
  if (!(realTimeLimitSeconds < kLongestWaitSeconds)) realTimeLimitSeconds = kLongestWaitSeconds;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(realTimeLimitSeconds));
  for (;;) {
    // Noted before the predicate is read, so that a wake between the two is not missed.
    std::uint64_t seenWakes;
    {
      std::lock_guard lock(mutex_);
      seenWakes = wakes_;
    }
    runUntilIdle();
    if (predicate()) return true;
    std::unique_lock lock(mutex_);
    // The short bound covers predicates whose state changes without waking the queue.
    changed_.wait_until(lock,
                        std::min<std::chrono::steady_clock::time_point>(
                            deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2)),
                        [&] {
                          const double current = clock_ == Clock::Manual ? manualNow_ : systemNow();
                          // The wait ends for a wake() call or a task that has come due. Other
                          // notifies, such as a task scheduled for later, keep it waiting until
                          // the short bound.
                          return wakes_ != seenWakes || (!tasks_.empty() && tasks_.begin()->first.first <= current);
                        });
    // At the deadline the queue is drained once more, so the final answer reflects any work that
    // came due.
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.unlock();
      runUntilIdle();
      return predicate();
    }
  }
}

void MainQueue::wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  changed_.notify_all();
}

void MainQueue::run() {
  assert(isMainThread());
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (stopped_) {
          // Cleared on the way out so a later run() serves again. A stop() made before run() makes
          // that run() return at once.
          stopped_ = false;
          return;
        }
        if (popDue(task)) break;
        // A due time past what the clock's ticks can hold (a delay of 1e300 s) is never reached:
        // waiting for it as a deadline would overflow, so such a task waits like no task at all.
        const bool reachable = !tasks_.empty() && tasks_.begin()->first.first < kLongestWaitSeconds;
        // Under the manual clock time moves only through advanceBy(), so the loop waits for a
        // notify from schedule(), stop() or wake() rather than for a due time.
        if (!reachable || clock_ == Clock::Manual) {
          changed_.wait(lock);
        } else {
          const double due = tasks_.begin()->first.first;
          // System-clock due times are seconds since epoch_, so the deadline is epoch_ plus the
          // due time.
          changed_.wait_until(lock, epoch_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(due)));
        }
      }
    }
    task();
  }
}

void MainQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool MainQueue::hasPendingWork() const {
  // Work is pending while any token is held or any task that is not a cancelled work item remains.
  return expected_->load(std::memory_order_acquire) > 0 || nextDueTime() != std::numeric_limits<double>::infinity();
}

std::shared_ptr<void> MainQueue::expectWork() {
  expected_->fetch_add(1, std::memory_order_acq_rel);
  // The deleter captures the shared counter rather than the queue, so releasing a token after the
  // queue is gone still decrements live memory. Copies of one token share ownership, so the count
  // drops once, when the last copy goes.
  return std::shared_ptr<void>(nullptr, [expected = expected_](void*) { expected->fetch_sub(1, std::memory_order_acq_rel); });
}

double MainQueue::nextDueTime() const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, entry] : tasks_) {
    // Entries are ordered by due time, so the first one not cancelled is the earliest.
    if (!entry.isCancelled()) return key.first;
  }
  return std::numeric_limits<double>::infinity();
}

}  // namespace dispatch
