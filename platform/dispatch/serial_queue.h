#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/dispatch/executor.h"

namespace dispatch {

enum class Priority { UserInteractive, UserInitiated, Default, Utility, Background };

// One named thread running its tasks one at a time, first in, first out.
// Destruction runs what is already queued, then joins the thread.
class SerialQueue : public Executor {
 public:
  SerialQueue(std::string name, Priority priority);
  ~SerialQueue() override;
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void async(Task task) override;

  // Runs the body on this queue and waits for its result (never call it from the queue itself).
  template <class Body>
  auto sync(Body&& body) -> std::invoke_result_t<Body&> {
    using Result = std::invoke_result_t<Body&>;
    std::packaged_task<Result()> job(std::forward<Body>(body));
    auto done = job.get_future();
    async([&job] { job(); });
    return done.get();
  }

  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  const std::string& name() const { return name_; }
  Priority priority() const { return priority_; }

 private:
  void serve();

  const std::string name_;
  const Priority priority_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Task> tasks_;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace dispatch
