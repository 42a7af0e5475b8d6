/*
 * Reduces an FFT magnitude spectrum to mel band levels and those to cepstral coefficients. The
 * constructor computes the triangle weights and the cosine table for one frame size and rate;
 * PowersDb and Cepstrum then only read them. PowersDb comes first, as its output is what Cepstrum
 * takes, and its magnitudes must come from a transform of the same frame size.
 */
#include "MelBands.h"

#include <algorithm>
#include <cmath>

namespace loops {

namespace {

double HzToMel(double hz) {
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}

double MelToHz(double mel) {
    return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
}

}  // namespace

MelBands::MelBands(int frameSize, unsigned sampleRate) : bands(kMelBands) {
    const double low = HzToMel(30.0);
    const double high = HzToMel(std::min(16000.0, 0.48 * sampleRate));
    const double binHz = static_cast<double>(sampleRate) / frameSize;
    const int bins = frameSize / 2 + 1;
    for (int b = 0; b < kMelBands; ++b) {
        // The edges are evenly spaced in mel, and each band's centre is the next band's left edge,
        // so neighbouring triangles overlap by half.
        const double left = MelToHz(low + (high - low) * b / (kMelBands + 1));
        const double centre = MelToHz(low + (high - low) * (b + 1) / (kMelBands + 1));
        const double right = MelToHz(low + (high - low) * (b + 2) / (kMelBands + 1));
        Band& band = bands[static_cast<std::size_t>(b)];
        band.firstBin = std::max(0, static_cast<int>(std::floor(left / binHz)));
        const int last = std::min(bins - 1, static_cast<int>(std::ceil(right / binHz)));
        for (int k = band.firstBin; k <= last; ++k) {
            const double hz = k * binHz;
            const double rise = (hz - left) / (centre - left);
            const double fall = (right - hz) / (right - centre);
            // Rounding outwards can take in bins beyond the triangle, where rise or fall is
            // negative; they get weight 0.
            band.weights.push_back(static_cast<float>(std::max(0.0, std::min(rise, fall))));
        }
        // A band narrower than a bin still takes the bin it lies in.
        if (std::all_of(band.weights.begin(), band.weights.end(), [](float w) { return w == 0; })) {
            band.firstBin = std::min(bins - 1, static_cast<int>(std::lround(centre / binHz)));
            band.weights.assign(1, 1.0f);
        }
    }
    cosines.resize(static_cast<std::size_t>(kCepstra * kMelBands));
    for (int c = 0; c < kCepstra; ++c) {
        for (int b = 0; b < kMelBands; ++b) {
            // Starting at c + 1 skips the constant row. Each remaining row sums to zero, so
            // raising all bands by the same dB leaves the cepstrum unchanged.
            cosines[static_cast<std::size_t>(c * kMelBands + b)] =
                static_cast<float>(std::cos(M_PI * (c + 1) * (b + 0.5) / kMelBands) / kMelBands);
        }
    }
}

void MelBands::PowersDb(const std::vector<float>& magnitudes, float* out) const {
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const Band& band = bands[b];
        double power = 0.0;
        for (std::size_t i = 0; i < band.weights.size(); ++i) {
            const double m = magnitudes[static_cast<std::size_t>(band.firstBin) + i];
            power += band.weights[i] * m * m;
        }
        // The small term keeps the logarithm finite: zero power gives -120 dB, which is then
        // raised to kFloorDb.
        out[b] = std::max(kFloorDb, static_cast<float>(10.0 * std::log10(power + 1e-12)));
    }
}

void MelBands::Cepstrum(const float* bandsDb, float* cepstra) const {
    for (int c = 0; c < kCepstra; ++c) {
        const float* row = &cosines[static_cast<std::size_t>(c * kMelBands)];
        float sum = 0.0f;
        for (int b = 0; b < kMelBands; ++b) {
            sum += row[b] * bandsDb[b];
        }
        cepstra[c] = sum;
    }
}

}  // namespace loops
