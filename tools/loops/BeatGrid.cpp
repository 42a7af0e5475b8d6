/*
 * Measures how far a jump in a track pushes the beat off its pulse. BeatShift fits one straight
 * line to the beats leading up to the jump and another to those from the landing point on, then
 * compares how soon each expects its next beat. Beat times are in samples and must be sorted, as
 * the grids find their beats by binary search.
 */
#include "BeatGrid.h"

#include <algorithm>
#include <cmath>

namespace loops {

namespace {

constexpr int kGridBeats = 8;

// Least squares of beat = anchor + k * period over the beats [first, last).
LocalGrid Fit(const std::vector<double>& beats, std::size_t first, std::size_t last) {
    LocalGrid grid;
    const std::size_t n = last - first;
    // Too few beats for a trustworthy slope; the grid goes back as constructed, and callers must
    // look at valid.
    if (n < 3) {
        return grid;
    }
    double meanK = 0.0;
    double meanT = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        meanK += static_cast<double>(k);
        meanT += beats[first + k];
    }
    meanK /= static_cast<double>(n);
    meanT /= static_cast<double>(n);
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        covariance += (static_cast<double>(k) - meanK) * (beats[first + k] - meanT);
        variance += (static_cast<double>(k) - meanK) * (static_cast<double>(k) - meanK);
    }
    // Beats at 100, 200 and 310 have means 1 and 203.33, covariance 210 and variance 2, so the
    // period is 105 and the anchor 98.33. The anchor is the fitted time of the first beat used,
    // not its measured one.
    grid.period = covariance / variance;
    grid.anchor = meanT - grid.period * meanK;
    grid.valid = grid.period > 0.0;
    return grid;
}

}  // namespace

double LocalGrid::NextBeat(double sample) const {
    // A sample exactly on a beat returns that beat. With anchor 100 and period 50, sample 220
    // gives ceil(2.4) = 3, so 250. Needs a valid grid, since it divides by the period.
    return anchor + std::ceil((sample - anchor) / period) * period;
}

LocalGrid GridBefore(const std::vector<double>& beats, double sample, int count) {
    const auto end = std::upper_bound(beats.begin(), beats.end(), sample);
    const std::size_t last = static_cast<std::size_t>(end - beats.begin());
    // The comparison keeps the unsigned subtraction from wrapping when fewer than count beats
    // precede the sample.
    const std::size_t first = last > static_cast<std::size_t>(count) ? last - count : 0;
    return Fit(beats, first, last);
}

LocalGrid GridAfter(const std::vector<double>& beats, double sample, int count) {
    const auto begin = std::lower_bound(beats.begin(), beats.end(), sample);
    const std::size_t first = static_cast<std::size_t>(begin - beats.begin());
    return Fit(beats, first, std::min(beats.size(), first + static_cast<std::size_t>(count)));
}

double BeatShift(const std::vector<double>& beats, double from, double to, unsigned sampleRate) {
    const LocalGrid before = GridBefore(beats, from, kGridBeats);
    const LocalGrid after = GridAfter(beats, to, kGridBeats);
    if (!before.valid || !after.valid) {
        // Zero therefore means either no shift or too few beats to tell.
        return 0.0;
    }
    const double expected = before.NextBeat(from) - from;
    const double heard = after.NextBeat(to) - to;
    const double period = before.period;
    // Whole periods do not matter, so the difference is folded into half a period either way. With
    // period 22050, expected 1000 and heard 21550, 20550 becomes -1500: at 44100 Hz the beat comes
    // about 0.034 s early. A positive result means late.
    const double shift = std::remainder(heard - expected, period);
    return shift / sampleRate;
}

}  // namespace loops
