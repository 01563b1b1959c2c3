// The main-thread check: calls on the main thread pass, calls from another thread abort naming
// the call in the builds that check, and nothing is checked where no platform is set up.

#include "platform/ui/main_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/environment/environment.h"
#include "platform/ui/animation.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace ui {
namespace {

// Runs body on a new thread and joins it, so any abort or effect happens before the caller
// continues.
template <class Body>
void onAnotherThread(Body body) {
  std::thread thread(body);
  thread.join();
}

// An Environment is set up and the test is on its thread, so each call passes the check; the block
// given to animate has run by the time animate returns.
TEST(MainThreadCheck, CallsOnTheMainThreadPass) {
  platform::Environment env;
  auto view = std::make_shared<View>();
  view->setAlpha(0.5);
  animate(0, [&] { view->setHidden(true); });
  EXPECT_TRUE(view->isHidden());
}

// No Environment is made, so there is no main queue and calls from another thread go unchecked;
// the test passes by not aborting.
TEST(MainThreadCheck, WithoutAPlatformNothingIsChecked) {
  onAnotherThread([] {
    auto view = std::make_shared<View>();
    view->setAlpha(0.5);
    view->addSubview(std::make_shared<View>());
  });
}

// One off-main call: name becomes the test suffix, call performs the call, and message is the
// pattern the death output must match.
struct OffMainCase {
  const char* name;
  void (*call)(View& view, TabBarController& controller);
  const char* message;
};

class MainThreadCheckOffMain : public ::testing::TestWithParam<OffMainCase> {};

TEST_P(MainThreadCheckOffMain, AbortsNamingTheCall) {
  if (!mainThreadCheckEnabled()) GTEST_SKIP() << "this build does not check the main thread";
  // The threadsafe style re-executes the binary for the death statement instead of only forking,
  // which suits a statement that starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto& param = GetParam();
  // The Environment and objects are made inside the death statement, so only the call on the
  // spawned thread is off the main thread.
  EXPECT_DEATH(
      {
        platform::Environment env;
        auto view = std::make_shared<View>();
        auto controller = std::make_shared<TabBarController>();
        onAnotherThread([&] { param.call(*view, *controller); });
      },
      param.message);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, MainThreadCheckOffMain,
    ::testing::Values(
        OffMainCase{"ViewAlpha", [](View& view, TabBarController&) { view.setAlpha(0); }, "ui::View::setAlpha"},
        OffMainCase{"AddSubview", [](View& view, TabBarController&) { view.addSubview(std::make_shared<View>()); },
                    "ui::View::addSubview"},
        OffMainCase{"SelectedController",
                    [](View&, TabBarController& controller) { (void)controller.selectedViewController(); },
                    "ui::TabBarController::selectedViewController"},
        OffMainCase{"Animation", [](View&, TabBarController&) { animate(0.25, [] {}); }, "ui::animate"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ui
