#pragma once

// Makes the runtime's root views. The bundle URL comes from the runtime-delegate handlers that the
// framework created from the module catalog, first given first, and only when none gives one from
// the configuration's bundle-URL lookup. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/native-modules/app_delegate.h"
#include "platform/native-modules/runtime.h"
#include "platform/runtime/bridge.h"
#include "platform/runtime/bundle_executor.h"
#include "platform/runtime/launch_options.h"
#include "platform/runtime/root_view.h"

namespace runtime {

struct RootViewFactoryConfiguration {
  // The runtime's own bundle-URL lookup.
  std::function<std::optional<std::string>()> bundleURLBlock;
  // Asked for a bridge's source URL when set.
  std::function<std::optional<std::string>(const Bridge&)> sourceURLForBridge;
  // Runs on every new root view (not on a placeholder).
  std::function<void(const std::shared_ptr<ui::View>&)> customizeRootView;
  // Runs the bundle; without one the bundle is only read.
  std::shared_ptr<BundleExecutor> executor;
  // The framework's runtime that the bundle's code reaches the modules through.
  std::shared_ptr<framework::Runtime> moduleRuntime;
};

class RootViewFactory : public std::enable_shared_from_this<RootViewFactory> {
 public:
  using Mount = std::function<void(std::shared_ptr<ui::View>)>;

  RootViewFactory(RootViewFactoryConfiguration configuration, framework::SubscriberRegistry& registry);

  RootViewFactoryConfiguration& configuration() { return configuration_; }

  std::optional<std::string> bundleURL() const;

  // Makes the module's root view and hands it to `mount`. When a handler holds the first root
  // view back, its placeholder is mounted first and the root view once the handler is ready.
  void viewWithModuleName(const std::string& moduleName, const std::optional<LaunchOptions>& launchOptions,
                          Mount mount);

 private:
  std::shared_ptr<RootView> makeRootView(const std::string& moduleName,
                                         const std::optional<LaunchOptions>& launchOptions);

  RootViewFactoryConfiguration configuration_;
  framework::SubscriberRegistry& registry_;
  bool madeFirstView_ = false;
};

}  // namespace runtime
