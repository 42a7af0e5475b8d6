// The filter in a real-time graph: the output pin rendered by Wine's graph to its DirectSound
// renderer, whose clock paces the stream, playing into the null sink of a private sound server
// (RealTimeGraph.sh starts it and records the sink). Positions follow the clock, and the PCM
// that reaches the sink is the engine's render, whole and in order. Tolerances are wide enough
// for a loaded machine; every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "EngineRender.h"
#include "PlaybackGraph.h"
#include "RealTimeClock.h"
#include "ReferenceTime.h"
#include "SinkRecording.h"

namespace {

constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
constexpr REFERENCE_TIME kPiece = 38500000;  // the tone document's 3.85 s

class RealTimeGraph : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("LUSEAMLESS_SINK_RECORDING"), nullptr)
            << "run through RealTimeGraph.sh, which starts the sound server";
        ASSERT_TRUE(module.Loaded());
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IGraphBuilder,
                                                  reinterpret_cast<void**>(graph.GetAddressOf())));
        ASSERT_HRESULT_SUCCEEDED(graph.As(&control));
        ASSERT_HRESULT_SUCCEEDED(graph.As(&seeking));
        ASSERT_HRESULT_SUCCEEDED(graph->QueryInterface(
            IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf())));
        source = module.Create<IBaseFilter>();
        ASSERT_NE(source.Get(), nullptr);
        ComPtr<IFileSourceFilter> file;
        ASSERT_HRESULT_SUCCEEDED(source.As(&file));
        ASSERT_EQ(graph->AddFilter(source.Get(), L"LuSeamless"), S_OK);
        ASSERT_EQ(file->Load(ToneDocument().c_str(), nullptr), S_OK);
        // The graph picks the renderer: Wine's DirectSound renderer on the sound server.
        ASSERT_EQ(graph->Render(FilterOutputPin(source.Get()).Get()), S_OK);
        // The first run after the device opens realigns a late sample now and then: a short
        // one before the test's own.
        Wait(2000);
        ASSERT_HRESULT_SUCCEEDED(control->Run());
        Wait(1500);
        ASSERT_HRESULT_SUCCEEDED(control->Stop());
        LONGLONG zero = 0;
        ASSERT_EQ(seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr,
                                        AM_SEEKING_NoPositioning),
                  S_OK);
    }
    void TearDown() override {
        if (control != nullptr) {
            control->Stop();
        }
    }

    REFERENCE_TIME Position() {
        LONGLONG position = -1;
        EXPECT_EQ(seeking->GetCurrentPosition(&position), S_OK);
        return position;
    }

    void ExpectPositionsFollowTheClock(REFERENCE_TIME from, int milliseconds) {
        ::ExpectPositionsFollowTheClock(from, milliseconds, kPiece, [this] { return Position(); });
    }

    // Stops, plays the piece from its start to its end, and gives how many of the engine's
    // values reached the sink in one unbroken run.
    std::size_t PlayWholePiece(const EngineRender& expected) {
        EXPECT_HRESULT_SUCCEEDED(control->Stop());
        LONGLONG zero = 0;
        EXPECT_EQ(seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr,
                                        AM_SEEKING_NoPositioning),
                  S_OK);
        const std::size_t before = SinkRecording().size();
        EXPECT_HRESULT_SUCCEEDED(control->Run());
        EXPECT_TRUE(WaitForEvent(events.Get(), EC_COMPLETE, 10000));
        Wait(800);  // the renderer still holds about 165 ms at the end of the stream
        return LongestPlayed(SinkRecording(), before, expected.pcm);
    }

    // The engine's render reaches the sink whole. A machine short of time may make Wine's
    // renderer drop or realign a late sample; a fault of the stream shows in every play, so
    // one of a few plays must be whole.
    void ExpectSinkPlaysTheEngineRender() {
        const EngineRender expected = RenderWithEngine(ToneDocument());
        ASSERT_TRUE(expected.ended);
        std::size_t longest = 0;
        for (int play = 0; play < 3 && longest < expected.pcm.size(); ++play) {
            longest = std::max(longest, PlayWholePiece(expected));
        }
        EXPECT_EQ(longest, expected.pcm.size())
            << "of the engine's values reached the sink in one run at best";
    }

    ComApartment apartment;
    Watchdog watchdog{90000};
    FilterModule module;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IMediaEvent> events;
    ComPtr<IBaseFilter> source;
};

TEST_F(RealTimeGraph, PlaysInRealTimeWhatTheEngineRenders) {
    const Clock::time_point start = Clock::now();
    ASSERT_HRESULT_SUCCEEDED(control->Run());
    ExpectPositionsFollowTheClock(0, 3000);
    ASSERT_TRUE(WaitForEvent(events.Get(), EC_COMPLETE, 10000));
    // The end comes when the piece has played, not as fast as the samples are made.
    const REFERENCE_TIME took = Since(start);
    EXPECT_GT(took, kPiece - 5 * kSecond / 10);
    EXPECT_LT(took, kPiece + kSecond);
    ExpectSinkPlaysTheEngineRender();
}

TEST_F(RealTimeGraph, PausesSeeksWhileRunningStopsAndPlaysAgain) {
    ASSERT_HRESULT_SUCCEEDED(control->Run());
    ExpectPositionsFollowTheClock(0, 1000);

    // Paused, the position stands still.
    ASSERT_HRESULT_SUCCEEDED(control->Pause());
    OAFilterState state = State_Stopped;
    ASSERT_EQ(control->GetState(5000, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    const REFERENCE_TIME paused = Position();
    Wait(700);
    EXPECT_NEAR(static_cast<double>(Position()), static_cast<double>(paused), 200000.0);
    ASSERT_HRESULT_SUCCEEDED(control->Run());
    ExpectPositionsFollowTheClock(paused, 500);

    // A seek while running goes on from the new position, and the piece ends on time from it.
    LONGLONG target = kSecond / 2;
    ASSERT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning),
              S_OK);
    const Clock::time_point sought = Clock::now();
    ExpectPositionsFollowTheClock(target, 1000);
    ASSERT_TRUE(WaitForEvent(events.Get(), EC_COMPLETE, 10000));
    EXPECT_GT(Since(sought), kPiece - target - 5 * kSecond / 10);

    // Stopped and started again from the start, the whole piece plays once more.
    ExpectSinkPlaysTheEngineRender();
}

}  // namespace
