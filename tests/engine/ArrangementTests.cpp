#include <gtest/gtest.h>

#include <cmath>

#include "EngineProbe.h"

namespace {

constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
constexpr SampleId kIntro = 1, kOutro = 2, kA = 3, kB = 4;

// Intro 5 s, sequence A of 20 s at index 0, sequence B of 12 s at index 1, outro 4 s.
class Arrangement : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.document.IntroSampleId = kIntro;
        engine.document.OutroSampleId = kOutro;
        engine.SampleDurationTable = {
            {kIntro, 5 * kSecond}, {kOutro, 4 * kSecond}, {kA, 20 * kSecond}, {kB, 12 * kSecond}};
        UseSequences({{kA}, {kB}});
    }
    void UseSequences(const std::vector<std::vector<SampleId>>& sequences) {
        engine.document.SequenceList = sequences;
        ASSERT_TRUE(engine.ComputeSequenceDurations());
    }
    EngineProbe engine;
};

struct ArrangeCase {
    REFERENCE_TIME requested;
    std::vector<SampleId> playList;
    bool covered;
};

TEST_F(Arrangement, WorkedExample) {
    const ArrangeCase cases[] = {
        {100 * kSecond, {kIntro, kA, kA, kA, kA, kB, kOutro}, true},
        {60 * kSecond, {kIntro, kA, kA, kB, kOutro}, true},
        {50 * kSecond, {kIntro, kA, kA, kB, kOutro}, true},
        {45 * kSecond, {kIntro, kA, kB, kB, kOutro}, true},
        {12 * kSecond, {kIntro, kB, kOutro}, true},
        {8 * kSecond, {kIntro, kOutro}, true},
        // No longer than the intro: nothing between intro and outro, and covered.
        {5 * kSecond, {kIntro, kOutro}, true},
        {0, {kIntro, kOutro}, true},
        {-7 * kSecond, {kIntro, kOutro}, true},
    };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(engine.Arrange(c.requested), c.covered);
        EXPECT_EQ(engine.GetPlayList(), c.playList);
        EXPECT_EQ(engine.RequestedDuration(), c.requested);
    }
}

TEST_F(Arrangement, WithoutSequencesFallsShortButKeepsIntroAndOutro) {
    UseSequences({});
    EXPECT_FALSE(engine.Arrange(10 * kSecond));
    EXPECT_EQ(engine.GetPlayList(), (std::vector<SampleId>{kIntro, kOutro}));
    EXPECT_EQ(engine.RequestedDuration(), 10 * kSecond);
}

TEST_F(Arrangement, SequenceEqualToRemainingIsNotTaken) {
    // 25 s leave 20 s after the intro: A is not shorter than that, B is.
    EXPECT_TRUE(engine.Arrange(25 * kSecond));
    EXPECT_EQ(engine.GetPlayList(), (std::vector<SampleId>{kIntro, kB, kB, kOutro}));
}

TEST_F(Arrangement, EqualDurationsTakeTheLowestIndex) {
    engine.SampleDurationTable[5] = 12 * kSecond;
    UseSequences({{kA}, {5}, {kB}});
    EXPECT_TRUE(engine.Arrange(45 * kSecond));
    EXPECT_EQ(engine.GetPlayList(), (std::vector<SampleId>{kIntro, kA, 5, 5, kOutro}));
}

TEST_F(Arrangement, ZeroLengthSequenceIsOnlyTheFillerAndFallsShort) {
    engine.SampleDurationTable[5] = 0;
    UseSequences({{5}, {kA}});
    // 30 s: A leaves 5 s, above the outro's 4 s; the shortest sequence (0 s) fills.
    EXPECT_FALSE(engine.Arrange(30 * kSecond));
    EXPECT_EQ(engine.GetPlayList(), (std::vector<SampleId>{kIntro, kA, 5, kOutro}));
}

TEST_F(Arrangement, IntroAndOutroThatNameNoSampleCountNothing) {
    engine.document.IntroSampleId = 0;
    engine.document.OutroSampleId = 99;
    EXPECT_TRUE(engine.Arrange(30 * kSecond));
    EXPECT_EQ(engine.GetPlayList(), (std::vector<SampleId>{0, kA, kB, 99}));
}

TEST_F(Arrangement, MultiSampleSequencesAppendInOrder) {
    UseSequences({{kB, kA}});  // 32 s
    EXPECT_TRUE(engine.Arrange(80 * kSecond));
    EXPECT_EQ(engine.GetPlayList(),
              (std::vector<SampleId>{kIntro, kB, kA, kB, kA, kB, kA, kOutro}));
}

TEST_F(Arrangement, RefusedWhileStartedWithoutChange) {
    ASSERT_TRUE(engine.Arrange(60 * kSecond));
    const std::vector<SampleId> before = engine.GetPlayList();
    // Started without a real file: the engine refuses every rearrangement.
    engine.StartPlayback();
    EXPECT_FALSE(engine.Arrange(100 * kSecond));
    EXPECT_FALSE(engine.SetDuration(100 * kSecond));
    EXPECT_FALSE(engine.SetDurationSeconds(100));
    EXPECT_EQ(engine.GetPlayList(), before);
    EXPECT_EQ(engine.RequestedDuration(), 60 * kSecond);
}

TEST_F(Arrangement, ListsBeyondTheEntryLimitAreRefused) {
    // 2^63 - 1 units of 20 s sequences would need about 46 billion entries.
    EXPECT_FALSE(engine.Arrange(INT64_MAX));
    EXPECT_LE(engine.GetPlayList().size(), kMaxPlayListEntries);
    EXPECT_EQ(engine.GetPlayList().front(), kIntro);
    EXPECT_EQ(engine.GetPlayList().back(), kOutro);
    // Just within the limit: 16,777,214 whole A sequences fit between intro and outro.
    const REFERENCE_TIME fits = 5 * kSecond + 20 * kSecond * (kMaxPlayListEntries - 2) + 1;
    EXPECT_TRUE(engine.Arrange(fits));
    EXPECT_EQ(engine.GetPlayList().size(), kMaxPlayListEntries);
}

TEST_F(Arrangement, SecondsOutsideTheRangeOfUnitsAreRefused) {
    for (double seconds : {std::nan(""), 1e300, -1e300, 9.3e11}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(engine.SetDurationSeconds(seconds));
    }
    EXPECT_TRUE(engine.SetDurationSeconds(60.00000009));
    EXPECT_EQ(engine.RequestedDuration(), 600000000);
}

}  // namespace
