#include "platform/environment/environment.h"

#include "platform/base/shared_instances.h"
#include "platform/foundation/process_info.h"

namespace platform {

Environment::Environment(dispatch::MainQueue::Clock clock)
    : mainQueue_(std::make_unique<dispatch::MainQueue>(clock)) {
  // The process information is there from the start, as on the platform: it learns from the
  // notification centre when its notifications get observers, however early that is.
  foundation::ProcessInfo::processInfo();
}

Environment::~Environment() {
  // Shared instances may still queue main-queue work while they shut down; the queue goes last
  // and drops whatever is left.
  SharedInstances::clear();
  mainQueue_.reset();
}

}  // namespace platform
