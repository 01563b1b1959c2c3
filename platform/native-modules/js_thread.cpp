// The JS thread's task queue. Posting wakes the thread only when it sleeps, so a burst of events
// from another thread costs a lock and a push each; the thread takes queued tasks in batches and,
// before it sleeps, waits a few microseconds for more, so that a steady flow of events is not
// paid for with a futex wake each.

#include "platform/native-modules/js_thread.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "platform/base/thread_name.h"

namespace framework {

namespace {

// About what a futex wake-up costs on a virtual machine: a sender that keeps posting within this
// time finds the thread awake, and an idle thread spends at most this long before it sleeps.
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(20);
constexpr int kPausesBetweenLooks = 256;
// A flow of tasks is taken in batches of at least this many, or what gathered within kGatherTime;
// a task posted alone waits at most kGatherTime more than it would otherwise.
constexpr std::size_t kSmallBatch = 256;
constexpr auto kGatherTime = std::chrono::microseconds(5);

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

JsThread::JsThread(std::string name) : name_(std::move(name)), thread_([this] { serve(); }) {}

JsThread::~JsThread() {
  if (isCurrent()) {
    // Only reachable when a JS task released the last owner; the thread then ends by itself.
    closing_.store(true, std::memory_order_release);
    thread_.detach();
    return;
  }
  stop();
}

void JsThread::stop() {
  std::vector<JsTask> dropped;
  {
    std::lock_guard lock(mutex_);
    closing_.store(true, std::memory_order_release);
    dropped.swap(tasks_);
    queued_.store(0, std::memory_order_relaxed);
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  dropped.clear();  // their closures are released here, off the JS thread
}

bool JsThread::isIdle() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty() && !running_;
}

void JsThread::async(dispatch::Task task) { post(JsTask(std::move(task))); }

void JsThread::post(JsTask task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closing_.load(std::memory_order_relaxed)) return;
    tasks_.push_back(std::move(task));
    queued_.store(tasks_.size(), std::memory_order_relaxed);
    wake = sleeping_;
  }
  if (wake) changed_.notify_one();
}

void JsThread::spinForWork() const {
  const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
  do {
    // Looked at now and then, not in a tight loop: each look takes the queue's cache line from a
    // sender that is writing it.
    for (int i = 0; i < kPausesBetweenLooks; ++i) cpuRelax();
    if (queued_.load(std::memory_order_relaxed) != 0 || closing_.load(std::memory_order_relaxed)) return;
  } while (std::chrono::steady_clock::now() < until);
}

void JsThread::serve() {
  platform::setCurrentThreadName(name_);
  // Swapped with the queue under the lock; both keep their storage, so a steady flow of tasks
  // allocates no queue memory.
  std::vector<JsTask> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    running_ = false;
    if (tasks_.empty() && !closing_.load(std::memory_order_relaxed)) {
      lock.unlock();
      spinForWork();
      lock.lock();
      while (!closing_.load(std::memory_order_relaxed) && tasks_.empty()) {
        sleeping_ = true;
        changed_.wait(lock);
        sleeping_ = false;
      }
    }
    if (closing_.load(std::memory_order_relaxed)) break;
    batch.swap(tasks_);
    queued_.store(0, std::memory_order_relaxed);
    running_ = true;
    lock.unlock();

    for (JsTask& task : batch) {
      try {
        task();
      } catch (const std::exception& error) {
        // A task that throws must not end the JS thread; the runtime reports its own failures as
        // results, so this is a bug elsewhere, made visible.
        std::fprintf(stderr, "framework: a JS-thread task threw: %s\n", error.what());
      } catch (...) {
        std::fprintf(stderr, "framework: a JS-thread task threw\n");
      }
      task.reset();  // release the closure before the next task runs
      if (closing_.load(std::memory_order_acquire)) break;
    }
    // The tasks not run (the thread is stopping) are released here, on the JS thread.
    const std::size_t ran = batch.size();
    batch.clear();
    // After a small batch, let the next one gather before taking it: taking tasks one by one as a
    // sender posts them moves the queue's lines between the two cores on every post.
    if (ran < kSmallBatch) {
      const auto until = std::chrono::steady_clock::now() + kGatherTime;
      while (std::chrono::steady_clock::now() < until) cpuRelax();
    }
    lock.lock();
  }
}

}  // namespace framework
