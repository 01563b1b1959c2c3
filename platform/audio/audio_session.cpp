#include "platform/audio/audio_session.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/alsa_mixer.h"
#include "platform/base/shared_instances.h"
#include "platform/base/thread_name.h"

namespace audio {

namespace {

constexpr const char* kWatcherThreadName = "audio.mixer";

}  // namespace

AudioSession::AudioSession() : AudioSession(std::make_shared<AlsaMixer>()) {}

AudioSession::AudioSession(const std::string& alsaDevice) : AudioSession(std::make_shared<AlsaMixer>(alsaDevice)) {}

AudioSession::AudioSession(std::shared_ptr<Mixer> mixer, std::chrono::milliseconds retryInterval)
    : retryInterval_(retryInterval), mixer_(std::move(mixer)) {
  observers_->session = this;
}

AudioSession::~AudioSession() {
  // A token ending on another thread right now must not reach the session once it is gone.
  {
    std::lock_guard lock(observers_->mutex);
    observers_->session = nullptr;
  }
  stopWatching();
}

AudioSession& AudioSession::sharedInstance() { return platform::SharedInstances::get<AudioSession>(); }

float AudioSession::outputVolume() {
  // A connection found failed is dropped and one new connection tried at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto connection = liveConnection();
    if (!connection || readFrom(connection)) break;
  }
  std::lock_guard lock(mutex_);
  return shown_;
}

foundation::Observation AudioSession::observeOutputVolume(foundation::ObservingOptions options, VolumeCallback callback) {
  using foundation::ObservingOptions;
  const bool wantsNew = contains(options, ObservingOptions::New);
  // Connects (or tries again) before the observation begins: the value found is where it starts,
  // not a change it hears.
  const float current = outputVolume();
  if (contains(options, ObservingOptions::Initial)) {
    foundation::ObservedChange<float> initial;
    if (wantsNew) initial.newValue = current;
    callback(initial);
  }
  // A change made before the observation began is not its to hear, even when its report is still
  // queued.
  auto hears = [this, since = changes_.load(), callback = std::move(callback)](const auto& change) {
    if (reportedChange_ > since) callback(change);
  };
  auto inner = std::make_shared<foundation::Observation>(
      volume_.observe(wantsNew ? ObservingOptions::New : ObservingOptions::None, std::move(hears)));
  {
    std::lock_guard lock(observers_->mutex);
    if (++observers_->count == 1) startWatching();
  }
  return foundation::Observation([weakObservers = std::weak_ptr<Observers>(observers_), inner = std::move(inner)] {
    inner->invalidate();
    auto observers = weakObservers.lock();
    if (!observers) return;
    std::lock_guard lock(observers->mutex);
    if (--observers->count == 0 && observers->session) observers->session->stopWatching();
  });
}

void AudioSession::setCategory(const std::string&) { ++configurationRequests_; }
void AudioSession::setMode(const std::string&) { ++configurationRequests_; }
void AudioSession::setActive(bool) { ++activationRequests_; }

AudioSession::Source AudioSession::source() const {
  std::lock_guard lock(mutex_);
  return connection_ ? Source::Mixer : Source::InProcess;
}

void AudioSession::useInProcessVolume() { useMixer(nullptr); }

void AudioSession::useMixer(std::shared_ptr<Mixer> mixer) {
  std::lock_guard observersLock(observers_->mutex);
  stopWatching();
  {
    std::lock_guard lock(mutex_);
    mixer_ = std::move(mixer);
    connection_.reset();
  }
  if (observers_->count > 0) startWatching();
}

void AudioSession::setSimulatedOutputVolume(float volume) {
  if (std::isnan(volume)) return;
  volume = std::clamp(volume, 0.0f, 1.0f);
  std::lock_guard lock(mutex_);
  if (connection_ || volume == shown_) return;
  shown_ = volume;
  report(volume);
}

std::size_t AudioSession::outputVolumeObservers() const {
  std::lock_guard lock(observers_->mutex);
  return observers_->count;
}

void AudioSession::flushReports() {
  queue_.sync([] {});
}

// The live connection, connecting first when there is none; null without a mixer or when it
// cannot be reached.
std::shared_ptr<MixerConnection> AudioSession::liveConnection() {
  {
    std::lock_guard lock(mutex_);
    if (connection_ || !mixer_) return connection_;
  }
  std::lock_guard connecting(connectMutex_);
  std::shared_ptr<Mixer> mixer;
  {
    std::lock_guard lock(mutex_);
    if (connection_ || !mixer_) return connection_;
    mixer = mixer_;
  }
  std::shared_ptr<MixerConnection> fresh = mixer->connect();
  if (!fresh) return nullptr;
  {
    std::lock_guard lock(mutex_);
    if (mixer_ != mixer) return nullptr;  // replaced meanwhile
    connection_ = fresh;
  }
  watcherWake_.notify_all();
  return fresh;
}

bool AudioSession::readFrom(const std::shared_ptr<MixerConnection>& connection) {
  if (auto volume = connection->read()) {
    show(*volume);
    return true;
  }
  drop(connection);
  return false;
}

// The shown volume stays at the last good reading.
void AudioSession::drop(const std::shared_ptr<MixerConnection>& connection) {
  std::lock_guard lock(mutex_);
  if (connection_ == connection) connection_.reset();
}

void AudioSession::show(float volume) {
  std::lock_guard lock(mutex_);
  if (volume == shown_) return;
  shown_ = volume;
  report(volume);
}

// Called with mutex_ held, so that reports leave in the order the values were shown.
void AudioSession::report(float volume) {
  queue_.async([this, volume, change = ++changes_] {
    reportedChange_ = change;
    volume_.set(volume);
  });
}

// Called with the observers' mutex held.
void AudioSession::startWatching() {
  std::lock_guard lock(mutex_);
  if (!mixer_ || watcher_.joinable()) return;
  stopWatcher_ = false;
  watcher_ = std::thread([this] { watch(); });
}

// Called with the observers' mutex held (or once the session is going); never on the watcher.
void AudioSession::stopWatching() {
  std::thread watcher;
  std::shared_ptr<MixerConnection> watched;
  {
    std::lock_guard lock(mutex_);
    stopWatcher_ = true;
    watcher = std::move(watcher_);
    watched = watched_;
  }
  watcherWake_.notify_all();
  if (watched) watched->wake();
  if (watcher.joinable()) watcher.join();
}

void AudioSession::watch() {
  platform::setCurrentThreadName(kWatcherThreadName);
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopWatcher_) return;
    }
    // Reads after every wake, so that a change, a reconnection or a failure shows at once.
    auto connection = liveConnection();
    if (connection) readFrom(connection);
    {
      std::unique_lock lock(mutex_);
      if (stopWatcher_) return;
      if (!connection || connection_ != connection) {
        // No mixer to be reached now: try again after a while, or as soon as a reader connects.
        watcherWake_.wait_for(lock, retryInterval_,
                              [&] { return stopWatcher_ || (connection_ && connection_ != connection); });
        continue;
      }
      watched_ = connection;
    }
    const auto result = connection->waitForChange();
    {
      std::lock_guard lock(mutex_);
      watched_.reset();
    }
    if (result == MixerConnection::Wait::Failed) drop(connection);
  }
}

}  // namespace audio
