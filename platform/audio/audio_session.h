#pragma once

// The shared audio session: the output volume, read and observed. Its source is the machine's
// mixer (the default ALSA device's "Master" playback volume, which is the sound server's volume
// where the default device is the pulse plugin), connected on first use rather than when the
// session is made, so that nobody waits for a sound server while holding the platform's
// shared-instance lock. Where there is no mixer, the volume is held in this process (0.5 at first,
// set through the control interface). A mixer that fails leaves the volume at its last good
// reading; the next read, the next observation and, while observed, the watcher every retry
// interval try to connect again. Only real changes are reported: a new value that differs from
// the one the session showed, also when the source switches.
//
// Reads come from any thread. Changes are reported on the session's own queue ("audio.session"),
// never on the thread that caused them; the mixer is watched on a thread of the session's own
// ("audio.mixer") only while at least one observation exists.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/mixer.h"
#include "platform/dispatch/serial_queue.h"
#include "platform/foundation/observation.h"

namespace audio {

class AudioSession {
 public:
  static constexpr float kDefaultInProcessVolume = 0.5f;
  static constexpr const char* kQueueName = "audio.session";
  static constexpr std::chrono::milliseconds kDefaultRetryInterval{1000};

  enum class Source { Mixer, InProcess };
  using VolumeCallback = std::function<void(const foundation::ObservedChange<float>&)>;

  // The default ALSA device's mixer.
  AudioSession();
  // Another ALSA device's mixer ("hw:1", "pulse", ...).
  explicit AudioSession(const std::string& alsaDevice);
  // Any mixer; null: the in-process volume only.
  explicit AudioSession(std::shared_ptr<Mixer> mixer, std::chrono::milliseconds retryInterval = kDefaultRetryInterval);
  ~AudioSession();
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  // The current environment's session.
  static AudioSession& sharedInstance();

  // From 0 (silent) to 1 (loudest), whether or not the session is active: the slider position, so
  // a muted output reads the volume it will have again when unmuted (mute is not part of it).
  float outputVolume();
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
  // Mixer while a connection to the mixer is live, else InProcess.
  Source source() const;
  // Leaves the mixer for good; the in-process volume is the source from now on.
  void useInProcessVolume();
  // Puts another mixer in place of the current one (null: none); it is connected on next use.
  void useMixer(std::shared_ptr<Mixer> mixer);
  // Sets the in-process volume (clamped to 0...1, NaN ignored) while no mixer connection is live;
  // a value that differs from the shown one is reported on the session's queue.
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
    AudioSession* session = nullptr;  // null once the session is going
  };

  std::shared_ptr<MixerConnection> liveConnection();
  bool readFrom(const std::shared_ptr<MixerConnection>& connection);
  void drop(const std::shared_ptr<MixerConnection>& connection);
  void show(float volume);
  void report(float volume);
  void startWatching();
  void stopWatching();
  void watch();

  foundation::Observable<float> volume_;
  std::atomic<int> configurationRequests_{0};
  std::atomic<int> activationRequests_{0};
  std::atomic<std::uint64_t> changes_{0};  // numbers each change as it is made
  std::uint64_t reportedChange_ = 0;        // the change being reported; on the queue only

  const std::chrono::milliseconds retryInterval_;
  std::mutex connectMutex_;  // one connection attempt at a time; taken before mutex_, never inside it
  mutable std::mutex mutex_;
  std::condition_variable watcherWake_;
  std::shared_ptr<Mixer> mixer_;
  std::shared_ptr<MixerConnection> connection_;  // live, or null
  std::shared_ptr<MixerConnection> watched_;     // the one the watcher waits on
  float shown_ = kDefaultInProcessVolume;        // the last good reading, or the in-process volume
  bool stopWatcher_ = false;
  std::thread watcher_;

  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
  // Last, so that it goes first: its remaining reports still find everything above.
  dispatch::SerialQueue queue_{kQueueName, dispatch::Priority::Default};
};

}  // namespace audio
