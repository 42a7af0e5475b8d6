#pragma once
// Whether a requested length lets the outro be heard, and the nearest lengths whose piece ends
// exactly with the outro's last sample: those whose arrangement totals exactly the length.

#include <optional>

#include "Arrangement.h"

struct OutroEnding {
    REFERENCE_TIME outroStart = 0;             // where the outro begins in the arranged piece
    REFERENCE_TIME arranged = 0;               // where the arranged piece ends
    bool endsInOutro = false;                  // the request ends inside the outro or at its end
    std::optional<REFERENCE_TIME> cleanBelow;  // the longest clean length up to the request
    std::optional<REFERENCE_TIME> cleanAbove;  // the shortest clean length from the request on
};

// For the piece arranged from material for requested.
OutroEnding FindOutroEnding(const PieceMaterial& material, REFERENCE_TIME requested);
