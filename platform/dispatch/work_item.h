#pragma once

#include <atomic>
#include <memory>

#include "platform/dispatch/executor.h"

namespace dispatch {

// A block of work that can be cancelled before it runs; cancelling afterwards has no effect.
class WorkItem {
 public:
  explicit WorkItem(Task task) : task_(std::move(task)) {}
  static std::shared_ptr<WorkItem> make(Task task) { return std::make_shared<WorkItem>(std::move(task)); }

  void cancel() { cancelled_.store(true, std::memory_order_release); }
  bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // Runs the work unless it was cancelled.
  void perform() {
    if (!isCancelled() && task_) task_();
  }

 private:
  Task task_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace dispatch
