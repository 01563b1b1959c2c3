#pragma once

// Test helper: a PulseAudio server of the test's own, with one null sink, in a temporary folder
// (its own runtime folder and home), and this process's ALSA and PulseAudio clients pointed at it:
// ALSA_CONFIG_PATH names a private configuration whose default PCM and control are the pulse
// plugin, PULSE_SERVER its socket, PULSE_CLIENTCONFIG a client configuration that never spawns a
// server. Start it before anything in the process uses ALSA. The server is a child process, ended
// and reaped by stop() or at destruction; a server that cannot start is reported, not fatal.
//
// Threads: the test thread; a thread of its own drains the server's log.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audio::testing {

class PrivateSoundServer {
 public:
  static constexpr const char* kSinkName = "morvasel_null";

  // The running server, or null with the reason in `whyNot`.
  static std::unique_ptr<PrivateSoundServer> start(std::string& whyNot);
  ~PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // Runs `pactl set-sink-volume` on the null sink, as a user's volume keys would; true on success.
  bool setSinkVolume(const std::string& volume);
  // Ends the server and waits for it; restart() starts it again in the same folder.
  void stop();
  bool restart(std::string& whyNot);
  bool isRunning() const { return pid_ > 0; }
  // What the server has logged so far.
  std::string log() const;

 private:
  PrivateSoundServer() = default;
  bool launch(std::string& whyNot);
  std::vector<std::string> environment() const;

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  std::thread logReader_;
  mutable std::mutex logMutex_;
  std::string log_;
};

}  // namespace audio::testing
