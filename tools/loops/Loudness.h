#pragma once
// Loudness as listeners judge it (ITU-R BS.1770 K-weighting through libebur128): the momentary
// loudness of 400 ms blocks, in LUFS, floored at kSilentLufs.

#include <cstdint>
#include <vector>

#include "Track.h"

namespace loops {

constexpr double kSilentLufs = -70.0;
constexpr double kLoudnessBlockSeconds = 0.4;
constexpr double kLoudnessStepSeconds = 0.1;

// The loudness of the block ending at every multiple of kLoudnessStepSeconds.
std::vector<double> LoudnessCurve(const Track& track);

// The loudness of samples[0, count) at the rate, as one momentary block (count up to 400 ms).
double BlockLoudness(const float* samples, std::int64_t count, unsigned sampleRate);

}  // namespace loops
