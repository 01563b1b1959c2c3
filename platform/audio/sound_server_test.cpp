// The session against a real sound server: a private PulseAudio with a null sink, reached through
// the ALSA pulse plugin as the default device, its volume changed from outside with pactl.

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/audio_session.h"
#include "platform/audio/testing/private_sound_server.h"
#include "platform/audio/volume_recorder.h"
#include "platform/environment/environment.h"

namespace audio {
namespace {

using foundation::ObservingOptions;
using testing::PrivateSoundServer;

// The server's volume steps: 65536 is 100 %.
constexpr float kStep = 1.0f / 65536.0f;

int threadsNamed(const std::string& name) {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) {
      std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
      std::string line;
      if (std::getline(comm, line) && line == name) ++count;
    }
    closedir(tasks);
  }
  return count;
}

class SoundServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = PrivateSoundServer::start(whyNot_).release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "no sound server could be started here: " << whyNot_;
    if (!server_->isRunning()) {
      std::string why;
      if (!server_->restart(why)) GTEST_SKIP() << "the sound server did not start again: " << why;
    }
    ASSERT_TRUE(server_->setSinkVolume("100%"));
  }

  static PrivateSoundServer* server_;
  static std::string whyNot_;
};

PrivateSoundServer* SoundServerTest::server_ = nullptr;
std::string SoundServerTest::whyNot_;

TEST_F(SoundServerTest, ReadsTheServersVolumeAndHearsAChangeMadeOutsideTheProcess) {
  platform::Environment env;
  auto& session = AudioSession::sharedInstance();
  ASSERT_TRUE(server_->setSinkVolume("40%"));
  EXPECT_NEAR(session.outputVolume(), 0.4f, kStep);
  EXPECT_EQ(session.source(), AudioSession::Source::Mixer);

  VolumeRecorder recorder;
  auto token = session.observeOutputVolume(ObservingOptions::New, recorder.callback());
  ASSERT_TRUE(server_->setSinkVolume("65%"));
  ASSERT_TRUE(recorder.waitFor(1)) << server_->log();
  const auto report = recorder.reports().front();
  ASSERT_TRUE(report.newValue.has_value());
  EXPECT_NEAR(*report.newValue, 0.65f, kStep);
  EXPECT_NE(report.thread, std::this_thread::get_id());
  EXPECT_NEAR(session.outputVolume(), 0.65f, kStep);
}

TEST_F(SoundServerTest, WatcherThreadRunsOnlyWhileObserved) {
  platform::Environment env;
  auto& session = AudioSession::sharedInstance();
  EXPECT_EQ(threadsNamed("audio.mixer"), 0);
  VolumeRecorder recorder;
  auto token = session.observeOutputVolume(ObservingOptions::New, recorder.callback());
  ASSERT_TRUE(server_->setSinkVolume("20%"));
  ASSERT_TRUE(recorder.waitFor(1));
  EXPECT_EQ(threadsNamed("audio.mixer"), 1);  // it has named itself before it reported
  token.invalidate();
  EXPECT_EQ(threadsNamed("audio.mixer"), 0);

  // Unobserved, a change is reported to nobody. (A read right after it may still show the value
  // before: the plugin learns of the server's change a moment later.)
  ASSERT_TRUE(server_->setSinkVolume("30%"));
  session.outputVolume();
  session.flushReports();
  EXPECT_EQ(recorder.values().size(), 1u);
}

TEST_F(SoundServerTest, ServerGoingAwayKeepsTheLastReadingAndItsReturnIsReported) {
  platform::Environment env;
  auto& session = AudioSession::sharedInstance();
  ASSERT_TRUE(server_->setSinkVolume("30%"));
  VolumeRecorder recorder;
  auto token = session.observeOutputVolume(ObservingOptions::New, recorder.callback());
  EXPECT_NEAR(session.outputVolume(), 0.3f, kStep);

  // Whether or not the plugin has noticed yet that the server is gone, the volume stays.
  server_->stop();
  EXPECT_NEAR(session.outputVolume(), 0.3f, kStep);

  // A new server starts its sink at 100 %: the watcher connects again and reports the difference.
  std::string why;
  ASSERT_TRUE(server_->restart(why)) << why;
  ASSERT_TRUE(recorder.waitFor(1)) << server_->log();
  EXPECT_EQ(recorder.values().back(), 1.0f);
  EXPECT_EQ(session.source(), AudioSession::Source::Mixer);
}

}  // namespace
}  // namespace audio
