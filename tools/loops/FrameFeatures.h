#pragma once
// What every analysis frame of a track holds: its mel band powers, timbre (MFCC), harmony
// (chroma) and onset strength, frames of AnalysisFrameSize samples every quarter frame.

#include <cstdint>
#include <vector>

#include "Chroma.h"
#include "MelBands.h"
#include "Track.h"

namespace loops {

struct FrameFeatures {
    int frameSize = 0;
    int hop = 0;
    std::size_t count = 0;
    float floorDb = MelBands::kFloorDb;  // 80 dB below the track's loudest band: no sound
    std::vector<float> bandsDb;          // count x kMelBands
    std::vector<float> cepstra;          // count x kCepstra
    std::vector<float> chroma;           // count x kPitchClasses
    // The rise of the bands' dB powers from the frame before, summed: where notes begin.
    std::vector<float> onset;

    const float* Bands(std::size_t frame) const { return &bandsDb[frame * kMelBands]; }
    const float* Cepstra(std::size_t frame) const { return &cepstra[frame * kCepstra]; }
    const float* ChromaOf(std::size_t frame) const { return &chroma[frame * kPitchClasses]; }
    // The sample where a frame's onset is placed: a note raises the onset most in the frame
    // centred on its start.
    double OnsetSample(double frame) const { return frame * hop + frameSize / 2.0; }
    // The frame whose onset lies at or after a sample.
    double FrameAtSample(double sample) const { return (sample - frameSize / 2.0) / hop; }
    double FramesPerSecond(unsigned sampleRate) const {
        return static_cast<double>(sampleRate) / hop;
    }
};

FrameFeatures AnalyseFrames(const Track& track);

// Mean absolute difference of two frames' band powers in dB, each floored at floorDb.
float BandDistance(const float* a, const float* b, float floorDb);

}  // namespace loops
