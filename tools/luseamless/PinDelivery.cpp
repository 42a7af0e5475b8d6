/*
 * Pulls decoded blocks from a started engine one at a time and holds each as 16-bit PCM until the
 * next call, recording why the stream stopped once it does.
 */
#include "PinDelivery.h"

#include "ConvertToPcm16.h"

PinDelivery::PinDelivery(CLuSeamlessEngine& started)
    : engine(started),
      formatChannels(started.StreamChannels()),
      formatSampleRate(started.StreamSampleRate()) {
    // Next() accepts no block larger than this, so its resize never has to reallocate.
    pcm.reserve(static_cast<std::size_t>(formatChannels * kPinBufferValuesPerChannel));
}

bool PinDelivery::Next() {
    // Cleared before the checks, so a call that returns false leaves no values of the previous
    // block behind.
    pcm.clear();
    // The first ending is final: later calls return false without asking the engine again.
    if (ending != End::None) {
        return false;
    }
    DecodedBlock block{};
    const int result = engine.ProduceBlock(block);
    if (result == kEndOfStream) {
        ending = End::EndOfStream;
        return false;
    }
    if (result != kBlockDelivered) {
        ending = End::Failure;
        return false;
    }
    // The pin's SetActualDataLength fails for a block larger than its buffer, which ends the
    // stream without an error.
    if (block.sampleCount > formatChannels * kPinBufferValuesPerChannel) {
        ending = End::BlockTooLarge;
        refusedValues = block.sampleCount;
        return false;
    }
    pcm.resize(static_cast<std::size_t>(block.sampleCount));
    ConvertToPcm16(block.samples, block.sampleCount, pcm.data());
    return true;
}
