/*
 * Tests that drive an ApplicationLoop against a delegate that records its callbacks, on the test
 * environment's main queue, whose clock moves only when the test advances it. They check the order
 * of the launch, the deliveries and the orderly end, and that lifecycle notifications follow the
 * delegate's callbacks. They also check that metric payload files reach the metric manager, that
 * headless loops wait for queued and JavaScript-side work, that a run-for time holds the loop open
 * until it is over, and that a windowed loop ends only when terminated, and only once.
 */
#include "platform/runtime/application_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/foundation/notification_center.h"
#include "platform/metrics/metric_manager.h"
#include "platform/native-modules/runtime.h"
#include "platform/ui/application_notifications.h"

namespace runtime {
namespace {

using ::testing::ElementsAre;

// Each callback appends one string to events, in call order, so a test can compare the whole
// sequence; the launch callbacks mark whether launch options came and keep the base class's return
// value.
class RecordingDelegate : public framework::AppDelegateBase {
 public:
  bool willFinishLaunching(ui::Application& app, const std::optional<framework::LaunchOptions>& options) override {
    events.push_back(options ? "willFinishLaunching(options)" : "willFinishLaunching");
    return AppDelegateBase::willFinishLaunching(app, options);
  }
  bool didFinishLaunching(ui::Application& app, const std::optional<framework::LaunchOptions>& options) override {
    events.push_back(options ? "didFinishLaunching(options)" : "didFinishLaunching");
    return AppDelegateBase::didFinishLaunching(app, options);
  }
  void didBecomeActive(ui::Application&) override { events.push_back("didBecomeActive"); }
  void willResignActive(ui::Application&) override { events.push_back("willResignActive"); }
  void didEnterBackground(ui::Application&) override { events.push_back("didEnterBackground"); }
  void willTerminate(ui::Application&) override { events.push_back("willTerminate"); }
  // Returns false, yet the first test still sees continueUserActivity called afterwards, so this
  // answer does not stop the loop from delivering the activity.
  bool willContinueUserActivityWithType(ui::Application&, const std::string& type) override {
    events.push_back("willContinue " + type);
    return false;
  }
  bool continueUserActivity(ui::Application&, const framework::UserActivity& activity,
                            framework::RestorationHandler handler) override {
    // An activity without a web address is recorded as "continue -".
    events.push_back("continue " + activity.webpageURL.value_or("-"));
    // Reports whether the loop passed a restoration handler at all.
    return static_cast<bool>(handler);
  }
  bool openURL(ui::Application&, const std::string& url, const framework::OpenUrlOptions&) override {
    events.push_back("open " + url);
    return true;
  }
  std::vector<std::string> events;
};

class ApplicationLoopTest : public ::testing::Test {
 protected:
  // The loop is owned through make_shared because the class derives from enable_shared_from_this.
  // start() only queues the launch, so nothing reaches the delegate until the test runs or
  // advances the queue.
  std::shared_ptr<ApplicationLoop> makeLoop(ApplicationOptions options) {
    auto loop = std::make_shared<ApplicationLoop>(std::move(options), queue_, ui::Application::shared(), delegate_);
    loop->start();
    return loop;
  }

  platform::Environment environment_;
  // Bound after environment_ is built, because members are initialized in declaration order.
  dispatch::MainQueue& queue_ = environment_.mainQueue();
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(ApplicationLoopTest, LaunchesThenDeliversTheIncomingItemsThenEndsInOrderOnceIdle) {
  ApplicationOptions options;
  options.headless = true;
  options.incoming = {{IncomingItem::Kind::OpenUrl, "app://a"},
                      {IncomingItem::Kind::ContinueActivity, "https://example.com/b"}};
  auto loop = makeLoop(options);

  // Runs the launch and the two deliveries; the loop does not end yet because, with no run-for
  // time, its idle check comes kIdleCheckSeconds later.
  queue_.runUntilIdle();
  // A ContinueActivity item reaches the delegate as two calls: willContinue with the browsing-web
  // activity type, then continue with the URL.
  EXPECT_THAT(delegate_->events, ElementsAre("willFinishLaunching", "didFinishLaunching", "didBecomeActive",
                                             "open app://a", "willContinue NSUserActivityTypeBrowsingWeb",
                                             "continue https://example.com/b"));
  EXPECT_FALSE(loop->hasTerminated());

  delegate_->events.clear();
  // Moving the clock by exactly one check interval (0.05 s) is enough for the idle check to find
  // nothing left and end the loop.
  queue_.advanceBy(ApplicationLoop::kIdleCheckSeconds);
  EXPECT_TRUE(loop->hasTerminated());
  EXPECT_THAT(delegate_->events, ElementsAre("willResignActive", "didEnterBackground", "willTerminate"));
  EXPECT_EQ(loop->status(), 0);
}

TEST_F(ApplicationLoopTest, LifecycleChangesArePostedAfterTheDelegateHearsThem) {
  auto& center = foundation::NotificationCenter::defaultCenter();
  for (const char* name : {ui::kApplicationDidBecomeActiveNotification, ui::kApplicationWillResignActiveNotification,
                           ui::kApplicationDidEnterBackgroundNotification, ui::kApplicationWillTerminateNotification}) {
    // The observers write into the same events list as the delegate, so the expected sequence
    // shows each notification landing directly after the matching delegate callback.
    center.addObserverTarget(this, name, nullptr,
                             [this](const foundation::Notification& n) { delegate_->events.push_back(n.name); });
  }
  ApplicationOptions options;
  options.headless = true;
  auto loop = makeLoop(options);
  queue_.runUntilIdle();
  queue_.advanceBy(ApplicationLoop::kIdleCheckSeconds);
  // Removed before the checks, so that the default center keeps no callback that captures this
  // test object.
  center.removeObserverTarget(this);
  EXPECT_THAT(delegate_->events,
              ElementsAre("willFinishLaunching", "didFinishLaunching", "didBecomeActive",
                          ui::kApplicationDidBecomeActiveNotification, "willResignActive",
                          ui::kApplicationWillResignActiveNotification, "didEnterBackground",
                          ui::kApplicationDidEnterBackgroundNotification, "willTerminate",
                          ui::kApplicationWillTerminateNotification));
}

class PayloadRecorder : public metrics::MetricManagerSubscriber {
 public:
  void didReceiveMetricPayloads(const metrics::PayloadList& payloads) override {
    // The payload's "appVersion" field becomes latestApplicationVersion, which is why the good
    // file yields "7".
    for (const auto& payload : payloads) versions.push_back(payload->latestApplicationVersion);
  }
  std::vector<std::string> versions;  // read after waitForDeliveries
};

TEST_F(ApplicationLoopTest, MetricPayloadFilesReachTheMetricManagerAndBadOnesAreSkipped) {
  // The process id in the folder name keeps test processes that run at the same time from sharing
  // files.
  const auto folder = std::filesystem::temp_directory_path() / ("loop-payloads-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "good.json")
      << R"({"timeStampBegin": "2024-05-01 00:00:00", "timeStampEnd": "2024-05-02 00:00:00", "appVersion": "7"})";
  // A lone brace is JSON that cannot be parsed.
  std::ofstream(folder / "bad.json") << "{";
  ApplicationOptions options;
  options.headless = true;
  // The bad and missing files come first, so the test also shows that a skipped payload does not
  // stop the ones after it.
  options.incoming = {{IncomingItem::Kind::MetricPayload, (folder / "bad.json").string()},
                      {IncomingItem::Kind::MetricPayload, (folder / "missing.json").string()},
                      {IncomingItem::Kind::MetricPayload, (folder / "good.json").string()}};
  auto loop = makeLoop(options);
  // The skip messages go to standard error while the queue delivers the items, so capture spans
  // only runUntilIdle.
  testing::internal::CaptureStderr();
  queue_.runUntilIdle();
  const std::string messages = testing::internal::GetCapturedStderr();
  auto recorder = std::make_shared<PayloadRecorder>();
  auto& manager = metrics::MetricManager::sharedManager();
  manager.addSubscriber(recorder);  // what arrived before anybody subscribed is handed over now
  // Deliveries to subscribers are asynchronous; versions is read only after this returns.
  manager.waitForDeliveries();
  manager.removeSubscriber(recorder);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(recorder->versions, (std::vector<std::string>{"7"}));
  EXPECT_THAT(messages, ::testing::HasSubstr("skipped the metric payload in " + (folder / "bad.json").string()));
  // Only the missing file's message is checked for its reason, ": cannot be read".
  EXPECT_THAT(messages, ::testing::HasSubstr("skipped the metric payload in " + (folder / "missing.json").string() +
                                             ": cannot be read"));
}

TEST_F(ApplicationLoopTest, HeadlessLoopWaitsForWorkThatIsStillScheduled) {
  ApplicationOptions options;
  options.headless = true;
  auto loop = makeLoop(options);
  bool ran = false;
  // With work due at 1.0 s, every idle check before then finds the queue busy. At 0.9 s the loop
  // is still running; by 1.1 s the work has run and a later check has ended the loop.
  queue_.asyncAfter(1.0, [&ran] { ran = true; });

  queue_.advanceBy(0.9);
  EXPECT_FALSE(loop->hasTerminated());
  queue_.advanceBy(0.2);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(loop->hasTerminated());
}

// The JS side may be busy with nothing queued on the main queue (a task on its thread, awaiting an
// asynchronous function): the loop waits for it.
TEST_F(ApplicationLoopTest, HeadlessLoopWaitsWhileTheJsSideIsBusy) {
  ApplicationOptions options;
  options.headless = true;
  auto loop = makeLoop(options);
  // A framework runtime whose JavaScript thread the loop's idle check also consults.
  auto runtime = framework::Runtime::create({});
  // The gate keeps the task on the JavaScript thread blocked until set_value; a shared future lets
  // the task's copy wait on it.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  runtime->jsThread().async([opened] { opened.wait(); });

  // A full second of idle checks passes with the main queue empty, and the loop still waits
  // because the JavaScript side is busy.
  queue_.advanceBy(1.0);
  EXPECT_FALSE(loop->hasTerminated());
  gate.set_value();
  // Waits for the JavaScript side to report idle first, so that the next 0.1 s covers at least one
  // check (0.05 s apart) that finds nothing left.
  queue_.runUntil([&] { return runtime->isIdle(); });
  queue_.advanceBy(0.1);
  EXPECT_TRUE(loop->hasTerminated());
}

TEST_F(ApplicationLoopTest, RunForEndsTheLoopAtItsTimeAndNotBefore) {
  ApplicationOptions options;
  options.headless = true;
  // Although the loop is headless, a run-for time overrides the end-when-idle rule: the loop stays
  // up through 4.9 s with nothing to do.
  options.runForSeconds = 5;
  auto loop = makeLoop(options);
  queue_.advanceBy(4.9);
  EXPECT_FALSE(loop->hasTerminated());
  queue_.advanceBy(0.1);
  EXPECT_TRUE(loop->hasTerminated());
}

TEST_F(ApplicationLoopTest, WindowedLoopRunsUntilItIsTerminatedAndTerminatesOnce) {
  auto loop = makeLoop({});
  // A windowed loop without a run-for time has no idle end, so an hour of clock time leaves it
  // running. This advance also runs the queued launch.
  queue_.advanceBy(3600);
  EXPECT_FALSE(loop->hasTerminated());
  loop->terminate();
  // The second call must add nothing: the expected list holds a single ending sequence.
  loop->terminate();
  EXPECT_THAT(delegate_->events, ElementsAre("willFinishLaunching", "didFinishLaunching", "didBecomeActive",
                                             "willResignActive", "didEnterBackground", "willTerminate"));
}

}  // namespace
}  // namespace runtime
