#pragma once

// The delegate that the runtime factory needs: the framework's runtime-factory delegate base plus
// the runtime's own by-name question, the source URL for a bridge. The runtime asks from whichever
// thread it runs on.

#include <optional>
#include <string>

#include "platform/native-modules/app_delegate.h"
#include "platform/runtime/bridge.h"

namespace runtime {

class FactoryDelegate : public framework::RuntimeFactoryDelegateBase {
 public:
  using framework::RuntimeFactoryDelegateBase::RuntimeFactoryDelegateBase;

  // The default answers the delegate's bundleURL, as overridden.
  virtual std::optional<std::string> sourceURLForBridge(const Bridge& bridge);
};

}  // namespace runtime
