/*
 * Picks the chain of frames with the greatest total onset strength less a penalty for intervals
 * that stray from the period. A forward pass stores each frame's best score and its predecessor,
 * the best end is chosen near the curve's end, and the predecessors are followed back. Each beat
 * is refined only while being collected, so the search itself works in whole frames.
 */
#include "BeatTracker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace loops {

namespace {

// How strongly a beat interval is held to the period: the penalty of an interval d is
// kTightness * log(d / period)^2, in units of the onset curve's standard deviation.
constexpr double kTightness = 100.0;

// The peak of the onset curve within a frame of a beat, as a parabola through it.
double PlaceOnPeak(const std::vector<float>& onset, std::size_t beat) {
    // The parabola's vertex leans to the higher neighbour: values 1, 3, 2 give a curve of -3 and a
    // shift of 0.5 * (1 - 2) / -3, about 0.17 frames later.
    std::size_t peak = beat;
    for (std::size_t k = beat > 0 ? beat - 1 : 0; k <= beat + 1 && k < onset.size(); ++k) {
        if (onset[k] > onset[peak]) {
            peak = k;
        }
    }
    if (peak == 0 || peak + 1 >= onset.size()) {
        return static_cast<double>(peak);
    }
    const double a = onset[peak - 1];
    const double b = onset[peak];
    const double c = onset[peak + 1];
    const double curve = a - 2.0 * b + c;
    const double shift = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    return static_cast<double>(peak) + shift;
}

}  // namespace

std::vector<double> TrackBeats(const std::vector<float>& onset, double period) {
    const std::size_t n = onset.size();
    // Written as a negation so that a NaN period is turned away too.
    if (n < 4 || !(period >= 2.0)) {
        return {};
    }
    const double mean = std::accumulate(onset.begin(), onset.end(), 0.0) / n;
    double variance = 0.0;
    for (float v : onset) {
        variance += (v - mean) * (v - mean);
    }
    // Dividing by the deviation makes the tightness mean the same for loud and quiet curves; the
    // small term covers a flat curve.
    const double deviation = std::sqrt(variance / n) + 1e-9;
    std::vector<double> strength(n);
    for (std::size_t i = 0; i < n; ++i) {
        strength[i] = onset[i] / deviation;
    }

    // Intervals from half to twice the period are tried. For a period of 40 that is 20 to 80
    // frames, and either extreme costs 100 * ln(2)^2, about 48.
    const int nearest = std::max(1, static_cast<int>(std::round(period / 2.0)));
    const int farthest = static_cast<int>(std::round(2.0 * period));
    std::vector<double> penalty(static_cast<std::size_t>(farthest + 1), 0.0);
    for (int d = nearest; d <= farthest; ++d) {
        const double l = std::log(d / period);
        penalty[static_cast<std::size_t>(d)] = kTightness * l * l;
    }
    std::vector<double> score(n);
    std::vector<long> previous(n, -1);
    for (std::size_t t = 0; t < n; ++t) {
        double best = 0.0;
        long from = -1;
        for (int d = nearest; d <= farthest && static_cast<std::size_t>(d) <= t; ++d) {
            const double s =
                score[t - static_cast<std::size_t>(d)] - penalty[static_cast<std::size_t>(d)];
            // The first candidate is taken even when its score is negative, so every frame with a
            // reachable predecessor links back and a chain ends only among the first `nearest`
            // frames.
            if (from < 0 || s > best) {
                best = s;
                from = static_cast<long>(t) - d;
            }
        }
        if (from >= 0) {
            score[t] = strength[t] + best;
            previous[t] = from;
        } else {
            score[t] = strength[t];
        }
    }
    // The chain ends at the best score within the last period.
    const std::size_t lastStart =
        n > static_cast<std::size_t>(period) ? n - static_cast<std::size_t>(period) : 0;
    std::size_t end = lastStart;
    for (std::size_t t = lastStart; t < n; ++t) {
        if (score[t] > score[end]) {
            end = t;
        }
    }
    std::vector<double> beats;
    // A predecessor of -1 marks the chain's first beat and stops the walk, which yields the beats
    // last to first.
    for (long t = static_cast<long>(end); t >= 0; t = previous[static_cast<std::size_t>(t)]) {
        beats.push_back(PlaceOnPeak(onset, static_cast<std::size_t>(t)));
    }
    std::reverse(beats.begin(), beats.end());
    return beats;
}

}  // namespace loops
