#include "platform/runtime/application_loop.h"

#include <iostream>
#include <utility>

#include "platform/runtime/linking_service.h"
#include "platform/runtime/script_failures.h"

namespace runtime {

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
  if (item.kind == IncomingItem::Kind::OpenUrl) {
    handled = delegate_->openURL(application_, item.url, {});
    std::cout << "application: opened " << item.url << (handled ? " (handled)" : " (not handled)") << std::endl;
  } else {
    framework::UserActivity activity{kBrowsingWebActivityType, item.url, {}};
    delegate_->willContinueUserActivityWithType(application_, activity.activityType);
    handled = delegate_->continueUserActivity(application_, activity, [](std::optional<framework::RestorableObjects>) {});
    std::cout << "application: continued " << item.url << (handled ? " (handled)" : " (not handled)") << std::endl;
  }
}

void ApplicationLoop::checkIdle() {
  if (terminated_) return;
  if (!queue_.hasPendingWork() || ScriptFailures::shared().count() > 0) {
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
  delegate_->didEnterBackground(application_);
  delegate_->willTerminate(application_);
  queue_.stop();
}

}  // namespace runtime
