#pragma once

// The operating system's application loop around one application delegate: launch, activation,
// the incoming URLs and activities that the options name, and the orderly end (will resign
// active, did enter background, will terminate) when a termination signal comes or, headless,
// once nothing is left to do (on the main queue, and for the JavaScript side on its thread and the
// framework's queues) or the run-for time is over. Main thread; terminate() is queued
// there from the signal thread.

#include <memory>
#include <string>

#include "platform/dispatch/main_queue.h"
#include "platform/native-modules/app_delegate.h"
#include "platform/runtime/application_options.h"
#include "platform/ui/application.h"

namespace runtime {

class ApplicationLoop : public std::enable_shared_from_this<ApplicationLoop> {
 public:
  // How often a headless loop without a run-for time looks whether anything is left to do.
  static constexpr double kIdleCheckSeconds = 0.05;

  ApplicationLoop(ApplicationOptions options, dispatch::MainQueue& queue, ui::Application& application,
                  std::shared_ptr<framework::AppDelegateBase> delegate);

  // Queues the launch and what follows it on the main queue.
  void start();
  // Tells the delegate that the application goes away and stops the main queue; once only.
  void terminate();
  bool hasTerminated() const { return terminated_; }
  // The loop's status: 0 once it has ended in order; headless, kScriptFailureStatus once the
  // JavaScript side has failed (the loop then ends at its next idle check).
  int status() const;

 private:
  void launch();
  void deliver(const IncomingItem& item);
  void deliverMetricPayload(const std::string& file);
  void checkIdle();

  const ApplicationOptions options_;
  dispatch::MainQueue& queue_;
  ui::Application& application_;
  std::shared_ptr<framework::AppDelegateBase> delegate_;
  bool terminated_ = false;
};

}  // namespace runtime
