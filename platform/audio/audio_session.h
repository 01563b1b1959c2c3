#pragma once

// The shared audio session: the output volume, read and observed. Its source is the default sound
// card's master playback volume where the machine has one, otherwise a volume held in this
// process that the control interface sets; a mixer that fails hands over to the in-process volume.
//
// Reads come from any thread. Changes are reported on the session's own queue, never on the thread
// that caused them, and the mixer is watched only while at least one observation exists.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/mixer_volume.h"
#include "platform/dispatch/serial_queue.h"
#include "platform/foundation/observation.h"

namespace audio {

class AudioSession {
 public:
  static constexpr float kDefaultInProcessVolume = 0.5f;
  static constexpr const char* kQueueName = "audio.session";

  enum class Source { Mixer, InProcess };
  using VolumeCallback = std::function<void(const foundation::ObservedChange<float>&)>;

  // Reads the mixer of the given alsa device; the shared instance uses the default card.
  explicit AudioSession(const std::string& mixerDevice = MixerVolume::kDefaultDevice);
  ~AudioSession();
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  // The current environment's session.
  static AudioSession& sharedInstance();

  // From 0 (silent) to 1 (loudest), whether or not the session is active.
  float outputVolume() const;
  // Observes outputVolume; an Initial report is made at once on the calling thread, every change
  // later on the session's queue.
  foundation::Observation observeOutputVolume(foundation::ObservingOptions options, VolumeCallback callback);

  // Configuration and activation change nothing here; they are only counted, so that readers of
  // the volume can show that they never ask for them.
  void setCategory(const std::string& category);
  void setMode(const std::string& mode);
  void setActive(bool active);
  int configurationRequests() const { return configurationRequests_.load(); }
  int activationRequests() const { return activationRequests_.load(); }

  // Control interface, for tests and machines without a mixer.
  Source source() const;
  // Leaves the mixer for good; the in-process volume is the source from now on.
  void useInProcessVolume();
  // Sets the in-process volume (clamped to 0...1, NaN ignored); while it is the source, the change
  // is then reported on the session's queue.
  void setSimulatedOutputVolume(float volume);
  // Observations of outputVolume that have not ended.
  std::size_t outputVolumeObservers() const;
  // Waits until every change made so far has been reported (not from within a report).
  void flushReports();

 private:
  // What observation tokens reach weakly, so that a token outliving the session does nothing.
  struct Observers {
    std::mutex mutex;
    std::size_t count = 0;
    std::function<void()> stopWatching;
  };

  void report(float volume);
  void startWatchingMixer();

  foundation::Observable<float> volume_;
  std::atomic<float> inProcessVolume_{kDefaultInProcessVolume};
  std::unique_ptr<MixerVolume> mixer_;
  mutable std::atomic<bool> mixerLive_{false};  // false once the mixer fails or is left
  std::atomic<int> configurationRequests_{0};
  std::atomic<int> activationRequests_{0};
  std::atomic<std::uint64_t> changes_{0};  // numbers each change as it is made
  std::uint64_t reportedChange_ = 0;        // the change being reported; on the queue only
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
  // Last, so that it goes first: its remaining reports still find everything above.
  dispatch::SerialQueue queue_{kQueueName, dispatch::Priority::Default};
};

}  // namespace audio
