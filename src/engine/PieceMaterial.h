#pragma once
// What a piece is arranged from: the intro, the outro, the sequences, and the playing time of
// every sample as measured from its file's frame headers when the playlist was loaded.

#include <cstddef>
#include <map>
#include <vector>

#include "ReferenceTime.h"
#include "ScalableAudioDocument.h"

struct MeasuredSequence {
    std::vector<SampleId> ids;
    REFERENCE_TIME duration = 0;
};

struct PieceMaterial {
    SampleId intro = 0;
    SampleId outro = 0;
    std::map<SampleId, REFERENCE_TIME> sampleDurations;
    std::vector<MeasuredSequence> sequences;

    // Playing time of a sample; 0 for an id that names none.
    REFERENCE_TIME SampleDuration(SampleId id) const;
    // Sample frames a sample delivers, from its playing time; 0 for an id that names none.
    std::int64_t SampleFrames(SampleId id) const;
};

// Why a loaded document yields no material.
struct MeasureFailure {
    enum class Kind { None, NoSampleFolder, SampleWithoutFile, EmptySequence, UnknownSample };
    Kind kind = Kind::None;
    SampleId sample = 0;       // SampleWithoutFile, UnknownSample
    std::size_t sequence = 0;  // EmptySequence, UnknownSample: its index
};

// Measures every sample file of the document, in ascending id order, and sums every sequence.
// A file that cannot be opened plays for no time. On a failure, material holds what was
// measured and summed before it.
MeasureFailure MeasurePieceMaterial(const ScalableAudioDocument& document, PieceMaterial& material);
