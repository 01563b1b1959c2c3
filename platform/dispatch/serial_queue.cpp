/*
 * Runs a queue's tasks on one worker thread, taking them one at a time from a deque guarded by a
 * mutex. async appends a task and signals the condition variable. The destructor raises closing_
 * and joins; serve leaves only once closing_ is set and the deque is empty, so tasks already
 * queued still run.
 */
#include "platform/dispatch/serial_queue.h"

#include "platform/base/thread_name.h"

namespace dispatch {

SerialQueue::SerialQueue(std::string name, Priority priority)
    : name_(std::move(name)), priority_(priority), thread_([this] { serve(); }) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SerialQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_one();
}

void SerialQueue::serve() {
  platform::setCurrentThreadName(name_);
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
      // After the wait, an empty deque can only mean closing_ is set, so the thread ends only once
      // every queued task has run.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // The task runs outside the lock, so it can call async on this same queue without deadlocking.
    task();
  }
}

}  // namespace dispatch
