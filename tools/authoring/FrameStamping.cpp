/*
 * Checks the encoder's ADTS output against what was asked for and writes a sample count into each
 * frame header. StampFrameSampleCounts first has SplitFrames walk the whole stream, then compares
 * the frame count with ExpectedFrameCount, and only then changes bytes, so a failure leaves the
 * stream as it was. The counts add up to the content plus the undelivered start, which leaves
 * exactly the content once playback has dropped that start.
 */
#include "FrameStamping.h"

#include "AdtsHeader.h"
#include "StartUpSamples.h"

namespace authoring {

namespace {

constexpr std::int64_t kFrameSamples = kAdtsFrameSamples;
// Per channel: the samples of a file that playback never delivers.
constexpr std::int64_t kUndelivered = startup::kUndeliveredSamples;

// Offsets of the frames, or false with error set.
bool SplitFrames(const std::vector<unsigned char>& adts, std::vector<std::size_t>& offsets,
                 std::string& error) {
    std::size_t at = 0;
    while (at < adts.size()) {
        AdtsHeader header;
        if (!ParseAdtsHeader(adts.data() + at, static_cast<std::int64_t>(adts.size() - at),
                             header)) {
            error = "no ADTS frame at byte " + std::to_string(at);
            return false;
        }
        if (header.hasCrc) {
            // The CRC covers the header, so stamping would break it.
            error = "ADTS frame with CRC at byte " + std::to_string(at);
            return false;
        }
        // The header stores the number of blocks minus one, so 0 means a single block. Several
        // blocks would hold more samples than the one frame's worth that the counts assume.
        if (header.rawDataBlocks != 0) {
            error = "ADTS frame with several raw data blocks at byte " + std::to_string(at);
            return false;
        }
        const auto length = static_cast<std::size_t>(header.frameLength);
        // The lower bound guarantees that the walk moves forward; the upper one rejects a frame
        // cut off by the end of the data. The subtraction cannot wrap, since at is below the size
        // here.
        if (length < kAdtsHeaderSize || length > adts.size() - at) {
            error = "ADTS frame of bad length at byte " + std::to_string(at);
            return false;
        }
        offsets.push_back(at);
        at += length;
    }
    return true;
}

}  // namespace

// Looks at the first header only; walking the remaining frames is left to StampFrameSampleCounts.
bool CheckStreamFormat(const std::vector<unsigned char>& adts, unsigned channels,
                       unsigned sampleRate, std::string& error) {
    AdtsHeader header;
    if (!ParseAdtsHeader(adts.data(), static_cast<std::int64_t>(adts.size()), header)) {
        error = "encoder wrote no frame";
        return false;
    }
    const unsigned configuration = header.channelConfiguration;
    const unsigned rate = header.sampleRate;
    if (configuration != channels || rate != sampleRate) {
        error = "encoder wrote channel configuration " + std::to_string(configuration) + " at " +
                std::to_string(rate) + " Hz, expected " + std::to_string(channels) +
                " channels at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    return true;
}

std::int64_t ExpectedFrameCount(std::int64_t contentSamples, std::int64_t trailingSamples) {
    // Division rounded up: with 1024-sample frames, a sum of 2048 gives 2 frames and 2049 gives 3.
    return (contentSamples + trailingSamples + kUndelivered + kFrameSamples - 1) / kFrameSamples;
}

bool StampFrameSampleCounts(std::vector<unsigned char>& adts, std::int64_t contentSamples,
                            std::int64_t trailingSamples, std::string& error) {
    std::vector<std::size_t> offsets;
    if (!SplitFrames(adts, offsets, error)) {
        return false;
    }
    const std::int64_t expected = ExpectedFrameCount(contentSamples, trailingSamples);
    const auto frames = static_cast<std::int64_t>(offsets.size());
    if (frames != expected) {
        error = "encoder wrote " + std::to_string(frames) + " frames, expected " +
                std::to_string(expected);
        return false;
    }
    // Trailing signal is left out here, so this is the number of frames needed to reach the end of
    // the content. If content plus undelivered samples make 2500, that is 3 frames, and the last
    // one counts 2500 - 2048 = 452. With 1000 trailing samples the file has 4 frames, and the
    // fourth keeps a count of 0.
    const std::int64_t contentFrames = ExpectedFrameCount(contentSamples, 0);
    const std::int64_t lastCount =
        contentSamples + kUndelivered - kFrameSamples * (contentFrames - 1);
    for (std::int64_t i = 0; i < frames; ++i) {
        std::int64_t count = 0;
        if (i < contentFrames - 1) {
            count = kFrameSamples;
        } else if (i == contentFrames - 1) {
            count = lastCount;
        }
        SetAdtsBufferFullness(adts.data() + offsets[static_cast<std::size_t>(i)],
                              static_cast<std::uint32_t>(count));
    }
    return true;
}

}  // namespace authoring
