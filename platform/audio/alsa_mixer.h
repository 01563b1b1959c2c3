#pragma once

// The machine's mixer through alsa-lib: a device's "Master" playback volume, read without
// configuring anything. With the ALSA pulse plugin as the default device, this is the sound
// server's volume of its default output.
//
// Threads: as Mixer says; a connection keeps alsa-lib's handle, which is not thread-safe, behind
// its own mutex, and waits for changes without it.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

#include "platform/audio/mixer.h"

struct _snd_mixer;
struct _snd_mixer_elem;

namespace audio {

class AlsaMixer : public Mixer {
 public:
  static constexpr const char* kDefaultDevice = "default";
  static constexpr const char* kMasterControl = "Master";

  explicit AlsaMixer(std::string device = kDefaultDevice) : device_(std::move(device)) {}

  // Null when the device does not open or has no "Master" playback volume.
  std::unique_ptr<MixerConnection> connect() override;

 private:
  const std::string device_;
};

class AlsaMixerConnection : public MixerConnection {
 public:
  ~AlsaMixerConnection() override;
  AlsaMixerConnection(const AlsaMixerConnection&) = delete;
  AlsaMixerConnection& operator=(const AlsaMixerConnection&) = delete;

  std::optional<float> read() override;
  Wait waitForChange() override;
  void wake() override;

 private:
  friend class AlsaMixer;
  AlsaMixerConnection(_snd_mixer* mixer, _snd_mixer_elem* master, std::vector<pollfd> fds, int wakeFd);
  std::optional<float> readLocked();

  std::mutex mutex_;
  _snd_mixer* const mixer_;
  _snd_mixer_elem* const master_;
  const std::vector<pollfd> fds_;  // the mixer's descriptors
  const int wakeFd_;
  bool failed_ = false;
};

}  // namespace audio
