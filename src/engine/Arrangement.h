#pragma once
// The piece for a requested length: the intro, then whole sequences chosen to fill the time,
// then the outro. Pure arithmetic over the material's measured playing times; no file is read.

#include <cstddef>
#include <vector>

#include "PieceMaterial.h"

// Longest arrangement that may be built; longer ones are refused.
constexpr std::size_t kMaxArrangedEntries = 16777216;

struct ArrangedEntry {
    SampleId sampleId = 0;
    REFERENCE_TIME start = 0;  // in the piece
    REFERENCE_TIME duration = 0;
};

struct Arrangement {
    REFERENCE_TIME requested = 0;
    std::vector<ArrangedEntry> entries;  // the intro first, the outro last
    REFERENCE_TIME total = 0;            // the sum of the entries' playing times
    bool tooLong = false;                // the filling stopped at kMaxArrangedEntries
    // The entries reach the requested length, and none was left out for the limit.
    bool covered = false;
};

Arrangement ArrangePiece(const PieceMaterial& material, REFERENCE_TIME requested);

// The total and covered of ArrangePiece for requested, without building the entries.
struct ArrangedLength {
    REFERENCE_TIME total = 0;
    bool covered = false;
};
ArrangedLength ArrangedLengthOf(const PieceMaterial& material, REFERENCE_TIME requested);
