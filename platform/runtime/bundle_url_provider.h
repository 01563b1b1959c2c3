#pragma once

// The root-view factory's fallback for the bundle URL: the factory delegate's bundleURL. It holds
// the delegate weakly, so that the factory does not keep its delegate alive; once the delegate is
// gone it gives no URL.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/runtime/factory_delegate.h"

namespace runtime {

class BundleUrlProvider {
 public:
  explicit BundleUrlProvider(std::weak_ptr<FactoryDelegate> delegate) : delegate_(std::move(delegate)) {}

  std::optional<std::string> operator()() const {
    auto delegate = delegate_.lock();
    return delegate ? delegate->bundleURL() : std::nullopt;
  }

 private:
  std::weak_ptr<FactoryDelegate> delegate_;
};

}  // namespace runtime
