/*
 * Exercises the shared session on its in-process volume: reading, reports on the session's queue,
 * observation options and ending, clamping, request counting, and lifetime per environment and
 * beyond its tokens. The fixture drops the mixer first, so results do not depend on a sound card.
 * Tests wait on recorders or flushReports, not on time.
 */
#include "platform/audio/audio_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/volume_recorder.h"
#include "platform/environment/environment.h"

namespace audio {
namespace {

using foundation::ObservingOptions;
using Values = std::vector<std::optional<float>>;

// The shared session on the in-process volume, so that the tests behave the same on machines
// with a sound card.
class AudioSessionTest : public ::testing::Test {
 protected:
  // useInProcessVolume stops any watcher and clears the mixer and connection, so outputVolume
  // returns shown_ without trying to connect.
  AudioSessionTest() { session.useInProcessVolume(); }

  platform::Environment env;
  // Declared after env, so the shared instance is taken within that environment.
  AudioSession& session = AudioSession::sharedInstance();
};

TEST_F(AudioSessionTest, ChangeIsReadAtOnceAndReportedOnTheSessionsOwnThread) {
  EXPECT_EQ(session.outputVolume(), AudioSession::kDefaultInProcessVolume);
  VolumeRecorder recorder;
  auto token = session.observeOutputVolume(ObservingOptions::New, recorder.callback());

  session.setSimulatedOutputVolume(0.3f);
  EXPECT_EQ(session.outputVolume(), 0.3f);
  ASSERT_TRUE(recorder.waitFor(1));
  // Only one change was made, so the first report holds 0.3, and it ran on the queue's thread.
  const auto report = recorder.reports().front();
  EXPECT_EQ(report.newValue, 0.3f);
  EXPECT_NE(report.thread, std::this_thread::get_id());
}

TEST_F(AudioSessionTest, OnlyRealChangesAreReportedInOrder) {
  VolumeRecorder recorder, fence;
  auto token = session.observeOutputVolume(ObservingOptions::New, recorder.callback());
  // The second 0.25 and 1.0 equal shown_ and are dropped. The final 0.5 differs from the 0.0
  // before it, so it is reported even though it is the starting value.
  for (float volume : {0.25f, 0.25f, 1.0f, 1.0f, 0.0f, 0.5f}) session.setSimulatedOutputVolume(volume);
  session.flushReports();
  EXPECT_EQ(recorder.values(), (Values{0.25f, 1.0f, 0.0f, 0.5f}));
  // The shown value is no change either.
  session.setSimulatedOutputVolume(0.5f);
  session.flushReports();
  EXPECT_EQ(recorder.values().size(), 4u);
}

TEST_F(AudioSessionTest, OptionsDecideWhatIsReported) {
  session.setSimulatedOutputVolume(0.75f);
  VolumeRecorder bare, initial;
  auto a = session.observeOutputVolume(ObservingOptions::None, bare.callback());
  auto b = session.observeOutputVolume(ObservingOptions::New | ObservingOptions::Initial, initial.callback());
  // The initial report comes at once, on the observing thread.
  ASSERT_EQ(initial.reports().size(), 1u);
  EXPECT_EQ(initial.reports().front().thread, std::this_thread::get_id());

  session.setSimulatedOutputVolume(0.5f);
  ASSERT_TRUE(bare.waitFor(1));
  ASSERT_TRUE(initial.waitFor(2));
  // The bare observation asked for no value, so its one report has no newValue. The initial one
  // got 0.75 at once from outputVolume, then 0.5 from the queue.
  EXPECT_EQ(bare.values(), (Values{std::nullopt}));
  EXPECT_EQ(initial.values(), (Values{0.75f, 0.5f}));
}

TEST_F(AudioSessionTest, EndedObservationHearsNothingMore) {
  VolumeRecorder ended, fence;
  auto token = session.observeOutputVolume(ObservingOptions::New, ended.callback());
  auto fenceToken = session.observeOutputVolume(ObservingOptions::New, fence.callback());
  EXPECT_EQ(session.outputVolumeObservers(), 2u);
  session.setSimulatedOutputVolume(0.1f);
  ASSERT_TRUE(ended.waitFor(1));

  // Replacing the token ends the first observation before the second change is made.
  token = foundation::Observation();
  EXPECT_EQ(session.outputVolumeObservers(), 1u);
  session.setSimulatedOutputVolume(0.2f);
  // Reports run in order on one queue: once the fence has heard the second change, so would have
  // the ended observation.
  ASSERT_TRUE(fence.waitFor(2));
  EXPECT_EQ(ended.values(), (Values{0.1f}));
}

TEST_F(AudioSessionTest, ObservationMayEndItselfWhileBeingReported) {
  foundation::Observation token;
  VolumeRecorder fence;
  int calls = 0;  // touched on the session's queue only, read after the fence
  token = session.observeOutputVolume(ObservingOptions::New, [&](const auto&) {
    ++calls;
    // The observation ends itself within its own report, so the second change, queued behind it,
    // must not reach it.
    token.invalidate();
  });
  auto fenceToken = session.observeOutputVolume(ObservingOptions::New, fence.callback());
  session.setSimulatedOutputVolume(0.1f);
  session.setSimulatedOutputVolume(0.2f);
  ASSERT_TRUE(fence.waitFor(2));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(session.outputVolumeObservers(), 1u);
}

struct SimulatedVolumeCase {
  const char* name;
  float set;
  float read;
};

class SimulatedVolumeTest : public AudioSessionTest, public ::testing::WithParamInterface<SimulatedVolumeCase> {};

TEST_P(SimulatedVolumeTest, StaysWithinZeroToOne) {
  session.setSimulatedOutputVolume(GetParam().set);
  EXPECT_EQ(session.outputVolume(), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, SimulatedVolumeTest,
    ::testing::Values(SimulatedVolumeCase{"Inside", 0.3f, 0.3f}, SimulatedVolumeCase{"Above", 1.5f, 1.0f},
                      SimulatedVolumeCase{"Below", -0.2f, 0.0f},
                      SimulatedVolumeCase{"Infinite", std::numeric_limits<float>::infinity(), 1.0f},
                      SimulatedVolumeCase{"NotANumber", std::nanf(""), AudioSession::kDefaultInProcessVolume}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSessionTest, ConfigurationAndActivationAreCountedApart) {
  session.setCategory("ambient");
  session.setMode("default");
  session.setActive(true);
  // setCategory and setMode each count as configuration; only setActive counts as activation.
  EXPECT_EQ(session.configurationRequests(), 2);
  EXPECT_EQ(session.activationRequests(), 1);
}

TEST(AudioSessionLifetime, EachEnvironmentHasAFreshSession) {
  {
    platform::Environment env;
    AudioSession::sharedInstance().useInProcessVolume();
    AudioSession::sharedInstance().setSimulatedOutputVolume(0.2f);
    AudioSession::sharedInstance().setActive(true);
  }
  // A new environment makes a new shared session, so the earlier 0.2 and activation do not carry
  // over.
  platform::Environment env;
  auto& session = AudioSession::sharedInstance();
  session.useInProcessVolume();
  EXPECT_EQ(session.outputVolume(), AudioSession::kDefaultInProcessVolume);
  EXPECT_EQ(session.activationRequests(), 0);
}

TEST(AudioSessionLifetime, TokenOutlivingTheSessionIsHarmless) {
  foundation::Observation token;
  {
    // No mixer connects here, so the set value is reported straight away and may still be queued
    // while the session is destroyed.
    AudioSession session("hw:99");
    token = session.observeOutputVolume(ObservingOptions::New, [](const auto&) {});
    session.setSimulatedOutputVolume(0.9f);  // may still be queued when the session goes
  }
  EXPECT_TRUE(token.isActive());
  // The token reaches Observers only weakly; once the session is gone, the lock fails and no
  // session is touched.
  token.invalidate();
  EXPECT_FALSE(token.isActive());
}

}  // namespace
}  // namespace audio
