/*
 * Finds the lag at which the onset curve best matches itself, favouring lags near the preferred
 * beat, and refines it to a fraction of a frame. An empty or flat curve has no peak and yields the
 * shortest lag.
 */
#include "Tempo.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace loops {

namespace {

constexpr double kShortestBeat = 0.25;
constexpr double kLongestBeat = 1.5;
constexpr double kPreferredBeat = 0.5;
constexpr double kPreferenceOctaves = 1.0;

}  // namespace

double EstimateBeatPeriod(const std::vector<float>& onset, double framesPerSecond) {
    const std::size_t n = onset.size();
    const double mean = n == 0 ? 0.0 : std::accumulate(onset.begin(), onset.end(), 0.0) / n;
    std::vector<float> centred(n);
    for (std::size_t i = 0; i < n; ++i) {
        centred[i] = static_cast<float>(onset[i] - mean);
    }
    // A minimum of 2 keeps the extra lag below it at 1 or more, so the logarithm stays finite.
    const int shortest = std::max(2, static_cast<int>(std::floor(kShortestBeat * framesPerSecond)));
    const int longest = static_cast<int>(std::ceil(kLongestBeat * framesPerSecond)) + 1;
    std::vector<double> weighted(static_cast<std::size_t>(longest + 2), 0.0);
    // One lag beyond each end is computed too, as the parabola needs both neighbours of a peak at
    // the limit.
    for (int lag = shortest - 1; lag <= longest + 1; ++lag) {
        if (static_cast<std::size_t>(lag) >= n) {
            break;
        }
        double sum = 0.0;
        for (std::size_t i = static_cast<std::size_t>(lag); i < n; ++i) {
            sum += static_cast<double>(centred[i]) * centred[i - static_cast<std::size_t>(lag)];
        }
        // A lag of 0.5 s weighs 1, while 0.25 s and 1 s, an octave away, weigh about 0.61.
        const double octaves = std::log2(lag / framesPerSecond / kPreferredBeat);
        const double preference =
            std::exp(-0.5 * octaves * octaves / (kPreferenceOctaves * kPreferenceOctaves));
        // Dividing by the number of products keeps long lags, which overlap less, comparable with
        // short ones.
        weighted[static_cast<std::size_t>(lag)] = preference * sum / static_cast<double>(n - lag);
    }
    int best = shortest;
    for (int lag = shortest; lag <= longest; ++lag) {
        if (weighted[static_cast<std::size_t>(lag)] > weighted[static_cast<std::size_t>(best)]) {
            best = lag;
        }
    }
    // The peak between its neighbours, as a parabola.
    const double a = weighted[static_cast<std::size_t>(best - 1)];
    const double b = weighted[static_cast<std::size_t>(best)];
    const double c = weighted[static_cast<std::size_t>(best + 1)];
    const double curve = a - 2.0 * b + c;
    // Neighbours 1 and 2 around a peak of 3 give a shift of about +0.17, towards the higher side.
    // Without a downward curve there is no peak to refine.
    const double shift = curve < 0.0 ? std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) : 0.0;
    return best + shift;
}

}  // namespace loops
