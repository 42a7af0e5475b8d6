#pragma once
// The 16-bit PCM that the filter's output pin delivers from a started engine, block by block,
// through the engine's own delivery into a buffer of the pin's size.

#include <cstdint>
#include <vector>

#include "Pcm16Delivery.h"

class PinDelivery {
  public:
    enum class End { None, EndOfStream, BlockTooLarge, Failure };

    // Takes the stream format as the pin does at its construction.
    explicit PinDelivery(CLuSeamlessEngine& engine);

    std::uint32_t FormatChannels() const { return formatChannels; }
    std::uint32_t FormatSampleRate() const { return formatSampleRate; }
    // 16-bit values of the pin's buffer.
    std::int64_t BufferValues() const { return static_cast<std::int64_t>(buffer.size()); }

    // The next block into Pcm(); false at the end of the stream, with Ending() saying why.
    bool Next();
    const std::vector<std::int16_t>& Pcm() const { return pcm; }
    End Ending() const { return ending; }
    // Values of the block that ended the stream for being larger than the pin's buffer.
    std::int32_t RefusedBlockValues() const { return refusedValues; }

  private:
    CLuSeamlessEngine& engine;
    std::uint32_t formatChannels;
    std::uint32_t formatSampleRate;
    std::vector<std::int16_t> buffer;
    std::vector<std::int16_t> pcm;
    End ending = End::None;
    std::int32_t refusedValues = 0;
};
