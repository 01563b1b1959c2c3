#pragma once

// The playback volume of a sound card's master control, read through alsa-lib without configuring
// anything. Reads may come from any thread; changes are watched on a thread of the mixer's own,
// only between startWatching() and stopWatching().

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace audio {

class MixerVolume {
 public:
  static constexpr const char* kDefaultDevice = "default";
  static constexpr const char* kMasterControl = "Master";

  // The device's mixer with a "Master" playback volume, or null when the machine has no such card
  // or control.
  static std::unique_ptr<MixerVolume> open(const std::string& device);

  ~MixerVolume();
  MixerVolume(const MixerVolume&) = delete;
  MixerVolume& operator=(const MixerVolume&) = delete;

  // The volume from 0 to 1, or nothing once the mixer has failed (it stays failed).
  std::optional<float> read();

  // Calls onChange with each new reading that differs from the last one, and onFailure once if
  // the mixer fails, which also ends the watching. Both run on the watcher thread.
  void startWatching(std::function<void(float)> onChange, std::function<void()> onFailure);
  // Ends the watching and joins the watcher thread; never call it from a watcher callback.
  void stopWatching();

 private:
  MixerVolume(_snd_mixer* mixer, _snd_mixer_elem* master, long minimum, long maximum);
  void watch(int wakeFd, std::function<void(float)> onChange, std::function<void()> onFailure);
  std::optional<float> readLocked();

  std::mutex mutex_;  // alsa-lib's mixer handle is not thread-safe
  _snd_mixer* const mixer_;
  _snd_mixer_elem* const master_;
  const long minimum_;
  const long maximum_;
  bool failed_ = false;
  bool watching_ = false;
  int wakeFd_ = -1;
  std::thread watcher_;
};

}  // namespace audio
