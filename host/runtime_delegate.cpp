/*
 * Resolves the embedded main.jsbundle from the main bundle's resources, and lets a bridge's own
 * bundle URL take precedence over it.
 */
#include "host/runtime_delegate.h"

#include "platform/foundation/bundle.h"

namespace host {

std::optional<std::string> RuntimeDelegate::bundleURL() {
  return foundation::Bundle::main().URLForResource(kBundleResourceName, kBundleResourceExtension);
}

std::optional<std::string> RuntimeDelegate::sourceURLForBridge(const runtime::Bridge& bridge) {
  if (bridge.bundleURL()) return bridge.bundleURL();
  return bundleURL();
}

}  // namespace host
