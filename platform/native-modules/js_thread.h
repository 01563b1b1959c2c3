#pragma once

// The JS thread: one named thread with its own task queue, on which the framework calls
// synchronous functions and delivers events and promise settlements. Tasks run one at a time in
// the order they were queued. Posting is safe from any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <vector>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/dispatch/executor.h"
#include "platform/native-modules/js_task.h"

namespace framework {

class JsThread : public dispatch::Executor {
 public:
  explicit JsThread(std::string name = "framework.js");
  // Stops the thread (see stop()).
  ~JsThread() override;
  JsThread(const JsThread&) = delete;
  JsThread& operator=(const JsThread&) = delete;

  // Queues a task; after stop() the task is dropped.
  void async(dispatch::Task task) override;
  // The same for any closure, kept inline in the queue when it fits (see JsTask).
  void post(JsTask task);
  // Finishes the task that is running, drops what is still queued and joins the thread; tasks
  // posted afterwards are dropped. Never call it from the JS thread itself.
  void stop();

  // Runs the body on the JS thread and waits for its result; inline when already there.
  template <class Body>
  auto sync(Body&& body) -> std::invoke_result_t<Body&> {
    using Result = std::invoke_result_t<Body&>;
    if (isCurrent()) return body();
    std::packaged_task<Result()> job(std::forward<Body>(body));
    auto done = job.get_future();
    async([&job] { job(); });
    return done.get();
  }

  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  const std::string& name() const { return name_; }
  // Nothing queued and nothing running.
  bool isIdle() const { return pending_.load(std::memory_order_acquire) == 0; }
  std::uint64_t completedTasks() const { return completed_.load(std::memory_order_acquire); }

 private:
  void serve();

  const std::string name_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<JsTask> tasks_;
  std::atomic<bool> closing_{false};
  bool sleeping_ = false;
  std::atomic<std::uint64_t> pending_{0};
  std::atomic<std::uint64_t> completed_{0};
  std::thread thread_;
};

}  // namespace framework
