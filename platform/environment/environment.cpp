#include "platform/environment/environment.h"

#include "platform/base/shared_instances.h"

namespace platform {

Environment::Environment(dispatch::MainQueue::Clock clock)
    : mainQueue_(std::make_unique<dispatch::MainQueue>(clock)) {}

Environment::~Environment() {
  // Shared instances may still queue main-queue work while they shut down; the queue goes last
  // and drops whatever is left.
  SharedInstances::clear();
  mainQueue_.reset();
}

}  // namespace platform
