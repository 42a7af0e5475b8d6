// The media source played by Media Foundation's player to the streaming audio renderer,
// whose clock paces it, into the null sink of a private sound server (RealTimeGraph.sh starts
// it and records the sink): start, pause, a new start position, stop and play again, the end of
// the presentation at the piece's length, and the PCM that reached the sink equal to the engine's
// render. Tolerances are wide enough for a loaded machine; every wait is bounded.
//
// Wine 8's player takes a new position only from the stopped state: Start with a position
// while running queues no event and changes nothing, and from the paused state it seeks the
// source ("semi-stub") but then asks it for no more samples. Its renderer skips the first 30-40 ms
// of every start (it keeps to a clock that started before its first buffer; what it plays there is
// silence, or the end of the play before) and the last 80 ms (the player stops it at the end of
// the presentation with that still buffered). A seek while running is therefore tested on the
// source itself and through the Source Reader, and the sink's recording is compared inside those
// edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "EngineRender.h"
#include "MediaFoundationHost.h"
#include "RealTimeClock.h"
#include "SinkRecording.h"
#include "Watchdog.h"

namespace {

constexpr REFERENCE_TIME kPiece = 38500000;  // the tone document's 3.85 s
constexpr DWORD kEventTimeout = 10000;

// What Wine's renderer does not play of each start and each end, at most, in values of the stereo
// tone: 100 ms and 200 ms.
constexpr std::size_t kStartSkipped = 2 * 4410;
constexpr std::size_t kEndSkipped = 2 * 8820;

// "" when the sink played the expected values once after `from`, in time: every value from the
// first kStartSkipped on to the last kEndSkipped, in one unbroken run at its place; otherwise
// what it played instead.
std::string HeardOnce(const std::vector<std::int16_t>& played, std::size_t from,
                      const std::vector<std::int16_t>& expected) {
    if (expected.size() <= kStartSkipped + kEndSkipped) {
        return "the piece is shorter than the edges the renderer skips";
    }
    const auto probe = expected.begin() + static_cast<std::ptrdiff_t>(kStartSkipped);
    // The piece's timeline may begin before `from`: what the renderer played first took the place
    // of the values it was late for.
    const std::size_t earliest = from > kStartSkipped ? from - kStartSkipped : 0;
    const auto found = std::search(played.begin() + static_cast<std::ptrdiff_t>(earliest),
                                   played.end(), probe, probe + 256);
    if (found == played.end() ||
        found - played.begin() < static_cast<std::ptrdiff_t>(kStartSkipped)) {
        return "the sink never played the values after the skipped start";
    }
    const std::size_t start = static_cast<std::size_t>(found - played.begin()) - kStartSkipped;
    if (start + expected.size() > played.size()) {
        return "the sink played only " + std::to_string(played.size() - start) + " of " +
               std::to_string(expected.size()) + " values";
    }
    for (std::size_t k = kStartSkipped; k < expected.size() - kEndSkipped; ++k) {
        if (played[start + k] != expected[k]) {
            return "value " + std::to_string(k) + " of " + std::to_string(expected.size()) +
                   " was heard as " + std::to_string(played[start + k]) + ", not " +
                   std::to_string(expected[k]);
        }
    }
    return "";
}

PROPVARIANT At(REFERENCE_TIME t) {
    PROPVARIANT position;
    PropVariantInit(&position);
    position.vt = VT_I8;
    position.hVal.QuadPart = t;
    return position;
}

class MediaPlayback : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("LUSEAMLESS_SINK_RECORDING"), nullptr)
            << "run through RealTimeGraph.sh, which starts the sound server";
        ASSERT_HRESULT_SUCCEEDED(run.Started());
        ComPtr<IMFSourceResolver> resolver;
        ASSERT_EQ(MFCreateSourceResolver(&resolver), S_OK);
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        ComPtr<IUnknown> object;
        const std::wstring url = PlaylistUrl(SourcePath(L"tests/fixtures/real/tone.xml"));
        ASSERT_EQ(resolver->CreateObjectFromURL(url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr,
                                                &type, &object),
                  S_OK);
        ASSERT_EQ(object.As(&source), S_OK);
        ASSERT_EQ(MFCreateMediaSession(nullptr, &player), S_OK);
        ASSERT_EQ(player->SetTopology(0, PlaybackTopology().Get()), S_OK);
        ASSERT_TRUE(WaitForTopologyReady());
        ComPtr<IMFClock> clock;
        ASSERT_EQ(player->GetClock(&clock), S_OK);
        ASSERT_EQ(clock.As(&presentationClock), S_OK);
    }
    void TearDown() override {
        if (player != nullptr) {
            player->Close();
            WaitForEvent(MESessionClosed);
            player->Shutdown();
        }
        if (source != nullptr) {
            source->Shutdown();
        }
    }

    // The source's stream to the streaming audio renderer, which the player resolves.
    ComPtr<IMFTopology> PlaybackTopology() {
        ComPtr<IMFTopology> topology;
        ComPtr<IMFPresentationDescriptor> presentation;
        ComPtr<IMFStreamDescriptor> stream;
        ComPtr<IMFTopologyNode> sourceNode;
        ComPtr<IMFTopologyNode> outputNode;
        ComPtr<IMFActivate> renderer;
        BOOL selected = FALSE;
        EXPECT_EQ(MFCreateTopology(&topology), S_OK);
        EXPECT_EQ(source->CreatePresentationDescriptor(&presentation), S_OK);
        EXPECT_EQ(presentation->GetStreamDescriptorByIndex(0, &selected, &stream), S_OK);
        EXPECT_EQ(MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, &sourceNode), S_OK);
        EXPECT_EQ(sourceNode->SetUnknown(MF_TOPONODE_SOURCE, source.Get()), S_OK);
        EXPECT_EQ(sourceNode->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, presentation.Get()),
                  S_OK);
        EXPECT_EQ(sourceNode->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, stream.Get()), S_OK);
        EXPECT_EQ(MFCreateAudioRendererActivate(&renderer), S_OK);
        EXPECT_EQ(MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, &outputNode), S_OK);
        EXPECT_EQ(outputNode->SetObject(renderer.Get()), S_OK);
        EXPECT_EQ(topology->AddNode(sourceNode.Get()), S_OK);
        EXPECT_EQ(topology->AddNode(outputNode.Get()), S_OK);
        EXPECT_EQ(sourceNode->ConnectOutput(0, outputNode.Get(), 0), S_OK);
        return topology;
    }

    // Waits for the player's event of type, passing over others; false after the timeout or
    // on an event that reports a failure.
    bool WaitForEvent(MediaEventType type, DWORD timeout = kEventTimeout) {
        return WaitFor([type](IMFMediaEvent*, MediaEventType got) { return got == type; },
                       "event " + std::to_string(type), timeout);
    }

    bool WaitForTopologyReady() {
        return WaitFor(
            [](IMFMediaEvent* event, MediaEventType got) {
                UINT32 status = 0;
                return got == MESessionTopologyStatus &&
                       SUCCEEDED(event->GetUINT32(MF_EVENT_TOPOLOGY_STATUS, &status)) &&
                       status == MF_TOPOSTATUS_READY;
            },
            "topology ready", kEventTimeout);
    }

    // Takes the player's events until one is wanted.
    bool WaitFor(const std::function<bool(IMFMediaEvent*, MediaEventType)>& wanted,
                 const std::string& what, DWORD timeout) {
        const Clock::time_point start = Clock::now();
        while (Since(start) < static_cast<REFERENCE_TIME>(timeout) * 10000) {
            ComPtr<IMFMediaEvent> event;
            if (player->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event) != S_OK) {
                Wait(5);
                continue;
            }
            MediaEventType got = MEUnknown;
            HRESULT status = S_OK;
            event->GetType(&got);
            event->GetStatus(&status);
            if (FAILED(status)) {
                ADD_FAILURE() << "event " << got << " reports 0x" << std::hex << status;
                return false;
            }
            if (wanted(event.Get(), got)) {
                return true;
            }
        }
        ADD_FAILURE() << "no " << what << " within " << timeout << " ms";
        return false;
    }

    HRESULT StartAt(const PROPVARIANT& position) {
        const HRESULT hr = player->Start(&GUID_NULL, &position);
        return SUCCEEDED(hr) && !WaitForEvent(MESessionStarted) ? E_FAIL : hr;
    }
    HRESULT StartHere() {
        PROPVARIANT here;
        PropVariantInit(&here);
        return StartAt(here);
    }

    REFERENCE_TIME Position() {
        MFTIME time = -1;
        EXPECT_EQ(presentationClock->GetTime(&time), S_OK);
        return time;
    }

    void ExpectPositionsFollowTheClock(REFERENCE_TIME from, int milliseconds) {
        ::ExpectPositionsFollowTheClock(from, milliseconds, kPiece, [this] { return Position(); });
    }

    // Stops, plays the piece from its start to its end, and tells what the sink played unlike
    // the engine's values ("" for nothing).
    std::string PlayWholePiece(const EngineRender& expected) {
        EXPECT_EQ(player->Stop(), S_OK);
        EXPECT_TRUE(WaitForEvent(MESessionStopped));
        const std::size_t before = SinkRecording().size();
        EXPECT_EQ(StartAt(At(0)), S_OK);
        EXPECT_TRUE(WaitForEvent(MESessionEnded));
        Wait(800);  // the recorder writes what the sink played
        return HeardOnce(SinkRecording(), before, expected.pcm);
    }

    // The engine's render reaches the sink whole. A machine short of time may make the renderer
    // drop or realign a late buffer; a fault of the stream shows in every play, so one of a
    // few plays must be whole.
    void ExpectSinkPlaysTheEngineRender() {
        const EngineRender expected = RenderWithEngine(ToneDocument());
        ASSERT_TRUE(expected.ended);
        std::string differences;
        for (int play = 0; play < 3; ++play) {
            const std::string difference = PlayWholePiece(expected);
            if (difference.empty()) {
                return;
            }
            differences += "\nplay " + std::to_string(play + 1) + ": " + difference;
        }
        ADD_FAILURE() << "the sink did not play the engine's render in any of three plays"
                      << differences;
    }

    MediaFoundationRun run;
    Watchdog watchdog{90000};
    ComPtr<IMFMediaSource> source;
    ComPtr<IMFMediaSession> player;
    ComPtr<IMFPresentationClock> presentationClock;
};

TEST_F(MediaPlayback, PlaysInRealTimeWhatTheEngineRendersAndEndsAtTheLength) {
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(StartHere(), S_OK);
    ExpectPositionsFollowTheClock(0, 2000);
    ASSERT_TRUE(WaitForEvent(MESessionEnded));
    // The end comes when the piece has played, not as fast as the samples are made.
    const REFERENCE_TIME took = Since(start);
    EXPECT_GT(took, kPiece - kUnitsPerSecond / 2);
    EXPECT_LT(took, kPiece + kUnitsPerSecond);
    ExpectSinkPlaysTheEngineRender();
}

TEST_F(MediaPlayback, PausesStartsAtANewPositionStopsAndPlaysAgain) {
    ASSERT_EQ(StartHere(), S_OK);
    ExpectPositionsFollowTheClock(0, 1000);

    // Paused, the clock stands still.
    ASSERT_EQ(player->Pause(), S_OK);
    ASSERT_TRUE(WaitForEvent(MESessionPaused));
    const REFERENCE_TIME paused = Position();
    Wait(700);
    EXPECT_NEAR(static_cast<double>(Position()), static_cast<double>(paused), 200000.0);
    ASSERT_EQ(StartHere(), S_OK);
    ExpectPositionsFollowTheClock(paused, 500);

    // A new position goes on from there, and the piece ends on time from it.
    ASSERT_EQ(player->Stop(), S_OK);
    ASSERT_TRUE(WaitForEvent(MESessionStopped));
    const REFERENCE_TIME target = 2 * kUnitsPerSecond;
    const Clock::time_point started = Clock::now();
    ASSERT_EQ(StartAt(At(target)), S_OK);
    ExpectPositionsFollowTheClock(target, 1000);
    ASSERT_TRUE(WaitForEvent(MESessionEnded));
    const REFERENCE_TIME took = Since(started);
    EXPECT_GT(took, kPiece - target - kUnitsPerSecond / 2);
    EXPECT_LT(took, kPiece - target + kUnitsPerSecond);

    // Stopped and started again from the start, the whole piece plays once more.
    ExpectSinkPlaysTheEngineRender();
}

}  // namespace
