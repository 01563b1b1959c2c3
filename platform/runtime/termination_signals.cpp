/*
 * Blocks SIGINT and SIGTERM in the constructing thread and reads them from a signalfd on a watcher
 * thread. That thread also polls an eventfd used to stop it, and calls the handler once for each
 * complete signal record it reads. If any setup step fails, it closes whatever it opened, restores
 * the mask and starts no thread, so isWatching reports false. The destructor wakes the watcher
 * through the eventfd, joins it, closes both descriptors and restores the mask.
 */
#include "platform/runtime/termination_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/base/thread_name.h"

namespace runtime {

TerminationSignals::TerminationSignals(Handler handler) : handler_(std::move(handler)) {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  // The signals must be blocked before the signalfd is made, so they wait to be read instead of
  // taking their default action. If blocking fails, both descriptors stay at -1.
  if (pthread_sigmask(SIG_BLOCK, &mask, &previousMask_) != 0) return;
  signalFd_ = signalfd(-1, &mask, SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (signalFd_ < 0 || stopFd_ < 0) {
    if (signalFd_ >= 0) close(signalFd_);
    if (stopFd_ >= 0) close(stopFd_);
    // Both descriptors are reset to -1 so isWatching is false and the destructor does nothing.
    signalFd_ = stopFd_ = -1;
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    return;
  }
  // The thread is started last, so watch always sees both descriptors already open.
  thread_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals() {
  if (!isWatching()) return;
  std::uint64_t one = 1;
  // Retries only when interrupted. Adding to the eventfd counter makes it readable, which wakes
  // the watcher's poll.
  while (write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  thread_.join();
  close(signalFd_);
  close(stopFd_);
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void TerminationSignals::watch() {
  platform::setCurrentThreadName("signals");
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop request is checked first, so a signal that arrives together with it is not passed
    // to the handler.
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info;
      // A short or failed read is skipped, and polling goes on.
      if (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        handler_(static_cast<int>(info.ssi_signo));
      }
    }
  }
}

}  // namespace runtime
