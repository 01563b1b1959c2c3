/*
 * Runs an executable as a child process with the given arguments and the parent's environment. It
 * collects everything the child writes to standard output and error, plus its exit status. The
 * path is used as given, with no PATH search. When a pipe or the spawn fails, status stays -1.
 */
#include "host/e2e/host_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace e2e {

HostRun runHost(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
  HostRun run;
  std::vector<std::string> words{executable.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int out[2];
  int err[2];
  // Close-on-exec keeps the pipe ends out of the child; the dup2 copies onto 1 and 2 do not carry
  // the flag, so only those survive.
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write ends, or read would never see end of file after the child exits.
  close(out[1]);
  close(err[1]);

  // Both streams at once, so that a full pipe on one cannot stall the host.
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open = spawned ? 2 : 0;
  char buffer[4096];
  while (open > 0) {
    if (poll(streams, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      const ssize_t count = read(streams[i].fd, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      // Zero is end of file; an error also retires the stream, and fd -1 makes poll skip it.
      if (count <= 0) {
        streams[i].fd = -1;
        --open;
      } else {
        texts[i]->append(buffer, static_cast<std::size_t>(count));
      }
    }
  }
  close(out[0]);
  close(err[0]);
  if (spawned) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

}  // namespace e2e
