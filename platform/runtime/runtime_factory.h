#pragma once

// The runtime factory: made with its delegate, which it holds weakly (its owner keeps it), it
// configures the root-view factory and starts the runtime in a window. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/native-modules/app_delegate.h"
#include "platform/native-modules/runtime.h"
#include "platform/runtime/factory_delegate.h"
#include "platform/runtime/launch_options.h"
#include "platform/runtime/root_view_factory.h"
#include "platform/ui/window.h"

namespace runtime {

class RuntimeFactory {
 public:
  // What the runtime was started with.
  struct Start {
    std::string moduleName;
    std::optional<LaunchOptions> launchOptions;
    std::shared_ptr<framework::DependencyProvider> dependencyProvider;
  };

  explicit RuntimeFactory(const std::shared_ptr<FactoryDelegate>& delegate,
                          framework::SubscriberRegistry& registry = framework::SubscriberRegistry::shared());

  std::shared_ptr<FactoryDelegate> delegate() const { return delegate_.lock(); }
  RootViewFactory& rootViewFactory() { return *rootViewFactory_; }

  // Takes the delegate's dependency provider, brings the modules up (the framework's runtime with
  // the catalog's modules), makes the root view of the entry component, installs it as the
  // window's content and makes the window key and visible.
  void startWithModuleName(const std::string& moduleName, const std::shared_ptr<ui::Window>& window,
                           std::optional<LaunchOptions> launchOptions);

  const std::optional<Start>& start() const { return start_; }
  // The framework's runtime, once started.
  const std::shared_ptr<framework::Runtime>& moduleRuntime() const { return moduleRuntime_; }
  // The delegate's dependency provider as it was when the factory was made.
  const std::shared_ptr<framework::DependencyProvider>& dependencyProviderAtCreation() const {
    return providerAtCreation_;
  }

 private:
  std::weak_ptr<FactoryDelegate> delegate_;
  std::shared_ptr<RootViewFactory> rootViewFactory_;
  std::shared_ptr<framework::DependencyProvider> providerAtCreation_;
  std::optional<Start> start_;
  std::shared_ptr<framework::Runtime> moduleRuntime_;
};

}  // namespace runtime
