/*
 * Tests RuntimeFactory using fakes: URL sources that count how often they are asked, a subscriber
 * that records customized views, and an executor that records what it would run. The tests cover
 * the order in which handlers and the delegate are asked for a URL, the configuration the factory
 * builds, a full start from a real bundle file, starts where no bundle can be read, and when the
 * dependency provider is captured. Every test uses the shared registry and a fresh platform
 * Environment.
 */
#include "platform/runtime/runtime_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/testing/temp_folder.h"
#include "platform/environment/environment.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/url.h"
#include "platform/runtime/dependency_provider.h"
#include "platform/ui/view_controller.h"

namespace runtime {
namespace {

// Counts calls to bundleURL so tests can show whether the delegate was asked at all.
class CountingDelegate : public FactoryDelegate {
 public:
  explicit CountingDelegate(std::optional<std::string> url) : url_(std::move(url)) {}
  std::optional<std::string> bundleURL() override {
    ++asked;
    return url_;
  }
  int asked = 0;

 private:
  std::optional<std::string> url_;
};

// Always gives the same answer. A handler that gives nothing lets the lookup go on to the next
// source.
class FixedHandler : public framework::RuntimeDelegateHandler {
 public:
  explicit FixedHandler(std::optional<std::string> url) : url_(std::move(url)) {}
  std::optional<std::string> bundleURL() override {
    ++asked;
    return url_;
  }
  int asked = 0;

 private:
  std::optional<std::string> url_;
};

// Keeps every view it is asked to customize, so a test can check that the mounted root view was
// customized exactly once.
class RootViewRecorder : public framework::AppDelegateSubscriber {
 public:
  bool customizeRootView(const std::shared_ptr<ui::View>& rootView) override {
    views.push_back(rootView);
    return true;
  }
  std::vector<std::shared_ptr<ui::View>> views;
};

// Does not run the script. It records "module:source" and the module runtime it was handed, once
// per call.
class RecordingExecutor : public BundleExecutor {
 public:
  void execute(const LoadedBundle& bundle, const std::string& moduleName, const std::optional<LaunchOptions>&,
               RootView&, const std::shared_ptr<framework::Runtime>& modules) override {
    executed.push_back(moduleName + ":" + bundle.source);
    runtimes.push_back(modules);
  }
  std::vector<std::shared_ptr<framework::Runtime>> runtimes;
  std::vector<std::string> executed;
};

class RuntimeFactoryTest : public ::testing::Test {
 protected:
  // Returns nullptr when nothing is mounted or when the mounted view is not a RootView, such as a
  // launch screen.
  std::shared_ptr<RootView> mountedRootView() {
    auto controller = window_->rootViewController();
    return controller ? std::dynamic_pointer_cast<RootView>(controller->view()) : nullptr;
  }

  platform::Environment environment_;
  framework::SubscriberRegistry& registry_ = framework::SubscriberRegistry::shared();
  platform::testing::TempFolder folder_;
  // A non-empty frame, so the test can compare the root view's frame with the window's bounds.
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>(ui::makeRect(0, 0, 390, 844));
};

// Handlers are asked in order of registration. The silent one is asked once, the first one
// answers, and the lookup stops there, so neither the second handler nor the delegate is asked.
TEST_F(RuntimeFactoryTest, HandlersAreAskedFirstAndTheFirstUrlGivenWins) {
  auto silent = std::make_shared<FixedHandler>(std::nullopt);
  auto first = std::make_shared<FixedHandler>("file:///first.jsbundle");
  auto second = std::make_shared<FixedHandler>("file:///second.jsbundle");
  registry_.registerRuntimeDelegateHandler(silent);
  registry_.registerRuntimeDelegateHandler(first);
  registry_.registerRuntimeDelegateHandler(second);
  auto delegate = std::make_shared<CountingDelegate>("file:///embedded.jsbundle");
  RuntimeFactory factory(delegate);

  EXPECT_EQ(factory.rootViewFactory().bundleURL(), "file:///first.jsbundle");
  EXPECT_EQ(silent->asked, 1);
  EXPECT_EQ(second->asked, 0);
  EXPECT_EQ(delegate->asked, 0);
}

TEST_F(RuntimeFactoryTest, WithoutAHandlerUrlTheDelegateAnswersWhileItLives) {
  registry_.registerRuntimeDelegateHandler(std::make_shared<FixedHandler>(std::nullopt));
  auto delegate = std::make_shared<CountingDelegate>("file:///embedded.jsbundle");
  RuntimeFactory factory(delegate);
  EXPECT_EQ(factory.rootViewFactory().bundleURL(), "file:///embedded.jsbundle");
  EXPECT_EQ(delegate->asked, 1);

  // The factory holds the delegate weakly, so once the test drops its reference the URL lookup
  // gives nothing.
  delegate.reset();
  EXPECT_EQ(factory.delegate(), nullptr);
  EXPECT_EQ(factory.rootViewFactory().bundleURL(), std::nullopt);
}

TEST_F(RuntimeFactoryTest, ConfigurationAsksNoBridgeQuestion) {
  auto delegate = std::make_shared<CountingDelegate>(std::nullopt);
  RuntimeFactory factory(delegate);
  EXPECT_FALSE(factory.rootViewFactory().configuration().sourceURLForBridge);
}

// A full start: the bundle file is read, the recording executor receives it along with the
// factory's module runtime, and the window shows the root view.
TEST_F(RuntimeFactoryTest, StartLoadsTheBundleMountsItsRootViewAndShowsTheWindow) {
  auto bundle = folder_.write("main.jsbundle", "console.log('hi');");
  auto delegate = std::make_shared<CountingDelegate>(foundation::fileUrlForPath(bundle));
  auto provider = std::make_shared<CodegenDependencyProvider>();
  delegate->setDependencyProvider(provider);
  auto recorder = std::make_shared<RootViewRecorder>();
  registry_.registerSubscriber(recorder);
  RuntimeFactory factory(delegate);
  auto executor = std::make_shared<RecordingExecutor>();
  factory.rootViewFactory().configuration().executor = executor;
  ASSERT_TRUE(window_->isHidden());

  LaunchOptions options{{"url", framework::Value("app://x")}};
  factory.startWithModuleName("main", window_, options);

  auto rootView = mountedRootView();
  ASSERT_NE(rootView, nullptr);
  EXPECT_EQ(rootView->moduleName(), "main");
  EXPECT_EQ(rootView->bundleURL(), foundation::fileUrlForPath(bundle));
  // "console.log('hi');" is 18 bytes: 7 for console, 1 for the dot, 3 for log, 4 for 'hi', 1 for
  // each parenthesis and 1 for the semicolon.
  EXPECT_EQ(rootView->bundleSize(), 18u);
  // The mounted root view is expected to fill the window.
  EXPECT_EQ(rootView->frame(), window_->bounds());
  EXPECT_FALSE(window_->isHidden());
  EXPECT_THAT(recorder->views, ::testing::ElementsAre(rootView));
  EXPECT_THAT(executor->executed, ::testing::ElementsAre("main:console.log('hi');"));
  ASSERT_NE(factory.moduleRuntime(), nullptr);
  // The executor received exactly the runtime the factory created.
  EXPECT_THAT(executor->runtimes, ::testing::ElementsAre(factory.moduleRuntime()));
  ASSERT_TRUE(factory.start().has_value());
  EXPECT_EQ(factory.start()->moduleName, "main");
  EXPECT_EQ(factory.start()->launchOptions, options);
  // The provider set on the delegate before start is the one recorded.
  EXPECT_EQ(factory.start()->dependencyProvider, provider);
}

TEST_F(RuntimeFactoryTest, StartWithoutABundleStillShowsTheEntryComponent) {
  struct Case {
    const char* name;
    std::optional<std::string> url;
  };
  // Three ways to have no readable bundle: no URL at all, a file URL to a file that does not
  // exist, and a URL that is not a file URL. In each case a RootView is still mounted.
  const Case cases[] = {
      {"no URL", std::nullopt},
      {"missing file", foundation::fileUrlForPath(folder_.path() / "absent.jsbundle")},
      {"not a file URL", "https://example.com/main.jsbundle"},
  };
  for (const auto& c : cases) {
    auto delegate = std::make_shared<CountingDelegate>(c.url);
    RuntimeFactory factory(delegate);
    auto executor = std::make_shared<RecordingExecutor>();
    factory.rootViewFactory().configuration().executor = executor;
    auto window = std::make_shared<ui::Window>();
    factory.startWithModuleName("main", window, std::nullopt);

    auto rootView = std::dynamic_pointer_cast<RootView>(window->rootViewController()->view());
    ASSERT_NE(rootView, nullptr) << c.name;
    // The URL is kept on the view even when nothing could be read from it, and bundleSize stays
    // empty.
    EXPECT_EQ(rootView->bundleURL(), c.url) << c.name;
    EXPECT_EQ(rootView->bundleSize(), std::nullopt) << c.name;
    EXPECT_FALSE(window->isHidden()) << c.name;
    EXPECT_TRUE(executor->executed.empty()) << c.name;
    EXPECT_EQ(factory.start()->launchOptions, std::nullopt) << c.name;
  }
}

// `before` is made while the delegate has no provider and `after` once it has one, so each factory
// keeps what it saw when it was made.
TEST_F(RuntimeFactoryTest, RemembersTheDelegatesProviderAtCreation) {
  auto delegate = std::make_shared<CountingDelegate>(std::nullopt);
  RuntimeFactory before(delegate);
  delegate->setDependencyProvider(std::make_shared<CodegenDependencyProvider>());
  RuntimeFactory after(delegate);
  EXPECT_EQ(before.dependencyProviderAtCreation(), nullptr);
  EXPECT_EQ(after.dependencyProviderAtCreation(), delegate->dependencyProvider());
}

}  // namespace
}  // namespace runtime
