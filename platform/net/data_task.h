#pragma once

// One load of a URL's contents by the URL-loading client (UrlSession). The caller starts it with
// resume() and need not keep it: the client holds what the load needs until its completion has
// run. resume() may be called on any thread; a second call does nothing, and a task that is never
// resumed never loads and never completes.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/url.h"
#include "platform/net/url_error.h"

namespace net {

// Called once, on the client's callback thread: with the body (whatever the status) and the
// response, or with the error alone.
using DataTaskCompletion = std::function<void(std::optional<std::vector<std::uint8_t>> data,
                                              std::optional<UrlResponse> response, std::optional<UrlError> error)>;

class TransferLoop;

class DataTask {
 public:
  void resume();
  const foundation::Url& originalUrl() const { return url_; }

 private:
  friend class UrlSession;
  DataTask(std::weak_ptr<TransferLoop> loop, foundation::Url url, DataTaskCompletion completion);

  const std::weak_ptr<TransferLoop> loop_;
  const foundation::Url url_;
  std::mutex mutex_;
  DataTaskCompletion completion_;  // handed to the loop by the first resume()
};

}  // namespace net
