#pragma once

// Where the output volume comes from when the machine has a mixer: a Mixer hands out connections to
// one playback volume control. The audio session connects when it first needs the volume, drops a
// connection that fails, and connects again later; tests put a scripted mixer behind the same
// interface.
//
// Threads: connect() and read() may be called from any thread; waitForChange() by one waiting
// thread at a time (the session's watcher), while wake() comes from any thread.

#include <memory>
#include <optional>

namespace audio {

class MixerConnection {
 public:
  enum class Wait { Changed, Woken, Failed };

  virtual ~MixerConnection() = default;

  // The volume from 0 to 1 as a desktop volume slider shows it, or nothing once the connection has
  // failed (it stays failed). Mute is not part of it: a muted control reads its slider position.
  virtual std::optional<float> read() = 0;
  // Blocks until the control may have changed (Changed: read it to know), until wake() (Woken), or
  // until the connection fails (Failed).
  virtual Wait waitForChange() = 0;
  // Makes the running waitForChange, or else the next one, return Woken.
  virtual void wake() = 0;
};

class Mixer {
 public:
  virtual ~Mixer() = default;
  // A new connection to the control, or null when it cannot be reached now.
  virtual std::unique_ptr<MixerConnection> connect() = 0;
};

}  // namespace audio
