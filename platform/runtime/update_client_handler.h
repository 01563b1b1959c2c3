#pragma once

// The update client's runtime-delegate handler: it gives the root-view factory the client's launch
// bundle, and holds the first root view back behind the launch screen while the active client has
// not started. Main thread, but for bundleURL, which any thread may ask.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/native-modules/app_delegate.h"
#include "platform/runtime/root_view_deferral.h"

namespace runtime {

// The update client's package identifier.
inline constexpr const char* kUpdateClientPackageName = "morvasel-air-updates";

class UpdateClientHandler : public framework::RuntimeDelegateHandler, public RootViewDeferral {
 public:
  std::optional<std::string> bundleURL() override;
  std::shared_ptr<ui::View> deferRootView(std::function<void()> ready) override;
};

}  // namespace runtime
