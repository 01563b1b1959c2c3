/*
 * Starts a pulseaudio child in a fresh temporary folder that holds its startup script, an ALSA
 * configuration and a client configuration, and points this process's environment at them.
 * launch() spawns the server with its output on a pipe and reads the log until the ready line
 * appears. It then hands the pipe to logReader_, which appends to log_ under logMutex_ until the
 * pipe reaches end of file. stop() terminates and reaps the child before joining the reader,
 * because the reader ends only at end of file. restart() reuses the same folder and socket path,
 * so the environment set in start() stays valid.
 */
#include "platform/audio/testing/private_sound_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

// currentEnvironment() copies this array, which includes the variables start() sets.
extern char** environ;

namespace audio::testing {

namespace {

// This is matched anywhere in the accumulated log, so a line split across two reads is still
// found.
constexpr const char* kReadyLine = "Daemon startup complete.";
// The timeout applies to each poll, not to the whole startup, so each chunk of output restarts the
// wait.
constexpr int kStartupTimeoutMs = 20000;

// Runs a program found on PATH with the given environment, its output joined to `outputFd` (or
// dropped); answers its pid, or -1.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int outputFd) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdin is always /dev/null.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    // dup2 onto 1 and 2 gives the child the pipe as stdout and stderr. The new descriptors do not
    // carry the pipe's close-on-exec flag.
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp reports failure through its return value rather than errno. A failure is mapped
  // to -1.
  return error == 0 ? pid : -1;
}

int waitForExit(pid_t pid) {
  int status = 0;
  // waitpid is retried on EINTR so the child is always reaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace

std::unique_ptr<PrivateSoundServer> PrivateSoundServer::start(std::string& whyNot) {
  std::unique_ptr<PrivateSoundServer> server(new PrivateSoundServer());
  std::string pattern = (std::filesystem::temp_directory_path() / "morvasel-sound.XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, which is why it is given the string's own mutable
  // buffer.
  if (!mkdtemp(pattern.data())) {
    whyNot = "no temporary folder";
    return nullptr;
  }
  server->folder_ = pattern;
  const auto& folder = server->folder_;
  std::filesystem::create_directories(folder / "run");
  std::filesystem::create_directories(folder / "home");
  ::chmod((folder / "run").c_str(), 0700);
  const auto socket = folder / "run" / "native";
  // The script creates the null sink, makes it the default, and opens a unix socket at run/native
  // with anonymous authentication.
  std::ofstream(folder / "server.pa") << "load-module module-null-sink sink_name=" << kSinkName << "\n"
                                      << "set-default-sink " << kSinkName << "\n"
                                      << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                                      << socket.string() << "\n";
  std::ofstream(folder / "asound.conf") << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
  std::ofstream(folder / "client.conf") << "autospawn = no\n";
  // This process's clients: alsa-lib reads ALSA_CONFIG_PATH when it next loads its configuration.
  ::setenv("ALSA_CONFIG_PATH", (folder / "asound.conf").c_str(), 1);
  ::setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
  ::setenv("PULSE_CLIENTCONFIG", (folder / "client.conf").c_str(), 1);
  // On failure the server object is destroyed here, and its destructor removes the folder.
  if (!server->launch(whyNot)) return nullptr;
  return server;
}

PrivateSoundServer::~PrivateSoundServer() {
  stop();
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
}

std::vector<std::string> PrivateSoundServer::environment() const {
  // The server gets only HOME, XDG_RUNTIME_DIR and PATH. The PULSE_* and ALSA variables set for
  // this process are not passed to it.
  std::vector<std::string> entries{"HOME=" + (folder_ / "home").string(), "XDG_RUNTIME_DIR=" + (folder_ / "run").string()};
  if (const char* path = ::getenv("PATH")) entries.push_back(std::string("PATH=") + path);
  return entries;
}

bool PrivateSoundServer::launch(std::string& whyNot) {
  int fds[2];
  // O_CLOEXEC keeps the read end out of the child. Closing the write end in the parent right after
  // the spawn lets the reads see end of file once the server exits.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    whyNot = "no pipe";
    return false;
  }
  // It runs in the foreground, loads only the script in the folder, never exits when idle, and
  // logs to stderr, which is the pipe.
  pid_ = spawn({"pulseaudio", "-n", "-F", (folder_ / "server.pa").string(), "--daemonize=no", "--use-pid-file=no",
                "--exit-idle-time=-1", "--realtime=no", "--high-priority=no", "--log-target=stderr",
                "--log-level=info"},
               environment(), fds[1]);
  ::close(fds[1]);
  if (pid_ < 0) {
    ::close(fds[0]);
    whyNot = "pulseaudio cannot be run (is the pulseaudio package installed?)";
    return false;
  }
  // Reads the log until the server says it is ready, it ends, or it takes too long.
  std::string seen;
  bool ready = false;
  char buffer[4096];
  pollfd readable{fds[0], POLLIN, 0};
  while (!ready) {
    const int polled = ::poll(&readable, 1, kStartupTimeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    // A poll error or a timeout (poll returns 0) ends the wait as not ready.
    if (polled <= 0) break;
    const auto count = ::read(fds[0], buffer, sizeof buffer);
    // A read of 0 means the server closed its output, usually because it exited.
    if (count <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(count));
    ready = seen.find(kReadyLine) != std::string::npos;
  }
  {
    std::lock_guard lock(logMutex_);
    log_ = seen;
  }
  if (!ready) {
    ::kill(pid_, SIGKILL);
    waitForExit(pid_);
    pid_ = -1;
    ::close(fds[0]);
    // Only the last 600 characters are kept. For example, a 1000-character log is reported from
    // character 400 on.
    whyNot = "pulseaudio did not start: " + seen.substr(seen.size() > 600 ? seen.size() - 600 : 0);
    return false;
  }
  // The reader thread takes ownership of the read end and closes it when it finishes.
  logReader_ = std::thread([this, fd = fds[0]] {
    char chunk[4096];
    for (;;) {
      const auto count = ::read(fd, chunk, sizeof chunk);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      std::lock_guard lock(logMutex_);
      log_.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(fd);
  });
  return true;
}

void PrivateSoundServer::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // The child is reaped after SIGTERM, so its end of the pipe closes and the reader sees end of
    // file.
    waitForExit(pid_);
    pid_ = -1;
  }
  // The join comes only after the child has ended, because the reader blocks until end of file.
  if (logReader_.joinable()) logReader_.join();
}

bool PrivateSoundServer::restart(std::string& whyNot) {
  stop();
  return launch(whyNot);
}

bool PrivateSoundServer::setSinkVolume(const std::string& volume) {
  // The copied environment includes PULSE_SERVER, so pactl reaches the private server. Its output
  // is dropped.
  const pid_t pid = spawn({"pactl", "set-sink-volume", kSinkName, volume}, currentEnvironment(), -1);
  // Success requires both a started process and an exit status of 0.
  return pid > 0 && waitForExit(pid) == 0;
}

std::string PrivateSoundServer::log() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

}  // namespace audio::testing
