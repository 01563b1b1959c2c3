#pragma once

// Runs a loaded bundle and mounts its entry component in the root view, on the main thread. The
// embedded JavaScript engine implements it; without one the runtime only loads the bundle.

#include <memory>
#include <optional>
#include <string>

#include "platform/native-modules/runtime.h"
#include "platform/runtime/launch_options.h"
#include "platform/runtime/loaded_bundle.h"
#include "platform/runtime/root_view.h"

namespace runtime {

// The class name under which the embedded engine's executor registers itself; the runtime factory
// makes it by that name, so that the runtime does not link the engine.
inline constexpr const char* kBundleExecutorClassName = "ScriptBundleExecutor";

class BundleExecutor {
 public:
  virtual ~BundleExecutor() = default;
  // `modules` is the framework's runtime, which the bundle's code calls the modules through.
  virtual void execute(const LoadedBundle& bundle, const std::string& moduleName,
                       const std::optional<LaunchOptions>& launchOptions, RootView& rootView,
                       const std::shared_ptr<framework::Runtime>& modules) = 0;
};

}  // namespace runtime
