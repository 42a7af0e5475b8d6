/*
 * Walks the engine's play list and gives each entry its start time as the sum of the durations
 * before it; an id missing from the SampleTable gets an empty file name.
 */
#include "ArrangedEntries.h"

#include "ReferenceTime.h"

std::vector<ArrangedEntry> ArrangedEntries(const CLuSeamlessEngine& engine) {
    std::vector<ArrangedEntry> entries;
    REFERENCE_TIME start = 0;
    const auto& samples = engine.Document().SampleTable;
    for (SampleId id : engine.GetPlayList()) {
        auto sample = samples.find(id);
        const REFERENCE_TIME duration = engine.SampleDuration(id);
        entries.push_back({id, sample != samples.end() ? sample->second : "", start, duration});
        start = SaturatingAdd(start, duration);
    }
    return entries;
}
