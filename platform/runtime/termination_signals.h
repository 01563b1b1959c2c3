#pragma once

// Turns SIGINT and SIGTERM into a call on a thread of its own, so that the application loop can
// end in order instead of being killed. Make it on the main thread before any other thread
// starts: it blocks both signals in the calling thread, whose later threads inherit the mask, and
// reads them from a signalfd. Its end stops the thread and restores the mask.

#include <csignal>
#include <functional>
#include <thread>

namespace runtime {

class TerminationSignals {
 public:
  // Runs on the watching thread, once per signal received.
  using Handler = std::function<void(int signal)>;

  explicit TerminationSignals(Handler handler);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the signals could not be watched (they then keep their default action).
  bool isWatching() const { return signalFd_ >= 0; }

 private:
  void watch();

  Handler handler_;
  sigset_t previousMask_;
  int signalFd_ = -1;
  int stopFd_ = -1;
  std::thread thread_;
};

}  // namespace runtime
