/*
 * Checks that open() gives null for devices it cannot use and that AudioSession then falls back to
 * its in-process volume, which still reports simulated changes. Where a card with a master control
 * exists, it checks that reading stays within 0..1 and that watching and stopping leave the
 * reading unchanged.
 */
#include "platform/audio/mixer_volume.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_session.h"
#include "platform/audio/volume_recorder.h"

namespace audio {
namespace {

TEST(MixerVolume, MissingCardOrControlOpensNothingAndTheSessionFallsBack) {
  // Each of these three names is expected to be rejected by open().
  for (const char* device : {"hw:99", "no-such-device", ""}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(MixerVolume::open(device), nullptr);

    AudioSession session(device);
    EXPECT_EQ(session.source(), AudioSession::Source::InProcess);
    EXPECT_EQ(session.outputVolume(), AudioSession::kDefaultInProcessVolume);
    VolumeRecorder recorder;
    auto token = session.observeOutputVolume(foundation::ObservingOptions::New, recorder.callback());
    session.setSimulatedOutputVolume(0.4f);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.values().front(), 0.4f);
  }
}

// Only where the machine has a sound card: reading and watching change nothing and end cleanly.
TEST(MixerVolume, DefaultCardReadsWithinRangeAndWatchesOnlyWhileAsked) {
  auto mixer = MixerVolume::open(MixerVolume::kDefaultDevice);
  if (!mixer) GTEST_SKIP() << "no sound card with a master control";
  auto volume = mixer->read();
  ASSERT_TRUE(volume.has_value());
  EXPECT_GE(*volume, 0.0f);
  EXPECT_LE(*volume, 1.0f);
  mixer->startWatching([](float) {}, [] {});
  EXPECT_TRUE(mixer->read().has_value());
  mixer->stopWatching();
  // A second stop must be a no-op, since the wake descriptor is already gone.
  mixer->stopWatching();
  // Watching must not move the control, so the reading after stopping equals the first one.
  EXPECT_EQ(mixer->read(), volume);
}

}  // namespace
}  // namespace audio
