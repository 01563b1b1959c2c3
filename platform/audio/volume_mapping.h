#pragma once

// How a playback volume control's setting becomes the 0-1 value a desktop volume slider shows.
// Pure functions, any thread.

namespace audio {

// ALSA's marker for a control's lowest setting that is silence rather than a level (in 0.01 dB).
inline constexpr long kMuteGainCentibels = -9999999;

// A control without dB information: its raw steps, evenly.
float sliderFromSteps(long value, long minimum, long maximum);

// A control with dB information (all in 0.01 dB): a range of 24 dB or less is spread linearly in
// dB; a wider one perceptually, as mixers show it, 10^((dB - max) / 60) rescaled so that the lowest
// setting is 0 (unless the lowest setting is silence itself, which already maps to 0).
float sliderFromCentibels(long value, long minimum, long maximum);

}  // namespace audio
