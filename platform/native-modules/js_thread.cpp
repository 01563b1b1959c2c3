// The JS thread's task queue. Posting wakes the thread only when it sleeps, so a burst of events
// from another thread costs a lock and a push each; the thread takes queued tasks in batches.

#include "platform/native-modules/js_thread.h"

#include <cstdio>
#include <exception>

#include "platform/base/thread_name.h"

namespace framework {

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
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  pending_.fetch_sub(dropped.size(), std::memory_order_acq_rel);
  dropped.clear();  // their closures are released here, off the JS thread
}

void JsThread::async(dispatch::Task task) { post(JsTask(std::move(task))); }

void JsThread::post(JsTask task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closing_.load(std::memory_order_relaxed)) return;
    pending_.fetch_add(1, std::memory_order_acq_rel);
    tasks_.push_back(std::move(task));
    wake = sleeping_;
  }
  if (wake) changed_.notify_one();
}

void JsThread::serve() {
  platform::setCurrentThreadName(name_);
  // Swapped with the queue under the lock; both keep their storage, so a steady flow of tasks
  // allocates no queue memory.
  std::vector<JsTask> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      while (!closing_.load(std::memory_order_relaxed) && tasks_.empty()) {
        sleeping_ = true;
        changed_.wait(lock);
        sleeping_ = false;
      }
      if (closing_.load(std::memory_order_relaxed)) break;
      batch.swap(tasks_);
    }
    std::size_t next = 0;
    while (next < batch.size()) {
      JsTask& task = batch[next++];
      try {
        task();
      } catch (const std::exception& error) {
        // A task that throws must not end the JS thread; the runtime reports its own failures as
        // results, so this is a bug elsewhere, made visible.
        std::fprintf(stderr, "framework: a JS-thread task threw: %s\n", error.what());
      } catch (...) {
        std::fprintf(stderr, "framework: a JS-thread task threw\n");
      }
      task.reset();  // release the closure before the task counts as done
      completed_.fetch_add(1, std::memory_order_acq_rel);
      pending_.fetch_sub(1, std::memory_order_acq_rel);
      if (closing_.load(std::memory_order_acquire)) break;
    }
    if (closing_.load(std::memory_order_acquire)) {
      pending_.fetch_sub(batch.size() - next, std::memory_order_acq_rel);
      batch.clear();
      break;
    }
    batch.clear();
  }
  // The tasks not run are released here, on the JS thread, as before.
  batch.clear();
}

}  // namespace framework
