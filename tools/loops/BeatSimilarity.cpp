/*
 * Folds frame features into one chroma and one timbre vector per beat, then compares beats by dot
 * products of those unit vectors. The constructor's order matters: frames are gathered into beats,
 * each timbre coefficient is standardised over the track, and timbre is scaled to unit length
 * last, because standardising changes the lengths. After that At needs just two dot products, and
 * Following averages At over successive pairs.
 */
#include "BeatSimilarity.h"

#include <algorithm>
#include <cmath>

namespace loops {

namespace {

// An all-zero vector stays zero, so its dot product with anything is 0 rather than NaN.
void Normalise(float* v, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += static_cast<double>(v[i]) * v[i];
    }
    const float scale = sum > 0.0 ? static_cast<float>(1.0 / std::sqrt(sum)) : 0.0f;
    for (int i = 0; i < n; ++i) {
        v[i] *= scale;
    }
}

float Dot(const float* a, const float* b, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += a[i] * b[i];
    }
    return sum;
}

}  // namespace

BeatSimilarity::BeatSimilarity(const FrameFeatures& frames, const std::vector<double>& beatFrames)
    : beats(beatFrames.size()),
      chroma(beats * kPitchClasses, 0.0f),
      timbre(beats * kCepstra, 0.0f) {
    for (std::size_t b = 0; b < beats; ++b) {
        // The last beat has no successor, so it borrows the interval before it: beats at 90 and
        // 100 make it run to 110. A lone beat spans one frame.
        const double next = b + 1 < beats
                                ? beatFrames[b + 1]
                                : beatFrames[b] + (b > 0 ? beatFrames[b] - beatFrames[b - 1] : 1.0);
        const std::size_t first = std::min(
            frames.count - 1, static_cast<std::size_t>(std::max(0.0, std::floor(beatFrames[b]))));
        // At least first + 1, so beats less than a frame apart still get a frame and the division
        // by last - first stays valid.
        const std::size_t last = std::min(
            frames.count,
            std::max(first + 1, static_cast<std::size_t>(std::max(0.0, std::floor(next)))));
        float* c = &chroma[b * kPitchClasses];
        float* m = &timbre[b * kCepstra];
        for (std::size_t k = first; k < last; ++k) {
            for (int i = 0; i < kPitchClasses; ++i) {
                c[i] += frames.ChromaOf(k)[i];
            }
            for (int i = 0; i < kCepstra; ++i) {
                m[i] += frames.Cepstra(k)[i] / static_cast<float>(last - first);
            }
        }
        Normalise(c, kPitchClasses);
    }
    for (int i = 0; i < kCepstra; ++i) {
        double mean = 0.0;
        for (std::size_t b = 0; b < beats; ++b) {
            mean += timbre[b * kCepstra + static_cast<std::size_t>(i)];
        }
        mean /= std::max<std::size_t>(1, beats);
        double variance = 0.0;
        for (std::size_t b = 0; b < beats; ++b) {
            const double d = timbre[b * kCepstra + static_cast<std::size_t>(i)] - mean;
            variance += d * d;
        }
        // The small term keeps a coefficient that never varies at 0 instead of dividing by zero.
        const double deviation = std::sqrt(variance / std::max<std::size_t>(1, beats)) + 1e-6;
        for (std::size_t b = 0; b < beats; ++b) {
            float& v = timbre[b * kCepstra + static_cast<std::size_t>(i)];
            v = static_cast<float>((v - mean) / deviation);
        }
    }
    for (std::size_t b = 0; b < beats; ++b) {
        Normalise(&timbre[b * kCepstra], kCepstra);
    }
}

float BeatSimilarity::At(std::size_t i, std::size_t j) const {
    const float harmony =
        Dot(&chroma[i * kPitchClasses], &chroma[j * kPitchClasses], kPitchClasses);
    const float colour = Dot(&timbre[i * kCepstra], &timbre[j * kCepstra], kCepstra);
    // Timbre's cosine runs from -1 to 1 and is moved to 0 to 0.5: equal harmony with opposite
    // timbre gives 0.5 + 0 = 0.5.
    return 0.5f * harmony + 0.25f * (1.0f + colour);
}

// Both i + count and j + count must not exceed Beats(); nothing is checked here.
float BeatSimilarity::Following(std::size_t i, std::size_t j, std::size_t count) const {
    float sum = 0.0f;
    for (std::size_t k = 0; k < count; ++k) {
        sum += At(i + k, j + k);
    }
    return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

}  // namespace loops
