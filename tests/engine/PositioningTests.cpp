#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "EngineFixtures.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr double kUnitsPerSample = static_cast<double>(kUnitsPerSecond) / kRate;

std::vector<SampleId> EntryIds(const CLuSeamlessEngine& engine) {
    std::vector<SampleId> ids;
    for (const ArrangedEntry& entry : engine.Arranged().entries) {
        ids.push_back(entry.sampleId);
    }
    return ids;
}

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
    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(playlist.Write().c_str(), 208 * kUnitsPerSecond / 10, 0).Started());
    ASSERT_EQ(engine.Material().SampleDuration(1), 20 * kUnitsPerSecond);

    ASSERT_TRUE(engine.Seek(205 * kUnitsPerSecond / 10));
    const CLuSeamlessEngine::Cursor cursor = engine.PlaybackCursor();
    EXPECT_EQ(cursor.pendingSkip, 196);
    EXPECT_EQ(cursor.samplesDelivered, 1808100);
    EXPECT_EQ(cursor.samplesDecodedInFile, 47104u);
    EXPECT_EQ(cursor.nextEntry, 1u);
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
        CLuSeamlessEngine straight;
        ASSERT_TRUE(straight.Start(path.c_str(), Total() - 1, 0).Started());
        ASSERT_EQ(EntryIds(straight), (std::vector<SampleId>{1, 2, 3}));
        values = PlayToEnd(straight);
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
        std::int64_t sample = FramesBefore(t, kRate);
        std::int64_t inEntry = static_cast<std::int64_t>(target.samplesIn);
        for (int e = 0; e < target.entry; ++e) {
            inEntry += delivered[e];
        }
        EXPECT_LE(std::abs(sample - inEntry), 1);
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(path.c_str(), Total() - 1, 0).Started());
        ASSERT_TRUE(engine.Seek(t));
        std::vector<float> after = PlayToEnd(engine);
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
    const REFERENCE_TIME boundary = TimeReaching(introSamples, kRate);
    ASSERT_EQ(MeasuredTime(12 * 1024), boundary - 1);
    for (REFERENCE_TIME t : {boundary - 1, boundary}) {
        SCOPED_TRACE(t);
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(path.c_str(), Total() - 1, 0).Started());
        ASSERT_TRUE(engine.Seek(t));
        const bool later = t == boundary;
        const CLuSeamlessEngine::Cursor cursor = engine.PlaybackCursor();
        EXPECT_EQ(cursor.nextEntry, later ? 2u : 1u);
        EXPECT_EQ(cursor.pendingSkip, later ? 0 : 2 * 1023);
        EXPECT_EQ(cursor.samplesDelivered, 2 * (introSamples - (later ? 0 : 1)));
        DecodedBlock block{};
        ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
        EXPECT_EQ(block.samples[0], later ? 100 * 1024 + 2624 : 11 * 1024 + 1023);
    }
}

TEST_F(SeekEqualsStraightPlay, FailuresLeaveTheEngineStarted) {
    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(path.c_str(), Total() - 1, 0).Started());
    const REFERENCE_TIME total = Total();
    // At or beyond the end: nothing changes.
    DecodedBlock block{};
    ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
    const std::int64_t delivered = engine.PlaybackCursor().samplesDelivered;
    EXPECT_FALSE(engine.Seek(total));
    EXPECT_FALSE(engine.Seek(INT64_MAX));
    EXPECT_EQ(engine.PlaybackCursor().samplesDelivered, delivered);
    EXPECT_TRUE(engine.Started());

    // A file cut short after loading: the target lies beyond the frames it still holds.
    std::filesystem::path file = std::filesystem::path(path).parent_path() / "samples" / "s2.aac";
    std::filesystem::resize_file(file, 10 * 16);
    EXPECT_FALSE(engine.Seek(MeasuredTime(12 * 1024) + 3 * kUnitsPerSecond / 10));
    EXPECT_EQ(engine.PlaybackCursor().pendingSkip, 0);
    EXPECT_TRUE(engine.Started());
    // Within what is left it still works.
    EXPECT_TRUE(engine.Seek(MeasuredTime(12 * 1024) + 1000));
}

TEST(Positioning, RefusedWhileStoppedOrWithoutAStreamFormat) {
    // The same file at 44.1 kHz, and with a rate index that names no rate: started, but
    // without a stream format.
    for (const auto& [rateIndex, step] :
         {std::pair{4, StartStep::None}, std::pair{13, StartStep::NoStreamFormat}}) {
        SCOPED_TRACE(rateIndex);
        Playlist playlist;
        AdtsFrameFields shape;
        shape.sampleRateIndex = rateIndex;
        playlist.Sample(1, AdtsFile(20, 0, shape)).Intro(1).Outro(1);
        playlist.Meta("DefaultDuration", "0.1");
        CLuSeamlessEngine engine;
        ASSERT_EQ(engine.Start(playlist.Write().c_str(), 0, 0).failed, step);
        ASSERT_TRUE(engine.Started());
        EXPECT_EQ(engine.Seek(1000), step == StartStep::None);
        ASSERT_TRUE(engine.StopPlayback());
        EXPECT_FALSE(engine.Seek(1000));
    }
}

TEST(Positioning, MonoSkipsOneValuePerSample) {
    Playlist playlist;
    AdtsFrameFields mono;
    mono.channelConfiguration = 1;
    playlist.Sample(1, AdtsFile(20, 0, mono)).Intro(1).Outro(1).Meta("DefaultDuration", "0.1");
    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(playlist.Write().c_str(), 0, 0).Started());
    // Sample 1000.5 of the file: 552 samples into frame 3's output.
    ASSERT_TRUE(engine.Seek(static_cast<REFERENCE_TIME>(1000.5 * kUnitsPerSample)));
    EXPECT_EQ(engine.PlaybackCursor().pendingSkip, 1000 - 448);
    DecodedBlock block{};
    ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
    EXPECT_EQ(block.samples[0], 2624 + 1000);
}

TEST(Positioning, AtAnyRateResumesWhereStraightPlayStands) {
    // Playing times are measured at 44.1 kHz whatever the rate, so at other rates they say
    // little about where an entry starts; the samples the entries deliver say it exactly.
    for (const auto& [rateIndex, rate, channels] :
         {std::tuple{3, 48000u, 1}, std::tuple{7, 22050u, 2}}) {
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
        CLuSeamlessEngine straightEngine;
        ASSERT_TRUE(straightEngine.Start(path.c_str(), measured - 1, 0).Started());
        ASSERT_EQ(EntryIds(straightEngine), (std::vector<SampleId>{1, 2, 3}));
        const std::vector<float> straight = PlayToEnd(straightEngine);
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
            const REFERENCE_TIME t = TimeReaching(sample, rate);
            CLuSeamlessEngine engine;
            ASSERT_TRUE(engine.Start(path.c_str(), measured - 1, 0).Started());
            ASSERT_TRUE(engine.Seek(t));
            const std::vector<float> after = PlayToEnd(engine);
            const std::size_t from = static_cast<std::size_t>(sample * channels);
            ASSERT_EQ(after.size(), straight.size() - from);
            EXPECT_TRUE(std::equal(after.begin(), after.end(), straight.begin() + from));
        }
        // Beyond the samples the entries deliver, though within their playing times.
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(path.c_str(), measured - 1, 0).Started());
        if (rate > kMeasuringRate) {
            EXPECT_FALSE(engine.Seek(TimeReaching(ends[2], rate)));
        }
    }
}

}  // namespace
