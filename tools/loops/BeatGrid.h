#pragma once
// A steady beat fitted to the few beats on one side of a point, and how far a jump between two
// points of a track moves the beat: the beat heard after the jump against the one the beats
// before it lead a listener to expect.

#include <vector>

namespace loops {

struct LocalGrid {
    bool valid = false;
    double anchor = 0.0;  // a beat of the grid, in samples
    double period = 0.0;  // samples

    // The first beat of the grid at or after a sample.
    double NextBeat(double sample) const;
};

// Fitted to up to `count` beats at or before `sample` (beats in samples, in order).
LocalGrid GridBefore(const std::vector<double>& beats, double sample, int count);
// Fitted to up to `count` beats at or after `sample`.
LocalGrid GridAfter(const std::vector<double>& beats, double sample, int count);

// Seconds by which the beat after a jump from `from` to `to` comes late (positive) or early,
// at most half a beat either way; 0 when there are too few beats.
double BeatShift(const std::vector<double>& beats, double from, double to, unsigned sampleRate);

}  // namespace loops
