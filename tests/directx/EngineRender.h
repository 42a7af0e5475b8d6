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

// Time stamp of the sample frame `frames` frames after the start position, at the playback
// rate: frames / sampleRate / rate seconds, rounded once to the nearest unit.
REFERENCE_TIME ExpectedStamp(std::int64_t frames, std::uint32_t sampleRate, double rate = 1.0);

// The real fixture playlist of the stereo tone (intro, one sequence sample, outro).
std::wstring ToneDocument();
