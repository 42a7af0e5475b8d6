/*
 * Measures how abruptly a signal moves, window by window, so that clicks stand out in dB.
 */
#include "Transients.h"

#include <algorithm>
#include <cmath>

namespace loops {

std::int64_t TransientWindow(unsigned sampleRate) {
    // 44100 Hz gives 128 samples; rates below 5504 Hz get the minimum of 16.
    return std::max<std::int64_t>(16, sampleRate / 344);
}

std::vector<double> TransientEnergies(const float* signal, std::int64_t length, std::int64_t first,
                                      std::int64_t window, std::size_t count) {
    // Reading zeros outside the signal lets windows reach past either end.
    auto at = [&](std::int64_t t) { return t >= 0 && t < length ? signal[t] : 0.0f; };
    std::vector<double> energies(count);
    for (std::size_t w = 0; w < count; ++w) {
        double sum = 0.0;
        const std::int64_t begin = first + static_cast<std::int64_t>(w) * window;
        for (std::int64_t t = begin; t < begin + window; ++t) {
            const double d = static_cast<double>(at(t)) - 2.0 * at(t - 1) + at(t - 2);
            sum += d * d;
        }
        // The added 1e-14 keeps the logarithm finite and puts digital silence at -140 dB.
        energies[w] = 10.0 * std::log10(sum / window + 1e-14);
    }
    return energies;
}

}  // namespace loops
