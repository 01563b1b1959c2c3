/*
 * Maps a control's setting to a 0-1 slider position, either evenly over raw steps or by a dB
 * curve. An empty or inverted range gives 0, and results are clamped to 0..1.
 */
#include "platform/audio/volume_mapping.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

constexpr long kLinearRangeCentibels = 2400;

float clampedShare(double share) { return static_cast<float>(std::clamp(share, 0.0, 1.0)); }

}  // namespace

float sliderFromSteps(long value, long minimum, long maximum) {
  if (maximum <= minimum) return 0.0f;
  return clampedShare(static_cast<double>(value - minimum) / static_cast<double>(maximum - minimum));
}

float sliderFromCentibels(long value, long minimum, long maximum) {
  if (maximum <= minimum) return 0.0f;
  // For example, a range of -2400..0 with a value of -1200 gives 0.5.
  if (maximum - minimum <= kLinearRangeCentibels) return sliderFromSteps(value, minimum, maximum);
  // A value at or below the minimum returns 0 directly, including the mute marker itself.
  if (value <= minimum) return 0.0f;
  // For example, a value of -600 with a maximum of 0 gives 10^-0.1 ≈ 0.794. With a minimum of
  // -6400 the floor is 10^(-64/60) ≈ 0.0858, and the rescaled result is (0.794-0.0858)/0.9142 ≈
  // 0.775.
  double share = std::pow(10.0, static_cast<double>(value - maximum) / 6000.0);
  if (minimum != kMuteGainCentibels) {
    const double floor = std::pow(10.0, static_cast<double>(minimum - maximum) / 6000.0);
    share = (share - floor) / (1.0 - floor);
  }
  return clampedShare(share);
}

}  // namespace audio
