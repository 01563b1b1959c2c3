// The volume module against a real sound server: a private PulseAudio with a null sink behind the
// ALSA pulse plugin, its volume changed from outside the process with pactl, heard by a JS listener.

#include <gtest/gtest.h>

#include <condition_variable>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "modules/volume/morvasel_volume_module.h"
#include "platform/audio/audio_session.h"
#include "platform/audio/testing/private_sound_server.h"
#include "platform/dispatch/main_queue.h"
#include "platform/environment/environment.h"
#include "platform/native-modules/framework.h"

namespace volume {
namespace {

using Module = MorvaselVolumeModule;
constexpr double kStep = 1.0 / 65536.0;

class Listener {
 public:
  framework::EventListener callback() {
    return [this](const framework::Record& payload) {
      std::lock_guard lock(mutex_);
      volumes_.push_back(payload.find(Module::kVolumeKey)->asNumber());
      changed_.notify_all();
    };
  }
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return volumes_.size() >= count; });
  }
  std::vector<double> volumes() {
    std::lock_guard lock(mutex_);
    return volumes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<double> volumes_;
};

TEST(VolumeSoundServer, ChangeMadeOutsideTheProcessReachesTheJsListener) {
  std::string whyNot;
  auto server = audio::testing::PrivateSoundServer::start(whyNot);
  if (!server) GTEST_SKIP() << "no sound server could be started here: " << whyNot;
  ASSERT_TRUE(server->setSinkVolume("25%"));

  platform::Environment env;
  framework::JsDriver driver{{framework::moduleEntry<Module>()}};
  auto volume = driver.callSync(Module::kModuleName, Module::kGetVolumeFunction);
  ASSERT_TRUE(volume.ok) << volume.message;
  EXPECT_NEAR(volume.value.asNumber(), 0.25, kStep);

  Listener listener;
  auto id = driver.addListener(Module::kModuleName, Module::kSystemVolumeChangeEvent, listener.callback());
  driver.flush();
  ASSERT_TRUE(server->setSinkVolume("70%"));
  ASSERT_TRUE(listener.waitFor(1)) << server->log();
  EXPECT_NEAR(listener.volumes().front(), 0.7, kStep);

  driver.removeListener(id);
  driver.flush();
  EXPECT_EQ(audio::AudioSession::sharedInstance().outputVolumeObservers(), 0u);
  // No listener, no event (getVolume may still show the value before: the plugin learns of the
  // server's change a moment later).
  ASSERT_TRUE(server->setSinkVolume("10%"));
  EXPECT_TRUE(driver.callSync(Module::kModuleName, Module::kGetVolumeFunction).ok);
  audio::AudioSession::sharedInstance().flushReports();
  driver.flush();
  EXPECT_EQ(listener.volumes().size(), 1u);
}

}  // namespace
}  // namespace volume
