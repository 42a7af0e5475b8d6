/*
 * Plays the tone fixtures through the engine from start to end and compares the decoded values
 * with the computed tone they were cut from. The length is checked first, because the later
 * measures index played and ideal values by the same position. Alignment and noise are then
 * measured around the seams and over the whole piece, so a lost or doubled frame at a join shows
 * as a shift.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FixtureSignals.h"
#include "RealPlayback.h"
#include "SignalMeasures.h"

namespace {

using namespace fixtures;

// Sample frames on either side of a seam that are checked against the ideal tone.
constexpr std::int64_t kSeamWindow = 256;
// At 30 dB the error's power is a thousandth of the tone's, about 3 percent in amplitude.
constexpr double kLeastSnrDb = 30.0;

REFERENCE_TIME ThreeFilePiece() {
    return MeasuredDuration(kIntroFile) + MeasuredDuration(kSequenceFile) +
           MeasuredDuration(kOutroFile);
}

TEST(SeamlessPlaybackTest, ThreeFilesJoinIntoTheToneAtTheRequestedLength) {
    const REFERENCE_TIME duration = ThreeFilePiece();
    CLuSeamlessEngine engine;
    ASSERT_EQ(engine.Start(FixtureDocument(kToneDocument).c_str(), duration, 0).failed,
              StartStep::None);
    const std::vector<ArrangedEntry>& entries = engine.Arranged().entries;
    // Playing order, not id order: the document numbers the intro 1, the outro 2 and the sequence
    // sample 3.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].sampleId, 1);
    EXPECT_EQ(entries[1].sampleId, 3);
    EXPECT_EQ(entries[2].sampleId, 2);

    const Played played = PlayToEnd(engine);
    ASSERT_TRUE(played.ended);
    ASSERT_EQ(played.channels, 2u);
    const auto values = static_cast<std::int64_t>(played.values.size());
    ASSERT_EQ(values, ValuesOfPiece(duration, kSampleRate, 2));
    // Measured durations are rounded to 100 ns, so the piece may end one sample short.
    ASSERT_NEAR(values / 2, kToneEnd, 1);

    const std::vector<float> ideal = ToneSamples(kStereoTone, 0, values / 2 + 64);
    for (std::int64_t seam : {kIntroEnd, kSequenceEnd}) {
        SCOPED_TRACE("seam at " + std::to_string(seam));
        // For the seam at 50000 the window is frames 49744 to 50255, tried at shifts of up to 32
        // frames either way. Any best shift but 0 means the join moved the audio.
        EXPECT_EQ(BestLag(played.values, ideal, 2, seam - kSeamWindow, seam + kSeamWindow, 32), 0);
        // BestLag counts in frames but SnrDb in interleaved values, hence the factor 2 for stereo.
        EXPECT_GE(SnrDb(played.values, ideal, 2 * (seam - kSeamWindow), 2 * (seam + kSeamWindow)),
                  kLeastSnrDb);
    }
    EXPECT_GE(SnrDb(played.values, ideal, 0, played.values.size()), kLeastSnrDb);
}

TEST(SeamlessPlaybackTest, MonoFilePlaysMono) {
    const REFERENCE_TIME duration = MeasuredDuration(kMonoFile);
    CLuSeamlessEngine engine;
    ASSERT_EQ(engine.Start(FixtureDocument(kMonoDocument).c_str(), duration, 0).failed,
              StartStep::None);
    EXPECT_EQ(engine.StreamChannels(), 1u);

    const Played played = PlayToEnd(engine);
    ASSERT_TRUE(played.ended);
    ASSERT_EQ(played.channels, 1u);
    ASSERT_EQ(static_cast<std::int64_t>(played.values.size()),
              ValuesOfPiece(duration, kSampleRate, 1));
    ASSERT_NEAR(static_cast<std::int64_t>(played.values.size()), kMonoLength, 1);
    const std::vector<float> ideal = ToneSamples(kMonoTone, 0, kMonoLength);
    EXPECT_GE(SnrDb(played.values, ideal, 0, played.values.size()), kLeastSnrDb);
}

}  // namespace
