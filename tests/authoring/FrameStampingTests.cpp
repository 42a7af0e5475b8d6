/*
 * Tests the step that writes into each encoded frame how many samples it contributes, and the
 * check of a stream's first header. The frames share out 2624 + content samples in order: 1024
 * each, then the rest in one frame, then 0 for frames behind it. Frames of one fixed length let
 * the tests read the fields back by plain offsets, without the parser. Refused input must come
 * back unchanged, with a message.
 */
#include "FrameStamping.h"

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "AdtsBuilder.h"

namespace {

using authoring::CheckStreamFormat;
using authoring::ExpectedFrameCount;
using authoring::StampFrameSampleCounts;

// The helpers below step through the bytes in this stride, so the frames they are given must all
// have this length.
constexpr int kFrameLength = 16;

std::vector<int> SampleCounts(const std::vector<unsigned char>& adts) {
    std::vector<int> counts;
    for (std::size_t at = 0; at + kFrameLength <= adts.size(); at += kFrameLength) {
        // The 11-bit field spans two bytes, five bits in byte 5 and six in byte 6: 881 is stored
        // as 13 and 49, since 13 * 64 + 49 = 881. The raw field is returned, so an unstamped 0x7FF
        // would show as 2047, not 1024.
        counts.push_back(((adts[at + 5] & 0x1F) << 6) | (adts[at + 6] >> 2));
    }
    return counts;
}

// The bytes with every buffer-fullness field cleared.
std::vector<unsigned char> WithoutFullness(std::vector<unsigned char> adts) {
    for (std::size_t at = 0; at + kFrameLength <= adts.size(); at += kFrameLength) {
        // 0xE0 keeps the last three bits of the frame length and 0x03 the raw block count, so a
        // comparison still notices a change to either.
        adts[at + 5] &= 0xE0;
        adts[at + 6] &= 0x03;
    }
    return adts;
}

struct StampCase {
    const char* name;
    std::int64_t content;
    std::int64_t trailing;
    std::vector<int> counts;
};

void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameStampingTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(FrameStampingTest, FramesCarryTheSamplesTheyContribute) {
    const StampCase& c = GetParam();
    // The counts in the table agree with (2624 + content + trailing) / 1024 rounded up: 30001 and
    // 2048 give 34673 / 1024, so 34 frames. The stream built below has to have just that many.
    ASSERT_EQ(ExpectedFrameCount(c.content, c.trailing),
              static_cast<std::int64_t>(c.counts.size()));
    AdtsFrameFields shape;
    shape.frameLength = kFrameLength;
    std::vector<unsigned char> adts = AdtsFile(static_cast<int>(c.counts.size()), 7, shape);
    const std::vector<unsigned char> original = adts;

    std::string error;
    ASSERT_TRUE(StampFrameSampleCounts(adts, c.content, c.trailing, error)) << error;
    EXPECT_EQ(SampleCounts(adts), c.counts);
    EXPECT_EQ(WithoutFullness(adts), WithoutFullness(original));
    // Playback leaves out 2624 samples of every file and delivers the rest: the content.
    EXPECT_EQ(std::accumulate(c.counts.begin(), c.counts.end(), 0), c.content + 2624);
}

INSTANTIATE_TEST_SUITE_P(
    , FrameStampingTest,
    ::testing::Values(StampCase{"ShortestContent", 448, 0, {1024, 1024, 1024}},
                      StampCase{"OneSampleInLastFrame", 449, 0, {1024, 1024, 1024, 1}},
                      StampCase{"FullLastFrame", 1472, 0, {1024, 1024, 1024, 1024}},
                      StampCase{"TrailingSignalFramesCarryNothing", 30001, 2048,
                                [] {
                                    // 2624 + 30001 = 32625 samples fill 31 frames with 1024 and
                                    // leave 881 for the next. The last two frames lie behind the
                                    // content and get 0.
                                    std::vector<int> counts(34, 1024);
                                    counts[31] = 881;
                                    counts[32] = counts[33] = 0;
                                    return counts;
                                }()},
                      StampCase{
                          "TrailingSignalWithinTheLastFrame", 449, 100, {1024, 1024, 1024, 1}}),
    [](const ::testing::TestParamInfo<StampCase>& param) { return param.param.name; });

struct RefusedStamp {
    const char* name;
    std::vector<unsigned char> adts;
};

void PrintTo(const RefusedStamp& c, std::ostream* os) {
    *os << c.name;
}

class RefusedStampingTest : public ::testing::TestWithParam<RefusedStamp> {};

// Frames for 30001 content samples and no trailing signal, as the encoder writes them.
constexpr std::int64_t kContent = 30001;
// (2624 + 30001) / 1024 rounded up. The refused cases depart from a stream of this many frames in
// one respect each.
constexpr int kFrames = 32;

std::vector<unsigned char> Frames(int count, const AdtsFrameFields& shape = {}) {
    AdtsFrameFields fields = shape;
    fields.frameLength = kFrameLength;
    return AdtsFile(count, 0, fields);
}

TEST_P(RefusedStampingTest, RefusesAndLeavesTheBytes) {
    std::vector<unsigned char> adts = GetParam().adts;
    const std::vector<unsigned char> original = adts;
    std::string error;
    EXPECT_FALSE(StampFrameSampleCounts(adts, kContent, 0, error));
    EXPECT_FALSE(error.empty());
    // This also holds where the reason to refuse lies in the last frame or behind it, so no
    // earlier frame may be left stamped.
    EXPECT_EQ(adts, original);
}

INSTANTIATE_TEST_SUITE_P(
    , RefusedStampingTest,
    ::testing::Values(RefusedStamp{"OneFrameShort", Frames(kFrames - 1)},
                      RefusedStamp{"OneFrameOver", Frames(kFrames + 1)},
                      RefusedStamp{"Crc",
                                   [] {
                                       AdtsFrameFields crc;
                                       crc.crc = true;
                                       return Frames(kFrames, crc);
                                   }()},
                      RefusedStamp{"SeveralRawDataBlocks",
                                   [] {
                                       std::vector<unsigned char> adts = Frames(kFrames);
                                       // Sets the block field of the first frame to 1, which means
                                       // two raw blocks.
                                       adts[6] |= 1;
                                       return adts;
                                   }()},
                      RefusedStamp{"TrailingBytes",
                                   [] {
                                       std::vector<unsigned char> adts = Frames(kFrames);
                                       adts.insert(adts.end(), {'T', 'A', 'G'});
                                       return adts;
                                   }()},
                      RefusedStamp{"FrameLongerThanTheBytes",
                                   [] {
                                       std::vector<unsigned char> adts = Frames(kFrames);
                                       // The last frame still declares 16 bytes but has only 15
                                       // left.
                                       adts.resize(adts.size() - 1);
                                       return adts;
                                   }()}),
    [](const ::testing::TestParamInfo<RefusedStamp>& param) { return param.param.name; });

TEST(StreamFormatTest, FirstHeaderMustDeclareTheRequestedChannelsAndRate) {
    std::string error;
    // The default shape declares two channels at 44100 Hz; the refused shapes below depart from it
    // in one field each.
    EXPECT_TRUE(CheckStreamFormat(Frames(3), 2, 44100, error)) << error;
    AdtsFrameFields mono;
    mono.channelConfiguration = 1;
    EXPECT_TRUE(CheckStreamFormat(Frames(3, mono), 1, 44100, error)) << error;

    AdtsFrameFields configuredElsewhere;  // channel configuration 0: a program config element
    configuredElsewhere.channelConfiguration = 0;
    EXPECT_FALSE(CheckStreamFormat(Frames(3, configuredElsewhere), 3, 44100, error));
    AdtsFrameFields at48k;
    // Index 3 means 48000, one place before 44100 at index 4.
    at48k.sampleRateIndex = 3;
    EXPECT_FALSE(CheckStreamFormat(Frames(3, at48k), 2, 44100, error));
    EXPECT_FALSE(CheckStreamFormat({}, 2, 44100, error));
}

}  // namespace
