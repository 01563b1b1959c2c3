/*
 * Connects to an ALSA mixer's named playback control at index 0 and turns its setting into a
 * slider value, while a waiting thread polls the mixer's descriptors together with an eventfd.
 * connect opens, attaches, loads and finds the element, then builds a connection whose first read
 * must succeed. read handles pending events and reads under the mutex; waitForChange copies the
 * descriptors under the mutex and polls without it, and wake writes to the eventfd to end a wait
 * early. Any failure sets failed_, after which reads return nothing and waits report Failed.
 */
#include "platform/audio/alsa_mixer.h"

#include <alsa/asoundlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/audio/volume_mapping.h"

namespace audio {

namespace {

// alsa-lib prints every failed lookup to stderr; a machine without a card is a normal case here.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// call_once installs the silent handler a single time, however many connections are made and from
// whatever threads.
void silenceAlsaErrors() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(ignoreAlsaError); });
}

}  // namespace

std::unique_ptr<MixerConnection> AlsaMixer::connect() {
  silenceAlsaErrors();
  snd_mixer_t* mixer = nullptr;
  if (snd_mixer_open(&mixer, 0) < 0) return nullptr;
  // Every failure after open closes the mixer before returning null; once the connection object
  // exists, its destructor does that instead.
  auto fail = [mixer]() -> std::unique_ptr<MixerConnection> {
    snd_mixer_close(mixer);
    return nullptr;
  };
  if (snd_mixer_attach(mixer, device_.c_str()) < 0) return fail();
  // Reads must never wait for an event that is not there.
  snd_hctl_t* hctl = nullptr;
  if (snd_mixer_get_hctl(mixer, device_.c_str(), &hctl) < 0 || snd_hctl_nonblock(hctl, 1) < 0) return fail();
  if (snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) return fail();

  snd_mixer_selem_id_t* id = nullptr;
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_selem_id_set_name(id, kMasterControl);
  snd_mixer_elem_t* master = snd_mixer_find_selem(mixer, id);
  if (!master || !snd_mixer_selem_has_playback_volume(master)) return fail();

  const int count = snd_mixer_poll_descriptors_count(mixer);
  if (count <= 0) return fail();
  std::vector<pollfd> fds(static_cast<std::size_t>(count));
  if (snd_mixer_poll_descriptors(mixer, fds.data(), static_cast<unsigned>(count)) != count) return fail();
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) return fail();
  std::unique_ptr<AlsaMixerConnection> connection(new AlsaMixerConnection(mixer, master, std::move(fds), wakeFd));
  // If the first read fails the connection is dropped, and its destructor closes the mixer and the
  // eventfd.
  if (!connection->read()) return nullptr;
  return connection;
}

AlsaMixerConnection::AlsaMixerConnection(snd_mixer_t* mixer, snd_mixer_elem_t* master, std::vector<pollfd> fds,
                                         int wakeFd)
    : mixer_(mixer), master_(master), fds_(std::move(fds)), wakeFd_(wakeFd) {}

AlsaMixerConnection::~AlsaMixerConnection() {
  snd_mixer_close(mixer_);
  ::close(wakeFd_);
}

std::optional<float> AlsaMixerConnection::read() {
  std::lock_guard lock(mutex_);
  // Takes the pending events first, so that the element holds the control's present setting.
  if (!failed_ && snd_mixer_handle_events(mixer_) < 0) failed_ = true;
  return readLocked();
}

// The highest channel, as a desktop slider shows a balanced control's one value.
std::optional<float> AlsaMixerConnection::readLocked() {
  if (failed_) return std::nullopt;
  long minimum = 0;
  long maximum = 0;
  if (snd_mixer_selem_get_playback_volume_range(master_, &minimum, &maximum) < 0 || maximum <= minimum) {
    failed_ = true;
    return std::nullopt;
  }
  std::optional<long> value;
  // Channels with no playback volume, or whose read fails, are skipped; for a left channel at 40
  // and a right channel at 60 the value is 60.
  for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
    const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
    long setting = 0;
    if (!snd_mixer_selem_has_playback_channel(master_, id) ||
        snd_mixer_selem_get_playback_volume(master_, id, &setting) < 0) {
      continue;
    }
    value = value ? std::max(*value, setting) : setting;
  }
  if (!value) {
    failed_ = true;
    return std::nullopt;
  }
  long minimumDb = 0;
  long maximumDb = 0;
  long valueDb = 0;
  // The dB scale is used when the element gives a valid dB range and converts the value; otherwise
  // the raw steps are mapped.
  if (snd_mixer_selem_get_playback_dB_range(master_, &minimumDb, &maximumDb) == 0 && minimumDb < maximumDb &&
      snd_mixer_selem_ask_playback_vol_dB(master_, *value, &valueDb) == 0) {
    return sliderFromCentibels(valueDb, minimumDb, maximumDb);
  }
  return sliderFromSteps(*value, minimum, maximum);
}

MixerConnection::Wait AlsaMixerConnection::waitForChange() {
  std::vector<pollfd> fds;
  {
    std::lock_guard lock(mutex_);
    if (failed_) return Wait::Failed;
    fds.reserve(fds_.size() + 1);
    // The eventfd goes first, so fds[0] tells a wake apart from mixer activity, and the mixer
    // descriptors start at index 1.
    fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    fds.insert(fds.end(), fds_.begin(), fds_.end());
  }
  // Without the lock: reads go on while this waits.
  while (::poll(fds.data(), fds.size(), -1) < 0) {
    if (errno == EINTR) continue;
    std::lock_guard lock(mutex_);
    failed_ = true;
    return Wait::Failed;
  }
  // A wake takes priority even if mixer descriptors are also ready; reading the eventfd resets its
  // counter, so the next poll does not return at once.
  if (fds[0].revents != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] auto drained = ::read(wakeFd_, &count, sizeof count);
    return Wait::Woken;
  }
  std::lock_guard lock(mutex_);
  unsigned short revents = 0;
  // alsa-lib decodes revents from the mixer descriptors only; an error, hangup or invalid
  // descriptor marks the connection failed.
  if (failed_ ||
      snd_mixer_poll_descriptors_revents(mixer_, fds.data() + 1, static_cast<unsigned>(fds.size() - 1), &revents) < 0 ||
      (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    failed_ = true;
    return Wait::Failed;
  }
  return Wait::Changed;
}

void AlsaMixerConnection::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace audio
