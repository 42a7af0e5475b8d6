// The arrangement as a pure function of the measured material and the requested length.
#include "Arrangement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
constexpr SampleId kIntro = 1, kOutro = 2, kA = 3, kB = 4;

std::vector<SampleId> Ids(const Arrangement& arrangement) {
    std::vector<SampleId> ids;
    for (const ArrangedEntry& entry : arrangement.entries) {
        ids.push_back(entry.sampleId);
    }
    return ids;
}

// Intro 5 s, sequence A of 20 s at index 0, sequence B of 12 s at index 1, outro 4 s.
class Arranging : public ::testing::Test {
  protected:
    void SetUp() override {
        material.intro = kIntro;
        material.outro = kOutro;
        material.sampleDurations = {
            {kIntro, 5 * kSecond}, {kOutro, 4 * kSecond}, {kA, 20 * kSecond}, {kB, 12 * kSecond}};
        UseSequences({{kA}, {kB}});
    }
    // Sequences of the given ids, each as long as its samples together.
    void UseSequences(const std::vector<std::vector<SampleId>>& sequences) {
        material.sequences.clear();
        for (const std::vector<SampleId>& ids : sequences) {
            REFERENCE_TIME duration = 0;
            for (SampleId id : ids) {
                duration += material.SampleDuration(id);
            }
            material.sequences.push_back({ids, duration});
        }
    }
    // ArrangePiece, checked against ArrangedLengthOf, which must agree without the entries.
    Arrangement Arrange(REFERENCE_TIME requested) const {
        const Arrangement arrangement = ArrangePiece(material, requested);
        const ArrangedLength length = ArrangedLengthOf(material, requested);
        EXPECT_EQ(length.total, arrangement.total);
        EXPECT_EQ(length.covered, arrangement.covered);
        return arrangement;
    }
    PieceMaterial material;
};

struct ArrangeCase {
    REFERENCE_TIME requested;
    std::vector<SampleId> entries;
    bool covered;
};

TEST_F(Arranging, WorkedExample) {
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
        const Arrangement arrangement = Arrange(c.requested);
        EXPECT_EQ(arrangement.covered, c.covered);
        EXPECT_EQ(Ids(arrangement), c.entries);
        EXPECT_EQ(arrangement.requested, c.requested);
    }
}

TEST_F(Arranging, EntriesFollowOneAnotherWithoutGaps) {
    const Arrangement arrangement = Arrange(45 * kSecond);
    REFERENCE_TIME start = 0;
    for (const ArrangedEntry& entry : arrangement.entries) {
        EXPECT_EQ(entry.start, start);
        EXPECT_EQ(entry.duration, material.SampleDuration(entry.sampleId));
        start += entry.duration;
    }
    EXPECT_EQ(arrangement.total, 53 * kSecond);
    EXPECT_EQ(start, arrangement.total);
}

TEST_F(Arranging, WithoutSequencesFallsShortButKeepsIntroAndOutro) {
    UseSequences({});
    const Arrangement arrangement = Arrange(10 * kSecond);
    EXPECT_FALSE(arrangement.covered);
    EXPECT_EQ(Ids(arrangement), (std::vector<SampleId>{kIntro, kOutro}));
    EXPECT_EQ(arrangement.total, 9 * kSecond);
}

TEST_F(Arranging, SequenceEqualToRemainingIsNotTaken) {
    // 25 s leave 20 s after the intro: A is not shorter than that, B is.
    const Arrangement arrangement = Arrange(25 * kSecond);
    EXPECT_TRUE(arrangement.covered);
    EXPECT_EQ(Ids(arrangement), (std::vector<SampleId>{kIntro, kB, kB, kOutro}));
}

TEST_F(Arranging, EqualDurationsTakeTheLowestIndex) {
    material.sampleDurations[5] = 12 * kSecond;
    UseSequences({{kA}, {5}, {kB}});
    const Arrangement arrangement = Arrange(45 * kSecond);
    EXPECT_TRUE(arrangement.covered);
    EXPECT_EQ(Ids(arrangement), (std::vector<SampleId>{kIntro, kA, 5, 5, kOutro}));
}

TEST_F(Arranging, ZeroLengthSequenceIsOnlyTheFillerAndFallsShort) {
    material.sampleDurations[5] = 0;
    UseSequences({{5}, {kA}});
    // 30 s: A leaves 5 s, above the outro's 4 s; the shortest sequence (0 s) fills.
    const Arrangement arrangement = Arrange(30 * kSecond);
    EXPECT_FALSE(arrangement.covered);
    EXPECT_EQ(Ids(arrangement), (std::vector<SampleId>{kIntro, kA, 5, kOutro}));
}

TEST_F(Arranging, IntroAndOutroThatNameNoSampleCountNothing) {
    material.intro = 0;
    material.outro = 99;
    const Arrangement arrangement = Arrange(30 * kSecond);
    EXPECT_TRUE(arrangement.covered);
    EXPECT_EQ(Ids(arrangement), (std::vector<SampleId>{0, kA, kB, 99}));
}

TEST_F(Arranging, MultiSampleSequencesAppendInOrder) {
    UseSequences({{kB, kA}});  // 32 s
    const Arrangement arrangement = Arrange(80 * kSecond);
    EXPECT_TRUE(arrangement.covered);
    EXPECT_EQ(Ids(arrangement), (std::vector<SampleId>{kIntro, kB, kA, kB, kA, kB, kA, kOutro}));
}

TEST_F(Arranging, ArrangementsBeyondTheEntryLimitAreRefused) {
    // 2^63 - 1 units of 20 s sequences would need about 46 billion entries.
    const Arrangement refused = Arrange(INT64_MAX);
    EXPECT_FALSE(refused.covered);
    EXPECT_TRUE(refused.tooLong);
    EXPECT_LE(refused.entries.size(), kMaxArrangedEntries);
    EXPECT_EQ(refused.entries.front().sampleId, kIntro);
    EXPECT_EQ(refused.entries.back().sampleId, kOutro);
    // Just within the limit: 16,777,214 whole A sequences fit between intro and outro.
    const REFERENCE_TIME fits =
        5 * kSecond + 20 * kSecond * static_cast<REFERENCE_TIME>(kMaxArrangedEntries - 2) + 1;
    const Arrangement longest = Arrange(fits);
    EXPECT_TRUE(longest.covered);
    EXPECT_FALSE(longest.tooLong);
    EXPECT_EQ(longest.entries.size(), kMaxArrangedEntries);
}

}  // namespace
