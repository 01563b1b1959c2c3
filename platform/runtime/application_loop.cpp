#include "platform/runtime/application_loop.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "platform/foundation/notification_center.h"
#include "platform/metrics/metric_manager.h"
#include "platform/metrics/metric_payload_json.h"
#include "platform/native-modules/live_runtimes.h"
#include "platform/runtime/linking_service.h"
#include "platform/runtime/script_failures.h"
#include "platform/ui/application_notifications.h"

namespace runtime {
namespace {

// The application posts each lifecycle change for the rest of the process after telling its delegate.
void postLifecycle(ui::Application& application, const char* name) {
  foundation::NotificationCenter::defaultCenter().post(name, &application);
}

}  // namespace

ApplicationLoop::ApplicationLoop(ApplicationOptions options, dispatch::MainQueue& queue, ui::Application& application,
                                 std::shared_ptr<framework::AppDelegateBase> delegate)
    : options_(std::move(options)), queue_(queue), application_(application), delegate_(std::move(delegate)) {}

void ApplicationLoop::start() {
  std::weak_ptr<ApplicationLoop> weakSelf = weak_from_this();
  queue_.async([weakSelf] {
    if (auto self = weakSelf.lock()) self->launch();
  });
  if (options_.runForSeconds) {
    queue_.asyncAfter(*options_.runForSeconds, [weakSelf] {
      if (auto self = weakSelf.lock()) self->terminate();
    });
  } else if (options_.headless) {
    queue_.asyncAfter(kIdleCheckSeconds, [weakSelf] {
      if (auto self = weakSelf.lock()) self->checkIdle();
    });
  }
}

void ApplicationLoop::launch() {
  if (terminated_) return;
  // The loop has no launch options of its own to give.
  delegate_->willFinishLaunching(application_, std::nullopt);
  delegate_->didFinishLaunching(application_, std::nullopt);
  delegate_->didBecomeActive(application_);
  postLifecycle(application_, ui::kApplicationDidBecomeActiveNotification);
  // Queued behind what the launch itself queued, as they would arrive from outside.
  std::weak_ptr<ApplicationLoop> weakSelf = weak_from_this();
  for (const auto& item : options_.incoming) {
    queue_.async([weakSelf, item] {
      if (auto self = weakSelf.lock()) self->deliver(item);
    });
  }
}

void ApplicationLoop::deliver(const IncomingItem& item) {
  if (terminated_) return;
  bool handled = false;
  switch (item.kind) {
    case IncomingItem::Kind::OpenUrl:
      handled = delegate_->openURL(application_, item.value, {});
      std::cout << "application: opened " << item.value << (handled ? " (handled)" : " (not handled)") << std::endl;
      break;
    case IncomingItem::Kind::ContinueActivity: {
      framework::UserActivity activity{kBrowsingWebActivityType, item.value, {}};
      delegate_->willContinueUserActivityWithType(application_, activity.activityType);
      handled =
          delegate_->continueUserActivity(application_, activity, [](std::optional<framework::RestorableObjects>) {});
      std::cout << "application: continued " << item.value << (handled ? " (handled)" : " (not handled)") << std::endl;
      break;
    }
    case IncomingItem::Kind::MetricPayload:
      deliverMetricPayload(item.value);
      break;
  }
}

// As the operating system hands a day's metrics to the metric manager; it keeps them until the
// application subscribes. A file that holds a list is delivered together, as one list.
void ApplicationLoop::deliverMetricPayload(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  std::string error = "cannot be read";
  std::optional<std::vector<metrics::MetricPayload>> read;
  if (in && content << in.rdbuf()) read = metrics::payloadsFromJson(content.str(), &error);
  if (!read) {
    std::cerr << "application: skipped the metric payload in " << file << ": " << error << std::endl;
    return;
  }
  metrics::PayloadList payloads;
  for (auto& payload : *read) payloads.push_back(std::make_shared<const metrics::MetricPayload>(std::move(payload)));
  metrics::MetricManager::sharedManager().deliver(std::move(payloads));
  std::cout << "application: delivered the metric payload in " << file << std::endl;
}

void ApplicationLoop::checkIdle() {
  if (terminated_) return;
  // The JavaScript side first: work it still has in hand may queue more on the main queue, and
  // nothing else gives it new work while this check runs on the main thread.
  const bool jsSideIdle = framework::LiveRuntimes::shared().allIdle();
  if ((jsSideIdle && !queue_.hasPendingWork()) || ScriptFailures::shared().count() > 0) {
    terminate();
    return;
  }
  std::weak_ptr<ApplicationLoop> weakSelf = weak_from_this();
  queue_.asyncAfter(kIdleCheckSeconds, [weakSelf] {
    if (auto self = weakSelf.lock()) self->checkIdle();
  });
}

int ApplicationLoop::status() const {
  return options_.headless && ScriptFailures::shared().count() > 0 ? kScriptFailureStatus : 0;
}

void ApplicationLoop::terminate() {
  if (std::exchange(terminated_, true)) return;
  delegate_->willResignActive(application_);
  postLifecycle(application_, ui::kApplicationWillResignActiveNotification);
  delegate_->didEnterBackground(application_);
  postLifecycle(application_, ui::kApplicationDidEnterBackgroundNotification);
  delegate_->willTerminate(application_);
  postLifecycle(application_, ui::kApplicationWillTerminateNotification);
  queue_.stop();
}

}  // namespace runtime
