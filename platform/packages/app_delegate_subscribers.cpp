/*
 * Implements the catalog subscribers: each overridden operation appends one text to the
 * subscriber's record, made of the operation's name and what it was given. URL and activity
 * operations answer an engaged false, so the event counts as taken without being claimed;
 * completions are called before returning; every other override answers true. Two helpers format
 * launch-option keys and device tokens for these texts.
 */
#include "platform/packages/app_delegate_subscribers.h"

#include <cstdio>

#include "platform/ui/view.h"

namespace packages {
namespace {

// Appends the option keys only, comma-separated in the map's iteration order: {"k": "v"} gives
// "didFinishLaunching {k}". Without options the name comes back as is; an empty map gives "name
// {}".
std::string withOptionKeys(std::string event, const std::optional<framework::LaunchOptions>& options) {
  if (!options) return event;
  event += " {";
  bool first = true;
  for (const auto& [key, value] : *options) {
    event += (first ? "" : ",") + key;
    first = false;
  }
  return event + "}";
}

// Two lowercase hex digits per byte, no separators: {0xab, 0x01} gives "ab01". digits holds the
// two digits and the terminator snprintf writes.
std::string hex(const framework::DeviceToken& token) {
  std::string text;
  char digits[3];
  for (auto byte : token) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

}  // namespace

std::optional<bool> AccountSignInUrlHandler::openURL(ui::Application&, const std::string& url,
                                                     const framework::OpenUrlOptions&) {
  record("openURL " + url);
  // False in an engaged optional: the call counts as taken, but the URL is not claimed.
  return false;
}

bool AppMetricsSubscriber::willBeginInitialisation() {
  record("willBeginInitialisation");
  return true;
}

std::optional<bool> AppMetricsSubscriber::didFinishLaunching(ui::Application&,
                                                             const std::optional<framework::LaunchOptions>& options) {
  record(withOptionKeys("didFinishLaunching", options));
  return true;
}

bool AppMetricsSubscriber::didBecomeActive(ui::Application&) {
  record("didBecomeActive");
  return true;
}

bool AppMetricsSubscriber::didEnterBackground(ui::Application&) {
  record("didEnterBackground");
  return true;
}

bool AppMetricsSubscriber::didReceiveMemoryWarning(ui::Application&) {
  record("didReceiveMemoryWarning");
  return true;
}

bool AppMetricsSubscriber::willTerminate(ui::Application&) {
  record("willTerminate");
  return true;
}

bool FileSystemBackgroundSessionHandler::handleEventsForBackgroundURLSession(ui::Application&,
                                                                            const std::string& identifier,
                                                                            std::function<void()> completion) {
  record("handleEventsForBackgroundURLSession " + identifier);
  // The completion runs before returning, and only when one was given.
  if (completion) completion();
  return true;
}

std::optional<bool> LinkingSubscriber::continueUserActivity(ui::Application&, const framework::UserActivity& activity,
                                                            framework::RestorationHandler) {
  record("continueUserActivity " + activity.activityType);
  return false;
}

std::optional<bool> LinkingSubscriber::openURL(ui::Application&, const std::string& url,
                                               const framework::OpenUrlOptions&) {
  record("openURL " + url);
  return false;
}

bool NotificationsSubscriber::didRegisterForRemoteNotifications(ui::Application&, const framework::DeviceToken& token) {
  record("didRegisterForRemoteNotifications " + hex(token));
  return true;
}

bool NotificationsSubscriber::didFailToRegisterForRemoteNotifications(ui::Application&,
                                                                      const framework::PlatformError& error) {
  record("didFailToRegisterForRemoteNotifications " + error.message);
  return true;
}

bool NotificationsSubscriber::didReceiveRemoteNotification(ui::Application&, const framework::Record& userInfo,
                                                           framework::FetchCompletion completion) {
  // userInfo is written as JSON, so one entry gives {"badge":1}.
  record("didReceiveRemoteNotification " + framework::toJson(userInfo));
  // Answers no new data at once, so a given completion has run by the time this returns.
  if (completion) completion(framework::BackgroundFetchResult::NoData);
  return true;
}

bool TelemetryExportSubscriber::willResignActive(ui::Application&) {
  record("willResignActive");
  return true;
}

bool TelemetryExportSubscriber::willTerminate(ui::Application&) {
  record("willTerminate");
  return true;
}

std::optional<bool> RouterActivitySubscriber::continueUserActivity(ui::Application&,
                                                                   const framework::UserActivity& activity,
                                                                   framework::RestorationHandler) {
  record("continueUserActivity " + activity.activityType);
  return false;
}

bool SplashScreenSubscriber::customizeRootView(const std::shared_ptr<ui::View>& rootView) {
  // A null root view is recorded as "none" rather than dereferenced.
  record("customizeRootView " + std::string(rootView ? rootView->className() : "none"));
  return true;
}

}  // namespace packages
