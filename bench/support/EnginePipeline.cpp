#include "EnginePipeline.h"

#include <vector>

#include "ConvertToPcm16.h"

namespace bench {

std::int64_t PlayToPcm16(CLuSeamlessEngine& engine) {
    engine.StopPlayback();
    if (!engine.StartPlayback()) {
        return -1;
    }
    // Room for the largest block a frame can give: 1024 samples of 8 channels.
    std::vector<std::int16_t> pcm(8192);
    std::int64_t values = 0;
    DecodedBlock block{};
    int status = kBlockDelivered;
    while ((status = engine.ProduceBlock(block)) == kBlockDelivered) {
        ConvertToPcm16(block.samples, block.sampleCount, pcm.data());
        values += block.sampleCount;
    }
    return status == kEndOfStream ? values : -1;
}

}  // namespace bench
