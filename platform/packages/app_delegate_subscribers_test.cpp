/*
 * Runs each catalog subscriber through every operation of the subscriber interface and checks
 * three things: which operations it took, the texts it recorded, and how many completions it
 * called. takenOperations offers the operations in one fixed order and counts a bool true or an
 * engaged optional, even one holding false, as taken, so each case's lists follow that order. Each
 * case builds a fresh subscriber through maker, so its record starts empty. The fixture holds an
 * environment for the shared application that every operation is handed.
 */
#include "platform/packages/app_delegate_subscribers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"

namespace packages {
namespace {

using ::testing::ElementsAre;

// Offers the subscriber every operation and answers the names of those it took, counting how many
// completions it called.
std::vector<std::string> takenOperations(framework::AppDelegateSubscriber& s, int& completions) {
  auto& app = ui::Application::shared();
  const framework::UserActivity activity{"com.example.activity", std::nullopt, {}};
  const framework::LaunchOptions options{{"k", "v"}};
  std::vector<std::string> taken;
  // Only the taken names are kept; optional answers reach here through has_value.
  auto offer = [&taken](const char* name, bool took) {
    if (took) taken.push_back(name);
  };
  offer("willBeginInitialisation", s.willBeginInitialisation());
  offer("willFinishLaunching", s.willFinishLaunching(app, options).has_value());
  offer("didFinishLaunching", s.didFinishLaunching(app, options).has_value());
  offer("didBecomeActive", s.didBecomeActive(app));
  offer("willResignActive", s.willResignActive(app));
  offer("didEnterBackground", s.didEnterBackground(app));
  offer("willEnterForeground", s.willEnterForeground(app));
  offer("willTerminate", s.willTerminate(app));
  offer("didReceiveMemoryWarning", s.didReceiveMemoryWarning(app));
  // All completion-taking operations share one counter, so a case's completions value is the total
  // over them, 1 for the background-session and notification subscribers.
  offer("handleEventsForBackgroundURLSession",
        s.handleEventsForBackgroundURLSession(app, "session", [&completions] { ++completions; }));
  // Token bytes 0xab and 0x01 are expected back as "ab01" in the record.
  offer("didRegisterForRemoteNotifications", s.didRegisterForRemoteNotifications(app, {0xab, 0x01}));
  offer("didFailToRegisterForRemoteNotifications",
        s.didFailToRegisterForRemoteNotifications(app, {"push", 3, "no network"}));
  offer("didReceiveRemoteNotification",
        s.didReceiveRemoteNotification(app, framework::Record{{"badge", 1}}, [&completions](auto) { ++completions; }));
  offer("willContinueUserActivityWithType", s.willContinueUserActivityWithType(app, "t").has_value());
  offer("continueUserActivity", s.continueUserActivity(app, activity, [](auto) {}).has_value());
  offer("didUpdateUserActivity", s.didUpdateUserActivity(app, activity));
  offer("didFailToContinueUserActivity", s.didFailToContinueUserActivity(app, "t", {}));
  offer("performActionForShortcutItem",
        s.performActionForShortcutItem(app, {"shortcut", "Title", {}}, [&completions](bool) { ++completions; }));
  offer("performFetch", s.performFetch(app, [&completions](auto) { ++completions; }));
  // The URL handlers answer an engaged false here, and "openURL" is still listed as taken.
  offer("openURL", s.openURL(app, "app://u", {}).has_value());
  offer("supportedInterfaceOrientations", s.supportedInterfaceOrientations(app, nullptr).has_value());
  // A fresh default view; the splash case expects its class name, "UIView".
  offer("customizeRootView", s.customizeRootView(std::make_shared<ui::View>()));
  return taken;
}

struct SubscriberCase {
  const char* name;
  std::function<std::shared_ptr<RecordingSubscriber>()> make;
  std::vector<std::string> takes;
  std::vector<std::string> received;
  // Stays 0 for subscribers that take no operation with a completion.
  int completions = 0;
};

class AppDelegateSubscribersTest : public ::testing::TestWithParam<SubscriberCase> {
 protected:
  platform::Environment environment_;
};

TEST_P(AppDelegateSubscribersTest, TakesExactlyItsEventsAndRecordsThem) {
  auto subscriber = GetParam().make();
  int completions = 0;
  EXPECT_EQ(takenOperations(*subscriber, completions), GetParam().takes);
  EXPECT_EQ(subscriber->received(), GetParam().received);
  EXPECT_EQ(completions, GetParam().completions);
}

// Each case holds a factory rather than a subscriber, so every run records into a new object.
template <class S>
std::function<std::shared_ptr<RecordingSubscriber>()> maker() {
  return [] { return std::make_shared<S>(); };
}

// The takes lists follow the offer order in takenOperations, so AppMetricsSubscriber lists
// willTerminate before didReceiveMemoryWarning; its didFinishLaunching text carries the one option
// key, k.
INSTANTIATE_TEST_SUITE_P(
    Catalog, AppDelegateSubscribersTest,
    ::testing::Values(
        SubscriberCase{"AccountSignInUrlHandler", maker<AccountSignInUrlHandler>(), {"openURL"}, {"openURL app://u"}},
        SubscriberCase{"AppMetricsSubscriber",
                       maker<AppMetricsSubscriber>(),
                       {"willBeginInitialisation", "didFinishLaunching", "didBecomeActive", "didEnterBackground",
                        "willTerminate", "didReceiveMemoryWarning"},
                       {"willBeginInitialisation", "didFinishLaunching {k}", "didBecomeActive", "didEnterBackground",
                        "willTerminate", "didReceiveMemoryWarning"}},
        SubscriberCase{"FileSystemBackgroundSessionHandler",
                       maker<FileSystemBackgroundSessionHandler>(),
                       {"handleEventsForBackgroundURLSession"},
                       {"handleEventsForBackgroundURLSession session"},
                       1},
        SubscriberCase{"LinkingSubscriber",
                       maker<LinkingSubscriber>(),
                       {"continueUserActivity", "openURL"},
                       {"continueUserActivity com.example.activity", "openURL app://u"}},
        SubscriberCase{"NotificationsSubscriber",
                       maker<NotificationsSubscriber>(),
                       {"didRegisterForRemoteNotifications", "didFailToRegisterForRemoteNotifications",
                        "didReceiveRemoteNotification"},
                       {"didRegisterForRemoteNotifications ab01", "didFailToRegisterForRemoteNotifications no network",
                        "didReceiveRemoteNotification {\"badge\":1}"},
                       1},
        SubscriberCase{"TelemetryExportSubscriber",
                       maker<TelemetryExportSubscriber>(),
                       {"willResignActive", "willTerminate"},
                       {"willResignActive", "willTerminate"}},
        SubscriberCase{"RouterActivitySubscriber",
                       maker<RouterActivitySubscriber>(),
                       {"continueUserActivity"},
                       {"continueUserActivity com.example.activity"}},
        SubscriberCase{"SplashScreenSubscriber",
                       maker<SplashScreenSubscriber>(),
                       {"customizeRootView"},
                       {"customizeRootView UIView"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace packages
