#pragma once
// The engine's next block as the filter's output pin delivers it: converted to 16-bit PCM into
// one media sample's buffer, or the reason the stream ends there. The pin and the command-line
// tool both deliver through it, so that both give the same values and end at the same block.

#include <cstdint>

#include "LuSeamlessEngine.h"

// Bytes of one delivered value.
constexpr std::uint32_t kPcm16BytesPerValue = sizeof(std::int16_t);
// The pin's buffer holds 4096 bytes per channel: 2048 16-bit values, one decoded block.
constexpr std::int64_t kPcm16BufferBytesPerChannel = 4096;

inline std::int64_t Pcm16BufferBytes(std::uint32_t channels) {
    return static_cast<std::int64_t>(channels) * kPcm16BufferBytesPerChannel;
}

enum class Pcm16Delivery { Delivered, EndOfStream, BlockTooLarge, Failed };

struct Pcm16Block {
    std::int32_t values = 0;  // also those of a block too large for the buffer
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
};

// Produces the next block into buffer, which holds bufferBytes. A block larger than the buffer
// ends the stream without an error, the block lost.
Pcm16Delivery DeliverPcm16Block(CLuSeamlessEngine& engine, std::int16_t* buffer,
                                std::int64_t bufferBytes, Pcm16Block& delivered);

// The same block where the decoder left it (block.samples, valid until the engine's next
// block), ending the stream where the pin's 16-bit buffer of bufferBytes would: for a front end
// that hands the values out in pieces of its own.
Pcm16Delivery DeliverBlock(CLuSeamlessEngine& engine, std::int64_t bufferBytes, DecodedBlock& block,
                           Pcm16Block& delivered);

// The same block as the engine's floats, ending the stream where the pin's 16-bit buffer of
// bufferBytes would; buffer holds the block's values.
Pcm16Delivery DeliverFloatBlock(CLuSeamlessEngine& engine, float* buffer, std::int64_t bufferBytes,
                                Pcm16Block& delivered);
