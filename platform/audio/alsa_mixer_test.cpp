/*
 * Checks the ALSA mixer against the real machine. Devices with no card or no "Master" control give
 * no connection and leave a session on its in-process volume. The default card, where there is
 * one, reads within 0 to 1 and answers wake().
 */
#include "platform/audio/alsa_mixer.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_session.h"
#include "platform/audio/volume_recorder.h"

namespace audio {
namespace {

TEST(AlsaMixer, MissingCardOrControlConnectsNothingAndTheSessionFallsBack) {
  for (const char* device : {"hw:99", "no-such-device", ""}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(AlsaMixer(device).connect(), nullptr);

    // Over such a device the session never connects, so the simulated volume is the source and is
    // reported through the queue.
    AudioSession session(device);
    EXPECT_EQ(session.outputVolume(), AudioSession::kDefaultInProcessVolume);
    EXPECT_EQ(session.source(), AudioSession::Source::InProcess);
    VolumeRecorder recorder;
    auto token = session.observeOutputVolume(foundation::ObservingOptions::New, recorder.callback());
    session.setSimulatedOutputVolume(0.4f);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.values().front(), 0.4f);
  }
}

// Only where the machine has a sound card: reading and watching change nothing and end cleanly.
TEST(AlsaMixer, DefaultCardReadsWithinRangeAndWakesItsWaiter) {
  auto connection = AlsaMixer(AlsaMixer::kDefaultDevice).connect();
  if (!connection) GTEST_SKIP() << "no sound card with a master control";
  auto volume = connection->read();
  ASSERT_TRUE(volume.has_value());
  EXPECT_GE(*volume, 0.0f);
  EXPECT_LE(*volume, 1.0f);
  // Waking before waiting makes the next waitForChange return Woken at once, so the test never
  // blocks.
  connection->wake();
  EXPECT_EQ(connection->waitForChange(), MixerConnection::Wait::Woken);
  EXPECT_EQ(connection->read(), volume);
}

}  // namespace
}  // namespace audio
