/*
 * Connects a RuntimeFactory's delegate to the root-view factory's configuration. On start it
 * records what the runtime was started with and creates the module runtime once. It then mounts
 * whatever view the root-view factory produces, placeholder or root view, into the window through
 * a private view controller. The delegate and the window are captured weakly, so the factory's
 * callbacks never keep either of them alive.
 */
#include "platform/runtime/runtime_factory.h"

#include <utility>

#include "platform/base/class_registry.h"
#include "platform/runtime/bundle_url_provider.h"
#include "platform/runtime/module_catalog_loader.h"
#include "platform/ui/view_controller.h"

namespace runtime {
namespace {

// Serves the view it was given as its loaded view, so each mount replaces the window's whole
// controller.
class RootViewController : public ui::ViewController {
 public:
  explicit RootViewController(std::shared_ptr<ui::View> rootView) : rootView_(std::move(rootView)) {}

 protected:
  std::shared_ptr<ui::View> loadView() override { return rootView_; }

 private:
  std::shared_ptr<ui::View> rootView_;
};

}  // namespace

RuntimeFactory::RuntimeFactory(const std::shared_ptr<FactoryDelegate>& delegate,
                               framework::SubscriberRegistry& registry)
    : delegate_(delegate), providerAtCreation_(delegate ? delegate->dependencyProvider() : nullptr) {
  RootViewFactoryConfiguration configuration;
  configuration.bundleURLBlock = BundleUrlProvider(delegate);
  // Root views are made from the bundle URL alone; the bridge's source-URL question stays unasked.
  configuration.sourceURLForBridge = nullptr;
  std::weak_ptr<FactoryDelegate> weakDelegate = delegate;
  // Once the delegate is gone, customizing the root view is silently skipped.
  configuration.customizeRootView = [weakDelegate](const std::shared_ptr<ui::View>& rootView) {
    if (auto delegate = weakDelegate.lock()) delegate->customizeRootView(rootView);
  };
  // The embedded engine, where the binary has one.
  configuration.executor = platform::ClassRegistry::create<BundleExecutor>(kBundleExecutorClassName);
  rootViewFactory_ = std::make_shared<RootViewFactory>(std::move(configuration), registry);
}

void RuntimeFactory::startWithModuleName(const std::string& moduleName, const std::shared_ptr<ui::Window>& window,
                                         std::optional<LaunchOptions> launchOptions) {
  auto delegate = delegate_.lock();
  // Replaced on every start. This takes the delegate's current provider, which may differ from the
  // one captured at creation.
  start_ = Start{moduleName, launchOptions, delegate ? delegate->dependencyProvider() : nullptr};
  // Where the JavaScript engine comes up, the framework creates the catalog's modules.
  if (!moduleRuntime_) moduleRuntime_ = createModuleRuntime();
  // Must be set before viewWithModuleName. makeRootView passes it to the executor, possibly later
  // from a deferred ready callback.
  rootViewFactory_->configuration().moduleRuntime = moduleRuntime_;
  std::weak_ptr<ui::Window> weakWindow = window;
  rootViewFactory_->viewWithModuleName(moduleName, launchOptions, [weakWindow](std::shared_ptr<ui::View> rootView) {
    auto window = weakWindow.lock();
    // If the window is gone, the view is dropped and nothing is shown.
    if (!window) return;
    window->setRootViewController(std::make_shared<RootViewController>(std::move(rootView)));
    window->makeKeyAndVisible();
  });
}

}  // namespace runtime
