#pragma once

// The application-delegate side of the framework: the subscriber interface, the subscriber
// registry, the application-delegate base that fans every application event out to the
// subscribers, the runtime-factory delegate base, and the module catalog base that the host
// derives from. Everything here runs on the main thread, as the operating system calls it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native-modules/module.h"
#include "platform/native-modules/value.h"

namespace ui {
class Application;
class View;
class Window;
}  // namespace ui

namespace framework {

// ---- values that pass through ----

// Launch options and open-URL options: keys are the option keys' texts.
using LaunchOptions = std::map<std::string, Value>;
using OpenUrlOptions = std::map<std::string, Value>;

struct UserActivity {
  std::string activityType;
  std::optional<std::string> webpageURL;
  Record userInfo;
};

// Restorable objects are opaque to the framework.
using RestorableObjects = std::vector<std::shared_ptr<void>>;
using RestorationHandler = std::function<void(std::optional<RestorableObjects>)>;

enum class BackgroundFetchResult { NewData, NoData, Failed };
using FetchCompletion = std::function<void(BackgroundFetchResult)>;

struct ShortcutItem {
  std::string type;
  std::string localizedTitle;
  Record userInfo;
};

struct PlatformError {
  std::string domain;
  std::int64_t code = 0;
  std::string message;
};

using DeviceToken = std::vector<std::uint8_t>;

using InterfaceOrientationMask = std::uint32_t;
inline constexpr InterfaceOrientationMask kOrientationPortrait = 1u << 1;
inline constexpr InterfaceOrientationMask kOrientationPortraitUpsideDown = 1u << 2;
inline constexpr InterfaceOrientationMask kOrientationLandscapeRight = 1u << 3;
inline constexpr InterfaceOrientationMask kOrientationLandscapeLeft = 1u << 4;
inline constexpr InterfaceOrientationMask kOrientationMaskAll =
    kOrientationPortrait | kOrientationPortraitUpsideDown | kOrientationLandscapeLeft | kOrientationLandscapeRight;

// ---- subscribers ----

// An application-delegate subscriber. Every operation answers whether the subscriber implements
// it: the defaults answer false (or nothing) and do nothing, so a subscriber overrides only what
// it takes. One that answers true for an operation with a completion must call the completion
// exactly once, on any thread.
class AppDelegateSubscriber {
 public:
  virtual ~AppDelegateSubscriber() = default;

  virtual bool willBeginInitialisation() { return false; }
  virtual std::optional<bool> willFinishLaunching(ui::Application&, const std::optional<LaunchOptions>&) {
    return std::nullopt;
  }
  virtual std::optional<bool> didFinishLaunching(ui::Application&, const std::optional<LaunchOptions>&) {
    return std::nullopt;
  }
  virtual bool didBecomeActive(ui::Application&) { return false; }
  virtual bool willResignActive(ui::Application&) { return false; }
  virtual bool didEnterBackground(ui::Application&) { return false; }
  virtual bool willEnterForeground(ui::Application&) { return false; }
  virtual bool willTerminate(ui::Application&) { return false; }
  virtual bool didReceiveMemoryWarning(ui::Application&) { return false; }
  virtual bool handleEventsForBackgroundURLSession(ui::Application&, const std::string& /*identifier*/,
                                                   std::function<void()> /*completion*/) {
    return false;
  }
  virtual bool didRegisterForRemoteNotifications(ui::Application&, const DeviceToken&) { return false; }
  virtual bool didFailToRegisterForRemoteNotifications(ui::Application&, const PlatformError&) { return false; }
  virtual bool didReceiveRemoteNotification(ui::Application&, const Record& /*userInfo*/, FetchCompletion) {
    return false;
  }
  virtual std::optional<bool> willContinueUserActivityWithType(ui::Application&, const std::string& /*type*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> continueUserActivity(ui::Application&, const UserActivity&, RestorationHandler) {
    return std::nullopt;
  }
  virtual bool didUpdateUserActivity(ui::Application&, const UserActivity&) { return false; }
  virtual bool didFailToContinueUserActivity(ui::Application&, const std::string& /*type*/, const PlatformError&) {
    return false;
  }
  virtual bool performActionForShortcutItem(ui::Application&, const ShortcutItem&,
                                            std::function<void(bool)> /*completion*/) {
    return false;
  }
  virtual bool performFetch(ui::Application&, FetchCompletion) { return false; }
  virtual std::optional<bool> openURL(ui::Application&, const std::string& /*url*/, const OpenUrlOptions&) {
    return std::nullopt;
  }
  virtual std::optional<InterfaceOrientationMask> supportedInterfaceOrientations(ui::Application&,
                                                                                 ui::Window* /*window*/) {
    return std::nullopt;
  }
  // The runtime-factory delegate base's root-view customisation (not an application event).
  virtual bool customizeRootView(const std::shared_ptr<ui::View>& /*rootView*/) { return false; }
};

using Subscribers = std::vector<std::shared_ptr<AppDelegateSubscriber>>;

// The fan-outs over an ordered list of subscribers: each calls every subscriber that implements
// the operation, in order, with no short-circuit, and combines their answers; nothing when none
// implements it. Completions are combined into one call of the caller's completion.
namespace fanOut {
bool willBeginInitialisation(const Subscribers&);
std::optional<bool> willFinishLaunching(const Subscribers&, ui::Application&, const std::optional<LaunchOptions>&);
std::optional<bool> didFinishLaunching(const Subscribers&, ui::Application&, const std::optional<LaunchOptions>&);
bool didBecomeActive(const Subscribers&, ui::Application&);
bool willResignActive(const Subscribers&, ui::Application&);
bool didEnterBackground(const Subscribers&, ui::Application&);
bool willEnterForeground(const Subscribers&, ui::Application&);
bool willTerminate(const Subscribers&, ui::Application&);
bool didReceiveMemoryWarning(const Subscribers&, ui::Application&);
// The completion runs once, after every implementer has called its own (at once when none implements).
bool handleEventsForBackgroundURLSession(const Subscribers&, ui::Application&, const std::string& identifier,
                                         std::function<void()> completion);
bool didRegisterForRemoteNotifications(const Subscribers&, ui::Application&, const DeviceToken&);
bool didFailToRegisterForRemoteNotifications(const Subscribers&, ui::Application&, const PlatformError&);
// The completion runs once with NewData when any implementer had new data, else Failed when any
// failed, else NoData (at once with NoData when none implements).
bool didReceiveRemoteNotification(const Subscribers&, ui::Application&, const Record& userInfo,
                                  FetchCompletion completion);
std::optional<bool> willContinueUserActivityWithType(const Subscribers&, ui::Application&, const std::string& type);
// OR of the answers; each implementer receives the restoration handler as it came.
std::optional<bool> continueUserActivity(const Subscribers&, ui::Application&, const UserActivity&,
                                         const RestorationHandler&);
bool didUpdateUserActivity(const Subscribers&, ui::Application&, const UserActivity&);
bool didFailToContinueUserActivity(const Subscribers&, ui::Application&, const std::string& type,
                                   const PlatformError&);
// The completion runs once with the OR of the implementers' answers (false at once when none).
bool performActionForShortcutItem(const Subscribers&, ui::Application&, const ShortcutItem&,
                                  std::function<void(bool)> completion);
bool performFetch(const Subscribers&, ui::Application&, FetchCompletion completion);
// OR of the answers.
std::optional<bool> openURL(const Subscribers&, ui::Application&, const std::string& url, const OpenUrlOptions&);
// The intersection of the implementers' masks.
std::optional<InterfaceOrientationMask> supportedInterfaceOrientations(const Subscribers&, ui::Application&,
                                                                       ui::Window* window);
bool customizeRootView(const Subscribers&, const std::shared_ptr<ui::View>& rootView);
}  // namespace fanOut

// The framework's own subscriber for earlier-style application-delegate components: it passes
// every operation to the components added to it, in the order they were added, combining their
// answers like the registry does.
class LegacyAppDelegateWrapper : public AppDelegateSubscriber {
 public:
  void addComponent(std::shared_ptr<AppDelegateSubscriber> component) { components_.push_back(std::move(component)); }
  const Subscribers& components() const { return components_; }

  bool willBeginInitialisation() override;
  std::optional<bool> willFinishLaunching(ui::Application&, const std::optional<LaunchOptions>&) override;
  std::optional<bool> didFinishLaunching(ui::Application&, const std::optional<LaunchOptions>&) override;
  bool didBecomeActive(ui::Application&) override;
  bool willResignActive(ui::Application&) override;
  bool didEnterBackground(ui::Application&) override;
  bool willEnterForeground(ui::Application&) override;
  bool willTerminate(ui::Application&) override;
  bool didReceiveMemoryWarning(ui::Application&) override;
  bool handleEventsForBackgroundURLSession(ui::Application&, const std::string&, std::function<void()>) override;
  bool didRegisterForRemoteNotifications(ui::Application&, const DeviceToken&) override;
  bool didFailToRegisterForRemoteNotifications(ui::Application&, const PlatformError&) override;
  bool didReceiveRemoteNotification(ui::Application&, const Record&, FetchCompletion) override;
  std::optional<bool> willContinueUserActivityWithType(ui::Application&, const std::string&) override;
  std::optional<bool> continueUserActivity(ui::Application&, const UserActivity&, RestorationHandler) override;
  bool didUpdateUserActivity(ui::Application&, const UserActivity&) override;
  bool didFailToContinueUserActivity(ui::Application&, const std::string&, const PlatformError&) override;
  bool performActionForShortcutItem(ui::Application&, const ShortcutItem&, std::function<void(bool)>) override;
  bool performFetch(ui::Application&, FetchCompletion) override;
  std::optional<bool> openURL(ui::Application&, const std::string&, const OpenUrlOptions&) override;
  std::optional<InterfaceOrientationMask> supportedInterfaceOrientations(ui::Application&, ui::Window*) override;
  bool customizeRootView(const std::shared_ptr<ui::View>&) override;

 private:
  Subscribers components_;
};

// The runtime-delegate handlers that a catalog lists (the update client's): asked for the bundle
// URL before the runtime-factory delegate is.
class RuntimeDelegateHandler {
 public:
  virtual ~RuntimeDelegateHandler() = default;
  virtual std::optional<std::string> bundleURL() { return std::nullopt; }
};

struct SubscriberClass {
  std::string className;
  std::function<std::shared_ptr<AppDelegateSubscriber>()> create;
};
template <class S>
SubscriberClass subscriberClass(std::string className) {
  return {std::move(className), [] { return std::static_pointer_cast<AppDelegateSubscriber>(std::make_shared<S>()); }};
}
template <class S>
SubscriberClass subscriberClass() {
  return subscriberClass<S>(classNameOf<S>());
}

struct RuntimeDelegateHandlerEntry {
  std::string packageName;
  std::string className;
  std::function<std::shared_ptr<RuntimeDelegateHandler>()> create;
};
template <class H>
RuntimeDelegateHandlerEntry runtimeDelegateHandlerEntry(std::string packageName) {
  return {std::move(packageName), classNameOf<H>(),
          [] { return std::static_pointer_cast<RuntimeDelegateHandler>(std::make_shared<H>()); }};
}

// The code-signing entitlements record: its one optional field lists application groups.
struct CodeSignEntitlements {
  std::optional<std::vector<std::string>> appGroups;
  bool operator==(const CodeSignEntitlements&) const = default;
};
// Decodes the entitlements' JSON text ({"appGroups": ["group.x"]}); nothing when the text does
// not decode, which is reported on stderr.
std::optional<CodeSignEntitlements> decodeEntitlements(std::string_view json);

// The catalog base that the host's module catalog derives from. The defaults list nothing.
class ModuleCatalogBase {
 public:
  virtual ~ModuleCatalogBase() = default;
  virtual std::vector<ModuleEntry> moduleClasses() const { return {}; }
  virtual std::vector<SubscriberClass> appDelegateSubscriberClasses() const { return {}; }
  virtual std::vector<RuntimeDelegateHandlerEntry> runtimeDelegateHandlerEntries() const { return {}; }
  virtual CodeSignEntitlements codeSignEntitlements() const { return {}; }
};

// The ordered subscribers (the legacy wrapper always first) and runtime-delegate handlers of the
// process. Main thread only.
class SubscriberRegistry {
 public:
  // Registers the framework's legacy wrapper, ahead of every other subscriber.
  SubscriberRegistry();

  // The registry of the current platform::Environment.
  static SubscriberRegistry& shared();

  void registerSubscriber(std::shared_ptr<AppDelegateSubscriber> subscriber);
  const Subscribers& subscribers() const { return subscribers_; }
  LegacyAppDelegateWrapper& legacyWrapper() { return *legacy_; }

  void registerRuntimeDelegateHandler(std::shared_ptr<RuntimeDelegateHandler> handler);
  const std::vector<std::shared_ptr<RuntimeDelegateHandler>>& runtimeDelegateHandlers() const { return handlers_; }
  // The first bundle URL that a handler gives, in order.
  std::optional<std::string> handlerBundleURL() const;

  // Registers one new instance of each of the catalog's subscriber classes, in order, then creates
  // one instance of each handler entry's class, in order.
  void loadCatalog(const ModuleCatalogBase& catalog);

 private:
  std::shared_ptr<LegacyAppDelegateWrapper> legacy_;
  Subscribers subscribers_;
  std::vector<std::shared_ptr<RuntimeDelegateHandler>> handlers_;
};

// The application-delegate base: each operation passes its event to the registry's subscribers
// that implement it, in registration order. The constructor tells them that the delegate will
// begin initialisation.
class AppDelegateBase {
 public:
  explicit AppDelegateBase(SubscriberRegistry& registry = SubscriberRegistry::shared());
  virtual ~AppDelegateBase() = default;
  AppDelegateBase(const AppDelegateBase&) = delete;
  AppDelegateBase& operator=(const AppDelegateBase&) = delete;

  // In slot order.
  // OR of the implementers' answers; true when none implements it.
  virtual bool willFinishLaunching(ui::Application& app, const std::optional<LaunchOptions>& options);
  // True, whatever the subscribers answer.
  virtual bool didFinishLaunching(ui::Application& app, const std::optional<LaunchOptions>& options);
  virtual void didBecomeActive(ui::Application& app);
  virtual void willResignActive(ui::Application& app);
  virtual void didEnterBackground(ui::Application& app);
  virtual void willEnterForeground(ui::Application& app);
  virtual void willTerminate(ui::Application& app);
  virtual void didReceiveMemoryWarning(ui::Application& app);
  virtual void handleEventsForBackgroundURLSession(ui::Application& app, const std::string& identifier,
                                                   std::function<void()> completion);
  virtual void didRegisterForRemoteNotifications(ui::Application& app, const DeviceToken& token);
  virtual void didFailToRegisterForRemoteNotifications(ui::Application& app, const PlatformError& error);
  virtual void didReceiveRemoteNotification(ui::Application& app, const Record& userInfo, FetchCompletion completion);
  // OR of the answers; false when none implements it.
  virtual bool willContinueUserActivityWithType(ui::Application& app, const std::string& type);
  // OR of the answers (every implementer is called); false when none implements it.
  virtual bool continueUserActivity(ui::Application& app, const UserActivity& activity, RestorationHandler handler);
  virtual void didUpdateUserActivity(ui::Application& app, const UserActivity& activity);
  virtual void didFailToContinueUserActivity(ui::Application& app, const std::string& type,
                                             const PlatformError& error);
  virtual void performActionForShortcutItem(ui::Application& app, const ShortcutItem& item,
                                            std::function<void(bool)> completion);
  virtual void performFetch(ui::Application& app, FetchCompletion completion);
  // OR of the answers (every implementer is called); false when none implements it.
  virtual bool openURL(ui::Application& app, const std::string& url, const OpenUrlOptions& options);
  // The intersection of the implementers' masks; every orientation when none implements it.
  virtual InterfaceOrientationMask supportedInterfaceOrientations(ui::Application& app, ui::Window* window);

  SubscriberRegistry& subscriberRegistry() { return registry_; }

 private:
  SubscriberRegistry& registry_;
};

// The runtime's dependency provider, opaque to the framework.
class DependencyProvider {
 public:
  virtual ~DependencyProvider() = default;
};

// The base of the runtime factory's delegate.
class RuntimeFactoryDelegateBase {
 public:
  explicit RuntimeFactoryDelegateBase(SubscriberRegistry& registry = SubscriberRegistry::shared())
      : registry_(registry) {}
  virtual ~RuntimeFactoryDelegateBase() = default;

  // The bundle URL when no runtime-delegate handler gives one; the default has none.
  virtual std::optional<std::string> bundleURL() { return std::nullopt; }
  // Passes each new root view to the subscribers that implement the customisation, in order.
  virtual void customizeRootView(const std::shared_ptr<ui::View>& rootView);

  const std::shared_ptr<DependencyProvider>& dependencyProvider() const { return dependencyProvider_; }
  void setDependencyProvider(std::shared_ptr<DependencyProvider> provider) { dependencyProvider_ = std::move(provider); }

  SubscriberRegistry& subscriberRegistry() { return registry_; }

 private:
  SubscriberRegistry& registry_;
  std::shared_ptr<DependencyProvider> dependencyProvider_;
};

}  // namespace framework
