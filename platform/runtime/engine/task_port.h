#pragma once

// The engine's way onto its JS thread for tasks that start elsewhere (a timer falling due on the
// main queue). A task posted through the port runs on the JS thread only while the port is open;
// the engine closes it on the JS thread as it goes, so a task that runs later finds it closed and
// does nothing, and nothing reaches a JS thread whose engine is gone. Post from any thread.

#include <memory>
#include <mutex>

#include "platform/dispatch/executor.h"

namespace engine {

class TaskPort : public std::enable_shared_from_this<TaskPort> {
 public:
  explicit TaskPort(dispatch::Executor& thread) : thread_(&thread) {}
  TaskPort(const TaskPort&) = delete;
  TaskPort& operator=(const TaskPort&) = delete;

  void post(dispatch::Task task) {
    std::lock_guard lock(mutex_);
    if (!thread_) return;
    thread_->async([self = shared_from_this(), task = std::move(task)] {
      if (self->isOpen()) task();
    });
  }

  // On the JS thread, before the engine goes.
  void close() {
    std::lock_guard lock(mutex_);
    thread_ = nullptr;
  }

  bool isOpen() const {
    std::lock_guard lock(mutex_);
    return thread_ != nullptr;
  }

 private:
  mutable std::mutex mutex_;
  dispatch::Executor* thread_;
};

}  // namespace engine
