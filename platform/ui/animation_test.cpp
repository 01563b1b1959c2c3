/*
 * Drives ui::animate against the environment's main queue. The tests check that the model value
 * changes before any time passes and that the completion fires at duration plus delay but not
 * earlier. They also check that zero, negative and NaN durations complete on the next turn.
 */
#include "platform/ui/animation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/environment/environment.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

TEST(Animation, SetsTheEndValueAtOnceAndCompletesAfterItsDuration) {
  platform::Environment env;
  auto view = std::make_shared<View>();
  std::vector<double> seen;
  auto token = view->observeAlpha(foundation::ObservingOptions::New, [&](const auto& c) { seen.push_back(*c.newValue); });
  bool completed = false;
  animate(0.25, [&] { view->setAlpha(0); }, [&](bool finished) { completed = finished; });
  EXPECT_EQ(seen, (std::vector<double>{0}));
  env.mainQueue().advanceBy(0.24);
  EXPECT_FALSE(completed);
  // This brings the clock to the 0.25 duration, the first point at which the completion may run.
  env.mainQueue().advanceBy(0.01);
  EXPECT_TRUE(completed);
}

TEST(Animation, ZeroLengthOrInvalidDurationCompletesOnTheNextTurn) {
  platform::Environment env;
  for (double duration : {0.0, -5.0, std::nan("")}) {
    bool completed = false;
    animate(duration, [] {}, [&](bool) { completed = true; });
    // Checked before the queue runs, because even a zero total must not complete inline.
    EXPECT_FALSE(completed);
    env.mainQueue().runUntilIdle();
    EXPECT_TRUE(completed) << duration;
  }
}

TEST(Animation, DelayAndOptionsAreRecorded) {
  platform::Environment env;
  bool completed = false;
  animate(0.4, 0.1, kAnimationCurveEaseOut, [] {}, [&](bool) { completed = true; });
  // 0.45 is past the 0.4 duration but short of 0.4 plus the 0.1 delay; the next 0.05 reaches 0.5.
  env.mainQueue().advanceBy(0.45);
  EXPECT_FALSE(completed);
  env.mainQueue().advanceBy(0.05);
  EXPECT_TRUE(completed);
  ASSERT_EQ(AnimationLog::shared().records().size(), 1u);
  EXPECT_EQ(AnimationLog::shared().records()[0].options, kAnimationCurveEaseOut);
}

}  // namespace
}  // namespace ui
