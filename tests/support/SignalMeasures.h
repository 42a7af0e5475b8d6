#pragma once
// Measures of decoded audio against the ideal signal, both interleaved with the same channels.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Signal-to-noise ratio in dB of signal against ideal over values [begin, end).
inline double SnrDb(const std::vector<float>& signal, const std::vector<float>& ideal,
                    std::size_t begin, std::size_t end) {
    double power = 0.0;
    double noise = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        power += static_cast<double>(ideal[i]) * ideal[i];
        const double e = static_cast<double>(signal[i]) - ideal[i];
        noise += e * e;
    }
    return 10.0 * std::log10(power / noise);
}

// The shift of signal against ideal, in sample frames from -maxLag to maxLag, that correlates
// best over the sample frames [begin, end). ideal must reach maxLag frames beyond both ends.
inline int BestLag(const std::vector<float>& signal, const std::vector<float>& ideal,
                   unsigned channels, std::int64_t begin, std::int64_t end, int maxLag) {
    int best = 0;
    double bestCorrelation = -1e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double correlation = 0.0;
        for (std::int64_t n = begin; n < end; ++n) {
            for (unsigned c = 0; c < channels; ++c) {
                correlation +=
                    static_cast<double>(signal[n * channels + c]) * ideal[(n - lag) * channels + c];
            }
        }
        if (correlation > bestCorrelation) {
            bestCorrelation = correlation;
            best = lag;
        }
    }
    return best;
}
