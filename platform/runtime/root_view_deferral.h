#pragma once

// What a runtime-delegate handler may add to the root-view factory: holding the first root view
// back until it is ready (the update client, until it has started). Main thread.

#include <functional>
#include <memory>

#include "platform/ui/view.h"

namespace runtime {

class RootViewDeferral {
 public:
  virtual ~RootViewDeferral() = default;
  // A view to show until `ready` runs on the main queue, or nothing when the root view may be
  // made at once (then `ready` is dropped).
  virtual std::shared_ptr<ui::View> deferRootView(std::function<void()> ready) = 0;
};

}  // namespace runtime
