#pragma once

// The shared URL-loading client: data tasks that load a URL's contents with a plain GET and the
// client's defaults. Redirects are followed to http and https only, at most kMaxRedirects of them;
// compressed bodies are decoded; cookies are kept for as long as the client lives (the process);
// the body is handed over whatever the status. A request ends when no data has come for the
// request time-out (60 s), any load after seven days. "data:" URLs are answered in-process; other
// schemes, and texts without one, end with kUrlErrorUnsupportedUrl and no data. A body (decoded)
// larger than kMaxBodyBytes ends the transfer with kUrlErrorDataLengthExceedsMaximum and no data.
//
// All transfers run on the client's own thread ("net.transfers"); completions run one at a time on
// its callback thread ("net.callbacks"). Any thread may make and resume tasks. When the client ends
// (with its environment, or at process exit) transfers still running are dropped without their
// completions; completions already due still run.

#include <chrono>
#include <cstddef>
#include <memory>

#include "platform/dispatch/serial_queue.h"
#include "platform/foundation/url.h"
#include "platform/net/data_task.h"
#include "platform/net/url_error.h"

namespace net {

class UrlSession {
 public:
  static constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;
  static constexpr long kMaxRedirects = 16;
  static constexpr std::chrono::milliseconds kDefaultRequestTimeout{60'000};
  static constexpr std::chrono::milliseconds kResourceTimeout{7LL * 24 * 60 * 60 * 1000};
  static constexpr const char* kCallbackQueueName = "net.callbacks";

  UrlSession();
  ~UrlSession();
  UrlSession(const UrlSession&) = delete;
  UrlSession& operator=(const UrlSession&) = delete;

  // The current environment's client.
  static UrlSession& shared();

  std::shared_ptr<DataTask> dataTask(const foundation::Url& url, DataTaskCompletion completion);

  // Control interface, for tests: the time without data that ends a request, for tasks resumed
  // from now on.
  void setRequestTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds requestTimeout() const;

 private:
  dispatch::SerialQueue callbacks_;
  std::shared_ptr<TransferLoop> loop_;  // tasks reach it weakly
};

}  // namespace net
