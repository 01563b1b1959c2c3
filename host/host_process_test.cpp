// Runs the host executable as the operating system would, headless, and reads what it prints.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/testing/temp_folder.h"

// Passed to posix_spawn so the host runs with the test's own environment.
extern char** environ;

namespace {

// Owns one spawned host and the read end of a pipe carrying its standard output; text_ keeps
// everything read so far, so each search also covers text from earlier reads.
class HostProcess {
 public:
  explicit HostProcess(std::vector<std::string> arguments) {
    // The executable becomes argv[0]; the char pointers point into `arguments`, which lives until
    // posix_spawn has used them.
    arguments.insert(arguments.begin(), MORVASEL_HOST_EXECUTABLE);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child, except the write end that dup2 places
    // on its standard output; if the pipe fails, pid_ and output_ stay -1 and started() is false.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or read() would never see end-of-file
    // after the host exits.
    close(out[1]);
    output_ = out[0];
  }
  // Kills and reaps a host that is still running, so a failed assertion leaves neither a running
  // process nor a zombie.
  ~HostProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  bool started() const { return pid_ > 0; }
  // Reads until the text has been printed or the output ends.
  bool waitForOutput(const std::string& text) {
    char buffer[4096];
    while (text_.find(text) == std::string::npos) {
      ssize_t count = read(output_, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      text_.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }
  // Reads everything and waits for the exit; the exit status, or -1 when it did not exit normally.
  int wait() {
    // Searching for a NUL byte, which the host's text output is not expected to contain, keeps
    // reading until end-of-file.
    waitForOutput(std::string(1, '\0'));
    int status = 0;
    waitpid(pid_, &status, 0);
    // The host is reaped, so the destructor must not signal this pid.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void signal(int number) { kill(pid_, number); }
  const std::string& output() const { return text_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string text_;
};

class HostProcessTest : public ::testing::Test {
 protected:
  std::string resources() const {
    return std::filesystem::path(MORVASEL_HOST_EXECUTABLE).parent_path() / "Resources" / "main.jsbundle";
  }

  // Passed as --data-container, so each test's run writes into its own fresh folder.
  platform::testing::TempFolder container_;
};

TEST_F(HostProcessTest, HeadlessRunLaunchesMainOnTheEmbeddedBundleAndExitsWithZero) {
  HostProcess host({"--headless", "--data-container", container_.path().string(), "--open-url", "morvasel://hello",
                    "--continue-activity", "https://example.com/page"});
  ASSERT_TRUE(host.started());
  EXPECT_EQ(host.wait(), 0);
  const auto& output = host.output();
  auto launched = output.find("runtime: started \"main\" with the bundle file://" + resources());
  auto opened = output.find("application: opened morvasel://hello (handled)");
  auto continued = output.find("application: continued https://example.com/page (handled)");
  EXPECT_NE(launched, std::string::npos) << output;
  EXPECT_NE(opened, std::string::npos) << output;
  EXPECT_NE(continued, std::string::npos) << output;
  // The positions in the output fix the order: launch first, then the opened URL, then the
  // continued activity.
  EXPECT_LT(launched, opened) << output;
  EXPECT_LT(opened, continued) << output;
}

TEST_F(HostProcessTest, UpdateClientsLaunchBundleTakesPrecedence) {
  auto updates = container_.path() / "updates";
  std::filesystem::create_directories(updates);
  // A bundle the engine runs: the smallest one that registers the entry component.
  const std::string bundle = "morvasel.registerComponent('main', () => {});";
  { std::ofstream(updates / "launch.jsbundle") << bundle; }
  // The launch.jsbundle written under updates is expected to win over the embedded Resources
  // bundle.
  HostProcess host({"--headless", "--data-container", container_.path().string()});
  ASSERT_TRUE(host.started());
  EXPECT_EQ(host.wait(), 0);
  EXPECT_NE(host.output().find("runtime: showing the launch screen"), std::string::npos) << host.output();
  // The expected line ends with the bundle's size, here the byte length of the one-line script.
  EXPECT_NE(host.output().find("runtime: started \"main\" with the bundle file://" + (updates / "launch.jsbundle").string() +
                               " (" + std::to_string(bundle.size()) + " bytes)"),
            std::string::npos)
      << host.output();
}

TEST_F(HostProcessTest, TerminationSignalEndsTheLoopInOrderWithZero) {
  for (int number : {SIGTERM, SIGINT}) {
    // --run-for 600 keeps the host running, so the exit that is observed comes from the signal.
    HostProcess host({"--headless", "--run-for", "600", "--data-container", container_.path().string()});
    ASSERT_TRUE(host.started());
    // Signalling only after the launch line appears means the signal reaches a running loop rather
    // than start-up.
    ASSERT_TRUE(host.waitForOutput("runtime: started \"main\"")) << host.output();
    host.signal(number);
    EXPECT_EQ(host.wait(), 0) << number;
  }
}

TEST_F(HostProcessTest, MalformedOptionIsAUsageError) {
  HostProcess host({"--headless", "--run-for", "soon", "--data-container", container_.path().string()});
  ASSERT_TRUE(host.started());
  // 64 is the sysexits usage-error code, expected for a --run-for value that is not a number.
  EXPECT_EQ(host.wait(), 64);
}

}  // namespace
