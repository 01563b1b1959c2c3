/*
 * Tests the update client and its handler through real RuntimeFactory starts. Each test points the
 * data container at a temporary folder and registers a fresh handler. Running the Environment's
 * main queue until idle stands in for the queue turn that start waits for. The tests cover URL
 * precedence, holding the view behind the launch screen, batching of completions, and a factory
 * destroyed before the client has started.
 */
#include "platform/runtime/update_client.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/testing/temp_folder.h"
#include "platform/environment/environment.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/data_container.h"
#include "platform/foundation/url.h"
#include "platform/runtime/runtime_factory.h"
#include "platform/runtime/update_client_handler.h"
#include "platform/ui/view_controller.h"

namespace runtime {
namespace {

// Counts calls so tests can show when the embedded URL is actually asked for.
class EmbeddedDelegate : public FactoryDelegate {
 public:
  explicit EmbeddedDelegate(std::string url) : url_(std::move(url)) {}
  std::optional<std::string> bundleURL() override {
    ++asked;
    return url_;
  }
  int asked = 0;

 private:
  std::string url_;
};

class UpdateClientTest : public ::testing::Test {
 protected:
  // The container path must be set before any lookup, because folder() reads it on every call.
  void SetUp() override {
    foundation::DataContainer::shared().setPath(container_.path());
    registry_.registerRuntimeDelegateHandler(handler_);
  }

  // Writes "update", 6 bytes, which is the bundleSize the precedence test expects.
  std::filesystem::path placeLaunchBundle() {
    return container_.write(std::filesystem::path(UpdateClient::kFolderName) / UpdateClient::kLaunchBundleFileName,
                            "update");
  }
  std::shared_ptr<ui::View> content(const ui::Window& window) { return window.rootViewController()->view(); }

  platform::Environment environment_;
  platform::testing::TempFolder container_;
  framework::SubscriberRegistry& registry_ = framework::SubscriberRegistry::shared();
  UpdateClient& client_ = UpdateClient::shared();
  std::shared_ptr<UpdateClientHandler> handler_ = std::make_shared<UpdateClientHandler>();
  std::shared_ptr<EmbeddedDelegate> delegate_ = std::make_shared<EmbeddedDelegate>("file:///embedded/main.jsbundle");
};

TEST_F(UpdateClientTest, HandlerGivesThePlacedLaunchBundleOnlyWhileActive) {
  EXPECT_EQ(handler_->bundleURL(), std::nullopt);
  auto bundle = placeLaunchBundle();
  EXPECT_EQ(handler_->bundleURL(), foundation::fileUrlForPath(bundle));
  client_.setActive(false);
  EXPECT_EQ(handler_->bundleURL(), std::nullopt);
}

TEST_F(UpdateClientTest, LaunchBundleTakesPrecedenceOverTheEmbeddedOne) {
  auto bundle = placeLaunchBundle();
  RuntimeFactory factory(delegate_);
  auto window = std::make_shared<ui::Window>();
  factory.startWithModuleName("main", window, std::nullopt);
  // Running the queue starts the client, so the held-back root view replaces the launch screen.
  environment_.mainQueue().runUntilIdle();

  auto rootView = std::dynamic_pointer_cast<RootView>(content(*window));
  ASSERT_NE(rootView, nullptr);
  EXPECT_EQ(rootView->bundleURL(), foundation::fileUrlForPath(bundle));
  EXPECT_EQ(rootView->bundleSize(), 6u);
  // The handler gave the launch bundle's URL, so the embedded delegate was never asked.
  EXPECT_EQ(delegate_->asked, 0);
}

TEST_F(UpdateClientTest, WithoutALaunchBundleTheEmbeddedOneIsUsed) {
  RuntimeFactory factory(delegate_);
  auto window = std::make_shared<ui::Window>();
  factory.startWithModuleName("main", window, std::nullopt);
  environment_.mainQueue().runUntilIdle();
  auto rootView = std::dynamic_pointer_cast<RootView>(content(*window));
  ASSERT_NE(rootView, nullptr);
  EXPECT_EQ(rootView->bundleURL(), "file:///embedded/main.jsbundle");
}

TEST_F(UpdateClientTest, FirstRootViewShowsTheLaunchScreenUntilTheClientHasStarted) {
  RuntimeFactory factory(delegate_);
  auto window = std::make_shared<ui::Window>();
  factory.startWithModuleName("main", window, std::nullopt);

  // Before the queue turn, the launch screen is mounted and the window is shown, but no root view
  // has been made yet, so no URL has been asked for.
  EXPECT_NE(std::dynamic_pointer_cast<LaunchScreenView>(content(*window)), nullptr);
  EXPECT_FALSE(window->isHidden());
  EXPECT_FALSE(client_.isStarted());
  EXPECT_EQ(delegate_->asked, 0);

  environment_.mainQueue().runUntilIdle();
  EXPECT_TRUE(client_.isStarted());
  EXPECT_NE(std::dynamic_pointer_cast<RootView>(content(*window)), nullptr);
  // The delegate is asked exactly once, when the held-back root view is finally made.
  EXPECT_EQ(delegate_->asked, 1);

  // Once started, later root views come at once.
  auto second = std::make_shared<ui::Window>();
  // This factory has already made its first view and the client has started, so nothing is held
  // back.
  factory.startWithModuleName("main", second, std::nullopt);
  EXPECT_NE(std::dynamic_pointer_cast<RootView>(content(*second)), nullptr);
}

TEST_F(UpdateClientTest, AnInactiveClientHoldsNothingBack) {
  client_.setActive(false);
  RuntimeFactory factory(delegate_);
  auto window = std::make_shared<ui::Window>();
  factory.startWithModuleName("main", window, std::nullopt);
  EXPECT_NE(std::dynamic_pointer_cast<RootView>(content(*window)), nullptr);
  // An inactive client is never started by the handler.
  EXPECT_FALSE(client_.isStarted());
}

TEST_F(UpdateClientTest, StartRunsEveryCompletionOnceAfterOneTurn) {
  int first = 0, second = 0, late = 0;
  client_.start([&] { ++first; });
  client_.start([&] { ++second; });
  // Both completions wait for the queue turn.
  EXPECT_EQ(first + second, 0);
  environment_.mainQueue().runUntilIdle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  client_.start([&] { ++late; });
  EXPECT_EQ(late, 1);
  // The late completion ran directly, so nothing was left on the queue.
  EXPECT_EQ(environment_.mainQueue().runUntilIdle(), 0u);
}

// The factory is destroyed before the queue turn. Its weakly held ready callback then does
// nothing, and the launch screen stays mounted.
TEST_F(UpdateClientTest, AFactoryGoneBeforeTheStartMountsNothing) {
  auto window = std::make_shared<ui::Window>();
  {
    RuntimeFactory factory(delegate_);
    factory.startWithModuleName("main", window, std::nullopt);
  }
  environment_.mainQueue().runUntilIdle();
  EXPECT_NE(std::dynamic_pointer_cast<LaunchScreenView>(content(*window)), nullptr);
}

}  // namespace
}  // namespace runtime
