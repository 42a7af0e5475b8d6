#include "OutroEnding.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace {

constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
constexpr SampleId kIntro = 1, kOutro = 2, kA = 3, kB = 4;

struct Tables {
    REFERENCE_TIME intro;
    REFERENCE_TIME outro;
    std::vector<REFERENCE_TIME> sequences;  // one sample each
};

PieceMaterial MaterialOf(const Tables& t) {
    PieceMaterial material;
    material.intro = kIntro;
    material.outro = kOutro;
    material.sampleDurations = {{kIntro, t.intro}, {kOutro, t.outro}};
    for (std::size_t i = 0; i < t.sequences.size(); ++i) {
        const SampleId id = static_cast<SampleId>(10 + i);
        material.sampleDurations[id] = t.sequences[i];
        material.sequences.push_back({{id}, t.sequences[i]});
    }
    return material;
}

struct EndingCase {
    const char* name;
    Tables tables;
    REFERENCE_TIME requested;
    bool endsInOutro;
    std::optional<REFERENCE_TIME> below;
    std::optional<REFERENCE_TIME> above;
};

// Intro 5 s, A 20 s, B 12 s, outro 4 s: the clean lengths are 9, 21, 29, 41, 49, 61, ... s.
const Tables kExample = {5 * kSecond, 4 * kSecond, {20 * kSecond, 12 * kSecond}};

TEST(OutroEnding, NamesTheNearestLengthsThatEndWithTheOutro) {
    const EndingCase cases[] = {
        // intro A B outro, one unit more is intro A B B outro: the piece stops inside B.
        {"one unit past a clean length", kExample, 41 * kSecond + 1, false, 41 * kSecond,
         49 * kSecond},
        {"clean itself", kExample, 41 * kSecond, true, 41 * kSecond, 41 * kSecond},
        {"inside the outro", kExample, 48 * kSecond, true, 41 * kSecond, 49 * kSecond},
        {"no clean length below", kExample, 8 * kSecond, true, std::nullopt, 9 * kSecond},
        {"inside the intro", kExample, 3 * kSecond, false, std::nullopt, 9 * kSecond},
        {"far along", kExample, 1002 * kSecond, false, 1001 * kSecond, 1009 * kSecond},
        // Without an outro the clean pieces end with a sequence: 5, 17, 37, 57, ... s.
        {"no outro",
         {5 * kSecond, 0, {20 * kSecond, 12 * kSecond}},
         41 * kSecond,
         false,
         37 * kSecond,
         57 * kSecond},
        {"no outro, clean",
         {5 * kSecond, 0, {20 * kSecond, 12 * kSecond}},
         17 * kSecond,
         true,
         17 * kSecond,
         17 * kSecond},
        // Nothing fills 10 s (the filter refuses it); only intro and outro add up.
        {"no sequences",
         {5 * kSecond, 4 * kSecond, {}},
         10 * kSecond,
         false,
         9 * kSecond,
         std::nullopt},
        {"only a sequence of 0 s",
         {5 * kSecond, 4 * kSecond, {0}},
         7 * kSecond,
         true,
         std::nullopt,
         9 * kSecond},
        // The next clean length would lie beyond the range, the one before it needs an
        // arrangement longer than may be built.
        {"the longest request", kExample, INT64_MAX, false, std::nullopt, std::nullopt},
        // A sequence shorter than the outro is always taken before it: every piece ends inside
        // the outro and none at its end.
        {"a sequence shorter than the outro",
         {5 * kSecond, 4 * kSecond, {20 * kSecond, 3 * kSecond}},
         41 * kSecond,
         true,
         std::nullopt,
         std::nullopt},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PieceMaterial material = MaterialOf(c.tables);
        const OutroEnding ending = FindOutroEnding(material, c.requested);
        EXPECT_EQ(ending.endsInOutro, c.endsInOutro);
        EXPECT_EQ(ending.cleanBelow, c.below);
        EXPECT_EQ(ending.cleanAbove, c.above);
        EXPECT_EQ(ending.arranged, ArrangedLengthOf(material, c.requested).total);
    }
}

// Against every length arranged one by one, on small random tables where a unit is a step.
TEST(OutroEnding, AgreesWithArrangingEveryLength) {
    constexpr REFERENCE_TIME kLongestRequest = 160;
    constexpr REFERENCE_TIME kScanned = 400;  // beyond every request by more than a sequence
    std::mt19937 random(12);
    for (int round = 0; round < 300; ++round) {
        std::uniform_int_distribution<int> count(0, 4), part(0, 15), sequence(0, 40);
        Tables tables{part(random), part(random), {}};
        for (int i = count(random); i > 0; --i) {
            tables.sequences.push_back(sequence(random));
        }
        const PieceMaterial material = MaterialOf(tables);
        std::vector<bool> clean(kScanned + 1);
        for (REFERENCE_TIME length = 0; length <= kScanned; ++length) {
            const Arrangement arrangement = ArrangePiece(material, length);
            clean[length] = arrangement.covered && arrangement.total == length;
        }
        for (REFERENCE_TIME requested = 0; requested <= kLongestRequest; ++requested) {
            std::optional<REFERENCE_TIME> below, above;
            for (REFERENCE_TIME l = requested; l >= 0 && !below; --l) {
                if (clean[l]) {
                    below = l;
                }
            }
            for (REFERENCE_TIME l = requested; l <= kScanned && !above; ++l) {
                if (clean[l]) {
                    above = l;
                }
            }
            const OutroEnding ending = FindOutroEnding(material, requested);
            ASSERT_EQ(ending.cleanBelow, below) << "round " << round << " request " << requested;
            ASSERT_EQ(ending.cleanAbove, above) << "round " << round << " request " << requested;
        }
    }
}

}  // namespace
