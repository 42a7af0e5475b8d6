#pragma once
// How a track ends, from its loudness and onsets over its last seconds: cut off while loud, a
// fade (loudness falling for seconds while notes keep starting), or an ending of its own.

#include <vector>

#include "FrameFeatures.h"
#include "TrackAnalysis.h"

namespace loops {

TrackEnd ClassifyEnd(const Track& track, const FrameFeatures& frames,
                     const std::vector<double>& loudness);

}  // namespace loops
