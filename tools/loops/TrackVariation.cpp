#include "TrackVariation.h"

#include <algorithm>
#include <cmath>

#include "BeatGrid.h"
#include "Transients.h"

namespace loops {

TrackVariation MeasureVariation(const Track& track, const FrameFeatures& frames,
                                const std::vector<double>& beats,
                                const std::vector<double>& loudness,
                                const BeatSimilarity& similarity) {
    TrackVariation v{};
    const std::size_t abutting = static_cast<std::size_t>(frames.frameSize / frames.hop);
    std::vector<double> changes;
    for (std::size_t k = 0; k + abutting < frames.count; k += 2) {
        changes.push_back(
            BandDistance(frames.Bands(k), frames.Bands(k + abutting), MelBands::kFloorDb));
    }
    v.spectral = SpreadOf(changes);

    const std::int64_t window = TransientWindow(track.sampleRate);
    const std::vector<double> energies =
        TransientEnergies(track.mono.data(), track.Frames(), 0, window,
                          static_cast<std::size_t>(track.Frames() / window));
    changes.clear();
    for (std::size_t w = 1; w < energies.size(); ++w) {
        changes.push_back(std::fabs(energies[w] - energies[w - 1]));
    }
    v.transient = SpreadOf(changes);

    changes.clear();
    const std::size_t block = 4;  // 400 ms blocks are four 100 ms steps apart
    for (std::size_t k = 0; k + block < loudness.size(); ++k) {
        changes.push_back(std::fabs(loudness[k + block] - loudness[k]));
    }
    v.loudness = SpreadOf(changes);

    changes.clear();
    for (std::size_t b = 1; b < similarity.Beats(); ++b) {
        changes.push_back(ChromaDistance(similarity.ChromaOf(b - 1), similarity.ChromaOf(b)));
    }
    v.harmony = SpreadOf(changes);

    // How far the beat's grid on one side of a point misses the grid on the other at points
    // where the track simply goes on: the noise floor of a seam's beat shift.
    changes.clear();
    const std::size_t step = std::max<std::size_t>(1, beats.size() / 200);
    for (std::size_t b = 8; b + 8 < beats.size(); b += step) {
        const double between = 0.5 * (beats[b] + beats[b + 1]);
        changes.push_back(std::fabs(BeatShift(beats, between, between, track.sampleRate)));
    }
    v.beatJitter = Quantile(changes, 0.9);
    return v;
}

}  // namespace loops
