#pragma once
// The engine playing the committed real fixtures through the real decoder library.

#include <cstdint>
#include <string>
#include <vector>

#include "LuSeamlessEngine.h"

struct Played {
    std::vector<float> values;
    std::uint32_t channels = 0;
    bool ended = false;  // the last call reported the end of the stream, not a failure
};

// Blocks from ProduceBlock until the end of the stream or a failure, every block of the
// engine's stream format.
Played PlayToEnd(CLuSeamlessEngine& engine);

// Playing time of a fixture sample, as the engine measures it.
REFERENCE_TIME MeasuredDuration(const char* name);

// Values of a piece of the given duration: whole sample frames at the rate, times channels.
std::int64_t ValuesOfPiece(REFERENCE_TIME duration, std::uint32_t rate, std::uint32_t channels);

std::wstring FixtureDocument(const char* name);
