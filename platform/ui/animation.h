#pragma once

#include <functional>
#include <vector>

namespace ui {

enum AnimationOptions : unsigned { kAnimationCurveEaseOut = 0x20000 };

// Block animations: the animations set their model values at once (observers see the end value
// immediately); the completion runs on the main queue after the delay and duration, a zero-length
// animation's on the next turn. The completion's flag says whether the animation finished.
void animate(double duration, std::function<void()> animations, std::function<void(bool)> completion = nullptr);
void animate(double duration, double delay, unsigned options, std::function<void()> animations,
             std::function<void(bool)> completion = nullptr);

// What was asked of the animation system, for tests.
struct AnimationRecord {
  double duration;
  double delay;
  unsigned options;
  bool hasCompletion;
};
class AnimationLog {
 public:
  static AnimationLog& shared();
  const std::vector<AnimationRecord>& records() const { return records_; }
  void add(AnimationRecord record) { records_.push_back(record); }
  void clear() { records_.clear(); }

 private:
  std::vector<AnimationRecord> records_;
};

}  // namespace ui
