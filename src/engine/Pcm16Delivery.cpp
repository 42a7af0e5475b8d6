#include "Pcm16Delivery.h"

#include "ConvertToPcm16.h"

Pcm16Delivery DeliverPcm16Block(CLuSeamlessEngine& engine, std::int16_t* buffer,
                                std::int64_t bufferBytes, Pcm16Block& delivered) {
    DecodedBlock block{};
    const int produced = engine.ProduceBlock(block);
    if (produced == kEndOfStream) {
        return Pcm16Delivery::EndOfStream;
    }
    if (produced != kBlockDelivered) {
        return Pcm16Delivery::Failed;
    }
    delivered.values = block.sampleCount;
    delivered.channels = block.channels;
    delivered.sampleRate = block.sampleRate;
    if (static_cast<std::int64_t>(block.sampleCount) * 2 > bufferBytes) {
        return Pcm16Delivery::BlockTooLarge;
    }
    ConvertToPcm16(block.samples, block.sampleCount, buffer);
    return Pcm16Delivery::Delivered;
}
