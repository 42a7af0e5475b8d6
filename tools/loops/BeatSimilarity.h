#pragma once
// Beat-synchronous self-similarity: each beat's harmony (chroma) and timbre (MFCC, each
// coefficient standardised over the track), and how alike two beats, or the beats following
// two points, sound.

#include <cstddef>
#include <vector>

#include "FrameFeatures.h"

namespace loops {

class BeatSimilarity {
  public:
    // beatFrames: the beats in frames, in order.
    BeatSimilarity(const FrameFeatures& frames, const std::vector<double>& beatFrames);

    std::size_t Beats() const { return beats; }
    // 1 for beats that sound the same, about 0.5 for unrelated ones.
    float At(std::size_t i, std::size_t j) const;
    // The mean similarity of beats i+k and j+k for k in [0, count).
    float Following(std::size_t i, std::size_t j, std::size_t count) const;
    // A beat's unit chroma vector.
    const float* ChromaOf(std::size_t beat) const { return &chroma[beat * kPitchClasses]; }

  private:
    std::size_t beats = 0;
    std::vector<float> chroma;  // beats x 12, unit length
    std::vector<float> timbre;  // beats x 12, standardised, unit length
};

}  // namespace loops
