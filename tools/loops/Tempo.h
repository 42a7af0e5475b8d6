#pragma once
// The beat period of a track from the autocorrelation of its onset strength, weighted towards
// periods near 0.5 s (120 beats a minute) as listeners tap.

#include <vector>

namespace loops {

// The period in frames (with a fraction), between 0.25 s and 1.5 s; framesPerSecond of the
// onset curve.
double EstimateBeatPeriod(const std::vector<float>& onset, double framesPerSecond);

}  // namespace loops
