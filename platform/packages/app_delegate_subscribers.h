#pragma once

// The platform's application-delegate subscribers that the application's catalog lists, each
// taking exactly the application events of its package and recording what it receives. They
// decline what they are offered to handle (URLs, activities), call each completion at once, and
// answer true elsewhere. Main thread, as the subscriber registry calls them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native-modules/app_delegate.h"

namespace packages {

class RecordingSubscriber : public framework::AppDelegateSubscriber {
 public:
  // One text per event received, in order: the operation's name and what it was given.
  const std::vector<std::string>& received() const { return received_; }

 protected:
  void record(std::string event) { received_.push_back(std::move(event)); }

 private:
  std::vector<std::string> received_;
};

// The account sign-in library's handler of the URLs that come back from sign-in.
class AccountSignInUrlHandler : public RecordingSubscriber {
 public:
  std::optional<bool> openURL(ui::Application&, const std::string& url, const framework::OpenUrlOptions&) override;
};

// Application metrics: start-up, activity and memory pressure.
class AppMetricsSubscriber : public RecordingSubscriber {
 public:
  bool willBeginInitialisation() override;
  std::optional<bool> didFinishLaunching(ui::Application&, const std::optional<framework::LaunchOptions>&) override;
  bool didBecomeActive(ui::Application&) override;
  bool didEnterBackground(ui::Application&) override;
  bool didReceiveMemoryWarning(ui::Application&) override;
  bool willTerminate(ui::Application&) override;
};

// The file system's handler for background URL-session events.
class FileSystemBackgroundSessionHandler : public RecordingSubscriber {
 public:
  bool handleEventsForBackgroundURLSession(ui::Application&, const std::string& identifier,
                                           std::function<void()> completion) override;
};

// Linking: incoming URLs and continued activities.
class LinkingSubscriber : public RecordingSubscriber {
 public:
  std::optional<bool> continueUserActivity(ui::Application&, const framework::UserActivity& activity,
                                           framework::RestorationHandler handler) override;
  std::optional<bool> openURL(ui::Application&, const std::string& url, const framework::OpenUrlOptions&) override;
};

// Notifications: remote-notification registration and delivery.
class NotificationsSubscriber : public RecordingSubscriber {
 public:
  bool didRegisterForRemoteNotifications(ui::Application&, const framework::DeviceToken& token) override;
  bool didFailToRegisterForRemoteNotifications(ui::Application&, const framework::PlatformError& error) override;
  bool didReceiveRemoteNotification(ui::Application&, const framework::Record& userInfo,
                                    framework::FetchCompletion completion) override;
};

// Telemetry export: flushes when the application stops being active or ends.
class TelemetryExportSubscriber : public RecordingSubscriber {
 public:
  bool willResignActive(ui::Application&) override;
  bool willTerminate(ui::Application&) override;
};

// The router's activities for search and handoff.
class RouterActivitySubscriber : public RecordingSubscriber {
 public:
  std::optional<bool> continueUserActivity(ui::Application&, const framework::UserActivity& activity,
                                           framework::RestorationHandler handler) override;
};

// The splash screen: takes each new root view, over which it keeps the splash until hidden.
class SplashScreenSubscriber : public RecordingSubscriber {
 public:
  bool customizeRootView(const std::shared_ptr<ui::View>& rootView) override;
};

}  // namespace packages
