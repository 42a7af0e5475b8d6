#pragma once
// How much a track changes by itself: the spread of its own changes between abutting frames,
// transient windows, loudness blocks and beats, against which a seam's changes are judged.

#include <vector>

#include "BeatSimilarity.h"
#include "FrameFeatures.h"
#include "TrackAnalysis.h"

namespace loops {

TrackVariation MeasureVariation(const Track& track, const FrameFeatures& frames,
                                const std::vector<double>& beats,
                                const std::vector<double>& loudness,
                                const BeatSimilarity& similarity);

}  // namespace loops
