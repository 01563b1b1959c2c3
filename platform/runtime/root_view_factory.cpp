/*
 * Builds root views for a module name and hands each one to the caller's mount callback. Only the
 * first call looks for handlers that can hold the view back: the first handler that returns a
 * placeholder has it mounted at once, and the real root view is mounted later, when that handler
 * runs its ready callback. Every other call mounts a new root view directly. makeRootView finds
 * the bundle URL, reads the bundle, runs it through the configured executor if there is one,
 * counts a script failure when nothing could be read, and finally lets the configuration customize
 * the view.
 */
#include "platform/runtime/root_view_factory.h"

#include <iostream>
#include <utility>

#include "platform/runtime/root_view_deferral.h"
#include "platform/runtime/script_failures.h"

namespace runtime {

RootViewFactory::RootViewFactory(RootViewFactoryConfiguration configuration, framework::SubscriberRegistry& registry)
    : configuration_(std::move(configuration)), registry_(registry) {}

std::optional<std::string> RootViewFactory::bundleURL() const {
  // A handler's URL always wins, and bundleURLBlock is called only when no handler gives one.
  if (auto url = registry_.handlerBundleURL()) return url;
  return configuration_.bundleURLBlock ? configuration_.bundleURLBlock() : std::nullopt;
}

void RootViewFactory::viewWithModuleName(const std::string& moduleName,
                                         const std::optional<LaunchOptions>& launchOptions, Mount mount) {
  // std::exchange sets the flag and returns its old value, so only the first call looks for a
  // deferral, even if no handler defers. Later calls go straight to the direct mount below.
  if (!std::exchange(madeFirstView_, true)) {
    for (const auto& handler : registry_.runtimeDelegateHandlers()) {
      auto* deferral = dynamic_cast<RootViewDeferral*>(handler.get());
      if (deferral == nullptr) continue;
      // The ready callback holds the factory only weakly, so a factory destroyed before the
      // handler is ready mounts nothing and leaves the placeholder in place.
      std::weak_ptr<RootViewFactory> weakSelf = weak_from_this();
      auto placeholder = deferral->deferRootView([weakSelf, moduleName, launchOptions, mount] {
        if (auto self = weakSelf.lock()) mount(self->makeRootView(moduleName, launchOptions));
      });
      // A null placeholder means this handler does not defer and drops `ready`, so the next
      // deferring handler is asked; the first non-null placeholder ends the search.
      if (placeholder) {
        std::cout << "runtime: showing the launch screen until the first root view is ready" << std::endl;
        mount(std::move(placeholder));
        return;
      }
    }
  }
  mount(makeRootView(moduleName, launchOptions));
}

std::shared_ptr<RootView> RootViewFactory::makeRootView(const std::string& moduleName,
                                                        const std::optional<LaunchOptions>& launchOptions) {
  auto url = bundleURL();
  // A missing URL is treated as a failed read with the reason "no bundle URL", so it follows the
  // same failure path as an unreadable file.
  BundleLoad load = url ? loadBundle(*url) : BundleLoad{std::nullopt, "no bundle URL"};
  std::optional<std::size_t> size;
  if (load.bundle) size = load.bundle->source.size();
  auto rootView = std::make_shared<RootView>(moduleName, url, size);
  if (load.bundle) {
    std::cout << "runtime: started \"" << moduleName << "\" with the bundle " << *url << " (" << *size << " bytes)"
              << std::endl;
    if (configuration_.executor) configuration_.executor->execute(*load.bundle, moduleName, launchOptions, *rootView, configuration_.moduleRuntime);
  } else {
    std::cout << "runtime: started \"" << moduleName << "\" without a bundle: " << load.error << std::endl;
    std::cerr << "runtime: no bundle to run for \"" << moduleName << "\": " << load.error << std::endl;
    // Each root view made without a bundle adds one to the shared failure count.
    ScriptFailures::shared().report();
  }
  // Runs on both paths, after the bundle has been executed, and never on a placeholder.
  if (configuration_.customizeRootView) configuration_.customizeRootView(rootView);
  return rootView;
}

}  // namespace runtime
