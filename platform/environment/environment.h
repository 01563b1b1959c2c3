#pragma once

#include <memory>

#include "platform/dispatch/main_queue.h"

namespace platform {

// One platform: the main queue, bound to the thread that makes the environment, and the shared
// instances (application, main screen, notification centre, ...) made on first use. A process or a
// test makes exactly one at a time; its end tears every shared instance down.
class Environment {
 public:
  explicit Environment(dispatch::MainQueue::Clock clock = dispatch::MainQueue::Clock::Manual);
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  dispatch::MainQueue& mainQueue() { return *mainQueue_; }

 private:
  std::unique_ptr<dispatch::MainQueue> mainQueue_;
};

}  // namespace platform
