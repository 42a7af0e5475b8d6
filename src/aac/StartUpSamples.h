#pragma once
// What playback leaves out at the start of every sample file, per channel: the decoder yields
// nothing for the first frame it is given, and its output up to kPrimingSamples is the
// encoder's priming. The block that crosses the priming is the file's first delivered one and
// delivers only its samples past it. The decode pipeline and Seek apply the rule below; the
// authoring tool's encoder input and stamping, and the tools that measure files, count by it.

#include <cstdint>

#include "AdtsHeader.h"

namespace startup {

constexpr std::int64_t kPrimingSamples = 1600;
// The first delivered block ends here in the decoder's output: the second frame that yields.
constexpr std::int64_t kFirstBlockEnd = 2 * kAdtsFrameSamples;
constexpr std::int64_t kFirstBlockStart = kPrimingSamples - kAdtsFrameSamples;  // 576
constexpr std::int64_t kFirstBlockSamples = kFirstBlockEnd - kPrimingSamples;   // 448
// Of a file's samples counted by its headers: the silent first frame and the priming (2624).
constexpr std::int64_t kUndeliveredSamples = kAdtsFrameSamples + kPrimingSamples;

struct DeliveredPart {
    std::int64_t start;  // per channel, into the block
    std::int64_t count;
};

// The part of a file's decoded block that playback delivers, for a block that yielded samples.
// decodedInFile counts the file's decoder output up to and including the block, in values of
// `channels` channels; stampedSamples is what the block's frame header counts.
constexpr DeliveredPart DeliveredPartOfBlock(std::uint64_t decodedInFile, std::uint64_t channels,
                                             std::int64_t stampedSamples) {
    if (decodedInFile <= channels * static_cast<std::uint64_t>(kPrimingSamples)) {
        return {0, 0};
    }
    if (decodedInFile <= channels * static_cast<std::uint64_t>(kFirstBlockEnd)) {
        return {kFirstBlockStart, kFirstBlockSamples};
    }
    return {0, stampedSamples};
}

}  // namespace startup
