#pragma once

// The runtime factory's delegate: it tells the runtime where the embedded bundle lies, for when
// the update client offers none. Stateless; the runtime may ask from any thread.

#include <optional>
#include <string>

#include "platform/runtime/bridge.h"
#include "platform/runtime/factory_delegate.h"

namespace host {

inline constexpr const char* kBundleResourceName = "main";
inline constexpr const char* kBundleResourceExtension = "jsbundle";

class RuntimeDelegate : public runtime::FactoryDelegate {
 public:
  // The application's bundle resource, or nothing when it holds none; no other candidate.
  std::optional<std::string> bundleURL() override;
  // The bridge's own bundle URL, else whatever bundleURL answers (a subclass's included).
  std::optional<std::string> sourceURLForBridge(const runtime::Bridge& bridge) override;
};

}  // namespace host
