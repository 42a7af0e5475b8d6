#pragma once
// What the filter must deliver, rendered by the portable engine itself in the test program:
// its blocks converted to 16-bit PCM, as the native tool renders them. The engine finds the
// decoder beside LuSeamless.ax, which the test program has loaded.

#include <cstdint>
#include <string>
#include <vector>

#include "LuSeamlessEngine.h"

struct EngineRender {
    std::vector<std::int16_t> pcm;
    std::vector<std::int32_t> blockValues;  // values of every block, in order
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    bool ended = false;  // the stream ended, rather than failed
};

// The piece of the document at path from start to its end; presets of 0 keep the document's.
EngineRender RenderWithEngine(const std::wstring& path, REFERENCE_TIME presetDuration = 0,
                              REFERENCE_TIME start = 0, REFERENCE_TIME presetFadingDuration = 0);

// Playing time of a block as the pin stamps it: whole sample frames, rounded on their own.
REFERENCE_TIME BlockTime(std::int32_t values, std::uint32_t channels, std::uint32_t sampleRate);

// The real fixture playlist of the stereo tone (intro, one sequence sample, outro).
std::wstring ToneDocument();
