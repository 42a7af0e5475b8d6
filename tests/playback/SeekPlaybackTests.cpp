#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "FixtureSignals.h"
#include "RealPlayback.h"

namespace {

using namespace fixtures;

// The decoder is handed the last frame stepped over before the first one that is played. With
// files encoded without noise substitution it then reproduces straight play to the bit.
constexpr float kSeekTolerance = 0.0f;

struct SeekCase {
    const char* name;
    int entry;         // index into the entries intro, sequence, outro
    double intoEntry;  // seconds from the entry's start
};

void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << c.name;
}

class SeekPlaybackTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekPlaybackTest, OutputAfterSeekEqualsStraightPlayFromThere) {
    const REFERENCE_TIME entryDurations[3] = {MeasuredDuration(kIntroFile),
                                              MeasuredDuration(kSequenceFile),
                                              MeasuredDuration(kOutroFile)};
    // Per channel: where each entry's content begins in the straight output.
    const std::int64_t entryContentStarts[3] = {0, kIntroEnd, kSequenceEnd};
    const REFERENCE_TIME duration = entryDurations[0] + entryDurations[1] + entryDurations[2];
    const std::wstring document = FixtureDocument(kToneDocument);

    CLuSeamlessEngine straightEngine;
    ASSERT_EQ(straightEngine.Start(document.c_str(), duration, 0).failed, StartStep::None);
    const Played straight = PlayToEnd(straightEngine);
    ASSERT_TRUE(straight.ended);

    const SeekCase& c = GetParam();
    REFERENCE_TIME entryStart = 0;
    for (int i = 0; i < c.entry; ++i) {
        entryStart += entryDurations[i];
    }
    REFERENCE_TIME intoEntry = 0;
    ASSERT_TRUE(SecondsToReferenceTime(c.intoEntry, intoEntry));
    const REFERENCE_TIME t = entryStart + intoEntry;
    // Where straight play stands at t: the entry's content from its start on, within a sample.
    const std::int64_t resumeFrame = FramesBefore(t, kSampleRate);
    ASSERT_LE(
        std::abs(resumeFrame - entryContentStarts[c.entry] - FramesBefore(intoEntry, kSampleRate)),
        1);

    CLuSeamlessEngine engine;
    ASSERT_EQ(engine.Start(document.c_str(), duration, 0).failed, StartStep::None);
    ASSERT_TRUE(engine.Seek(t));
    const Played sought = PlayToEnd(engine);
    ASSERT_TRUE(sought.ended);
    const std::size_t offset = static_cast<std::size_t>(resumeFrame) * 2;
    // The piece ends where straight play ends.
    ASSERT_EQ(sought.values.size(), straight.values.size() - offset);
    const std::size_t compared = sought.values.size();
    float largest = 0.0f;
    std::size_t at = 0;
    for (std::size_t i = 0; i < compared; ++i) {
        const float difference = std::fabs(sought.values[i] - straight.values[offset + i]);
        if (difference > largest) {
            largest = difference;
            at = i;
        }
    }
    EXPECT_LE(largest, kSeekTolerance) << "at value " << at << " after the seek";
}

INSTANTIATE_TEST_SUITE_P(
    , SeekPlaybackTest,
    ::testing::Values(SeekCase{"InsideIntro", 0, 0.3}, SeekCase{"LastFrameOfIntro", 0, 1.125},
                      SeekCase{"StartOfSequence", 1, 0.0}, SeekCase{"InsideSequence", 1, 0.7},
                      SeekCase{"InsideOutro", 2, 0.5}),
    [](const ::testing::TestParamInfo<SeekCase>& param) { return param.param.name; });

}  // namespace
