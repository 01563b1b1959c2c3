// Subscriber fan-outs, the subscriber registry and the delegate bases; main thread, as the
// operating system calls the application delegate there. Completions may arrive on any thread.

#include "platform/native-modules/app_delegate.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/shared_instances.h"

namespace framework {

namespace {

// Calls `call` on each subscriber; true when any implemented the operation.
template <class Call>
bool each(const Subscribers& subscribers, Call call) {
  bool any = false;
  // `call(...)` comes before `|| any`, so every subscriber is still called after one has returned
  // true. With the operands swapped, short-circuiting would skip the rest.
  for (const auto& subscriber : subscribers) any = call(*subscriber) || any;
  return any;
}

// OR of the answers of those that implement it; nothing when none does.
template <class Call>
std::optional<bool> anyOf(const Subscribers& subscribers, Call call) {
  // Stays empty until some subscriber answers, then each answer is ORed in. Answers (none, false,
  // true) give true, (none, false) give false, and all none give nothing.
  std::optional<bool> combined;
  for (const auto& subscriber : subscribers) {
    if (std::optional<bool> answer = call(*subscriber)) combined = combined.value_or(false) || *answer;
  }
  return combined;
}

// Collects the answers of the implementers' completions and calls the caller's completion once,
// after the last of them (and after the fan-out itself, so a synchronous completion cannot fire it
// early).
template <class Answer, class Combine>
class Gather : public std::enable_shared_from_this<Gather<Answer, Combine>> {
 public:
  // `initial` is the starting value that combine folds answers into.
  Gather(std::function<void(Answer)> done, Answer initial, Combine combine)
      : done_(std::move(done)), answer_(initial), combine_(combine) {}

  // The count goes up under the lock before the completion is handed out, so a completion that the
  // subscriber calls at once is already counted when it arrives.
  std::function<void(Answer)> expect() {
    {
      std::lock_guard lock(mutex_);
      ++outstanding_;
    }
    // Each handed-out completion has its own flag, so a second call of the same completion returns
    // at once and is not counted twice.
    auto once = std::make_shared<std::atomic<bool>>(false);
    // Capturing shared_from_this keeps the Gather alive while any completion is held, even after
    // the fan-out has returned.
    return [self = this->shared_from_this(), once](Answer answer) {
      if (once->exchange(true)) return;
      self->arrive(answer, true);
    };
  }
  // The fan-out has handed out every completion.
  void seal() { arrive(answer_, false); }

 private:
  // Folds in a subscriber's answer or marks the fan-out sealed, then finishes only if it is
  // sealed, nothing is outstanding and done_ has not been taken.
  void arrive(Answer answer, bool fromSubscriber) {
    std::function<void(Answer)> finish;
    Answer result;
    {
      std::lock_guard lock(mutex_);
      if (fromSubscriber) {
        answer_ = combine_(answer_, answer);
        --outstanding_;
      } else {
        sealed_ = true;
      }
      // Before seal(), completions that run during the fan-out only lower the count. The caller's
      // completion runs only after every completion handed out by expect() has been called once.
      if (!sealed_ || outstanding_ > 0 || !done_) return;
      // Taking done_ out under the lock lets just one arrival finish; any later arrival finds it
      // empty and returns.
      finish = std::exchange(done_, nullptr);
      result = answer_;
    }
    // The caller's completion runs after the lock is released, so it does not hold the mutex
    // however long it takes.
    finish(result);
  }

  std::mutex mutex_;
  std::function<void(Answer)> done_;
  Answer answer_;
  Combine combine_;
  // Completions handed out by expect() and not yet called.
  int outstanding_ = 0;
  // Set by seal() once the fan-out has handed out its last completion.
  bool sealed_ = false;
};

template <class Answer, class Combine>
std::shared_ptr<Gather<Answer, Combine>> gather(std::function<void(Answer)> done, Answer initial, Combine combine) {
  // shared_from_this works only on an object owned by a shared_ptr, so every Gather is created
  // here through make_shared.
  return std::make_shared<Gather<Answer, Combine>>(std::move(done), initial, combine);
}

BackgroundFetchResult combineFetch(BackgroundFetchResult so, BackgroundFetchResult next) {
  // NewData outranks Failed, which outranks NoData: folding NoData, Failed, NewData gives NewData,
  // and NoData, Failed gives Failed.
  if (so == BackgroundFetchResult::NewData || next == BackgroundFetchResult::NewData) return BackgroundFetchResult::NewData;
  if (so == BackgroundFetchResult::Failed || next == BackgroundFetchResult::Failed) return BackgroundFetchResult::Failed;
  return BackgroundFetchResult::NoData;
}

// Fan-out of an operation with a fetch completion; `call` hands a subscriber its completion.
template <class Call>
bool fetchFanOut(const Subscribers& subscribers, FetchCompletion completion, Call call) {
  // The fold starts from NoData, so the caller gets NoData when no implementer reports anything
  // else. A null caller completion is skipped inside the wrapper.
  auto combined = gather<BackgroundFetchResult>(
      [completion = std::move(completion)](BackgroundFetchResult result) {
        if (completion) completion(result);
      },
      BackgroundFetchResult::NoData, combineFetch);
  bool any = false;
  for (const auto& subscriber : subscribers) {
    // A subscriber that does not implement the operation never calls the completion it was
    // offered; only those that answer true are waited for.
    auto mine = combined->expect();
    // `mine` was counted before the call, so a subscriber that completes synchronously is already
    // accounted for.
    if (call(*subscriber, mine)) {
      any = true;
    } else {
      // The unused completion is called here so the count balances and the Gather can finish;
      // NoData leaves the combined result unchanged.
      mine(BackgroundFetchResult::NoData);
    }
  }
  // Because sealing comes after the loop, the caller's completion runs here at once when every
  // subscriber has already answered or none implemented the operation; otherwise it runs on the
  // last late answer.
  combined->seal();
  return any;
}

}  // namespace

namespace fanOut {

// Each fanOut function goes through `s` in order. The bool ones report whether any subscriber
// implemented the operation, and the optional ones combine answers through anyOf.
bool willBeginInitialisation(const Subscribers& s) {
  return each(s, [](AppDelegateSubscriber& x) { return x.willBeginInitialisation(); });
}
std::optional<bool> willFinishLaunching(const Subscribers& s, ui::Application& app,
                                        const std::optional<LaunchOptions>& options) {
  return anyOf(s, [&](AppDelegateSubscriber& x) { return x.willFinishLaunching(app, options); });
}
std::optional<bool> didFinishLaunching(const Subscribers& s, ui::Application& app,
                                       const std::optional<LaunchOptions>& options) {
  return anyOf(s, [&](AppDelegateSubscriber& x) { return x.didFinishLaunching(app, options); });
}
bool didBecomeActive(const Subscribers& s, ui::Application& app) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.didBecomeActive(app); });
}
bool willResignActive(const Subscribers& s, ui::Application& app) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.willResignActive(app); });
}
bool didEnterBackground(const Subscribers& s, ui::Application& app) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.didEnterBackground(app); });
}
bool willEnterForeground(const Subscribers& s, ui::Application& app) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.willEnterForeground(app); });
}
bool willTerminate(const Subscribers& s, ui::Application& app) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.willTerminate(app); });
}
bool didReceiveMemoryWarning(const Subscribers& s, ui::Application& app) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.didReceiveMemoryWarning(app); });
}
bool handleEventsForBackgroundURLSession(const Subscribers& s, ui::Application& app, const std::string& identifier,
                                         std::function<void()> completion) {
  // The caller's completion takes no answer, so the combined bool only fills Gather's type. Each
  // subscriber gets a no-argument completion that reports true.
  auto combined = gather<bool>(
      [completion = std::move(completion)](bool) {
        if (completion) completion();
      },
      false, [](bool a, bool b) { return a || b; });
  bool any = false;
  for (const auto& subscriber : s) {
    auto mine = combined->expect();
    // `mine` is copied into the subscriber's completion, so that completion keeps the Gather alive
    // and inherits its once-only flag.
    if (subscriber->handleEventsForBackgroundURLSession(app, identifier, [mine] { mine(true); })) {
      any = true;
    } else {
      mine(false);
    }
  }
  combined->seal();
  return any;
}
bool didRegisterForRemoteNotifications(const Subscribers& s, ui::Application& app, const DeviceToken& token) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.didRegisterForRemoteNotifications(app, token); });
}
bool didFailToRegisterForRemoteNotifications(const Subscribers& s, ui::Application& app, const PlatformError& error) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.didFailToRegisterForRemoteNotifications(app, error); });
}
bool didReceiveRemoteNotification(const Subscribers& s, ui::Application& app, const Record& userInfo,
                                  FetchCompletion completion) {
  return fetchFanOut(s, std::move(completion), [&](AppDelegateSubscriber& x, FetchCompletion mine) {
    return x.didReceiveRemoteNotification(app, userInfo, std::move(mine));
  });
}
std::optional<bool> willContinueUserActivityWithType(const Subscribers& s, ui::Application& app,
                                                     const std::string& type) {
  return anyOf(s, [&](AppDelegateSubscriber& x) { return x.willContinueUserActivityWithType(app, type); });
}
std::optional<bool> continueUserActivity(const Subscribers& s, ui::Application& app, const UserActivity& activity,
                                         const RestorationHandler& handler) {
  return anyOf(s, [&](AppDelegateSubscriber& x) { return x.continueUserActivity(app, activity, handler); });
}
bool didUpdateUserActivity(const Subscribers& s, ui::Application& app, const UserActivity& activity) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.didUpdateUserActivity(app, activity); });
}
bool didFailToContinueUserActivity(const Subscribers& s, ui::Application& app, const std::string& type,
                                   const PlatformError& error) {
  return each(s, [&](AppDelegateSubscriber& x) { return x.didFailToContinueUserActivity(app, type, error); });
}
bool performActionForShortcutItem(const Subscribers& s, ui::Application& app, const ShortcutItem& item,
                                  std::function<void(bool)> completion) {
  auto combined = gather<bool>(
      [completion = std::move(completion)](bool handled) {
        if (completion) completion(handled);
      },
      false, [](bool a, bool b) { return a || b; });
  bool any = false;
  for (const auto& subscriber : s) {
    auto mine = combined->expect();
    // The subscriber gets `mine` itself, so its bool answer is folded in directly.
    if (subscriber->performActionForShortcutItem(app, item, mine)) {
      any = true;
    } else {
      mine(false);
    }
  }
  combined->seal();
  return any;
}
bool performFetch(const Subscribers& s, ui::Application& app, FetchCompletion completion) {
  return fetchFanOut(s, std::move(completion),
                     [&](AppDelegateSubscriber& x, FetchCompletion mine) { return x.performFetch(app, std::move(mine)); });
}
std::optional<bool> openURL(const Subscribers& s, ui::Application& app, const std::string& url,
                            const OpenUrlOptions& options) {
  return anyOf(s, [&](AppDelegateSubscriber& x) { return x.openURL(app, url, options); });
}
std::optional<InterfaceOrientationMask> supportedInterfaceOrientations(const Subscribers& s, ui::Application& app,
                                                                       ui::Window* window) {
  // ANDs the masks of the subscribers that answer, starting from kOrientationMaskAll: masks M1 and
  // M2 give M1 & M2, and no answers give nothing.
  std::optional<InterfaceOrientationMask> combined;
  for (const auto& subscriber : s) {
    if (auto mask = subscriber->supportedInterfaceOrientations(app, window)) {
      combined = combined.value_or(kOrientationMaskAll) & *mask;
    }
  }
  return combined;
}
bool customizeRootView(const Subscribers& s, const std::shared_ptr<ui::View>& rootView) {
  // Every subscriber sees the same root view; the result only says whether any of them implemented
  // the operation.
  return each(s, [&](AppDelegateSubscriber& x) { return x.customizeRootView(rootView); });
}

}  // namespace fanOut

// ---- LegacyAppDelegateWrapper ----

bool LegacyAppDelegateWrapper::willBeginInitialisation() { return fanOut::willBeginInitialisation(components_); }
// Each wrapper method forwards to the matching fan-out over components_, so the wrapper, as one
// subscriber, answers for all its components at once.
std::optional<bool> LegacyAppDelegateWrapper::willFinishLaunching(ui::Application& app,
                                                                  const std::optional<LaunchOptions>& options) {
  return fanOut::willFinishLaunching(components_, app, options);
}
std::optional<bool> LegacyAppDelegateWrapper::didFinishLaunching(ui::Application& app,
                                                                 const std::optional<LaunchOptions>& options) {
  return fanOut::didFinishLaunching(components_, app, options);
}
bool LegacyAppDelegateWrapper::didBecomeActive(ui::Application& app) { return fanOut::didBecomeActive(components_, app); }
bool LegacyAppDelegateWrapper::willResignActive(ui::Application& app) {
  return fanOut::willResignActive(components_, app);
}
bool LegacyAppDelegateWrapper::didEnterBackground(ui::Application& app) {
  return fanOut::didEnterBackground(components_, app);
}
bool LegacyAppDelegateWrapper::willEnterForeground(ui::Application& app) {
  return fanOut::willEnterForeground(components_, app);
}
bool LegacyAppDelegateWrapper::willTerminate(ui::Application& app) { return fanOut::willTerminate(components_, app); }
bool LegacyAppDelegateWrapper::didReceiveMemoryWarning(ui::Application& app) {
  return fanOut::didReceiveMemoryWarning(components_, app);
}
bool LegacyAppDelegateWrapper::handleEventsForBackgroundURLSession(ui::Application& app, const std::string& identifier,
                                                                   std::function<void()> completion) {
  // With no components the wrapper returns false without touching the completion. The fan-out over
  // an empty list would instead call the completion at once. An outer fan-out then treats the
  // wrapper as not implementing the operation.
  if (components_.empty()) return false;
  return fanOut::handleEventsForBackgroundURLSession(components_, app, identifier, std::move(completion));
}
bool LegacyAppDelegateWrapper::didRegisterForRemoteNotifications(ui::Application& app, const DeviceToken& token) {
  return fanOut::didRegisterForRemoteNotifications(components_, app, token);
}
bool LegacyAppDelegateWrapper::didFailToRegisterForRemoteNotifications(ui::Application& app,
                                                                       const PlatformError& error) {
  return fanOut::didFailToRegisterForRemoteNotifications(components_, app, error);
}
bool LegacyAppDelegateWrapper::didReceiveRemoteNotification(ui::Application& app, const Record& userInfo,
                                                            FetchCompletion completion) {
  // Same guard: no components means false, and the fetch completion is not called.
  if (components_.empty()) return false;
  return fanOut::didReceiveRemoteNotification(components_, app, userInfo, std::move(completion));
}
std::optional<bool> LegacyAppDelegateWrapper::willContinueUserActivityWithType(ui::Application& app,
                                                                               const std::string& type) {
  return fanOut::willContinueUserActivityWithType(components_, app, type);
}
std::optional<bool> LegacyAppDelegateWrapper::continueUserActivity(ui::Application& app, const UserActivity& activity,
                                                                   RestorationHandler handler) {
  // The handler arrives by value and is passed on by const reference to every component.
  return fanOut::continueUserActivity(components_, app, activity, handler);
}
bool LegacyAppDelegateWrapper::didUpdateUserActivity(ui::Application& app, const UserActivity& activity) {
  return fanOut::didUpdateUserActivity(components_, app, activity);
}
bool LegacyAppDelegateWrapper::didFailToContinueUserActivity(ui::Application& app, const std::string& type,
                                                             const PlatformError& error) {
  return fanOut::didFailToContinueUserActivity(components_, app, type, error);
}
bool LegacyAppDelegateWrapper::performActionForShortcutItem(ui::Application& app, const ShortcutItem& item,
                                                            std::function<void(bool)> completion) {
  // Same guard: no components means false, and the completion is not called.
  if (components_.empty()) return false;
  return fanOut::performActionForShortcutItem(components_, app, item, std::move(completion));
}
bool LegacyAppDelegateWrapper::performFetch(ui::Application& app, FetchCompletion completion) {
  // Same guard for the fetch completion.
  if (components_.empty()) return false;
  return fanOut::performFetch(components_, app, std::move(completion));
}
std::optional<bool> LegacyAppDelegateWrapper::openURL(ui::Application& app, const std::string& url,
                                                      const OpenUrlOptions& options) {
  return fanOut::openURL(components_, app, url, options);
}
std::optional<InterfaceOrientationMask> LegacyAppDelegateWrapper::supportedInterfaceOrientations(ui::Application& app,
                                                                                                 ui::Window* window) {
  return fanOut::supportedInterfaceOrientations(components_, app, window);
}
bool LegacyAppDelegateWrapper::customizeRootView(const std::shared_ptr<ui::View>& rootView) {
  return fanOut::customizeRootView(components_, rootView);
}

// ---- catalog pieces ----

std::optional<CodeSignEntitlements> decodeEntitlements(std::string_view json) {
  // Parsing without exceptions gives a discarded value for broken JSON instead of throwing, and
  // the function then returns nothing.
  const auto parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    std::fprintf(stderr, "framework: the code-signing entitlements do not decode\n");
    return std::nullopt;
  }
  CodeSignEntitlements entitlements;
  // A missing or null appGroups leaves entitlements.appGroups as it was default-constructed; only
  // a present, non-null value is checked.
  if (auto groups = parsed.find("appGroups"); groups != parsed.end() && !groups->is_null()) {
    if (!groups->is_array()) {
      std::fprintf(stderr, "framework: appGroups in the code-signing entitlements is not a list\n");
      return std::nullopt;
    }
    std::vector<std::string> names;
    // One non-text item refuses the whole entitlements; accepted names keep the list's order.
    for (const auto& item : *groups) {
      if (!item.is_string()) {
        std::fprintf(stderr, "framework: appGroups in the code-signing entitlements holds a non-text\n");
        return std::nullopt;
      }
      names.push_back(item.get<std::string>());
    }
    entitlements.appGroups = std::move(names);
  }
  return entitlements;
}

// ---- SubscriberRegistry ----

SubscriberRegistry::SubscriberRegistry() : legacy_(std::make_shared<LegacyAppDelegateWrapper>()) {
  // legacy_ is the first entry of subscribers_, ahead of anything registered later.
  subscribers_.push_back(legacy_);
}

// Returns the single instance kept by platform::SharedInstances rather than a new registry.
SubscriberRegistry& SubscriberRegistry::shared() { return platform::SharedInstances::get<SubscriberRegistry>(); }

void SubscriberRegistry::registerSubscriber(std::shared_ptr<AppDelegateSubscriber> subscriber) {
  // Null subscribers are ignored. There is no duplicate check, so registering a subscriber twice
  // stores it twice.
  if (subscriber) subscribers_.push_back(std::move(subscriber));
}

void SubscriberRegistry::registerRuntimeDelegateHandler(std::shared_ptr<RuntimeDelegateHandler> handler) {
  if (handler) handlers_.push_back(std::move(handler));
}

std::optional<std::string> SubscriberRegistry::handlerBundleURL() const {
  for (const auto& handler : handlers_) {
    // The first handler, in registration order, that returns a URL wins; later handlers are not
    // asked.
    if (auto url = handler->bundleURL()) return url;
  }
  return std::nullopt;
}

void SubscriberRegistry::loadCatalog(const ModuleCatalogBase& catalog) {
  for (const auto& subscriberClass : catalog.appDelegateSubscriberClasses()) {
    // Entries without a create function are skipped, and a create that returns null is dropped by
    // registerSubscriber.
    if (subscriberClass.create) registerSubscriber(subscriberClass.create());
  }
  for (const auto& entry : catalog.runtimeDelegateHandlerEntries()) {
    if (entry.create) registerRuntimeDelegateHandler(entry.create());
  }
}

// ---- AppDelegateBase ----

AppDelegateBase::AppDelegateBase(SubscriberRegistry& registry) : registry_(registry) {
  // willBeginInitialisation is fanned out during construction, so only subscribers registered
  // before the delegate is built receive it.
  fanOut::willBeginInitialisation(registry_.subscribers());
}

bool AppDelegateBase::willFinishLaunching(ui::Application& app, const std::optional<LaunchOptions>& options) {
  // When no subscriber implements the operation, the answer defaults to true.
  return fanOut::willFinishLaunching(registry_.subscribers(), app, options).value_or(true);
}
bool AppDelegateBase::didFinishLaunching(ui::Application& app, const std::optional<LaunchOptions>& options) {
  // The combined answer is discarded, and the delegate always reports true.
  fanOut::didFinishLaunching(registry_.subscribers(), app, options);
  return true;
}
// The void methods drop the fan-out's result; only whether the subscribers were called matters
// here.
void AppDelegateBase::didBecomeActive(ui::Application& app) { fanOut::didBecomeActive(registry_.subscribers(), app); }
void AppDelegateBase::willResignActive(ui::Application& app) { fanOut::willResignActive(registry_.subscribers(), app); }
void AppDelegateBase::didEnterBackground(ui::Application& app) {
  fanOut::didEnterBackground(registry_.subscribers(), app);
}
void AppDelegateBase::willEnterForeground(ui::Application& app) {
  fanOut::willEnterForeground(registry_.subscribers(), app);
}
void AppDelegateBase::willTerminate(ui::Application& app) { fanOut::willTerminate(registry_.subscribers(), app); }
void AppDelegateBase::didReceiveMemoryWarning(ui::Application& app) {
  fanOut::didReceiveMemoryWarning(registry_.subscribers(), app);
}
void AppDelegateBase::handleEventsForBackgroundURLSession(ui::Application& app, const std::string& identifier,
                                                          std::function<void()> completion) {
  // The completion runs according to the fan-out's rules; with no implementer it is called at
  // once.
  fanOut::handleEventsForBackgroundURLSession(registry_.subscribers(), app, identifier, std::move(completion));
}
void AppDelegateBase::didRegisterForRemoteNotifications(ui::Application& app, const DeviceToken& token) {
  fanOut::didRegisterForRemoteNotifications(registry_.subscribers(), app, token);
}
void AppDelegateBase::didFailToRegisterForRemoteNotifications(ui::Application& app, const PlatformError& error) {
  fanOut::didFailToRegisterForRemoteNotifications(registry_.subscribers(), app, error);
}
void AppDelegateBase::didReceiveRemoteNotification(ui::Application& app, const Record& userInfo,
                                                   FetchCompletion completion) {
  // The fetch completion gets the combined result under combineFetch's ranking.
  fanOut::didReceiveRemoteNotification(registry_.subscribers(), app, userInfo, std::move(completion));
}
bool AppDelegateBase::willContinueUserActivityWithType(ui::Application& app, const std::string& type) {
  // With no implementer the answer is false.
  return fanOut::willContinueUserActivityWithType(registry_.subscribers(), app, type).value_or(false);
}
bool AppDelegateBase::continueUserActivity(ui::Application& app, const UserActivity& activity,
                                           RestorationHandler handler) {
  // With no implementer the activity is reported as not continued.
  return fanOut::continueUserActivity(registry_.subscribers(), app, activity, handler).value_or(false);
}
void AppDelegateBase::didUpdateUserActivity(ui::Application& app, const UserActivity& activity) {
  fanOut::didUpdateUserActivity(registry_.subscribers(), app, activity);
}
void AppDelegateBase::didFailToContinueUserActivity(ui::Application& app, const std::string& type,
                                                    const PlatformError& error) {
  fanOut::didFailToContinueUserActivity(registry_.subscribers(), app, type, error);
}
void AppDelegateBase::performActionForShortcutItem(ui::Application& app, const ShortcutItem& item,
                                                   std::function<void(bool)> completion) {
  fanOut::performActionForShortcutItem(registry_.subscribers(), app, item, std::move(completion));
}
void AppDelegateBase::performFetch(ui::Application& app, FetchCompletion completion) {
  fanOut::performFetch(registry_.subscribers(), app, std::move(completion));
}
bool AppDelegateBase::openURL(ui::Application& app, const std::string& url, const OpenUrlOptions& options) {
  // With no implementer the URL is reported as not opened.
  return fanOut::openURL(registry_.subscribers(), app, url, options).value_or(false);
}
InterfaceOrientationMask AppDelegateBase::supportedInterfaceOrientations(ui::Application& app, ui::Window* window) {
  // If no subscriber restricts orientations, all are allowed.
  return fanOut::supportedInterfaceOrientations(registry_.subscribers(), app, window).value_or(kOrientationMaskAll);
}

// ---- RuntimeFactoryDelegateBase ----

void RuntimeFactoryDelegateBase::customizeRootView(const std::shared_ptr<ui::View>& rootView) {
  // Fans out to the registry's subscribers and drops the result.
  fanOut::customizeRootView(registry_.subscribers(), rootView);
}

}  // namespace framework
