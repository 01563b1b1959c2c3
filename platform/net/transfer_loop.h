#pragma once

// The URL-loading client's engine: one libcurl multi handle driven by one thread of its own, which
// runs every transfer of the client; completions are handed to the client's callback queue.
// "data:" URLs are answered on that thread without any I/O, every scheme other than http, https
// and data ends with an error.
//
// submit() comes from any thread. stop() (also run by the destructor and at process exit) ends the
// thread; transfers still running then are dropped and their completions never called.

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dispatch/executor.h"
#include "platform/net/data_task.h"

namespace net {

struct TransferLimits {
  std::size_t maxBodyBytes;
  long maxRedirects;
  std::chrono::milliseconds resourceTimeout;
};

class TransferLoop {
 public:
  TransferLoop(dispatch::Executor& callbacks, TransferLimits limits, std::chrono::milliseconds requestTimeout);
  ~TransferLoop();
  TransferLoop(const TransferLoop&) = delete;
  TransferLoop& operator=(const TransferLoop&) = delete;

  void submit(foundation::Url url, DataTaskCompletion completion);
  // Idempotent; never from a completion's thread while it waits for that completion.
  void stop();

  // Applies to transfers that start afterwards.
  void setRequestTimeout(std::chrono::milliseconds timeout) { requestTimeoutMs_.store(timeout.count()); }
  std::chrono::milliseconds requestTimeout() const { return std::chrono::milliseconds(requestTimeoutMs_.load()); }

 private:
  struct Transfer;
  struct Engine;

  void run();

  dispatch::Executor& callbacks_;
  const TransferLimits limits_;
  std::atomic<long long> requestTimeoutMs_;
  std::unique_ptr<Engine> engine_;  // the multi handle; touched by the loop thread only (and wake-ups)
  std::mutex mutex_;
  std::deque<std::pair<foundation::Url, DataTaskCompletion>> submitted_;
  bool stopping_ = false;
  std::once_flag joined_;
  std::thread thread_;
};

}  // namespace net
