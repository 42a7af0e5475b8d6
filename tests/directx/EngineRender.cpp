/*
 * Runs an engine of its own over a document and collects the whole output as 16-bit samples. A
 * failed start or seek gives an empty result with ended false; a failure midway keeps the blocks
 * so far, also with ended false.
 */
#include "EngineRender.h"

#include <cmath>

#include "ConvertToPcm16.h"
#include "FixtureSignals.h"
#include "RealFixtures.h"

EngineRender RenderWithEngine(const std::wstring& path, REFERENCE_TIME presetDuration,
                              REFERENCE_TIME start, REFERENCE_TIME presetFadingDuration) {
    EngineRender render;
    CLuSeamlessEngine engine;
    if (!engine.Start(path.c_str(), presetDuration, presetFadingDuration).Started() ||
        (start != 0 && !engine.Seek(start))) {
        return render;
    }
    render.channels = engine.StreamChannels();
    render.sampleRate = engine.StreamSampleRate();
    for (;;) {
        DecodedBlock block = {};
        const int produced = engine.ProduceBlock(block);
        if (produced != kBlockDelivered) {
            render.ended = produced == kEndOfStream;
            return render;
        }
        const std::size_t offset = render.pcm.size();
        // The vector grows before data() is taken, as growing may move its storage.
        render.pcm.resize(offset + static_cast<std::size_t>(block.sampleCount));
        ConvertToPcm16(block.samples, block.sampleCount, render.pcm.data() + offset);
        render.blockValues.push_back(block.sampleCount);
    }
}

// For example, 44100 frames at 44100 Hz and rate 2 give half of kUnitsPerSecond.
REFERENCE_TIME ExpectedStamp(std::int64_t frames, std::uint32_t sampleRate, double rate) {
    return std::llround(static_cast<double>(frames) * static_cast<double>(kUnitsPerSecond) /
                        (sampleRate * rate));
}

std::wstring ToneDocument() {
    const std::string path = RealFixturePath(fixtures::kToneDocument);
    return std::wstring(path.begin(), path.end());
}
