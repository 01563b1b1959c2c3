#pragma once

// Test helper: a mixer whose control a test moves, fails and brings back, behind the same interface
// as the machine's. Every function may be called from any thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/audio/mixer.h"

namespace audio::testing {

class ScriptedMixer : public Mixer {
 public:
  explicit ScriptedMixer(float volume = 0.5f) { state_->volume = volume; }

  std::unique_ptr<MixerConnection> connect() override;

  // Moves the control; live connections see a change.
  void setVolume(float volume);
  // Every live connection fails; with reachable false, connecting fails too until it is set again.
  void fail(bool reachable = false);
  void setReachable(bool reachable);

  int connects() const;
  // Connections that have not been closed, and whether one of them is being waited on.
  int openConnections() const;
  bool isBeingWatched() const;
  // Waits until a connection that has read the latest setting, and has not failed, is being waited
  // on (the watcher has taken every change), or with false until none is; false after a long while.
  bool waitUntilWatched(bool watched = true);
  // Blocks the next connect() until release(); for showing what a slow connection holds up.
  void holdNextConnect();
  void release();
  bool waitUntilConnectIsHeld();

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    float volume = 0.5f;
    unsigned long generation = 0;  // counts setVolume calls
    unsigned long failures = 0;    // counts fail calls
    bool reachable = true;
    int connects = 0;
    int open = 0;
    int waiting = 0;
    unsigned long waiterGeneration = 0;  // what the latest waiter had read
    unsigned long waiterFailures = 0;
    bool holdConnect = false;
    bool connectHeld = false;
  };
  class Connection;

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace audio::testing
