/*
 * A backing layer whose only state is an observable list of sublayers. Any code can read and
 * observe the list, but only View, as a friend, writes it.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/observation.h"

namespace ui {

// A view's backing layer. Its sublayers follow the view's subviews.
class Layer {
 public:
  using Sublayers = std::vector<std::shared_ptr<Layer>>;

  // Returns a copy of the vector, so callers may keep it while View rewrites the list.
  Sublayers sublayers() const { return sublayers_.ref(); }
  foundation::Observation observeSublayers(foundation::ObservingOptions options,
                                           foundation::Observable<Sublayers, foundation::NoLock>::Callback callback) {
    return sublayers_.observe(options, std::move(callback));
  }

 private:
  friend class View;
  foundation::Observable<Sublayers, foundation::NoLock> sublayers_;
};

}  // namespace ui
