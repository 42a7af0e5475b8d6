#pragma once
// The entries of an engine's arrangement with their sample files and places in the piece.

#include <string>
#include <vector>

#include "LuSeamlessEngine.h"

struct ArrangedSample {
    SampleId id;
    std::string file;  // empty for an id that names no sample
    REFERENCE_TIME start;
    REFERENCE_TIME duration;
};

std::vector<ArrangedSample> ArrangedSamples(const CLuSeamlessEngine& engine);
