#pragma once
// Whether a requested length lets the outro be heard, and the nearest lengths whose piece ends
// exactly with the outro's last sample: those whose arrangement totals exactly the length.

#include <optional>

#include "LuSeamlessEngine.h"

struct OutroEnding {
    REFERENCE_TIME outroStart = 0;             // where the outro begins in the arranged piece
    REFERENCE_TIME arranged = 0;               // where the arranged piece ends
    bool endsInOutro = false;                  // the request ends inside the outro or at its end
    std::optional<REFERENCE_TIME> cleanBelow;  // the longest clean length up to the request
    std::optional<REFERENCE_TIME> cleanAbove;  // the shortest clean length from the request on
};

// For the stopped engine's requested duration; arranges other lengths on the way and leaves
// the engine arranged for the request again.
OutroEnding FindOutroEnding(CLuSeamlessEngine& engine);
