#include "platform/net/url_session.h"

#include <utility>

#include "platform/base/shared_instances.h"
#include "platform/net/transfer_loop.h"

namespace net {

UrlSession::UrlSession()
    : callbacks_(kCallbackQueueName, dispatch::Priority::Default),
      loop_(std::make_shared<TransferLoop>(callbacks_, TransferLimits{kMaxBodyBytes, kMaxRedirects, kResourceTimeout},
                                           kDefaultRequestTimeout)) {}

UrlSession::~UrlSession() {
  // The loop thread ends here, before the callback queue: it is the only one that queues onto it. A
  // task resuming right now may still hold the loop, which then takes nothing more.
  loop_->stop();
}

UrlSession& UrlSession::shared() { return platform::SharedInstances::get<UrlSession>(); }

std::shared_ptr<DataTask> UrlSession::dataTask(const foundation::Url& url, DataTaskCompletion completion) {
  return std::shared_ptr<DataTask>(new DataTask(loop_, url, std::move(completion)));
}

void UrlSession::setRequestTimeout(std::chrono::milliseconds timeout) { loop_->setRequestTimeout(timeout); }

std::chrono::milliseconds UrlSession::requestTimeout() const { return loop_->requestTimeout(); }

}  // namespace net
