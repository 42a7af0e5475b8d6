/*
 * Turns a track into per-frame features in two passes. The first fills band powers and chroma from
 * each spectrum; the second needs the floor, which is known only once the loudest band of the
 * whole track has been found, and derives cepstra and onsets from the floored bands.
 */
#include "FrameFeatures.h"

#include <algorithm>
#include <cmath>

#include "MagnitudeTransform.h"

namespace loops {

FrameFeatures AnalyseFrames(const Track& track) {
    FrameFeatures f;
    f.frameSize = AnalysisFrameSize(track.sampleRate);
    f.hop = f.frameSize / 4;
    const std::int64_t length = track.Frames();
    // Only whole frames count: 10240 samples with frames of 4096 and a hop of 1024 give 7. A track
    // shorter than a frame still gets one, so the arrays are never empty.
    f.count =
        length < f.frameSize ? 1 : static_cast<std::size_t>((length - f.frameSize) / f.hop + 1);
    f.bandsDb.resize(f.count * kMelBands);
    f.cepstra.resize(f.count * kCepstra);
    f.chroma.assign(f.count * kPitchClasses, 0.0f);
    f.onset.assign(f.count, 0.0f);

    MagnitudeTransform spectrum(f.frameSize);
    const MelBands mel(f.frameSize, track.sampleRate);
    const Chroma chroma(f.frameSize, track.sampleRate);
    for (std::size_t k = 0; k < f.count; ++k) {
        const std::vector<float>& m =
            spectrum.Magnitudes(track.mono.data(), length, static_cast<std::int64_t>(k) * f.hop);
        mel.PowersDb(m, &f.bandsDb[k * kMelBands]);
        chroma.Add(m, &f.chroma[k * kPitchClasses]);
    }
    // Quieter than 80 dB below the loudest band is no sound: its changes are not onsets, and
    // its timbre is that of the floor.
    const float loudest = *std::max_element(f.bandsDb.begin(), f.bandsDb.end());
    f.floorDb = loudest - 80.0f;
    for (float& v : f.bandsDb) {
        v = std::max(v, f.floorDb);
    }
    for (std::size_t k = 0; k < f.count; ++k) {
        mel.Cepstrum(f.Bands(k), &f.cepstra[k * kCepstra]);
        // Frame 0 has nothing before it and keeps an onset of 0.
        if (k > 0) {
            const float* now = f.Bands(k);
            const float* before = f.Bands(k - 1);
            float rise = 0.0f;
            for (int b = 0; b < kMelBands; ++b) {
                // Falling bands add nothing, so a note dying away cannot cancel another one
                // starting.
                rise += std::max(0.0f, now[b] - before[b]);
            }
            f.onset[k] = rise / kMelBands;
        }
    }
    return f;
}

// Flooring both sides makes two bands below the floor count as equal, however far apart they are.
float BandDistance(const float* a, const float* b, float floorDb) {
    float sum = 0.0f;
    for (int i = 0; i < kMelBands; ++i) {
        sum += std::fabs(std::max(a[i], floorDb) - std::max(b[i], floorDb));
    }
    return sum / kMelBands;
}

}  // namespace loops
