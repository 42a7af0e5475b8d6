#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "EngineProbe.h"

namespace {

constexpr double kUnitsPerSample = 10000000.0 / 44100.0;

// A file of count frames of 1024 samples tagged from firstTag, and a last frame of lastCount.
std::vector<unsigned char> FramesEndingWith(int count, std::uint32_t firstTag, int lastCount) {
    std::vector<unsigned char> bytes = AdtsFile(count, firstTag);
    AdtsFrameFields last;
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
        // Where straight play stands at t.
        std::int64_t sample = static_cast<std::int64_t>(std::floor(t / kUnitsPerSample));
        std::int64_t inEntry = static_cast<std::int64_t>(target.samplesIn);
        for (int e = 0; e < target.entry; ++e) {
            inEntry += delivered[e];
        }
        EXPECT_LE(std::abs(sample - inEntry), 1);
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
    // The first time at which straight play has reached the sequence's first sample. The
    // intro's measured playing time, rounded to a whole unit, ends a fraction of a unit before
    // it, inside the intro's last sample.
    const std::int64_t introSamples = 12 * 1024 - 2624;
    const REFERENCE_TIME boundary =
        static_cast<REFERENCE_TIME>(std::ceil(introSamples * kUnitsPerSample));
    ASSERT_EQ(MeasuredTime(12 * 1024), boundary - 1);
    for (REFERENCE_TIME t : {boundary - 1, boundary}) {
        SCOPED_TRACE(t);
        EngineProbe engine;
        ASSERT_TRUE(engine.InitAndStart(path.c_str(), Total() - 1, 0));
        ASSERT_TRUE(engine.Seek(t));
        const bool later = t == boundary;
        EXPECT_EQ(engine.playListCursor, later ? 2u : 1u);
        EXPECT_EQ(engine.pendingSkip, later ? 0 : 2 * 1023);
        EXPECT_EQ(engine.samplesDelivered, 2 * (introSamples - (later ? 0 : 1)));
        DecodedBlock block{};
        ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
        EXPECT_EQ(block.samples[0], later ? 100 * 1024 + 2624 : 11 * 1024 + 1023);
    }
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
    AdtsFrameFields noRate;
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
    AdtsFrameFields mono;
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

TEST(Positioning, AtAnyRateResumesWhereStraightPlayStands) {
    // Playing times are measured at 44.1 kHz whatever the rate, so at other rates they say
    // little about where an entry starts; the samples the entries deliver say it exactly.
    for (const auto& [rateIndex, rate, channels] :
         {std::tuple{3, 48000, 1}, std::tuple{7, 22050, 2}}) {
        SCOPED_TRACE(rate);
        AdtsFrameFields shape;
        shape.sampleRateIndex = rateIndex;
        shape.channelConfiguration = channels;
        Playlist playlist;
        playlist.Sample(1, AdtsFile(12, 0, shape))
            .Sample(2, AdtsFile(20, 100, shape))
            .Sample(3, AdtsFile(14, 200, shape))
            .Intro(1)
            .Outro(3)
            .Sequence("2");
        const std::wstring path = playlist.Write();
        const REFERENCE_TIME measured =
            MeasuredTime(12 * 1024) + MeasuredTime(20 * 1024) + MeasuredTime(14 * 1024);
        EngineProbe straightEngine;
        ASSERT_TRUE(straightEngine.InitAndStart(path.c_str(), measured - 1, 0));
        ASSERT_EQ(straightEngine.GetPlayList(), (std::vector<SampleId>{1, 2, 3}));
        const std::vector<float> straight = straightEngine.PlayToEnd();
        // Samples of the intro, of intro and sequence, and of all three.
        const std::int64_t ends[] = {9664, 9664 + 17856, 9664 + 17856 + 11712};
        // Straight play ends at the requested duration, far inside the outro at 22.05 kHz.
        const std::int64_t piece = static_cast<std::int64_t>(straight.size()) / channels;
        for (std::int64_t sample : {std::int64_t{0}, std::int64_t{700}, ends[0] - 1, ends[0],
                                    ends[0] + 5000, ends[1], ends[2] - 1}) {
            if (sample >= piece) {
                continue;
            }
            SCOPED_TRACE(sample);
            const REFERENCE_TIME t =
                static_cast<REFERENCE_TIME>(std::ceil(sample * 10000000.0 / rate));
            EngineProbe engine;
            ASSERT_TRUE(engine.InitAndStart(path.c_str(), measured - 1, 0));
            ASSERT_TRUE(engine.Seek(t));
            const std::vector<float> after = engine.PlayToEnd();
            const std::size_t from = static_cast<std::size_t>(sample * channels);
            ASSERT_EQ(after.size(), straight.size() - from);
            EXPECT_TRUE(std::equal(after.begin(), after.end(), straight.begin() + from));
        }
        // Beyond the samples the entries deliver, though within their playing times.
        EngineProbe engine;
        ASSERT_TRUE(engine.InitAndStart(path.c_str(), measured - 1, 0));
        if (rate > 44100) {
            EXPECT_FALSE(
                engine.Seek(static_cast<REFERENCE_TIME>(std::ceil(ends[2] * 10000000.0 / rate))));
        }
    }
}

}  // namespace
