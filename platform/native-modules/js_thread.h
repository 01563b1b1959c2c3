#pragma once

// The JS thread: one named thread with its own task queue, on which the framework calls
// synchronous functions and delivers events and promise settlements. Tasks run one at a time in
// the order they were queued. Posting is safe from any thread.

#include <atomic>
#include <condition_variable>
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
  bool isIdle() const;

 private:
  void serve();
  // Waits a few microseconds for a post before the thread goes to sleep (see serve()).
  void spinForWork() const;

  // Laid out by who writes what: senders write the queue's line on every post, the JS thread reads
  // `closing_` after every task, and the owner's control block sits just before the object. Kept
  // on separate cache lines, a burst of posts does not pull lines back and forth between cores.
  const std::string name_;
  alignas(64) mutable std::mutex mutex_;
  std::vector<JsTask> tasks_;
  // tasks_.size(), written under the lock and read without it while the thread spins.
  std::atomic<std::size_t> queued_{0};
  bool sleeping_ = false;
  bool running_ = false;  // a batch taken from tasks_ is being run
  alignas(64) std::condition_variable changed_;
  alignas(64) std::atomic<bool> closing_{false};
  std::thread thread_;
};

}  // namespace framework
