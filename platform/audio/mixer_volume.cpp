/*
 * Opens an ALSA mixer on a device, finds its "Master" simple element with a playback volume, and
 * reports that volume as a 0-1 share of the element's raw range. open() builds the object only
 * when every setup step succeeds, and closes the mixer handle on any failure. One mutex guards the
 * mixer handle and the failed_ and watching_ flags, which read() on any thread and the watcher
 * thread both use. startWatching() creates an eventfd and runs watch(), which polls that eventfd
 * together with the mixer's descriptors; stopWatching() writes to the eventfd, joins the thread,
 * then closes the descriptor. failed_ is never cleared, so after a failure every read answers
 * nothing.
 */
#include "platform/audio/mixer_volume.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/thread_name.h"

namespace audio {
namespace {

constexpr const char* kWatcherThreadName = "audio.mixer";

// alsa-lib prints every failed lookup to stderr; a machine without a card is a normal case here.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaErrors() {
  static std::once_flag once;
  // The error handler is process-wide, and call_once installs it a single time even when open()
  // runs on several threads at once.
  std::call_once(once, [] { snd_lib_error_set_handler(ignoreAlsaError); });
}

}  // namespace

std::unique_ptr<MixerVolume> MixerVolume::open(const std::string& device) {
  silenceAlsaErrors();
  snd_mixer_t* mixer = nullptr;
  if (snd_mixer_open(&mixer, 0) < 0) return nullptr;
  // Every early return after snd_mixer_open has succeeded goes through this, so the handle is
  // closed on each failed step.
  auto fail = [mixer]() -> std::unique_ptr<MixerVolume> {
    snd_mixer_close(mixer);
    return nullptr;
  };
  if (snd_mixer_attach(mixer, device.c_str()) < 0) return fail();
  // Reads must never wait for an event that is not there.
  snd_hctl_t* hctl = nullptr;
  if (snd_mixer_get_hctl(mixer, device.c_str(), &hctl) < 0 || snd_hctl_nonblock(hctl, 1) < 0) return fail();
  if (snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) return fail();

  snd_mixer_selem_id_t* id = nullptr;
  // The id lives on open()'s stack and is only used for the lookup just below.
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_selem_id_set_name(id, kMasterControl);
  snd_mixer_elem_t* master = snd_mixer_find_selem(mixer, id);
  if (!master || !snd_mixer_selem_has_playback_volume(master)) return fail();
  long minimum = 0;
  long maximum = 0;
  // An empty or inverted range is rejected here, so readLocked() never divides by zero or by a
  // negative span.
  if (snd_mixer_selem_get_playback_volume_range(master, &minimum, &maximum) < 0 || maximum <= minimum) return fail();
  return std::unique_ptr<MixerVolume>(new MixerVolume(mixer, master, minimum, maximum));
}

MixerVolume::MixerVolume(snd_mixer_t* mixer, snd_mixer_elem_t* master, long minimum, long maximum)
    : mixer_(mixer), master_(master), minimum_(minimum), maximum_(maximum) {}

MixerVolume::~MixerVolume() {
  stopWatching();
  snd_mixer_close(mixer_);
}

std::optional<float> MixerVolume::read() {
  std::lock_guard lock(mutex_);
  // While the watcher runs it takes the events itself; taking them here could swallow a change
  // before the watcher sees it.
  if (!failed_ && !watching_ && snd_mixer_handle_events(mixer_) < 0) failed_ = true;
  return readLocked();
}

std::optional<float> MixerVolume::readLocked() {
  if (failed_) return std::nullopt;
  long value = 0;
  if (snd_mixer_selem_get_playback_volume(master_, SND_MIXER_SCHN_MONO, &value) < 0) {
    failed_ = true;
    return std::nullopt;
  }
  // For example, with a range of 0..65536 and a value of 32768 the share is 0.5. The clamp pulls a
  // value outside the range back into 0..1.
  const double share = static_cast<double>(value - minimum_) / static_cast<double>(maximum_ - minimum_);
  return static_cast<float>(std::clamp(share, 0.0, 1.0));
}

void MixerVolume::startWatching(std::function<void(float)> onChange, std::function<void()> onFailure) {
  std::lock_guard lock(mutex_);
  if (watching_ || failed_) return;
  // Each watching session gets its own descriptor. Writing to it is the only way stopWatching()
  // can break the watcher out of its blocking poll.
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    failed_ = true;
    return;
  }
  watching_ = true;
  // wakeFd is captured by value, so the thread keeps polling the descriptor it started with after
  // stopWatching() has reset wakeFd_ to -1.
  watcher_ = std::thread([this, wakeFd = wakeFd_, onChange = std::move(onChange), onFailure = std::move(onFailure)]() mutable {
    watch(wakeFd, std::move(onChange), std::move(onFailure));
  });
}

void MixerVolume::stopWatching() {
  std::thread watcher;
  int wakeFd = -1;
  {
    std::lock_guard lock(mutex_);
    watching_ = false;
    watcher = std::move(watcher_);
    wakeFd = std::exchange(wakeFd_, -1);
  }
  // A second call, or a call when watching never started (as from the destructor), finds -1 here
  // and does nothing.
  if (wakeFd < 0) return;
  const std::uint64_t one = 1;
  // Writing 1 makes the eventfd readable, so poll() in watch() returns with events on fds[0].
  [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
  // The descriptor is closed only after the join, so the watcher never polls a closed descriptor.
  if (watcher.joinable()) watcher.join();
  ::close(wakeFd);
}

void MixerVolume::watch(int wakeFd, std::function<void(float)> onChange, std::function<void()> onFailure) {
  platform::setCurrentThreadName(kWatcherThreadName);
  std::vector<pollfd> fds;
  std::optional<float> last;
  {
    std::lock_guard lock(mutex_);
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    if (count > 0) {
      // Slot 0 is reserved for the wake descriptor and the mixer's descriptors start at index 1.
      // For example, a count of 2 gives 3 entries.
      fds.resize(static_cast<std::size_t>(count) + 1);
      if (snd_mixer_poll_descriptors(mixer_, fds.data() + 1, static_cast<unsigned>(count)) != count) fds.clear();
    }
    // With no descriptors the watcher cannot wait. Marking failed_ makes readLocked() answer
    // nothing, and onFailure runs.
    if (fds.empty()) failed_ = true;
    last = readLocked();
  }
  if (!last) {
    onFailure();
    return;
  }
  fds[0] = pollfd{wakeFd, POLLIN, 0};
  for (;;) {
    // A poll error other than EINTR marks the mixer failed and falls through, so the read below
    // answers nothing and onFailure is called.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      std::lock_guard lock(mutex_);
      failed_ = true;
    } else if (fds[0].revents != 0) {
      return;
    }
    std::optional<float> reading;
    {
      std::lock_guard lock(mutex_);
      unsigned short revents = 0;
      if (failed_ ||
          snd_mixer_poll_descriptors_revents(mixer_, fds.data() + 1, static_cast<unsigned>(fds.size() - 1), &revents) < 0 ||
          (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 || snd_mixer_handle_events(mixer_) < 0) {
        failed_ = true;
      }
      reading = readLocked();
    }
    if (!reading) {
      onFailure();
      return;
    }
    // last starts as the first reading, so an event that leaves the volume unchanged reports
    // nothing.
    if (*reading != *last) {
      last = reading;
      // The callback runs with mutex_ released, so it may call read() without deadlocking.
      onChange(*reading);
    }
  }
}

}  // namespace audio
