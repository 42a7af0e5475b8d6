#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixtures.h"
#include "FadeOut.h"

namespace {

// A fake-decoded file whose frames all carry 1024 samples delivers, from its first tag T, the
// values T * 1024 + 2624 + p (+ c / 8 on channel c) for sample p.
float Straight(std::uint32_t firstTag, std::int64_t p, int c = 0) {
    return static_cast<float>(firstTag * 1024 + 2624 + p) + static_cast<float>(c) / 8.0f;
}

AdtsFrameFields Shape(int rateIndex, int channelConfiguration) {
    AdtsFrameFields fields;
    fields.sampleRateIndex = rateIndex;
    fields.channelConfiguration = channelConfiguration;
    return fields;
}

// One second of stereo: an intro of 50 frames and an outro of 3.
Playlist& OneSecond(Playlist& playlist) {
    return playlist.Sample(1, AdtsFile(50, 0))
        .Sample(2, AdtsFile(3, 0))
        .Intro(1)
        .Outro(2)
        .Meta("DefaultDuration", "1");
}

class DecodePipeline : public ::testing::Test {
  protected:
    void Load(Playlist& playlist, REFERENCE_TIME presetDuration = 0,
              REFERENCE_TIME presetFade = 0) {
        ASSERT_EQ(engine.Start(playlist.Write().c_str(), presetDuration, presetFade).failed,
                  StartStep::None);
    }
    DecodedBlock Next(int expected = kBlockDelivered) {
        DecodedBlock block{};
        EXPECT_EQ(engine.ProduceBlock(block), expected);
        return block;
    }
    CLuSeamlessEngine engine;
};

TEST_F(DecodePipeline, FirstBlockThenOneBlockPerFrameThenTheLastEntryAgain) {
    Playlist playlist;
    playlist.Sample(1, AdtsFile(10, 0)).Intro(1).Outro(1);
    ASSERT_TRUE(StartFor(engine, playlist.Write(), 100 * kUnitsPerSecond));

    DecodedBlock first = Next();
    ASSERT_EQ(first.sampleCount, 896);
    EXPECT_EQ(first.channels, 2u);
    EXPECT_EQ(first.sampleRate, 44100u);
    // Value position 1152 of the third decode call's output.
    EXPECT_EQ(first.samples[0], 2 * 1024 + 576);
    EXPECT_EQ(first.samples[1], 2 * 1024 + 576 + 0.125f);
    for (std::uint32_t tag = 3; tag <= 9; ++tag) {
        DecodedBlock block = Next();
        ASSERT_EQ(block.sampleCount, 2048);
        EXPECT_EQ(block.samples[0], tag * 1024);
    }
    // The file ends: the outro (the same file) starts with its own first block.
    EXPECT_EQ(Next().samples[0], Straight(0, 0));
    for (int i = 0; i < 7; ++i) {
        Next();
    }
    // The last entry is played again from its start.
    DecodedBlock again = Next();
    EXPECT_EQ(again.sampleCount, 896);
    EXPECT_EQ(again.samples[0], Straight(0, 0));
}

TEST_F(DecodePipeline, HeaderSampleCountLimitsTheBlock) {
    std::vector<unsigned char> bytes = AdtsFile(4, 0);
    AdtsFrameFields short300;
    short300.sampleCount = 300;
    short300.tag = 4;
    AppendAdtsFrame(bytes, short300);
    std::vector<unsigned char> rest = AdtsFile(4, 5);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    Playlist playlist;
    playlist.Sample(1, bytes).Intro(1).Outro(1).Meta("DefaultDuration", "0.1");
    Load(playlist);

    Next();
    Next();
    DecodedBlock block = Next();
    EXPECT_EQ(block.sampleCount, 600);
    EXPECT_EQ(block.samples[0], 4 * 1024);
    EXPECT_EQ(Next().samples[0], 5 * 1024);
}

TEST_F(DecodePipeline, PendingSkipDropsValuesBeforeDelivering) {
    Playlist playlist;
    playlist.Sample(1, AdtsFile(10, 0)).Intro(1).Outro(1).Meta("DefaultDuration", "0.1");
    Load(playlist);
    // 100 sample frames into frame 3's output, after the 448 of the first block: a Seek leaves
    // the 200 values before them to drop.
    ASSERT_TRUE(engine.Seek(TimeReaching(448 + 100, 44100)));
    ASSERT_EQ(engine.PlaybackCursor().pendingSkip, 200);
    DecodedBlock block = Next();
    EXPECT_EQ(block.sampleCount, 1848);
    EXPECT_EQ(block.samples[0], 3 * 1024 + 100);
    EXPECT_EQ(engine.PlaybackCursor().pendingSkip, 0);
}

TEST_F(DecodePipeline, EndsOnTheExactValueOfTheRequestedDuration) {
    Playlist playlist;
    OneSecond(playlist);
    Load(playlist);
    std::vector<float> values = PlayToEnd(engine);
    ASSERT_EQ(values.size(), 88200u);
    for (std::size_t j = 0; j < values.size(); ++j) {
        ASSERT_EQ(values[j], Straight(0, static_cast<std::int64_t>(j / 2), j % 2)) << j;
    }
    // Every later call decodes one more frame and reports the end again.
    Next(kEndOfStream);
}

// One second of stereo with a fade over its last half second.
Playlist& FadingPlaylist(Playlist& playlist) {
    return OneSecond(playlist).Meta("DefaultFadingDuration", "0.5");
}

TEST_F(DecodePipeline, FadesOutLinearlyFromTheFirstFrameOfTheWindow) {
    Playlist playlist;
    Load(FadingPlaylist(playlist));
    std::vector<float> values = PlayToEnd(engine);
    ASSERT_EQ(values.size(), 88200u);
    // The window holds the last 22050 sample frames, from inside the block that starts at
    // frame 21952: its first 98 frames play at full level, the rest fade.
    for (std::int64_t p = 0; p < 44100; ++p) {
        float expected = Straight(0, p, 1);
        if (p >= 22050) {
            expected *= static_cast<float>(static_cast<double>(44100 - p) / 22050.0);
        }
        ASSERT_EQ(values[2 * p + 1], expected) << p;
    }
}

TEST_F(DecodePipeline, SeekGivesStraightPlayAtEveryTargetAroundTheFadeStart) {
    Playlist playlist;
    const std::wstring path = FadingPlaylist(playlist).Write();
    Load(playlist);
    const std::vector<float> straight = PlayToEnd(engine);
    // Frames: the window's start and its neighbours, inside the block that straddles it, that
    // block's start and end.
    for (std::int64_t frame : {22050, 22049, 22051, 21952, 21953, 22000, 22975, 22976, 22977}) {
        SCOPED_TRACE(frame);
        CLuSeamlessEngine sought;
        ASSERT_TRUE(sought.Start(path.c_str(), 0, 0).Started());
        sought.SetFadingDuration(kUnitsPerSecond / 2);
        ASSERT_TRUE(sought.Seek(TimeReaching(frame, 44100)));
        const auto from = static_cast<std::size_t>(sought.PlaybackCursor().samplesDelivered);
        const std::vector<float> values = PlayToEnd(sought);
        ASSERT_EQ(values.size(), straight.size() - from);
        EXPECT_TRUE(std::equal(values.begin(), values.end(), straight.begin() + from));
    }
}

TEST(ApplyFadeOut, GainIsFixedPerSampleFrame) {
    float values[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    ApplyFadeOut(values, 8, 8, 8, 2);
    const float expected[8] = {1.0f, 1.0f, 0.75f, 0.75f, 0.5f, 0.5f, 0.25f, 0.25f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(values[i], expected[i]) << i;
    }
    // No fade length, or no samples, leaves everything alone.
    ApplyFadeOut(values, 8, 8, 0, 2);
    ApplyFadeOut(nullptr, 8, 8, 8, 2);
    EXPECT_EQ(values[7], 0.25f);
}

TEST_F(DecodePipeline, FadeLongerThanThePieceStartsBelowFullLevelAndZeroFadeNotAtAll) {
    Playlist playlist;
    OneSecond(playlist);
    Load(playlist, 0, 2 * kUnitsPerSecond);
    std::vector<float> faded = PlayToEnd(engine);
    ASSERT_EQ(faded.size(), 88200u);
    EXPECT_EQ(faded[0], Straight(0, 0) * static_cast<float>(44100.0 / 88200.0));

    CLuSeamlessEngine unfaded;
    ASSERT_TRUE(unfaded.Start(playlist.Write().c_str(), 0, 0).Started());
    std::vector<float> values = PlayToEnd(unfaded);
    EXPECT_EQ(values.back(), Straight(0, 44099, 1));
}

TEST_F(DecodePipeline, RefusedRearrangementKeepsThePieceAndWherePlaybackStands) {
    Playlist playlist;
    OneSecond(playlist);
    Load(playlist);
    CLuSeamlessEngine untouched;
    ASSERT_TRUE(untouched.Start(playlist.Write().c_str(), 0, 0).Started());
    const std::vector<float> expected = PlayToEnd(untouched);

    const DecodedBlock first = Next();
    std::vector<float> values(first.samples, first.samples + first.sampleCount);
    const Arrangement before = engine.Arranged();
    // Without a sequence nothing fills 100 s.
    EXPECT_FALSE(engine.Rearrange(100 * kUnitsPerSecond));
    EXPECT_EQ(engine.Arranged().entries.size(), before.entries.size());
    EXPECT_EQ(engine.Arranged().total, before.total);
    EXPECT_EQ(engine.RequestedDuration(), kUnitsPerSecond);
    const std::vector<float> rest = PlayToEnd(engine);
    values.insert(values.end(), rest.begin(), rest.end());
    EXPECT_EQ(values, expected);

    // A length that is covered starts the new piece from its beginning.
    ASSERT_TRUE(engine.Rearrange(kUnitsPerSecond / 2));
    const std::vector<float> shorter = PlayToEnd(engine);
    ASSERT_EQ(shorter.size(), 44100u);
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), expected.begin()));
}

TEST_F(DecodePipeline, FailsWhereTheFormatChangesOrASampleIsMissing) {
    struct Case {
        const char* name;
        SampleId outro;
        std::vector<unsigned char> outroBytes;
    };
    const Case cases[] = {
        {"other rate", 2, AdtsFile(10, 0, Shape(3, 2))},
        {"other channel count", 2, AdtsFile(10, 0, Shape(4, 1))},
        {"undefined id", 99, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playlist playlist;
        playlist.Sample(1, AdtsFile(10, 0)).Intro(1).Outro(c.outro);
        if (!c.outroBytes.empty()) {
            playlist.Sample(2, c.outroBytes);
        }
        CLuSeamlessEngine probe;
        ASSERT_TRUE(StartFor(probe, playlist.Write(), 10 * kUnitsPerSecond));
        int status = 0;
        std::vector<float> values = PlayToEnd(probe, &status);
        EXPECT_EQ(status, kBlockFailed);
        // Everything of the first file came out before the failure.
        EXPECT_EQ(values.size(), 2u * (10 * 1024 - 2624));
    }
}

TEST_F(DecodePipeline, PieceEndingWithTheLastFrameEndsEvenWithoutANextFile) {
    // No outro: the entry after the intro names no sample and cannot be opened.
    Playlist playlist;
    playlist.Sample(1, AdtsFile(10, 0)).Intro(1);
    const std::int64_t samples = 10 * 1024 - 2624;
    ASSERT_TRUE(StartFor(engine, playlist.Write(), TimeReaching(samples, 44100)));
    int status = 0;
    EXPECT_EQ(PlayToEnd(engine, &status).size(), 2u * samples);
    EXPECT_EQ(status, kEndOfStream);
}

TEST_F(DecodePipeline, LastEntryThatNeverDeliversFailsInsteadOfLooping) {
    std::vector<unsigned char> headerOnly = AdtsFile(1, 0);
    headerOnly.resize(10);  // a header whose frame runs past the end of the file
    const std::vector<unsigned char> outros[] = {AdtsFile(2, 0), headerOnly};
    for (const std::vector<unsigned char>& outro : outros) {
        Playlist playlist;
        playlist.Sample(1, AdtsFile(10, 0)).Sample(2, outro).Intro(1).Outro(2);
        CLuSeamlessEngine probe;
        ASSERT_TRUE(StartFor(probe, playlist.Write(), 10 * kUnitsPerSecond));
        int status = 0;
        PlayToEnd(probe, &status);
        EXPECT_EQ(status, kBlockFailed);
    }
}

TEST_F(DecodePipeline, StreamFormatComesFromTheFirstHeader) {
    struct Case {
        int rateIndex, channelConfiguration;
        std::uint32_t rate, channels;
    };
    for (const Case& c : {Case{3, 1, 48000, 1}, Case{15, 7, 0, 7}, Case{12, 2, 7350, 2}}) {
        Playlist playlist;
        playlist.Sample(1, AdtsFile(10, 0, Shape(c.rateIndex, c.channelConfiguration)))
            .Intro(1)
            .Outro(1);
        CLuSeamlessEngine probe;
        ASSERT_TRUE(probe.Start(playlist.Write().c_str(), 0, 0).Started());
        EXPECT_EQ(probe.StreamSampleRate(), c.rate);
        EXPECT_EQ(probe.StreamChannels(), c.channels);
    }
}

TEST_F(DecodePipeline, MonoDeliversOneValuePerSampleFrame) {
    Playlist playlist;
    playlist.Sample(1, AdtsFile(10, 0, Shape(4, 1)))
        .Intro(1)
        .Outro(1)
        .Meta("DefaultDuration", "0.1");
    Load(playlist);
    DecodedBlock first = Next();
    EXPECT_EQ(first.sampleCount, 448);
    EXPECT_EQ(first.samples[0], Straight(0, 0));
    EXPECT_EQ(Next().sampleCount, 1024);
}

TEST_F(DecodePipeline, StartAndStopAreRefusedTwice) {
    Playlist playlist;
    playlist.Sample(1, AdtsFile(10, 0)).Intro(1).Outro(1).Meta("DefaultDuration", "0.1");
    Load(playlist);
    Next();
    const CLuSeamlessEngine::Cursor cursor = engine.PlaybackCursor();
    EXPECT_FALSE(engine.StartPlayback());
    EXPECT_EQ(engine.PlaybackCursor().nextEntry, cursor.nextEntry);
    EXPECT_EQ(engine.PlaybackCursor().samplesDelivered, cursor.samplesDelivered);
    EXPECT_EQ(engine.PlaybackCursor().samplesDecodedInFile, cursor.samplesDecodedInFile);

    EXPECT_TRUE(engine.StopPlayback());
    EXPECT_FALSE(engine.StopPlayback());
    Next(kBlockFailed);
    // Started again, the piece begins anew.
    EXPECT_TRUE(engine.StartPlayback());
    EXPECT_EQ(Next().samples[0], Straight(0, 0));
}

}  // namespace
