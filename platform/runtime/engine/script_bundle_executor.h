#pragma once

// The runtime's bundle executor on the embedded engine. Each bundle runs in a script session on
// the framework runtime that the root-view factory hands over, with the launch options as the
// entry component's initial props; uncaught errors are printed on stderr and count as script
// failures. Main thread.
//
// It sits above the runtime, whose interface it implements: the runtime factory finds it by its
// class name (kBundleExecutorClassName), so the runtime itself never links the engine.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native-modules/value.h"
#include "platform/runtime/bundle_executor.h"
#include "platform/runtime/engine/script_session.h"

namespace engine {

class ScriptBundleExecutor : public runtime::BundleExecutor {
 public:
  void execute(const runtime::LoadedBundle& bundle, const std::string& moduleName,
               const std::optional<runtime::LaunchOptions>& launchOptions, runtime::RootView& rootView,
               const std::shared_ptr<framework::Runtime>& modules) override;

  const std::vector<std::shared_ptr<ScriptSession>>& sessions() const { return sessions_; }

 private:
  std::vector<std::shared_ptr<ScriptSession>> sessions_;
};

// The launch options as a record, keys in order, for the entry component.
framework::Record initialProps(const std::optional<runtime::LaunchOptions>& launchOptions);

}  // namespace engine
