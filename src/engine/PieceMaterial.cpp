/*
 * Turns a loaded document into playing times: every sample file is measured first, then each
 * sequence is summed from those times, so the order of the two loops matters. The first problem
 * found ends the work with its reason. Lookups afterwards read the stored times and open no file.
 */
#include "PieceMaterial.h"

#include "AdtsFrameReader.h"
#include "Platform.h"

REFERENCE_TIME PieceMaterial::SampleDuration(SampleId id) const {
    auto entry = sampleDurations.find(id);
    return entry != sampleDurations.end() ? entry->second : 0;
}

// Rounding down instead could lose a frame whenever the stored time had itself been rounded down.
std::int64_t PieceMaterial::SampleFrames(SampleId id) const {
    // Measured at this rate and rounded to the nearest unit, far less than a frame.
    return NearestFrames(SampleDuration(id), kMeasuringRate);
}

MeasureFailure MeasurePieceMaterial(const ScalableAudioDocument& document,
                                    PieceMaterial& material) {
    material = PieceMaterial{document.IntroSampleId, document.OutroSampleId, {}, {}};
    const std::wstring folder = document.GetSampleFolder();
    if (folder.empty()) {
        return {MeasureFailure::Kind::NoSampleFolder};
    }
    for (const auto& [id, name] : document.SampleTable) {
        if (name.empty()) {
            return {MeasureFailure::Kind::SampleWithoutFile, id};
        }
        REFERENCE_TIME duration = MeasureFileDuration(folder + platform::AnsiToWide(name));
        // A file that cannot be opened, or is shorter than its start-up, plays for no time.
        material.sampleDurations[id] = duration >= 0 ? duration : 0;
    }
    for (std::size_t index = 0; index < document.SequenceList.size(); ++index) {
        const std::vector<SampleId>& ids = document.SequenceList[index];
        if (ids.empty()) {
            return {MeasureFailure::Kind::EmptySequence, 0, index};
        }
        REFERENCE_TIME sum = 0;
        for (SampleId id : ids) {
            // Looked up directly because SampleDuration gives 0 for an unknown id, which would
            // pass for a sample that plays for no time.
            auto entry = material.sampleDurations.find(id);
            if (entry == material.sampleDurations.end()) {
                return {MeasureFailure::Kind::UnknownSample, id, index};
            }
            // An id listed twice counts twice; a sum too large stays at the limit instead of
            // overflowing.
            sum = SaturatingAdd(sum, entry->second);
        }
        material.sequences.push_back({ids, sum});
    }
    return {};
}
