#pragma once
// The lowest and highest value of the piece the filter delivers, per column of a picture.

#include <string>
#include <vector>

#include "LuSeamlessEngine.h"

struct WaveformEnvelope {
    double secondsPerColumn = 0.0;
    // Per column, over every channel, in [-1, 1]; low > high where no sample falls.
    std::vector<float> low;
    std::vector<float> high;
};

// Renders the playlist at the requested duration with this fade-out as `render` does and takes
// the envelope over the given columns, each secondsPerColumn wide from the start of the piece.
WaveformEnvelope RenderEnvelope(const std::string& playlist, REFERENCE_TIME requested,
                                REFERENCE_TIME fade, std::size_t columns, double secondsPerColumn);
