/*
 * Records each request in the shared log and runs the animation block at once, so model values
 * jump to their end state. It then queues the completion with true on the main queue after delay
 * plus duration.
 */
#include "platform/ui/animation.h"

#include <cmath>

#include "platform/base/shared_instances.h"
#include "platform/dispatch/main_queue.h"
#include "platform/ui/main_thread.h"

namespace ui {

AnimationLog& AnimationLog::shared() { return platform::SharedInstances::get<AnimationLog>(); }

// Shorthand with no delay and no options.
void animate(double duration, std::function<void()> animations, std::function<void(bool)> completion) {
  animate(duration, 0, 0, std::move(animations), std::move(completion));
}

void animate(double duration, double delay, unsigned options, std::function<void()> animations,
             std::function<void(bool)> completion) {
  requireMainThread("ui::animate");
  AnimationLog::shared().add({duration, delay, options, static_cast<bool>(completion)});
  if (animations) animations();
  if (!completion) return;
  auto finish = [completion = std::move(completion)] { completion(true); };
  // NaN or negative values count as zero. Duration -5 with delay 0.1 waits 0.1, and NaN in both
  // gives a total of 0, which is queued for the next turn rather than called inline.
  const double clampedDuration = std::isnan(duration) || duration < 0 ? 0 : duration;
  const double clampedDelay = std::isnan(delay) || delay < 0 ? 0 : delay;
  const double total = clampedDuration + clampedDelay;
  if (total == 0) {
    dispatch::MainQueue::main().async(std::move(finish));
  } else {
    dispatch::MainQueue::main().asyncAfter(total, std::move(finish));  // an infinite one never completes
  }
}

}  // namespace ui
