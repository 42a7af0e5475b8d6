/*
 * Works out once which pitch classes each spectrum bin feeds, so that adding a spectrum is a
 * single pass over a table, and compares the resulting vectors by angle, whatever their loudness.
 */
#include "Chroma.h"

#include <cmath>

namespace loops {

Chroma::Chroma(int frameSize, unsigned sampleRate) {
    const double binHz = static_cast<double>(sampleRate) / frameSize;
    for (int k = 1; k <= frameSize / 2; ++k) {
        const double hz = k * binHz;
        if (hz < 100.0 || hz > 4000.0) {
            continue;
        }
        const double pitch = 12.0 * std::log2(hz / 440.0) + 69.0;
        const double below = std::floor(pitch);
        // At 450 Hz the pitch is about 69.39, so class 9 gets 0.61 of the bin and class 10 gets
        // 0.39.
        shares.push_back({k, static_cast<int>(below) % kPitchClasses,
                          static_cast<float>(1.0 - (pitch - below))});
    }
}

// Accumulates without clearing, so the caller zeroes chroma first; magnitudes must reach bin
// frameSize / 2. The modulo wraps class 11 round to 0.
void Chroma::Add(const std::vector<float>& magnitudes, float* chroma) const {
    for (const Share& s : shares) {
        const float m = magnitudes[static_cast<std::size_t>(s.bin)];
        chroma[s.lower] += m * s.lowerWeight;
        chroma[(s.lower + 1) % kPitchClasses] += m * (1.0f - s.lowerWeight);
    }
}

float ChromaDistance(const float* a, const float* b) {
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (int i = 0; i < kPitchClasses; ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    if (aa <= 0.0 || bb <= 0.0) {
        return 0.0f;
    }
    return static_cast<float>(1.0 - ab / std::sqrt(aa * bb));
}

}  // namespace loops
