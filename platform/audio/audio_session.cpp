#include "platform/audio/audio_session.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/shared_instances.h"

namespace audio {

AudioSession::AudioSession(const std::string& mixerDevice) : mixer_(MixerVolume::open(mixerDevice)) {
  mixerLive_.store(mixer_ != nullptr);
  observers_->stopWatching = [this] {
    if (mixer_) mixer_->stopWatching();
  };
}

AudioSession::~AudioSession() {
  // A token ending on another thread right now must not reach the mixer once it is gone.
  {
    std::lock_guard lock(observers_->mutex);
    observers_->stopWatching = nullptr;
  }
  if (mixer_) mixer_->stopWatching();
}

AudioSession& AudioSession::sharedInstance() { return platform::SharedInstances::get<AudioSession>(); }

float AudioSession::outputVolume() const {
  if (mixerLive_.load()) {
    if (auto volume = mixer_->read()) return *volume;
    mixerLive_.store(false);
  }
  return inProcessVolume_.load();
}

foundation::Observation AudioSession::observeOutputVolume(foundation::ObservingOptions options, VolumeCallback callback) {
  using foundation::ObservingOptions;
  const bool wantsNew = contains(options, ObservingOptions::New);
  if (contains(options, ObservingOptions::Initial)) {
    foundation::ObservedChange<float> initial;
    if (wantsNew) initial.newValue = outputVolume();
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
    if (++observers_->count == 1) startWatchingMixer();
  }
  return foundation::Observation([weakObservers = std::weak_ptr<Observers>(observers_), inner = std::move(inner)] {
    inner->invalidate();
    auto observers = weakObservers.lock();
    if (!observers) return;
    std::lock_guard lock(observers->mutex);
    if (--observers->count == 0 && observers->stopWatching) observers->stopWatching();
  });
}

void AudioSession::setCategory(const std::string&) { ++configurationRequests_; }
void AudioSession::setMode(const std::string&) { ++configurationRequests_; }
void AudioSession::setActive(bool) { ++activationRequests_; }

AudioSession::Source AudioSession::source() const { return mixerLive_.load() ? Source::Mixer : Source::InProcess; }

void AudioSession::useInProcessVolume() {
  mixerLive_.store(false);
  std::lock_guard lock(observers_->mutex);
  if (mixer_) mixer_->stopWatching();
}

void AudioSession::setSimulatedOutputVolume(float volume) {
  if (std::isnan(volume)) return;
  volume = std::clamp(volume, 0.0f, 1.0f);
  inProcessVolume_.store(volume);
  if (!mixerLive_.load()) report(volume);
}

std::size_t AudioSession::outputVolumeObservers() const {
  std::lock_guard lock(observers_->mutex);
  return observers_->count;
}

void AudioSession::flushReports() {
  queue_.sync([] {});
}

void AudioSession::report(float volume) {
  queue_.async([this, volume, change = ++changes_] {
    reportedChange_ = change;
    volume_.set(volume);
  });
}

// Called with the observers' mutex held.
void AudioSession::startWatchingMixer() {
  if (!mixerLive_.load()) return;
  mixer_->startWatching([this](float volume) { report(volume); }, [this] { mixerLive_.store(false); });
}

}  // namespace audio
