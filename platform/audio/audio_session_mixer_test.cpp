// The session over a mixer: connecting on first use, the watcher, and a mixer that fails and comes
// back, driven through a scripted mixer.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/audio_session.h"
#include "platform/audio/testing/scripted_mixer.h"
#include "platform/audio/volume_recorder.h"
#include "platform/base/shared_instances.h"
#include "platform/environment/environment.h"
#include "platform/foundation/notification_center.h"

namespace audio {
namespace {

using foundation::ObservingOptions;
using testing::ScriptedMixer;
using Values = std::vector<std::optional<float>>;

// Short, so that reconnection while observed shows quickly; the tests wait for reports, not time.
constexpr std::chrono::milliseconds kRetry{2};

TEST(AudioSessionMixer, ConnectsOnFirstUseNotWhenMade) {
  auto mixer = std::make_shared<ScriptedMixer>(0.3f);
  AudioSession session(mixer, kRetry);
  EXPECT_EQ(mixer->connects(), 0);
  EXPECT_EQ(session.source(), AudioSession::Source::InProcess);
  EXPECT_EQ(session.outputVolume(), 0.3f);
  EXPECT_EQ(session.source(), AudioSession::Source::Mixer);
  mixer->setVolume(0.8f);
  EXPECT_EQ(session.outputVolume(), 0.8f);
  EXPECT_EQ(mixer->connects(), 1);
}

// The shared session is made under the platform's shared-instance lock; connecting happens later,
// on the reading thread, so other shared instances stay reachable while a sound server is slow.
TEST(AudioSessionMixer, SlowConnectionHoldsUpNoOtherSharedInstance) {
  platform::Environment env;
  auto mixer = std::make_shared<ScriptedMixer>(0.3f);
  auto& session = AudioSession::sharedInstance();
  session.useMixer(mixer);
  mixer->holdNextConnect();
  std::thread reader([&] { EXPECT_EQ(session.outputVolume(), 0.3f); });
  ASSERT_TRUE(mixer->waitUntilConnectIsHeld());
  // Made now, while the reader waits for its connection.
  EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(), 0u);
  EXPECT_EQ(&AudioSession::sharedInstance(), &session);
  mixer->release();
  reader.join();
}

TEST(AudioSessionMixer, StartingToObserveReportsNothingAndThenOnlyRealChanges) {
  auto mixer = std::make_shared<ScriptedMixer>(0.4f);  // differs from the in-process 0.5
  AudioSession session(mixer, kRetry);
  VolumeRecorder recorder;
  auto token = session.observeOutputVolume(ObservingOptions::New, recorder.callback());
  ASSERT_TRUE(mixer->waitUntilWatched());
  for (float volume : {0.7f, 0.7f, 0.2f}) {
    mixer->setVolume(volume);
    // The watcher has taken each change once it waits again.
    ASSERT_TRUE(mixer->waitUntilWatched());
  }
  ASSERT_TRUE(recorder.waitFor(2));
  session.flushReports();
  EXPECT_EQ(recorder.values(), (Values{0.7f, 0.2f}));
  for (const auto& report : recorder.reports()) EXPECT_NE(report.thread, std::this_thread::get_id());
}

TEST(AudioSessionMixer, WatchesOnlyWhileObserved) {
  auto mixer = std::make_shared<ScriptedMixer>();
  AudioSession session(mixer, kRetry);
  EXPECT_FALSE(mixer->isBeingWatched());
  auto first = session.observeOutputVolume(ObservingOptions::New, [](const auto&) {});
  auto second = session.observeOutputVolume(ObservingOptions::New, [](const auto&) {});
  ASSERT_TRUE(mixer->waitUntilWatched());
  first.invalidate();
  EXPECT_TRUE(mixer->isBeingWatched());
  second.invalidate();
  // Ending the last observation joins the watcher.
  EXPECT_FALSE(mixer->isBeingWatched());
  auto again = session.observeOutputVolume(ObservingOptions::New, [](const auto&) {});
  EXPECT_TRUE(mixer->waitUntilWatched());
  EXPECT_EQ(mixer->connects(), 1);
}

TEST(AudioSessionMixer, FailureKeepsTheLastGoodReadingAndTheNextReadTriesAgain) {
  auto mixer = std::make_shared<ScriptedMixer>(0.3f);
  AudioSession session(mixer, kRetry);
  VolumeRecorder recorder;
  EXPECT_EQ(session.outputVolume(), 0.3f);

  mixer->fail();
  EXPECT_EQ(session.outputVolume(), 0.3f);  // not the in-process 0.5
  EXPECT_EQ(session.source(), AudioSession::Source::InProcess);
  EXPECT_EQ(session.outputVolume(), 0.3f);  // tried again, still unreachable
  EXPECT_EQ(mixer->connects(), 3);

  mixer->setReachable(true);
  EXPECT_EQ(session.outputVolume(), 0.3f);
  EXPECT_EQ(session.source(), AudioSession::Source::Mixer);
  mixer->fail(true);
  mixer->setVolume(0.9f);
  EXPECT_EQ(session.outputVolume(), 0.9f);  // the failed read falls back, the next connects again
  EXPECT_EQ(session.outputVolume(), 0.9f);
}

TEST(AudioSessionMixer, WhileObservedAReturningMixerIsReportedOnlyWhenItsValueDiffers) {
  auto mixer = std::make_shared<ScriptedMixer>(0.3f);
  AudioSession session(mixer, kRetry);
  VolumeRecorder recorder;
  auto token = session.observeOutputVolume(ObservingOptions::New, recorder.callback());
  ASSERT_TRUE(mixer->waitUntilWatched());

  // Back with the same value: nothing to report.
  const int before = mixer->connects();
  mixer->fail(true);
  ASSERT_TRUE(mixer->waitUntilWatched());
  EXPECT_EQ(mixer->connects(), before + 1);
  session.flushReports();
  EXPECT_TRUE(recorder.values().empty());

  // Gone for a while, back with another value: one report.
  mixer->fail(false);
  EXPECT_EQ(session.outputVolume(), 0.3f);
  mixer->setVolume(0.6f);
  mixer->setReachable(true);
  ASSERT_TRUE(recorder.waitFor(1));
  ASSERT_TRUE(mixer->waitUntilWatched());
  mixer->setVolume(0.1f);
  ASSERT_TRUE(recorder.waitFor(2));
  EXPECT_EQ(recorder.values(), (Values{0.6f, 0.1f}));
  EXPECT_EQ(session.source(), AudioSession::Source::Mixer);
}

TEST(AudioSessionMixer, SimulatedVolumeIsTheFallbackOnlyWhileNoMixerAnswers) {
  auto mixer = std::make_shared<ScriptedMixer>(0.3f);
  AudioSession session(mixer, kRetry);
  EXPECT_EQ(session.outputVolume(), 0.3f);
  session.setSimulatedOutputVolume(0.8f);
  EXPECT_EQ(session.outputVolume(), 0.3f);

  mixer->fail();
  EXPECT_EQ(session.outputVolume(), 0.3f);
  session.setSimulatedOutputVolume(0.8f);
  EXPECT_EQ(session.outputVolume(), 0.8f);
}

}  // namespace
}  // namespace audio
