/*
 * Builds the application's launch: the delegate makes the runtime delegate and factory, keeps
 * both, opens a window sized to the main screen and starts the entry component in it, with the
 * launch options copied into the runtime's own option type. Opened URLs go to the subscribers
 * first and reach the linking service only when none handled them; continued user activities go to
 * both, the linking service first.
 */
#include "host/app_delegate.h"

#include "platform/base/class_registry.h"
#include "platform/runtime/dependency_provider.h"
#include "platform/runtime/launch_options.h"
#include "platform/runtime/linking_service.h"
#include "platform/ui/screen.h"

namespace host {
namespace {

// Lets the application loop make the delegate from the class name that the entry passes.
const platform::ClassRegistration<framework::AppDelegateBase, AppDelegate> kAppDelegateClass{
    framework::classNameOf<AppDelegate>()};

}  // namespace

// The fields start empty; the base tells the subscribers that initialisation begins.
AppDelegate::AppDelegate() = default;

bool AppDelegate::didFinishLaunching(ui::Application& application,
                                     const std::optional<framework::LaunchOptions>& launchOptions) {
  auto runtimeDelegate = std::make_shared<RuntimeDelegate>();
  auto runtimeFactory = std::make_shared<runtime::RuntimeFactory>(runtimeDelegate);
  // After the factory exists and before the runtime starts, which reads it.
  runtimeDelegate->setDependencyProvider(std::make_shared<runtime::CodegenDependencyProvider>());
  runtimeDelegate_ = runtimeDelegate;
  runtimeFactory_ = runtimeFactory;

  window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());

  // Left empty when no launch options came, so the runtime sees their absence rather than an empty
  // map.
  std::optional<runtime::LaunchOptions> runtimeOptions;
  if (launchOptions) {
    runtimeOptions.emplace();
    // Each key is rebuilt as a std::string for the runtime's option map.
    for (const auto& [key, value] : *launchOptions) runtimeOptions->emplace(std::string(key), value);
  }

  runtimeFactory_->startWithModuleName(kEntryComponentName, window(), std::move(runtimeOptions));

  // The base runs only after the runtime has started, and its answer is the launch's answer.
  return AppDelegateBase::didFinishLaunching(application, launchOptions);
}

bool AppDelegate::openURL(ui::Application& application, const std::string& url,
                          const framework::OpenUrlOptions& options) {
  if (AppDelegateBase::openURL(application, url, options)) return true;
  return runtime::LinkingService::openURL(application, url, options);
}

bool AppDelegate::continueUserActivity(ui::Application& application, const framework::UserActivity& userActivity,
                                       framework::RestorationHandler restorationHandler) {
  // Both handlers run before the results are combined, so neither is skipped when the other
  // handles the activity; the restoration handler is moved only into the second call, after the
  // first has used it.
  bool linkingHandled = runtime::LinkingService::continueUserActivity(application, userActivity, restorationHandler);
  bool subscribersHandled =
      AppDelegateBase::continueUserActivity(application, userActivity, std::move(restorationHandler));
  return linkingHandled || subscribersHandled;
}

}  // namespace host
