#pragma once
// The spectrum on a mel scale: triangular bands from 30 Hz to 16 kHz (or near the Nyquist
// frequency), their powers in dB, and the cepstrum of those (MFCC), timbre without loudness.

#include <vector>

namespace loops {

constexpr int kMelBands = 40;
constexpr int kCepstra = 12;  // c1..c12; c0 is the loudness, left out

class MelBands {
  public:
    MelBands(int frameSize, unsigned sampleRate);

    // The bands' powers in dB, floored at kFloorDb.
    void PowersDb(const std::vector<float>& magnitudes, float* bands) const;
    // c1..c12 of the bands' dB powers.
    void Cepstrum(const float* bandsDb, float* cepstra) const;

    static constexpr float kFloorDb = -100.0f;

  private:
    struct Band {
        int firstBin = 0;
        std::vector<float> weights;
    };
    std::vector<Band> bands;
    std::vector<float> cosines;  // kCepstra x kMelBands
};

}  // namespace loops
