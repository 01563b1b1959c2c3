/*
 * Tests the host's app delegate against fake subscribers placed in the shared subscriber registry.
 * Each fake appends its calls to a log owned by the fixture and answers with whatever flags the
 * test set. The fixture points the main bundle at a temporary folder holding an eight-byte
 * main.jsbundle, and it listens on the shared URL listeners so that URLs reaching them land in the
 * same log. Subscribers are registered before the delegate is built, since creating one already
 * calls willBeginInitialisation on them. Tests that only care about later events clear the log
 * after construction. Parameterised suites cover launch options, URL answers and user-activity
 * answers case by case.
 */
#include "host/app_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/class_registry.h"
#include "platform/base/testing/temp_folder.h"
#include "platform/environment/environment.h"
#include "platform/foundation/bundle.h"
#include "platform/runtime/dependency_provider.h"
#include "platform/runtime/linking_service.h"
#include "platform/runtime/root_view.h"
#include "platform/runtime/url_listeners.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"

namespace host {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

// Records what reaches it into a shared log; answers as told.
class Subscriber : public framework::AppDelegateSubscriber {
 public:
  // Holds the log by reference, so the fixture's log must outlive every call that reaches this
  // subscriber.
  Subscriber(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

  // Logs and answers true, so the order of entries shows the order in which subscribers are
  // called.
  bool willBeginInitialisation() override {
    log_.push_back(name_ + ".willBeginInitialisation");
    return true;
  }
  // Answers false so the launch test can show that the delegate answers true on its own; each
  // call's options are kept for comparison.
  std::optional<bool> didFinishLaunching(ui::Application&, const std::optional<framework::LaunchOptions>& options) override {
    log_.push_back(name_ + ".didFinishLaunching");
    launchOptions.push_back(options);
    return false;
  }
  bool didBecomeActive(ui::Application&) override {
    log_.push_back(name_ + ".didBecomeActive");
    return true;
  }
  // With handlesUrls false it answers nullopt and logs nothing, which keeps such a subscriber out
  // of every expected log.
  std::optional<bool> openURL(ui::Application&, const std::string& url, const framework::OpenUrlOptions&) override {
    if (!handlesUrls) return std::nullopt;
    log_.push_back(name_ + ".openURL " + url);
    return acceptsUrl;
  }
  std::optional<bool> continueUserActivity(ui::Application&, const framework::UserActivity& activity,
                                           framework::RestorationHandler handler) override {
    if (!handlesActivities) return std::nullopt;
    log_.push_back(name_ + ".continueUserActivity " + activity.activityType);
    // Calls the restoration handler once whenever one is given, so with two handling subscribers
    // the activity test counts two calls.
    if (handler) handler(framework::RestorableObjects{});
    return acceptsActivity;
  }

  // Public switches that tests flip after addSubscriber returns and before the delegate is asked.
  bool handlesUrls = true;
  bool acceptsUrl = false;
  bool handlesActivities = true;
  bool acceptsActivity = false;
  std::vector<std::optional<framework::LaunchOptions>> launchOptions;

 private:
  std::string name_;
  Log& log_;
};

class AppDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resource path is set before the file is written into it; the content "embedded" is eight
    // bytes, which is the bundleSize the launch test expects.
    foundation::Bundle::main().setResourcePath(resources_.path());
    resources_.write("main.jsbundle", "embedded");
  }

  // Registers into the shared registry, so subscriber order in the log follows the order of these
  // calls.
  std::shared_ptr<Subscriber> addSubscriber(const std::string& name) {
    auto subscriber = std::make_shared<Subscriber>(name, log_);
    registry_.registerSubscriber(subscriber);
    return subscriber;
  }
  std::shared_ptr<runtime::RootView> rootView(const AppDelegate& delegate) {
    // Dereferences the window and its root view controller, so call it only after a launch; it
    // gives null when the view is not a runtime::RootView.
    return std::dynamic_pointer_cast<runtime::RootView>(delegate.window()->rootViewController()->view());
  }

  platform::Environment environment_;
  platform::testing::TempFolder resources_;
  framework::SubscriberRegistry& registry_ = framework::SubscriberRegistry::shared();
  ui::Application& application_ = ui::Application::shared();
  Log log_;
  // Every URL that reaches the shared URL listeners is logged as "linking <url>", which is how the
  // tests see that the linking service was reached.
  foundation::Observation linking_ =
      runtime::UrlListeners::shared().addListener([this](const std::string& url) { log_.push_back("linking " + url); });
};

TEST_F(AppDelegateTest, TheLoopMakesItByItsClassNameAndItsCreationIsAnnounced) {
  addSubscriber("a");
  addSubscriber("b");
  // Creating it by its registered name must already call willBeginInitialisation on each
  // subscriber, a before b.
  auto delegate = platform::ClassRegistry::create<framework::AppDelegateBase>("AppDelegate");
  ASSERT_NE(std::dynamic_pointer_cast<AppDelegate>(delegate), nullptr);
  EXPECT_THAT(log_, ElementsAre("a.willBeginInitialisation", "b.willBeginInitialisation"));
  auto& made = static_cast<AppDelegate&>(*delegate);
  // Before any launch, the window, runtime delegate and factory are all still null.
  EXPECT_EQ(made.window(), nullptr);
  EXPECT_EQ(made.runtimeDelegate(), nullptr);
  EXPECT_EQ(made.runtimeFactory(), nullptr);
}

struct LaunchCase {
  // Becomes the test's name suffix through the naming lambda of the instantiation.
  const char* name;
  std::optional<framework::LaunchOptions> options;
};

class AppDelegateLaunchTest : public AppDelegateTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(AppDelegateLaunchTest, StartsMainInAScreenSizedWindowAndAnswersTrue) {
  // Set before launch so the window frame, taken from the screen, can be compared: 1024 by 768 in,
  // 1024 by 768 out.
  ui::Screen::main().setBounds(ui::makeRect(0, 0, 1024, 768));
  auto first = addSubscriber("a");
  auto second = addSubscriber("b");
  AppDelegate delegate;

  // True even though both subscribers answered false.
  EXPECT_TRUE(delegate.didFinishLaunching(application_, GetParam().options));

  // The subscribers answered false, and got the options as given.
  EXPECT_THAT(first->launchOptions, ElementsAre(GetParam().options));
  EXPECT_THAT(second->launchOptions, ElementsAre(GetParam().options));

  // The runtime got the same key texts and values, or none.
  const auto& start = delegate.runtimeFactory()->start();
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->moduleName, "main");
  if (GetParam().options) {
    // The runtime options are the framework options copied pair by pair, so an empty map arrives
    // as an empty map; only missing options arrive as nullopt.
    runtime::LaunchOptions expected(GetParam().options->begin(), GetParam().options->end());
    EXPECT_EQ(start->launchOptions, expected);
  } else {
    EXPECT_EQ(start->launchOptions, std::nullopt);
  }

  ASSERT_NE(delegate.window(), nullptr);
  EXPECT_EQ(delegate.window()->frame(), ui::makeRect(0, 0, 1024, 768));
  EXPECT_FALSE(delegate.window()->isHidden());
  auto view = rootView(delegate);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->moduleName(), "main");
  EXPECT_EQ(view->bundleURL(), delegate.runtimeDelegate()->bundleURL());
  // Eight is the length of "embedded", the text SetUp wrote.
  EXPECT_EQ(view->bundleSize(), 8u);

  EXPECT_EQ(delegate.runtimeFactory()->delegate(), delegate.runtimeDelegate());
  // The dependency provider came after the factory and before the start.
  EXPECT_EQ(delegate.runtimeFactory()->dependencyProviderAtCreation(), nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<runtime::CodegenDependencyProvider>(start->dependencyProvider), nullptr);
  EXPECT_EQ(start->dependencyProvider, delegate.runtimeDelegate()->dependencyProvider());
}

// Three cases: no options, an empty map, and a map with text values plus a nested record value.
INSTANTIATE_TEST_SUITE_P(
    Options, AppDelegateLaunchTest,
    ::testing::Values(LaunchCase{"none", std::nullopt}, LaunchCase{"empty", framework::LaunchOptions{}},
                      LaunchCase{"some", framework::LaunchOptions{{"UIApplicationLaunchOptionsURLKey", "app://x"},
                                                                  {"UIApplicationLaunchOptionsSourceApplicationKey",
                                                                   "com.example.mail"},
                                                                  {"remote", framework::Record{{"badge", 2}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, LaunchWithoutTheBundleResourceStillSucceeds) {
  // Removed after SetUp wrote it; the launch must still answer true and show the window, with the
  // root view holding no bundle URL.
  std::filesystem::remove(resources_.path() / "main.jsbundle");
  AppDelegate delegate;
  EXPECT_TRUE(delegate.didFinishLaunching(application_, std::nullopt));
  auto view = rootView(delegate);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->bundleURL(), std::nullopt);
  EXPECT_FALSE(delegate.window()->isHidden());
}

// Each entry of accepts adds a subscriber named a, b and so on; linkingAnswer is what the linking
// service is set to answer; answer and expected are the delegate's result and the log after
// construction.
struct UrlCase {
  const char* name;
  std::vector<bool> accepts;  // per URL-handling subscriber
  bool linkingAnswer;
  bool answer;
  Log expected;
};

class AppDelegateOpenUrlTest : public AppDelegateTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(AppDelegateOpenUrlTest, ReachesEverySubscriberAndTheLinkingServiceOnlyWhenNoneAccepted) {
  // Registered first and declining URLs, so it answers nullopt, logs nothing, and must not keep
  // the others from being asked.
  auto bystander = addSubscriber("x");
  bystander->handlesUrls = false;
  for (std::size_t i = 0; i < GetParam().accepts.size(); ++i) {
    // Names are 'a' plus the index: 0 gives a, 1 gives b.
    addSubscriber(std::string(1, static_cast<char>('a' + i)))->acceptsUrl = GetParam().accepts[i];
  }
  runtime::LinkingService::setOpenUrlAnswer(GetParam().linkingAnswer);
  AppDelegate delegate;
  // Drops the willBeginInitialisation entries, leaving only what openURL caused.
  log_.clear();
  EXPECT_EQ(delegate.openURL(application_, "app://u", {}), GetParam().answer);
  EXPECT_EQ(log_, GetParam().expected);
}

// first_accepts still logs b because every handling subscriber is asked; the linking service is
// asked only when none accepted, or directly when there is no subscriber, and its answer is then
// returned.
INSTANTIATE_TEST_SUITE_P(
    Answers, AppDelegateOpenUrlTest,
    ::testing::Values(UrlCase{"first_accepts", {true, false}, false, true, {"a.openURL app://u", "b.openURL app://u"}},
                      UrlCase{"last_accepts", {false, true}, false, true, {"a.openURL app://u", "b.openURL app://u"}},
                      UrlCase{"none_accepts_linking_does", {false, false}, true, true,
                              {"a.openURL app://u", "b.openURL app://u", "linking app://u"}},
                      // The linking service's false comes back unchanged.
                      UrlCase{"nobody_accepts", {false, false}, false, false,
                              {"a.openURL app://u", "b.openURL app://u", "linking app://u"}},
                      UrlCase{"no_subscriber", {}, true, true, {"linking app://u"}},
                      UrlCase{"no_subscriber_linking_refuses", {}, false, false, {"linking app://u"}}),
    [](const auto& info) { return std::string(info.param.name); });

// subscriberAccepts is subscriber a's answer, while b always refuses; linkingAnswer, when set,
// fixes the linking service's answer.
struct ActivityCase {
  const char* name;
  framework::UserActivity activity;
  bool subscriberAccepts;
  bool answer;
  Log expected;
  std::optional<bool> linkingAnswer = std::nullopt;  // none: the stand-in's own rule
};

class AppDelegateActivityTest : public AppDelegateTest, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(AppDelegateActivityTest, AsksTheLinkingServiceFirstAndTheSubscribersAlways) {
  // b keeps its default of refusing activities.
  addSubscriber("a")->acceptsActivity = GetParam().subscriberAccepts;
  addSubscriber("b");
  runtime::LinkingService::setContinueUserActivityAnswer(GetParam().linkingAnswer);
  AppDelegate delegate;
  log_.clear();
  // Collects one entry per handler call, whatever objects the subscribers pass.
  std::vector<std::optional<framework::RestorableObjects>> restored;
  EXPECT_EQ(delegate.continueUserActivity(application_, GetParam().activity,
                                          [&restored](auto objects) { restored.push_back(objects); }),
            GetParam().answer);
  EXPECT_EQ(log_, GetParam().expected);
  // The handler reached the subscribers, which called it; the host never does.
  EXPECT_EQ(restored.size(), 2u);
}

const char* const kBrowsing = runtime::kBrowsingWebActivityType;

// For the browsing type, the linking service is asked first with the activity's URL and then both
// subscribers, and the answer is true when either side accepts; for another type the linking
// service is not asked. linking_accepts leaves linkingAnswer empty and still expects true while a
// refuses.
INSTANTIATE_TEST_SUITE_P(
    Answers, AppDelegateActivityTest,
    ::testing::Values(
        ActivityCase{"linking_refuses_browsing",
                     {kBrowsing, "https://example.com/p", {}},
                     false,
                     false,
                     {"linking https://example.com/p", std::string("a.continueUserActivity ") + kBrowsing,
                      std::string("b.continueUserActivity ") + kBrowsing},
                     false},
        ActivityCase{"linking_refuses_subscriber_accepts",
                     {kBrowsing, "https://example.com/p", {}},
                     true,
                     true,
                     {"linking https://example.com/p", std::string("a.continueUserActivity ") + kBrowsing,
                      std::string("b.continueUserActivity ") + kBrowsing},
                     false},
        ActivityCase{"linking_accepts",
                     {kBrowsing, "https://example.com/p", {}},
                     false,
                     true,
                     {"linking https://example.com/p", std::string("a.continueUserActivity ") + kBrowsing,
                      std::string("b.continueUserActivity ") + kBrowsing}},
        ActivityCase{"both_accept",
                     {kBrowsing, "https://example.com/p", {}},
                     true,
                     true,
                     {"linking https://example.com/p", std::string("a.continueUserActivity ") + kBrowsing,
                      std::string("b.continueUserActivity ") + kBrowsing}},
        ActivityCase{"subscriber_accepts",
                     {"com.example.handoff", std::nullopt, {}},
                     true,
                     true,
                     {"a.continueUserActivity com.example.handoff", "b.continueUserActivity com.example.handoff"}},
        ActivityCase{"nobody_accepts",
                     {"com.example.handoff", std::nullopt, {}},
                     false,
                     false,
                     {"a.continueUserActivity com.example.handoff", "b.continueUserActivity com.example.handoff"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, OtherEventsGoToTheSubscribersAndLeaveTheFieldsAlone) {
  addSubscriber("a");
  AppDelegate delegate;
  delegate.didFinishLaunching(application_, std::nullopt);
  auto window = delegate.window();
  auto factory = delegate.runtimeFactory();
  log_.clear();
  delegate.didBecomeActive(application_);
  // Still reaches the linking service because a refuses URLs by default; the window and factory
  // pointers must be unchanged by these events.
  delegate.openURL(application_, "app://again", {});
  EXPECT_THAT(log_, ElementsAre("a.didBecomeActive", "a.openURL app://again", "linking app://again"));
  EXPECT_EQ(delegate.window(), window);
  EXPECT_EQ(delegate.runtimeFactory(), factory);
}

}  // namespace
}  // namespace host
