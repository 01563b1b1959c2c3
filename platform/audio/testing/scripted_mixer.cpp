/*
 * A test mixer whose connections all share one State through a shared_ptr. The State is guarded by
 * its mutex and signalled through a single condition variable. Each Connection snapshots the
 * generation and failure counters. setVolume() raises the generation and fail() raises the failure
 * count, and connections notice both by comparing against their snapshots. waitForChange() records
 * the waiter and what it had read, so tests can wait until the watcher is parked with current
 * state.
 */
#include "platform/audio/testing/scripted_mixer.h"

#include <chrono>
#include <utility>

namespace audio::testing {

class ScriptedMixer::Connection : public MixerConnection {
 public:
  explicit Connection(std::shared_ptr<State> state)
      : state_(std::move(state)), generation_(state_->generation), failures_(state_->failures) {}
  ~Connection() override {
    std::lock_guard lock(state_->mutex);
    --state_->open;
  }

  std::optional<float> read() override {
    std::lock_guard lock(state_->mutex);
    if (failed()) return std::nullopt;
    // Reading takes up the current generation, so a following wait does not report a change that
    // was already read.
    generation_ = state_->generation;
    return state_->volume;
  }

  Wait waitForChange() override {
    std::unique_lock lock(state_->mutex);
    ++state_->waiting;
    // These record what this waiter had seen, for waitUntilWatched().
    state_->waiterGeneration = generation_;
    state_->waiterFailures = failures_;
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] { return woken_ || failed() || state_->generation != generation_; });
    --state_->waiting;
    state_->changed.notify_all();
    // A wake takes precedence over failure and change. The exchange clears it so the same wake()
    // does not end a later wait.
    if (std::exchange(woken_, false)) return Wait::Woken;
    if (failed()) return Wait::Failed;
    return Wait::Changed;
  }

  void wake() override {
    std::lock_guard lock(state_->mutex);
    woken_ = true;
    state_->changed.notify_all();
  }

 private:
  bool failed() const { return state_->failures != failures_; }

  const std::shared_ptr<State> state_;
  unsigned long generation_;
  const unsigned long failures_;
  bool woken_ = false;
};

std::unique_ptr<MixerConnection> ScriptedMixer::connect() {
  std::unique_lock lock(state_->mutex);
  ++state_->connects;
  if (state_->holdConnect) {
    state_->connectHeld = true;
    state_->changed.notify_all();
    // The wait releases the mutex while blocked. connectHeld lets waitUntilConnectIsHeld() observe
    // this point.
    state_->changed.wait(lock, [&] { return !state_->holdConnect; });
    state_->connectHeld = false;
  }
  // An unreachable mixer still counts the attempt but opens nothing.
  if (!state_->reachable) return nullptr;
  ++state_->open;
  return std::make_unique<Connection>(state_);
}

void ScriptedMixer::setVolume(float volume) {
  std::lock_guard lock(state_->mutex);
  state_->volume = volume;
  // The generation rises even when the value is unchanged, so waiting connections return Changed.
  ++state_->generation;
  state_->changed.notify_all();
}

void ScriptedMixer::fail(bool reachable) {
  std::lock_guard lock(state_->mutex);
  ++state_->failures;
  state_->reachable = reachable;
  state_->changed.notify_all();
}

// No notify is needed, because reachability only matters to later connect() calls.
void ScriptedMixer::setReachable(bool reachable) {
  std::lock_guard lock(state_->mutex);
  state_->reachable = reachable;
}

int ScriptedMixer::connects() const {
  std::lock_guard lock(state_->mutex);
  return state_->connects;
}

int ScriptedMixer::openConnections() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

bool ScriptedMixer::isBeingWatched() const {
  std::lock_guard lock(state_->mutex);
  return state_->waiting > 0;
}

bool ScriptedMixer::waitUntilWatched(bool watched) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::seconds(30), [&] {
    if (!watched) return state_->waiting == 0;
    // Watched means a waiter has read the latest volume and has seen no failure it did not already
    // know about.
    return state_->waiting > 0 && state_->waiterGeneration == state_->generation &&
           state_->waiterFailures == state_->failures;
  });
}

void ScriptedMixer::holdNextConnect() {
  std::lock_guard lock(state_->mutex);
  state_->holdConnect = true;
}

void ScriptedMixer::release() {
  std::lock_guard lock(state_->mutex);
  state_->holdConnect = false;
  state_->changed.notify_all();
}

bool ScriptedMixer::waitUntilConnectIsHeld() {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state_->connectHeld; });
}

}  // namespace audio::testing
