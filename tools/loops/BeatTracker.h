#pragma once
// Beats: the onsets that best keep a steady period, found by dynamic programming over the
// onset curve (every frame's best chain of beats before it), placed to a fraction of a frame.

#include <vector>

namespace loops {

// Beat positions in frames, in order; period in frames.
std::vector<double> TrackBeats(const std::vector<float>& onset, double period);

}  // namespace loops
