/*
 * Checks how the seam score reacts when a join is flawless, clicks, comes late or jumps in
 * loudness. One track with a known loop is built and analysed once, then shared by all tests,
 * which must leave it unchanged. Heard cuts the sound around the join into a buffer of its own,
 * lets a test spoil it and scores the result; ScoreJump scores a jump within the track itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LoopSearch.h"
#include "SeamScore.h"
#include "TestTracks.h"
#include "TrackAnalysis.h"

namespace {

class SeamScore : public testing::Test {
  protected:
    // Each test gets a new fixture object, so what is shared has to be static. The samples are
    // copied into mono because Heard still reads them from track.
    static void SetUpTestSuite() {
        track = new music::RepeatedTrack(music::Repeated({118.0, 8.0, 0, 8, 3, 4}));
        loops::Track mono;
        mono.mono = track->samples;
        mono.sampleRate = music::kRate;
        analysis = new loops::TrackAnalysis(loops::AnalyseTrack(mono));
    }
    static void TearDownTestSuite() {
        delete analysis;
        delete track;
    }

    // The loop's seam as the engine plays it: the track up to the loop's end, then from the
    // loop's start on, with `edit` applied to what is heard after the join.
    template <typename Edit>
    static loops::SeamParts Heard(Edit edit) {
        // One second on each side, so the join lies at index reach. The track must have a full
        // second before loopEnd and after loopStart.
        const std::int64_t reach = music::kRate;
        std::vector<float> heard(track->samples.begin() + (track->loopEnd - reach),
                                 track->samples.begin() + track->loopEnd);
        heard.insert(heard.end(), track->samples.begin() + track->loopStart,
                     track->samples.begin() + track->loopStart + reach);
        edit(heard, reach);
        return loops::ScoreSeam(*analysis, heard.data(), static_cast<std::int64_t>(heard.size()),
                                reach, {track->loopEnd, track->loopStart}, track->loopEnd, true);
    }

    static music::RepeatedTrack* track;
    static loops::TrackAnalysis* analysis;
};

music::RepeatedTrack* SeamScore::track = nullptr;
loops::TrackAnalysis* SeamScore::analysis = nullptr;

TEST_F(SeamScore, TheTracksOwnContinuationIsPerfect) {
    // A jump from a frame to itself is no jump, so the score must be exactly 100. The real loop
    // below may lose up to one point.
    const loops::SeamParts same = loops::ScoreJump(*analysis, {track->loopEnd, track->loopEnd});
    EXPECT_DOUBLE_EQ(same.Score(), 100.0);
    const loops::SeamParts loop = Heard([](std::vector<float>&, std::int64_t) {});
    EXPECT_GE(loop.Score(), 99.0);
    EXPECT_DOUBLE_EQ(loop.correlation, 1.0);
}

TEST_F(SeamScore, AClickAtTheJoinIsHeard) {
    // In frames after the join: right on it, just behind it and further on.
    for (std::int64_t after : {0, 90, 700}) {
        SCOPED_TRACE(after);
        const loops::SeamParts clicked = Heard([&](std::vector<float>& heard, std::int64_t join) {
            music::PlantClick(heard, join + after);
        });
        EXPECT_LT(clicked.spectral, 0.2);
        EXPECT_LT(clicked.Score(), loops::kUsableScore);
    }
}

TEST_F(SeamScore, ABeatThatComesLateIsHeard) {
    // The jump lands 40 ms before the loop's start, so every beat after it comes 40 ms late.
    const auto late = static_cast<std::int64_t>(0.040 * music::kRate);
    const loops::SeamParts shifted =
        loops::ScoreJump(*analysis, {track->loopEnd, track->loopStart - late});
    // Accepts a measured shift between 34 and 46 ms.
    EXPECT_NEAR(shifted.beatShift, 0.040, 0.006);
    EXPECT_LT(shifted.beat, 0.1);
    EXPECT_LT(shifted.Score(), loops::kUsableScore);
}

TEST_F(SeamScore, ALoudnessStepIsHeard) {
    const loops::SeamParts louder = Heard([](std::vector<float>& heard, std::int64_t join) {
        for (std::size_t i = static_cast<std::size_t>(join); i < heard.size(); ++i) {
            heard[i] *= 2.5f;  // +8 dB
        }
    });
    const loops::SeamParts plain = Heard([](std::vector<float>&, std::int64_t) {});
    // Subtracting the untouched seam's step removes whatever change the music has there by itself,
    // leaving the gain: 20 * log10(2.5) is 7.96 dB.
    EXPECT_NEAR(louder.loudnessStep - plain.loudnessStep, 20.0 * std::log10(2.5), 0.5);
    EXPECT_DOUBLE_EQ(plain.loudness, 1.0);
    EXPECT_LT(louder.loudness, 0.5);
}

}  // namespace
