/*
 * Joins the engine's arranged entries with the file names in its document, keeping their order.
 */
#include "ArrangedSamples.h"

std::vector<ArrangedSample> ArrangedSamples(const CLuSeamlessEngine& engine) {
    std::vector<ArrangedSample> samples;
    const auto& files = engine.Document().SampleTable;
    for (const ArrangedEntry& entry : engine.Arranged().entries) {
        // An id missing from the table still gives an entry, with an empty file name, so no
        // stretch of time drops out of the arrangement.
        auto file = files.find(entry.sampleId);
        samples.push_back(
            {entry.sampleId, file != files.end() ? file->second : "", entry.start, entry.duration});
    }
    return samples;
}
