// The filter in Wine's filter graph manager, connected by the graph to the sample grabber and
// the null renderer: what arrives downstream, compared with the engine's own render.
#include <gtest/gtest.h>

#include "EngineRender.h"
#include "PlaybackGraph.h"
#include "ReferenceTime.h"

namespace {

// Plays a tone document through a filter graph and holds what arrives downstream against a render
// made by the engine with the same settings. Each test renders the expectation, builds a
// PlaybackGraph, checks that it loaded, connects it, plays it to the end and takes out the samples
// and their PCM. The PCM is compared as a whole, while ExpectTimeline checks block sizes, time
// stamps and discontinuity flags against the same render. Seeks, rates, stop positions and
// durations are changed between these steps, and some calls are refused while the pins are
// connected.
constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;

class GraphPlayback : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test builds a graph on a module
    // that did not load.
    void SetUp() override { ASSERT_TRUE(module.Loaded()); }

    // Every sample in order: each stamped with the time of its first sample frame, counted from
    // the start position at the rate and rounded once. Gives the indices of the samples flagged
    // as discontinuities.
    static std::vector<std::size_t> ExpectTimeline(const std::vector<CollectedSample>& samples,
                                                   const EngineRender& render, double rate) {
        std::vector<std::size_t> discontinuities;
        EXPECT_EQ(samples.size(), render.blockValues.size());
        // Stamps are derived from a running count of frames, not by adding up rounded block
        // lengths. At 44100 Hz, 1024 frames last 232199.55 units of 100 ns, so a sum of rounded
        // lengths would drift away from the true time block by block.
        std::int64_t frames = 0;
        std::size_t fullBlocks = 0;
        for (std::size_t i = 0; i < samples.size() && i < render.blockValues.size(); ++i) {
            SCOPED_TRACE(i);
            const std::int32_t values = render.blockValues[i];
            EXPECT_EQ(samples[i].values, static_cast<std::size_t>(values));
            fullBlocks += values == 2048 ? 1 : 0;
            EXPECT_EQ(samples[i].start, ExpectedStamp(frames, render.sampleRate, rate));
            // Values are interleaved over the channels: a stereo block of 2048 values moves the
            // time on by 1024 frames. The stop is computed after this addition and the next start
            // from the same count, so neighbouring samples must meet without gap or overlap.
            frames += values / static_cast<std::int32_t>(render.channels);
            EXPECT_EQ(samples[i].stop, ExpectedStamp(frames, render.sampleRate, rate));
            if (samples[i].discontinuity) {
                discontinuities.push_back(i);
            }
        }
        // Keeps an empty delivery from passing against an empty render: the sizes would agree and
        // the loop would check nothing.
        EXPECT_GT(fullBlocks, 0u);
        return discontinuities;
    }

    const std::vector<std::size_t> onlyFirst = {0};

    // Members are built from the top down and destroyed from the bottom up, so the module goes
    // before the apartment. A PlaybackGraph local to a test body is gone before either of them.
    ComApartment apartment;
    Watchdog watchdog{60000};
    FilterModule module;
    std::vector<CollectedSample> samples;
    std::vector<std::int16_t> pcm;
};

TEST_F(GraphPlayback, DeliversThePieceAsTheEngineRendersIt) {
    const EngineRender expected = RenderWithEngine(ToneDocument());
    ASSERT_TRUE(expected.ended);
    PlaybackGraph graph(module, ToneDocument());
    ASSERT_EQ(graph.loaded, S_OK);
    ASSERT_EQ(graph.Connect(), S_OK);
    ASSERT_TRUE(graph.RunToCompletion());
    graph.Take(samples, pcm);
    EXPECT_TRUE(pcm == expected.pcm) << pcm.size() << " values, expected " << expected.pcm.size();
    EXPECT_EQ(ExpectTimeline(samples, expected, 1.0), onlyFirst);

    // Played again from the start, the piece comes again whole.
    ASSERT_EQ(graph.Stop(), S_OK);
    LONGLONG start = 0;
    // Only the current position is set; the null pointer with AM_SEEKING_NoPositioning leaves the
    // stop position as it is.
    ASSERT_EQ(graph.graphSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                               AM_SEEKING_NoPositioning),
              S_OK);
    ASSERT_TRUE(graph.RunToCompletion());
    graph.Take(samples, pcm);
    EXPECT_TRUE(pcm == expected.pcm);
    EXPECT_EQ(ExpectTimeline(samples, expected, 1.0), onlyFirst);
}

TEST_F(GraphPlayback, SeekThroughTheGraphStartsAtTimeZeroFromThere) {
    // Seeking to 30 s of 40 s leaves 10 s of play, whose stamps count from 0 and not from 30 s.
    const REFERENCE_TIME duration = 40 * kSecond;
    const REFERENCE_TIME target = 30 * kSecond;
    const EngineRender expected = RenderWithEngine(ToneDocument(), duration, target);
    ASSERT_TRUE(expected.ended);
    PlaybackGraph graph(module, ToneDocument(), duration);
    ASSERT_EQ(graph.loaded, S_OK);
    ASSERT_EQ(graph.Connect(), S_OK);

    // Before the first run.
    LONGLONG position = target;
    ASSERT_EQ(graph.graphSeeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                               AM_SEEKING_NoPositioning),
              S_OK);
    ASSERT_TRUE(graph.RunToCompletion());
    graph.Take(samples, pcm);
    EXPECT_TRUE(pcm == expected.pcm) << pcm.size() << " values, expected " << expected.pcm.size();
    EXPECT_EQ(ExpectTimeline(samples, expected, 1.0), onlyFirst);

    // While the graph runs, after the end: the stream is flushed and starts again.
    position = target;
    ASSERT_EQ(graph.graphSeeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                               AM_SEEKING_NoPositioning),
              S_OK);
    // No second Run is needed: the graph is still in the running state, so the seek alone sets the
    // stream going, and its new end is what is waited for.
    ASSERT_TRUE(WaitForEvent(graph.events.Get(), EC_COMPLETE, 20000));
    graph.Take(samples, pcm);
    EXPECT_TRUE(pcm == expected.pcm) << pcm.size() << " values, expected " << expected.pcm.size();
    EXPECT_EQ(ExpectTimeline(samples, expected, 1.0), onlyFirst);
}

TEST_F(GraphPlayback, RateTwoHalvesTheTimeStamps) {
    const EngineRender expected = RenderWithEngine(ToneDocument());
    PlaybackGraph graph(module, ToneDocument());
    ASSERT_EQ(graph.loaded, S_OK);
    ASSERT_EQ(graph.Connect(), S_OK);
    ASSERT_EQ(graph.pinSeeking->SetRate(2.0), S_OK);
    ASSERT_TRUE(graph.RunToCompletion());
    graph.Take(samples, pcm);
    // The reference is rendered without a rate, so this also checks that the rate leaves the
    // sample values alone. Only the stamps change: a block that ends at about 232200 at rate 1
    // ends at about 116100 at rate 2.
    EXPECT_TRUE(pcm == expected.pcm);
    EXPECT_EQ(ExpectTimeline(samples, expected, 2.0), onlyFirst);
}

TEST_F(GraphPlayback, StopAtOrBeforeTheCurrentPositionNeitherEndsNorJumps) {
    const EngineRender expected = RenderWithEngine(ToneDocument());
    for (bool atFirstStop : {false, true}) {
        SCOPED_TRACE(atFirstStop ? "stop at the first sample's end" : "stop at 0");
        // A new graph for each case, so that the stop position and the progress of the first case
        // do not carry over into the second.
        PlaybackGraph graph(module, ToneDocument());
        ASSERT_EQ(graph.loaded, S_OK);
        ASSERT_EQ(graph.Connect(), S_OK);
        // Paused, the renderer holds a sample and the stream waits behind it, a block or two on.
        ASSERT_EQ(graph.PauseAndWait(), S_OK);
        std::vector<CollectedSample> before;
        std::vector<std::int16_t> beforePcm;
        graph.Take(before, beforePcm);
        ASSERT_FALSE(before.empty());

        // A refused rate does not restart the stream.
        EXPECT_EQ(graph.pinSeeking->SetRate(0.0), E_FAIL);
        // The stamp can serve as a position in the piece because this graph plays from 0 at rate
        // 1, where both count the same time.
        LONGLONG stop = atFirstStop ? before[0].stop : 0;
        ASSERT_EQ(graph.pinSeeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop,
                                                 AM_SEEKING_AbsolutePositioning),
                  S_OK);
        ASSERT_TRUE(graph.RunToCompletion());
        graph.Take(samples, pcm);
        // Joins both parts into one run, so that block sizes and stamps are checked across the
        // restart as well. The offsets of the later samples are not moved along; ExpectTimeline
        // does not read them.
        samples.insert(samples.begin(), before.begin(), before.end());
        pcm.insert(pcm.begin(), beforePcm.begin(), beforePcm.end());
        // Every block once, timed on: the restart flags just the sample after it.
        EXPECT_TRUE(pcm == expected.pcm);
        const std::vector<std::size_t> flagged = ExpectTimeline(samples, expected, 1.0);
        ASSERT_EQ(flagged.size(), 2u);
        EXPECT_EQ(flagged[0], 0u);
        // Not an exact index: samples may still come through, unflagged, between taking the first
        // part and setting the stop position.
        EXPECT_GE(flagged[1], before.size());
    }
}

TEST_F(GraphPlayback, DurationChangesOnlyWhileDisconnected) {
    const REFERENCE_TIME shorter = 2 * kSecond;
    const EngineRender expected = RenderWithEngine(ToneDocument(), shorter);
    ASSERT_TRUE(expected.ended);
    PlaybackGraph graph(module, ToneDocument());
    ASSERT_EQ(graph.loaded, S_OK);
    ASSERT_EQ(graph.Connect(), S_OK);

    EXPECT_EQ(graph.luseamless->SetRequestedDuration(shorter), E_FAIL);
    EXPECT_EQ(graph.luseamless->SetFadingDuration(kSecond), E_FAIL);
    LONGLONG duration = 0;
    // Read after the refused calls to show that they left the duration as it was.
    ASSERT_EQ(graph.pinSeeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 38500000);  // the document's 3.85 s

    // Connected, the current file comes with the connection's media type.
    LPOLESTR name = nullptr;
    AM_MEDIA_TYPE type = {};
    ASSERT_EQ(graph.fileSource->GetCurFile(&name, &type), S_OK);
    EXPECT_EQ(std::wstring(name), ToneDocument());
    CoTaskMemFree(name);
    EXPECT_TRUE(IsEqualGUID(type.majortype, MEDIATYPE_Audio));
    EXPECT_TRUE(IsEqualGUID(type.subtype, MEDIASUBTYPE_PCM));
    // Must hold before the cast below: a smaller format block would be read past its end.
    ASSERT_EQ(type.cbFormat, sizeof(WAVEFORMATEX));
    const auto* format = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    // GetCurFile hands the caller both the name and the format block, each to be freed with
    // CoTaskMemFree.
    CoTaskMemFree(type.pbFormat);

    // The same filter accepts the new duration once its pin is free, and the graph connected again
    // must then play 2 s instead of 3.85 s.
    ASSERT_EQ(graph.Disconnect(), S_OK);
    EXPECT_EQ(graph.luseamless->SetRequestedDuration(shorter), S_OK);
    ASSERT_EQ(graph.pinSeeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, shorter);
    ASSERT_EQ(graph.Connect(), S_OK);
    ASSERT_TRUE(graph.RunToCompletion());
    graph.Take(samples, pcm);
    EXPECT_TRUE(pcm == expected.pcm) << pcm.size() << " values, expected " << expected.pcm.size();
    EXPECT_EQ(ExpectTimeline(samples, expected, 1.0), onlyFirst);
}

}  // namespace
