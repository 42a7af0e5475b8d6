#pragma once
// Harmony of a spectrum: its energy folded onto the twelve pitch classes (chroma), from
// 100 Hz to 4 kHz, each bin shared between the two pitch classes nearest its frequency.

#include <vector>

namespace loops {

constexpr int kPitchClasses = 12;

class Chroma {
  public:
    Chroma(int frameSize, unsigned sampleRate);
    // Adds the spectrum's chroma to chroma[0..11].
    void Add(const std::vector<float>& magnitudes, float* chroma) const;

  private:
    struct Share {
        int bin;
        int lower;  // pitch class
        float lowerWeight;
    };
    std::vector<Share> shares;
};

// 1 - cosine similarity of two chroma vectors; 0 when either is silent.
float ChromaDistance(const float* a, const float* b);

}  // namespace loops
