#include "platform/audio/volume_mapping.h"

#include <gtest/gtest.h>

#include <string>

namespace audio {
namespace {

struct MappingCase {
  const char* name;
  long value, minimum, maximum;
  bool hasDb;
  float slider;
};

class VolumeMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(VolumeMappingTest, GivesTheSliderPosition) {
  const auto& c = GetParam();
  const float slider = c.hasDb ? sliderFromCentibels(c.value, c.minimum, c.maximum)
                               : sliderFromSteps(c.value, c.minimum, c.maximum);
  EXPECT_NEAR(slider, c.slider, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, VolumeMappingTest,
    ::testing::Values(
        // The pulse plugin's control has steps only: 0..65536, as the sound server's own slider.
        MappingCase{"StepsBottom", 0, 0, 65536, false, 0.0f},
        MappingCase{"StepsHalf", 32768, 0, 65536, false, 0.5f},
        MappingCase{"StepsTop", 65536, 0, 65536, false, 1.0f},
        MappingCase{"StepsOffsetRange", 15, 10, 20, false, 0.5f},
        MappingCase{"StepsOutsideRangeClamped", 90, 0, 64, false, 1.0f},
        MappingCase{"EmptyRange", 3, 5, 5, false, 0.0f},
        // A hardware control of -64..0 dB: 6 dB below the top is about 0.78, not 0.91 in even dB steps.
        MappingCase{"DbTop", 0, -6400, 0, true, 1.0f},
        MappingCase{"DbBottom", -6400, -6400, 0, true, 0.0f},
        MappingCase{"DbSixBelowTop", -600, -6400, 0, true, 0.7750f},
        MappingCase{"DbTwentyBelowTop", -2000, -6400, 0, true, 0.4139f},
        // Silence as the lowest setting needs no rescaling: -20 dB is 10^(-1/3).
        MappingCase{"DbMuteFloor", -2000, kMuteGainCentibels, 0, true, 0.4642f},
        MappingCase{"DbMuteFloorAtFloor", kMuteGainCentibels, kMuteGainCentibels, 0, true, 0.0f},
        // A narrow range (24 dB or less) is spread linearly in dB.
        MappingCase{"DbNarrowHalf", -1200, -2400, 0, true, 0.5f},
        MappingCase{"DbAboveZero", 600, -5400, 600, true, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace audio
