#pragma once
// The engine's side of the pipeline measurement: blocks from ProduceBlock, each converted to
// 16-bit PCM as the filter's pin and the command-line tool do.

#include <cstdint>

#include "LuSeamlessEngine.h"

namespace bench {

// Restarts playback and plays the piece to its end. Returns the values delivered, or -1 when
// playback fails.
std::int64_t PlayToPcm16(CLuSeamlessEngine& engine);

}  // namespace bench
