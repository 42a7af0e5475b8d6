/*
 * Starts an engine on the playlist, sets the fade and the position before the first block is
 * drawn, and gathers blocks until the delivery answers something other than Delivered. A refused
 * seek gives an empty result, as a failed start does.
 */
#include "EngineFloats.h"

#include "Pcm16Delivery.h"

std::vector<float> EngineFloats(const std::wstring& path, REFERENCE_TIME duration,
                                std::optional<REFERENCE_TIME> fade,
                                std::optional<REFERENCE_TIME> start) {
    std::vector<float> floats;
    CLuSeamlessEngine engine;
    if (engine.Start(path.c_str(), duration, 0).failed != StartStep::None) {
        return floats;
    }
    if (fade) {
        engine.SetFadingDuration(*fade);
    }
    if (start && !engine.Seek(*start)) {
        return floats;
    }
    const std::int64_t bufferBytes = Pcm16BufferBytes(engine.StreamChannels());
    std::vector<float> block(static_cast<std::size_t>(bufferBytes));
    Pcm16Block delivered;
    while (DeliverFloatBlock(engine, block.data(), bufferBytes, delivered) ==
           Pcm16Delivery::Delivered) {
        // The buffer is reused and may be only partly filled.
        floats.insert(floats.end(), block.begin(), block.begin() + delivered.values);
    }
    return floats;
}
