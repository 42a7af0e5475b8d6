/*
 * Tests the function that measures a file's playing time from the sample counts in its frames.
 * Each measured file has a known total, and the expected duration is (total - 2624) / 44100
 * seconds in units of 100 ns, rounded to the nearest unit. A file that cannot be opened gives -1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AdtsBuilder.h"
#include "AdtsFrameReader.h"
#include "TempFolder.h"

namespace {

// Frames of 2046 samples, the largest count below 0x7FF, and a last one that completes total.
std::vector<unsigned char> FileOfSamples(std::int64_t total, int frameLength = 16) {
    std::vector<unsigned char> bytes;
    AdtsFrameFields fields;
    fields.frameLength = frameLength;
    // The last frame takes what remains, so total ends at exactly 0: 2623 becomes 2046 and 577.
    // With 0 samples no frame is written and the file is empty.
    for (; total > 0; total -= fields.sampleCount) {
        fields.sampleCount = total >= 2046 ? 2046 : static_cast<int>(total);
        AppendAdtsFrame(bytes, fields);
    }
    return bytes;
}

TEST(MeasureFileDuration, TurnsTheSamplesBeyondThePrimingInto44100ths) {
    struct Case {
        std::int64_t samples;
        REFERENCE_TIME duration;
    };
    // One sample is 10000000 / 44100, about 226.76 units, hence 227. A total below 2624 gives a
    // negative duration that is not clamped to 0.
    const Case cases[] = {
        {0, -595011},
        {2623, -227},
        {2624, 0},
        {2625, 227},
        {2624 + 44100, kUnitsPerSecond},
        {2624 + 441000, 10 * kUnitsPerSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        TempFolder folder;
        WriteBytes(folder.File("sample.aac"), FileOfSamples(c.samples));
        EXPECT_EQ(MeasureFileDuration(Wide(folder.File("sample.aac"))), c.duration);
    }
}

TEST(MeasureFileDuration, CountsFullFrameFieldsAs1024) {
    TempFolder folder;
    WriteBytes(folder.File("sample.aac"), AdtsFile(3));  // 0x7FF each: 3072 samples
    EXPECT_EQ(MeasureFileDuration(Wide(folder.File("sample.aac"))), 101587);
}

TEST(MeasureFileDuration, StopsAtTheFirstBytesThatAreNoFrame) {
    TempFolder folder;
    std::vector<unsigned char> bytes = FileOfSamples(2624 + 44100);
    // The frames behind these ten zero bytes hold one more second, which would show in the result
    // if they were counted.
    bytes.resize(bytes.size() + 10, 0);
    std::vector<unsigned char> more = FileOfSamples(44100);
    bytes.insert(bytes.end(), more.begin(), more.end());
    WriteBytes(folder.File("sample.aac"), bytes);
    EXPECT_EQ(MeasureFileDuration(Wide(folder.File("sample.aac"))), kUnitsPerSecond);
}

TEST(MeasureFileDuration, FinishesOnAFrameOfLengthZero) {
    TempFolder folder;
    std::vector<unsigned char> bytes = FileOfSamples(2624 + 44100);
    AdtsFrameFields empty;
    // A step by this length would not advance, so the measuring has to stop here, and the three
    // frames behind it must not count.
    empty.frameLength = 0;
    AppendAdtsFrame(bytes, empty);
    std::vector<unsigned char> more = AdtsFile(3);
    bytes.insert(bytes.end(), more.begin(), more.end());
    WriteBytes(folder.File("sample.aac"), bytes);
    EXPECT_EQ(MeasureFileDuration(Wide(folder.File("sample.aac"))), kUnitsPerSecond);
}

TEST(MeasureFileDuration, IsMinusOneForAFileThatCannotBeOpened) {
    TempFolder folder;
    EXPECT_EQ(MeasureFileDuration(Wide(folder.File("missing.aac"))), -1);
}

TEST(MeasureFileDuration, SumsBeyondThe32BitRange) {
    // 8-byte frames of 2046 samples: more than 2^31 samples in about 8.4 MB.
    const std::int64_t total = std::int64_t{1049700} * 2046;
    TempFolder folder;
    WriteBytes(folder.File("sample.aac"), FileOfSamples(total, 8));
    EXPECT_EQ(MeasureFileDuration(Wide(folder.File("sample.aac"))), 487003078458);
}

}  // namespace
