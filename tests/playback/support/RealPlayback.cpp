/*
 * Drives the engine block by block and gathers its output into one vector, which the playback
 * tests compare with a computed tone or another run. The other helpers turn fixture names into
 * paths and durations.
 */
#include "RealPlayback.h"

#include <gtest/gtest.h>

#include "RealFixtures.h"
#include "TempFolder.h"

namespace {

// Bounds the loop in PlayToEnd, so an engine that never reports an end fails the test instead of
// hanging it.
constexpr int kMostBlocks = 100000;

}  // namespace

Played PlayToEnd(CLuSeamlessEngine& engine) {
    Played played;
    for (int i = 0; i < kMostBlocks; ++i) {
        DecodedBlock block{};
        const int result = engine.ProduceBlock(block);
        if (result != kBlockDelivered) {
            // Any other result is a failure; the values gathered so far are still returned, with
            // ended false.
            played.ended = result == kEndOfStream;
            return played;
        }
        EXPECT_EQ(block.channels, engine.StreamChannels());
        EXPECT_EQ(block.sampleRate, engine.StreamSampleRate());
        played.channels = block.channels;
        played.values.insert(played.values.end(), block.samples, block.samples + block.sampleCount);
    }
    ADD_FAILURE() << "no end after " << kMostBlocks << " blocks";
    return played;
}

REFERENCE_TIME MeasuredDuration(const char* name) {
    return MeasureFileDuration(Wide(RealFixturePath(name)));
}

std::int64_t ValuesOfPiece(REFERENCE_TIME duration, std::uint32_t rate, std::uint32_t channels) {
    return FramesBefore(duration, rate) * channels;
}

std::wstring FixtureDocument(const char* name) {
    return Wide(RealFixturePath(name));
}
