#pragma once
// What the stream must deliver as floats: the engine's own blocks, ended where the pin's 16-bit
// stream ends, rendered by the portable engine in the test program. The engine finds the decoder
// library beside the test program, as beside LuSeamless.ax.

#include <optional>
#include <string>
#include <vector>

#include "ReferenceTime.h"

// The piece of the playlist at path from start to its end; a duration of 0 keeps the
// playlist's, no fade its DefaultFadingDuration. Empty when the engine does not start.
std::vector<float> EngineFloats(const std::wstring& path, REFERENCE_TIME duration,
                                std::optional<REFERENCE_TIME> fade,
                                std::optional<REFERENCE_TIME> start);
