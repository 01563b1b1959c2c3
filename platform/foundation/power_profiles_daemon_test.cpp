// power-profiles-daemon over a private system bus: a dbus-daemon of the test's own, and a stand-in
// daemon in this process that owns the daemon's name and answers its ActiveProfile property.

#include "platform/foundation/power_profiles_daemon.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/testing/temp_folder.h"
#include "platform/foundation/power_profile.h"

namespace foundation {
namespace {

// A dbus-daemon with a policy that lets anyone own and call anything, on a socket in a temporary
// folder; ended and reaped at destruction.
class PrivateBus {
 public:
  // Writes a system-type bus configuration that listens on a socket in the folder. It then spawns
  // dbus-daemon in the foreground with an empty environment and reads the address the daemon
  // prints on descriptor 3.
  PrivateBus() {
    std::ofstream(folder_.path() / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>system</type><listen>unix:path="
        << (folder_.path() / "bus").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
           "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
    int fds[2];
    // Without a pipe nothing is spawned and the address stays empty, which makes the fixture skip
    // its tests.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string config = "--config-file=" + (folder_.path() / "bus.conf").string();
    const char* argv[] = {"dbus-daemon", config.c_str(), "--nofork", "--nopidfile", "--print-address=3", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 gives the child a descriptor 3 without close-on-exec, while both original pipe ends
    // close at exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* envp[] = {nullptr};
    // If the spawn fails, pid_ is -1, so the read loop does not run and the destructor signals
    // nothing.
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), envp) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The address is printed once the bus listens.
    char buffer[512];
    // The write end was closed in the parent, so read returns 0 if the daemon exits without
    // printing.
    std::string printed;
    pollfd readable{fds[0], POLLIN, 0};
    // Reads until a newline arrives, the pipe closes, or ten seconds pass with nothing to read.
    while (pid_ > 0 && printed.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) > 0) {
      const auto count = ::read(fds[0], buffer, sizeof buffer);
      if (count <= 0) break;
      printed.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fds[0]);
    if (const auto end = printed.find('\n'); end != std::string::npos) address_ = printed.substr(0, end);
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  platform::testing::TempFolder folder_;  // removed once the destructor has ended the daemon
  pid_t pid_ = -1;
  std::string address_;
};

// Owns one of the daemon's names and answers ActiveProfile from `profile`, on a thread of its own.
class StandInDaemon {
 public:
  // Connects as a bus client, exports ActiveProfile at `path` under an interface named like the
  // bus name, then takes that name. Any failed step leaves ready() false and starts no thread.
  StandInDaemon(const std::string& address, const char* name, const char* path, std::string profile)
      : profile_(std::move(profile)) {
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
        sd_bus_start(bus_) < 0 || sd_bus_add_object_vtable(bus_, nullptr, path, name, kVtable, this) < 0 ||
        sd_bus_request_name(bus_, name, 0) < 0) {
      return;
    }
    ready_ = true;
    thread_ = std::thread([this] {
      while (!stop_) {
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 20'000);  // wakes for each call; the bound only lets it notice stop_
      }
    });
  }
  // The thread is joined before the bus is closed, since it keeps using bus_ until it sees stop_.
  ~StandInDaemon() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    sd_bus_flush_close_unref(bus_);
  }
  bool ready() const { return ready_; }
  void setProfile(std::string profile) {
    std::lock_guard lock(mutex_);
    profile_ = std::move(profile);
  }

 private:
  // Runs on the daemon's thread for each Get while setProfile may run on the test thread, so both
  // take mutex_.
  static int activeProfile(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                           sd_bus_error*) {
    auto* self = static_cast<StandInDaemon*>(data);
    std::lock_guard lock(self->mutex_);
    return sd_bus_message_append(reply, "s", self->profile_.c_str());
  }
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("ActiveProfile", "s", activeProfile, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_VTABLE_END,
  };

  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string profile_;
  std::thread thread_;
};

// Each test gets its own dbus-daemon, and DBUS_SYSTEM_BUS_ADDRESS points the system bus at it for
// that test's duration.
class PowerProfilesDaemonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus_.address().empty()) GTEST_SKIP() << "no dbus-daemon could be started here";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.address().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

  PrivateBus bus_;
};

TEST_F(PowerProfilesDaemonTest, NoDaemonOnTheBusAnswersNothing) {
  EXPECT_EQ(powerProfilesDaemonActiveProfile(), std::nullopt);
}

// Each iteration's daemon is destroyed before the next starts, so each name is looked up with only
// that name on the bus.
TEST_F(PowerProfilesDaemonTest, TheDaemonsProfileDecidesLowPowerUnderEitherName) {
  for (const auto& [name, path] : {std::pair{"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
                                   std::pair{"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"}}) {
    SCOPED_TRACE(name);
    StandInDaemon daemon(bus_.address(), name, path, "power-saver");
    ASSERT_TRUE(daemon.ready());
    EXPECT_EQ(powerProfilesDaemonActiveProfile(), "power-saver");
    // The platform file does not exist, so only the daemon decides; setProfile then shows that the
    // answer is asked afresh on each call.
    PowerProfile profile("/nonexistent/platform_profile", powerProfilesDaemonActiveProfile);
    EXPECT_TRUE(profile.isLowPower());
    daemon.setProfile("balanced");
    EXPECT_FALSE(profile.isLowPower());
  }
}

// Runs without the fixture: nothing listens at this socket path, so no answer can come.
TEST(PowerProfilesDaemon, NoSystemBusAnswersNothing) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  EXPECT_EQ(powerProfilesDaemonActiveProfile(), std::nullopt);
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace foundation
