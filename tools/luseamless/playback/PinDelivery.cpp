/*
 * Pulls 16-bit blocks from a started engine until the stream ends, and remembers why it ended. The
 * engine is only referenced: it must be started before construction and outlive this object.
 */
#include "PinDelivery.h"

PinDelivery::PinDelivery(CLuSeamlessEngine& started)
    : engine(started),
      formatChannels(started.StreamChannels()),
      formatSampleRate(started.StreamSampleRate()),
      buffer(static_cast<std::size_t>(Pcm16BufferBytes(formatChannels) / kPcm16BytesPerValue)) {
    pcm.reserve(buffer.size());
}

bool PinDelivery::Next() {
    // Cleared first, so Pcm() is empty whenever Next returns false. Once an end is recorded, the
    // engine is not asked again.
    pcm.clear();
    if (ending != End::None) {
        return false;
    }
    Pcm16Block block;
    const auto bufferBytes = static_cast<std::int64_t>(buffer.size() * sizeof(std::int16_t));
    switch (DeliverPcm16Block(engine, buffer.data(), bufferBytes, block)) {
        case Pcm16Delivery::Delivered:
            pcm.assign(buffer.begin(), buffer.begin() + block.values);
            return true;
        case Pcm16Delivery::EndOfStream:
            ending = End::EndOfStream;
            return false;
        case Pcm16Delivery::BlockTooLarge:
            ending = End::BlockTooLarge;
            refusedValues = block.values;
            return false;
        case Pcm16Delivery::Failed:
            break;
    }
    ending = End::Failure;
    return false;
}
