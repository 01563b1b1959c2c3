/*
 * Keeps the play time as a banked position plus the queue time at which the current run began, all
 * measured on the main queue's clock. Each public call appends to the command log. The calls that
 * affect timing then cancel the single pending end item or arm it again through scheduleEnd. When
 * that item runs, reachEnd stops and rewinds playback, then tells each listener that is still
 * registered.
 */
#include "platform/pag/player_view.h"

#include <algorithm>
#include <limits>

#include "platform/dispatch/main_queue.h"

namespace pag {
namespace {

constexpr double kMicrosecondsPerSecond = 1'000'000.0;

double queueNow() { return dispatch::MainQueue::main().now(); }

}  // namespace

PlayerView::PlayerView(ui::Rect frame) : ui::View(frame) {}

// The pending end item goes with the view, so it cannot run for a view that no longer exists.
PlayerView::~PlayerView() { cancelEnd(); }

// Listeners are matched by address; an expired entry locks to null and so would match only a null
// pointer.
bool PlayerView::isListening(const PlayerListener* listener) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [listener](const auto& weak) { return weak.lock().get() == listener; });
}

// Expired entries are pruned first; a null listener, or one already held, is only logged, so
// adding twice still means being told once.
void PlayerView::addListener(const std::shared_ptr<PlayerListener>& listener) {
  commands_.push_back(PlayerCommand::AddListener);
  std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
  if (listener && !isListening(listener.get())) listeners_.push_back(listener);
}

// The pointer is only compared, never dereferenced; expired entries are dropped at the same time.
void PlayerView::removeListener(const PlayerListener* listener) {
  commands_.push_back(PlayerCommand::RemoveListener);
  std::erase_if(listeners_, [listener](const auto& weak) {
    auto locked = weak.lock();
    return !locked || locked.get() == listener;
  });
}

// After 1.0 s of play, a pause, and 0.49 s of play again, this gives 1.0 + 0.49 = 1.49 s; time
// spent paused never counts.
double PlayerView::playTime() const { return position_ + (playing_ ? queueNow() - runStartedAt_ : 0); }

void PlayerView::play() {
  commands_.push_back(PlayerCommand::Play);
  // A second play only logs the command; it neither restarts the run nor moves the scheduled end.
  if (playing_) return;
  playing_ = true;
  runStartedAt_ = queueNow();
  scheduleEnd();
}

void PlayerView::pause() {
  commands_.push_back(PlayerCommand::Pause);
  if (!playing_) return;
  // The time is banked before playing_ is cleared, because playTime adds the current run only
  // while playing_ is set.
  position_ = playTime();
  playing_ = false;
  cancelEnd();
}

// Unlike pause, this rewinds even when the player is not playing; runStartedAt_ is left alone
// since play sets it again.
void PlayerView::stop() {
  commands_.push_back(PlayerCommand::Stop);
  playing_ = false;
  position_ = 0;
  cancelEnd();
}

// Resets the position and the run start, so a playing view starts over on the new file. A null
// file makes endTime infinite, so no end gets armed.
void PlayerView::setComposition(std::shared_ptr<File> file) {
  commands_.push_back(file ? PlayerCommand::SetComposition : PlayerCommand::ClearComposition);
  composition_ = std::move(file);
  position_ = 0;
  runStartedAt_ = queueNow();
  scheduleEnd();
}

// The end is rearmed from the current play time; a count whose end has already passed fires on the
// next queue turn, because the delay is clamped to 0.
void PlayerView::setRepeatCount(std::int32_t count) {
  commands_.push_back(PlayerCommand::SetRepeatCount);
  repeatCount_ = count;
  scheduleEnd();
}

void PlayerView::setScaleMode(int mode) {
  commands_.push_back(PlayerCommand::SetScaleMode);
  scaleMode_ = mode;
}

void PlayerView::freeCache() { commands_.push_back(PlayerCommand::FreeCache); }

// Zero or negative counts never end; otherwise 1'500'000 µs × 2 gives 3.0 s.
double PlayerView::endTime() const {
  if (!composition_ || repeatCount_ <= 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(composition_->duration()) / kMicrosecondsPerSecond * repeatCount_;
}

// (Re)arms the end for the current composition, repeat count and position; only while playing.
void PlayerView::scheduleEnd() {
  // Cancelling first keeps at most one end item pending.
  cancelEnd();
  const double end = endTime();
  if (!playing_ || end == std::numeric_limits<double>::infinity()) return;
  // The item holds only a weak reference, so a view released before its end is never told
  // anything.
  std::weak_ptr<ui::View> weakSelf = weak_from_this();
  endItem_ = dispatch::WorkItem::make([weakSelf] {
    if (auto self = weakSelf.lock()) static_cast<PlayerView&>(*self).reachEnd();
  });
  // The delay is what remains of play time, e.g. 3.0 − 2.0 = 1.0 s.
  dispatch::MainQueue::main().asyncAfter(std::max(0.0, end - playTime()), endItem_);
}

void PlayerView::cancelEnd() {
  if (endItem_) endItem_->cancel();
  endItem_.reset();
}

void PlayerView::reachEnd() {
  // The running item is the one that called this, so it is just dropped, not cancelled.
  endItem_.reset();
  playing_ = false;
  // Rewinding here means the next play starts the whole run over.
  position_ = 0;
  // A listener may remove listeners (itself included) or release this view while being told.
  auto keepAlive = shared_from_this();
  // The loop walks a copy, so removals made during a callback cannot invalidate it; the
  // isListening check still skips any listener removed earlier in this same loop.
  const auto listeners = listeners_;
  for (const auto& weak : listeners) {
    auto listener = weak.lock();
    if (listener && isListening(listener.get())) listener->animationDidEnd(*this);
  }
}

}  // namespace pag
