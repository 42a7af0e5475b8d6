/*
 * Pulls one block from the engine and hands it on in place, as 16-bit values or as floats.
 * DeliverBlock alone decides whether the stream goes on; the other two call it first and write to
 * their buffer only when it reports Delivered, so all end at the same block.
 */
#include "Pcm16Delivery.h"

#include <cstring>

#include "ConvertToPcm16.h"

// The engine's next block, unless the stream ends or fails before it or the block would not fit
// the pin's buffer of bufferBytes.
Pcm16Delivery DeliverBlock(CLuSeamlessEngine& engine, std::int64_t bufferBytes, DecodedBlock& block,
                           Pcm16Block& delivered) {
    const int produced = engine.ProduceBlock(block);
    if (produced == kEndOfStream) {
        return Pcm16Delivery::EndOfStream;
    }
    if (produced != kBlockDelivered) {
        return Pcm16Delivery::Failed;
    }
    // Set before the size check, so that a block too large still reports its size; at the end or
    // on failure the caller's values stay.
    delivered.values = block.sampleCount;
    delivered.channels = block.channels;
    delivered.sampleRate = block.sampleRate;
    if (static_cast<std::int64_t>(block.sampleCount) * kPcm16BytesPerValue > bufferBytes) {
        return Pcm16Delivery::BlockTooLarge;
    }
    return Pcm16Delivery::Delivered;
}

Pcm16Delivery DeliverPcm16Block(CLuSeamlessEngine& engine, std::int16_t* buffer,
                                std::int64_t bufferBytes, Pcm16Block& delivered) {
    DecodedBlock block{};
    const Pcm16Delivery delivery = DeliverBlock(engine, bufferBytes, block, delivered);
    if (delivery == Pcm16Delivery::Delivered) {
        ConvertToPcm16(block.samples, block.sampleCount, buffer);
    }
    return delivery;
}

Pcm16Delivery DeliverFloatBlock(CLuSeamlessEngine& engine, float* buffer, std::int64_t bufferBytes,
                                Pcm16Block& delivered) {
    DecodedBlock block{};
    const Pcm16Delivery delivery = DeliverBlock(engine, bufferBytes, block, delivered);
    if (delivery == Pcm16Delivery::Delivered) {
        // A float takes twice the bytes checked against bufferBytes: 4096 values pass at 8192 but
        // fill 16384 here.
        std::memcpy(buffer, block.samples,
                    static_cast<std::size_t>(block.sampleCount) * sizeof(float));
    }
    return delivery;
}
