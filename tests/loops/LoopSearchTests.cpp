/*
 * Runs the loop search on synthetic tracks whose repeats are known to the frame and compares what
 * it proposes with what was built in. Each test makes samples, passes them through Analysed and
 * hands the analysis to FindLoops. The front of the returned list is taken as the best candidate,
 * and kUsableScore as the line between a loop worth offering and one that is not. Besides true
 * repeats, the tracks hold false ones, no repeats at all, or an end that is faded or cut.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "LoopSearch.h"
#include "TestTracks.h"
#include "TrackAnalysis.h"

namespace {

// Every generator here works at music::kRate, so the track must carry that rate for times and
// tempo to come out right. The samples are moved along, not copied.
loops::TrackAnalysis Analysed(std::vector<float> samples) {
    loops::Track track;
    track.mono = std::move(samples);
    track.sampleRate = music::kRate;
    return loops::AnalyseTrack(std::move(track));
}

// Allows two frames either way: 1000 and 1002 are near, 1000 and 1003 are not.
bool Near(std::int64_t a, std::int64_t b) {
    return std::llabs(a - b) <= 2;
}

// Lists the candidates for failure messages, one a line in the order found; an empty list gives an
// empty text.
std::string Describe(const std::vector<loops::LoopCandidate>& found) {
    std::string text;
    for (const loops::LoopCandidate& c : found) {
        text += std::to_string(c.loopStart) + ".." + std::to_string(c.loopEnd) + " scores " +
                std::to_string(c.score) + "\n";
    }
    return text;
}

struct ExactCase {
    const char* name;
    music::RepeatPlan plan;
};

class ExactRepeat : public testing::TestWithParam<ExactCase> {};

// The repeat begins off the beat and lasts no round number of frames; it is found to the frame
// among the first three, as usable, with the ending after its last copy as the outro.
TEST_P(ExactRepeat, IsFoundToTheFrame) {
    const music::RepeatedTrack t = music::Repeated(GetParam().plan);
    const loops::TrackAnalysis analysis = Analysed(t.samples);
    const std::vector<loops::LoopCandidate> found = loops::FindLoops(analysis, {});
    bool hit = false;
    // A hit may stand at any of the first three places, and the list may be shorter than that.
    // Other candidates are passed over without complaint; the flag checked after the loop catches
    // a repeat that was missed.
    for (std::size_t i = 0; i < found.size() && i < 3; ++i) {
        const loops::LoopCandidate& c = found[i];
        if (Near(c.loopStart, t.loopStart) && Near(c.loopEnd, t.loopEnd)) {
            hit = true;
            EXPECT_GE(c.score, loops::kUsableScore);
            EXPECT_NEAR(c.beats, GetParam().plan.loopBeats, 0.05);
            // Fatal, because the lines below dereference the optional.
            ASSERT_TRUE(c.outro.has_value());
            EXPECT_TRUE(Near(c.outro->start, t.outroStart)) << c.outro->start;
            // The outro has to run to the very last frame of the track.
            EXPECT_EQ(c.outro->end, analysis.track.Frames());
        }
    }
    EXPECT_TRUE(hit) << "expected " << t.loopStart << ".." << t.loopEnd << ", found\n"
                     << Describe(found);
    EXPECT_EQ(analysis.end, loops::TrackEnd::Ending);
}

// The fourth number of each plan is the loop's length in beats: 8 for two bars, 16 for four and 4
// for one.
INSTANTIATE_TEST_SUITE_P(Tracks, ExactRepeat,
                         testing::Values(ExactCase{"TwoBarsTwice", {113.0, 9.5, 37, 8, 2, 3}},
                                         ExactCase{"FourBarsThrice", {97.3, 6.25, -211, 16, 3, 11}},
                                         ExactCase{"OneBarFourTimes", {100.0, 12.0, 5, 4, 4, 7}}),
                         [](const testing::TestParamInfo<ExactCase>& param) {
                             return std::string(param.param.name);
                         });

// A fade or a cut is no ending: the loop has no outro.
TEST(TrackEnds, FadeAndCutOfferNoOutro) {
    for (music::Ending ending : {music::Ending::Fade, music::Ending::Cut}) {
        // The two plans differ in their ending alone, so a different result can come from nothing
        // else.
        music::RepeatPlan plan{120.0, 8.0, 101, 8, 2, 5, ending};
        const music::RepeatedTrack t = music::Repeated(plan);
        const loops::TrackAnalysis analysis = Analysed(t.samples);
        EXPECT_EQ(analysis.end,
                  ending == music::Ending::Fade ? loops::TrackEnd::Fade : loops::TrackEnd::Cut);
        const std::vector<loops::LoopCandidate> found = loops::FindLoops(analysis, {});
        // Calling front() on an empty vector is undefined, so an empty list must stop the test
        // here.
        ASSERT_FALSE(found.empty());
        EXPECT_GE(found.front().score, loops::kUsableScore);
        EXPECT_FALSE(found.front().outro.has_value());
    }
}

// Intro, a true repeat R R (8 beats), then a longer false repeat, then an ending: the false one
// is either music that differs but carries the same loud click 16 beats apart, or an exact copy
// placed 40 ms off the beat.
struct FalseRepeat {
    std::vector<float> samples;
    std::int64_t trueStart, trueEnd, falseStart, falseLength;
};

// Builds the track in order: 16 beats and 1001 frames of piece, its last 8 beats again, then other
// music, then a chord. With click, other runs on for 44 beats without repeating. Without it, 20
// beats and the 40 ms gap are followed by beats 4 to 20 again, so the copy starts falseLength
// after falseStart.
FalseRepeat Tempting(bool click) {
    const music::Style style{music::kRate * 60.0 / 118.0, 9};
    const std::vector<float> piece = music::Bars(style, 0, 8);
    // The same beat length with another seed: the tempo carries on while the notes change.
    const std::vector<float> other = music::Bars({style.beat, 21}, 0, 16);
    const auto beats = [&](double n) {
        return static_cast<std::int64_t>(std::llround(n * style.beat));
    };
    FalseRepeat t;
    t.trueStart = beats(8) + 1001;
    t.trueEnd = t.trueStart + beats(8);
    music::Append(t.samples, piece, 0, t.trueEnd);
    music::Append(t.samples, piece, t.trueStart, t.trueEnd);
    t.falseStart = static_cast<std::int64_t>(t.samples.size()) + beats(4);
    const std::int64_t gap = click ? 0 : static_cast<std::int64_t>(0.040 * music::kRate);
    t.falseLength = beats(16) + gap;
    music::Append(t.samples, other, 0, beats(20) + gap);
    if (click) {
        music::Append(t.samples, other, beats(20), beats(44));
        for (std::int64_t at : {t.falseStart + 300, t.falseStart + t.falseLength + 300}) {
            // Each click is one frame up and the next one down, so 40 of them, two frames apart,
            // fill 80 frames with a loud alternating burst.
            for (int i = 0; i < 40; ++i) {
                music::PlantClick(t.samples, at + 2 * i);
            }
        }
    } else {
        music::Append(t.samples, other, beats(4), beats(20));
        music::Append(t.samples, other, beats(20), beats(28));
    }
    const std::vector<float> chord = music::FinalChord(style, 4 * music::kRate);
    music::Append(t.samples, chord, 0, static_cast<std::int64_t>(chord.size()));
    return t;
}

TEST(FalseRepeats, AreNotRankedFirst) {
    for (bool click : {true, false}) {
        SCOPED_TRACE(click ? "click" : "40 ms off the beat");
        const FalseRepeat t = Tempting(click);
        const std::vector<loops::LoopCandidate> found = loops::FindLoops(Analysed(t.samples), {});
        ASSERT_FALSE(found.empty());
        const loops::LoopCandidate& first = found.front();
        EXPECT_TRUE(Near(first.loopStart, t.trueStart) && Near(first.loopEnd, t.trueEnd))
            << Describe(found);
        // The false repeat may also be missing from the list altogether; it is only when a
        // candidate comes within 100 frames of its length that it must score lower.
        for (const loops::LoopCandidate& c : found) {
            if (std::llabs(c.Length() - t.falseLength) < 100) {
                EXPECT_LT(c.score, first.score) << Describe(found);
            }
        }
    }
}

// Candidates may still be proposed for noise or a rising tone, as long as none reaches the usable
// score; an empty list passes too.
TEST(NoRepetition, GivesNoUsableLoop) {
    for (bool noise : {true, false}) {
        SCOPED_TRACE(noise ? "noise" : "chirp");
        const std::int64_t length = 30 * music::kRate;
        const std::vector<loops::LoopCandidate> found = loops::FindLoops(
            Analysed(noise ? music::WhiteNoise(length, 7) : music::Chirp(length, 100.0, 4000.0)),
            {});
        for (const loops::LoopCandidate& c : found) {
            EXPECT_LT(c.score, loops::kUsableScore) << Describe(found);
        }
    }
}

// The loop lengths searched: none outside the range is proposed.
TEST(LoopRange, BoundsTheCandidates) {
    const music::RepeatedTrack t = music::Repeated({113.0, 9.5, 37, 8, 3, 3});
    loops::LoopSearchOptions options;
    options.shortestLoop = 6.0;  // the 8 beats last 4.25 s
    for (const loops::LoopCandidate& c : loops::FindLoops(Analysed(t.samples), options)) {
        // Half a second of slack lets loops down to 5.5 s through, which still shuts out the 4.25
        // s repeat.
        EXPECT_GE(c.Length(), 6 * music::kRate - music::kRate / 2);
    }
}

}  // namespace
