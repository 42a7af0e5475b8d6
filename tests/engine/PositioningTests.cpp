#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "EngineProbe.h"

namespace {

constexpr double kUnitsPerSample = 10000000.0 / 44100.0;

// A file of count frames of 1024 samples tagged from firstTag, and a last frame of lastCount.
std::vector<unsigned char> FramesEndingWith(int count, std::uint32_t firstTag, int lastCount) {
    std::vector<unsigned char> bytes = AdtsFile(count, firstTag);
    AdtsFrameSpec last;
    last.sampleCount = lastCount;
    last.tag = firstTag + static_cast<std::uint32_t>(count);
    AppendAdtsFrame(bytes, last);
    return bytes;
}

TEST(Positioning, WorkedExample) {
    // An intro of exactly 20 s (882,000 delivered samples), then the target entry.
    Playlist playlist;
    playlist.Sample(1, FramesEndingWith(863, 0, 912))
        .Sample(2, AdtsFile(40, 1000))
        .Intro(1)
        .Outro(2)
        .Meta("DefaultDuration", "20.1");
    EngineProbe engine;
    ASSERT_TRUE(engine.InitAndStart(playlist.Write().c_str(), 208000000, 0));
    ASSERT_EQ(engine.SampleDuration(1), 200000000);

    ASSERT_TRUE(engine.Seek(205000000));
    EXPECT_EQ(engine.pendingSkip, 196);
    EXPECT_EQ(engine.samplesDelivered, 1808100);
    EXPECT_EQ(engine.samplesDecodedInFile, 47104u);
    EXPECT_EQ(engine.playListCursor, 1u);
    // Frame 25 comes next, 98 samples in.
    DecodedBlock block{};
    ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
    EXPECT_EQ(block.samples[0], 1024 * 1024 + 98);
    EXPECT_EQ(block.sampleCount, 2048 - 196);
}

// Intro A, one sequence B, outro C, played straight and after seeks.
class SeekEqualsStraightPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        playlist.Sample(1, AdtsFile(12, 0))
            .Sample(2, AdtsFile(20, 100))
            .Sample(3, FramesEndingWith(14, 200, 500))
            .Intro(1)
            .Outro(3)
            .Sequence("2")
            .Meta("DefaultDuration", "0.1");
        path = playlist.Write();
        EngineProbe straight;
        ASSERT_TRUE(straight.InitAndStart(path.c_str(), Total() - 1, 0));
        ASSERT_EQ(straight.GetPlayList(), (std::vector<SampleId>{1, 2, 3}));
        values = straight.PlayToEnd();
    }
    REFERENCE_TIME Total() const {
        return MeasuredTime(12 * 1024) + MeasuredTime(20 * 1024) + MeasuredTime(14 * 1024 + 500);
    }
    Playlist playlist;
    std::wstring path;
    std::vector<float> values;
};

TEST_F(SeekEqualsStraightPlay, ForTargetsAcrossTheWholePiece) {
    const std::int64_t delivered[] = {12 * 1024 - 2624, 20 * 1024 - 2624};
    const REFERENCE_TIME starts[] = {0, MeasuredTime(12 * 1024),
                                     MeasuredTime(12 * 1024) + MeasuredTime(20 * 1024)};
    struct Target {
        int entry;
        double samplesIn;  // position inside the entry, in samples
    };
    const Target targets[] = {
        {0, 0}, {0, 0.5},   {0, 100.5},   {0, 447.5},   {0, 448.5},  {0, 1000.3}, {0, 5000.5},
        {1, 0}, {1, 1.5},   {1, 300.5},   {1, 1471.5},  {1, 1472.5}, {1, 9999.5}, {1, 17850.5},
        {2, 0}, {2, 200.5}, {2, 12000.5}, {2, 11950.5},  // in the last, short frame
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(::testing::Message()
                     << "entry " << target.entry << " at " << target.samplesIn);
        REFERENCE_TIME t =
            starts[target.entry] + static_cast<REFERENCE_TIME>(target.samplesIn * kUnitsPerSample);
        std::int64_t sample = static_cast<std::int64_t>(target.samplesIn);
        for (int e = 0; e < target.entry; ++e) {
            sample += delivered[e];
        }
        EngineProbe engine;
        ASSERT_TRUE(engine.InitAndStart(path.c_str(), Total() - 1, 0));
        ASSERT_TRUE(engine.Seek(t));
        std::vector<float> after = engine.PlayToEnd();
        const std::size_t from = static_cast<std::size_t>(2 * sample);
        ASSERT_LE(from, values.size());
        ASSERT_FALSE(after.empty());
        // The piece ends where straight play ends.
        ASSERT_EQ(after.size(), values.size() - from);
        for (std::size_t j = 0; j < after.size(); ++j) {
            ASSERT_EQ(after[j], values[from + j]) << "value " << j;
        }
    }
}

TEST_F(SeekEqualsStraightPlay, TimeAtAnEntryBoundaryStartsTheLaterEntry) {
    EngineProbe engine;
    ASSERT_TRUE(engine.InitAndStart(path.c_str(), Total() - 1, 0));
    const REFERENCE_TIME boundary = MeasuredTime(12 * 1024);
    ASSERT_TRUE(engine.Seek(boundary));
    EXPECT_EQ(engine.pendingSkip, 0);
    // Counted from the first sample of the later entry, which the rounded boundary, below it,
    // would put one sample earlier.
    EXPECT_EQ(engine.samplesDelivered, 2 * (12 * 1024 - 2624));
    DecodedBlock block{};
    ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
    EXPECT_EQ(block.samples[0], 100 * 1024 + 2624);
}

TEST_F(SeekEqualsStraightPlay, FailuresLeaveTheEngineStarted) {
    EngineProbe engine;
    ASSERT_TRUE(engine.InitAndStart(path.c_str(), Total() - 1, 0));
    const REFERENCE_TIME total = Total();
    // At or beyond the end: nothing changes.
    DecodedBlock block{};
    ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
    const std::int64_t delivered = engine.samplesDelivered;
    EXPECT_FALSE(engine.Seek(total));
    EXPECT_FALSE(engine.Seek(INT64_MAX));
    EXPECT_EQ(engine.samplesDelivered, delivered);
    EXPECT_TRUE(engine.Started());

    // A file cut short after loading: the target lies beyond the frames it still holds.
    std::filesystem::path file = std::filesystem::path(path).parent_path() / "samples" / "s2.aac";
    std::filesystem::resize_file(file, 10 * 16);
    EXPECT_FALSE(engine.Seek(MeasuredTime(12 * 1024) + 3000000));
    EXPECT_EQ(engine.pendingSkip, 0);
    EXPECT_TRUE(engine.Started());
    // Within what is left it still works.
    EXPECT_TRUE(engine.Seek(MeasuredTime(12 * 1024) + 1000));
}

TEST(Positioning, RefusedWhileStoppedOrWithoutAStreamFormat) {
    Playlist playlist;
    AdtsFrameSpec noRate;
    noRate.sampleRateIndex = 13;
    playlist.Sample(1, AdtsFile(20, 0, noRate)).Intro(1).Outro(1).Meta("DefaultDuration", "0.1");
    EngineProbe engine;
    ASSERT_TRUE(engine.InitAndStart(playlist.Write().c_str(), 0, 0));
    EXPECT_FALSE(engine.Seek(1000));
    engine.streamSampleRate = 44100;
    EXPECT_TRUE(engine.Seek(1000));
    ASSERT_TRUE(engine.StopPlayback());
    EXPECT_FALSE(engine.Seek(1000));
}

TEST(Positioning, MonoSkipsOneValuePerSample) {
    Playlist playlist;
    AdtsFrameSpec mono;
    mono.channelConfiguration = 1;
    playlist.Sample(1, AdtsFile(20, 0, mono)).Intro(1).Outro(1).Meta("DefaultDuration", "0.1");
    EngineProbe engine;
    ASSERT_TRUE(engine.InitAndStart(playlist.Write().c_str(), 0, 0));
    // Sample 1000.5 of the file: 552 samples into frame 3's output.
    ASSERT_TRUE(engine.Seek(static_cast<REFERENCE_TIME>(1000.5 * kUnitsPerSample)));
    EXPECT_EQ(engine.pendingSkip, 1000 - 448);
    DecodedBlock block{};
    ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
    EXPECT_EQ(block.samples[0], 2624 + 1000);
}

}  // namespace
