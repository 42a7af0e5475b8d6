// The filter hammered in Wine's running filter graph: seeks through the graph and through the
// pin, new rates and stop positions, pauses and restarts, at random moments of a seeded
// sequence. Nothing may hang or fail, and what comes after the last seek is straight play from
// there.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "EngineRender.h"
#include "PlaybackGraph.h"
#include "ReferenceTime.h"

namespace {

// Drives a running graph through a random but seeded sequence of host calls and then checks that
// it still plays correctly. Steps draws each Step, Apply turns it into calls on the graph, and
// ApplySteps compares the result, empties the event queue and stops at the first surprise. Both
// tests end in ExpectStraightPlayAfterLastSeek, which makes one more seek and compares the rest of
// the stream with the engine's render. In the threaded test both hosts share one graph and its
// event queue, but each draws from its own Steps.
constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
constexpr REFERENCE_TIME kDuration = 60 * kSecond;
constexpr REFERENCE_TIME kFading = 5 * kSecond;
constexpr int kOperations = 150;

// A new entry needs a case in Name and in Apply, and a place in the tables below, since steps are
// drawn from those tables and not from the enumeration.
enum class Operation {
    GraphSeek,
    PinSeek,
    PinSeekAndStop,
    PinStop,
    GraphStop,
    Rate,
    RefusedRate,
    PauseAndRun,
    StopAndRun,
};

const char* Name(Operation operation) {
    switch (operation) {
        case Operation::GraphSeek:
            return "seek through the graph";
        case Operation::PinSeek:
            return "seek through the pin";
        case Operation::PinSeekAndStop:
            return "seek and stop position through the pin";
        case Operation::PinStop:
            return "stop position through the pin";
        case Operation::GraphStop:
            return "stop position through the graph";
        case Operation::Rate:
            return "rate";
        case Operation::RefusedRate:
            return "refused rate";
        case Operation::PauseAndRun:
            return "pause and run";
        case Operation::StopAndRun:
            return "stop and run";
    }
    return "?";
}

// One random step: what to do after how long, with which values.
struct Step {
    // From 0 to 3 ms, waited before the step, and a second time between pausing and running in
    // PauseAndRun.
    DWORD delayMilliseconds;
    Operation operation;
    REFERENCE_TIME position;
    // Drawn independently of position, so it may well lie before it; the call is expected to
    // succeed all the same.
    REFERENCE_TIME stop;
    double rate;
};

// Drawn for one host thread that does everything; seeking ops come more often than the rest.
constexpr Operation kEveryOperation[] = {
    Operation::GraphSeek,   Operation::PinSeek, Operation::PinSeekAndStop, Operation::PinStop,
    Operation::GraphStop,   Operation::Rate,    Operation::GraphSeek,      Operation::PinSeek,
    Operation::RefusedRate, Operation::Rate,    Operation::PauseAndRun,    Operation::StopAndRun,
};
// Drawn for a host thread that seeks while another one changes the graph's state.
constexpr Operation kSeekingOperations[] = {
    Operation::GraphSeek, Operation::PinSeek, Operation::PinSeekAndStop, Operation::PinStop,
    Operation::GraphStop, Operation::Rate,    Operation::RefusedRate,
};
constexpr Operation kStateOperations[] = {Operation::PauseAndRun, Operation::StopAndRun};

// Source of all random choices of one host thread. The draws share one generator, so adding,
// removing or reordering them changes everything that follows for a given seed. The generator is
// not synchronised: threads running at the same time need a Steps each.
class Steps {
  public:
    explicit Steps(unsigned seed) : random(seed) {}

    // A step whose operation is drawn from operations.
    template <std::size_t Count>
    Step Next(const Operation (&operations)[Count]) {
        static constexpr double kRates[] = {0.5, 1.0, 1.5, 2.0, 4.0};
        static constexpr double kRefusedRates[] = {0.0, -1.0};
        Step step;
        step.delayMilliseconds = std::uniform_int_distribution<DWORD>(0, 3)(random);
        step.operation = operations[Index(Count)];
        step.position = Time();
        step.stop = Time();
        // The rate has to match the operation, because ApplySteps expects E_FAIL for RefusedRate
        // and S_OK for every other operation.
        step.rate = step.operation == Operation::RefusedRate
                        ? kRefusedRates[Index(std::size(kRefusedRates))]
                        : kRates[Index(std::size(kRates))];
        return step;
    }

    REFERENCE_TIME Time() {
        // Both bounds are inclusive. The largest value is 599999999, one unit short of 60 s, so a
        // seek always lands before the end of the piece.
        return std::uniform_int_distribution<REFERENCE_TIME>(0, kDuration - 1)(random);
    }
    std::size_t Index(std::size_t count) {
        // Needs a count of at least 1, since count - 1 would wrap around for 0. Index(2) gives 0
        // or 1.
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    }

  private:
    std::mt19937 random;
};

HRESULT SeekTo(IMediaSeeking* seeking, REFERENCE_TIME position) {
    // SetPositions takes a pointer through which it can also write, so it gets a local copy.
    LONGLONG current = position;
    return seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr,
                                 AM_SEEKING_NoPositioning);
}

HRESULT StopAt(IMediaSeeking* seeking, REFERENCE_TIME stop) {
    LONGLONG position = stop;
    return seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &position,
                                 AM_SEEKING_AbsolutePositioning);
}

// Carries out one step; gives the result that the host sees.
HRESULT Apply(PlaybackGraph& graph, const Step& step) {
    switch (step.operation) {
        case Operation::GraphSeek:
            return SeekTo(graph.graphSeeking.Get(), step.position);
        case Operation::PinSeek:
            return SeekTo(graph.pinSeeking.Get(), step.position);
        case Operation::PinSeekAndStop: {
            LONGLONG current = step.position;
            LONGLONG stop = step.stop;
            // Both positions go in one call, so the filter has to take them together, even when
            // the stop lies before the new position.
            return graph.pinSeeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop,
                                                  AM_SEEKING_AbsolutePositioning);
        }
        case Operation::PinStop:
            return StopAt(graph.pinSeeking.Get(), step.stop);
        case Operation::GraphStop:
            return StopAt(graph.graphSeeking.Get(), step.stop);
        case Operation::Rate:
        case Operation::RefusedRate:
            return graph.pinSeeking->SetRate(step.rate);
        case Operation::PauseAndRun: {
            HRESULT hr = graph.control->Pause();
            if (FAILED(hr)) {
                return hr;
            }
            Sleep(step.delayMilliseconds);
            hr = graph.control->Run();
            // Run may return S_FALSE while the change of state is still under way. That counts as
            // success here, and is turned into S_OK because ApplySteps compares results exactly.
            return SUCCEEDED(hr) ? S_OK : hr;
        }
        case Operation::StopAndRun: {
            HRESULT hr = graph.control->Stop();
            if (FAILED(hr)) {
                return hr;
            }
            hr = graph.control->Run();
            return SUCCEEDED(hr) ? S_OK : hr;
        }
    }
    // Neither S_OK nor E_FAIL, so ApplySteps would report a step that no case handled.
    return E_UNEXPECTED;
}

// Takes every event queued so far; describes those that report an error.
std::string ErrorEvents(PlaybackGraph& graph) {
    std::ostringstream errors;
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    // A timeout of 0 makes the loop end as soon as the queue is empty. Events that are not errors
    // are dropped, among them the EC_COMPLETE of ends reached between the steps. When two threads
    // call this, either may receive an error event, so the results of both must be checked.
    while (graph.events->GetEvent(&code, &first, &second, 0) == S_OK) {
        graph.events->FreeEventParams(code, first, second);
        if (code == EC_ERRORABORT || code == EC_STREAM_ERROR_STOPPED ||
            code == EC_STREAM_ERROR_STILLPLAYING) {
            errors << "; event 0x" << std::hex << code << " with 0x" << first;
        }
    }
    return errors.str();
}

// What arrived after the last sample flagged as a discontinuity, its offsets from 0.
void KeepFromLastDiscontinuity(std::vector<CollectedSample>& samples,
                               std::vector<std::int16_t>& pcm) {
    // Stays 0 when no sample is flagged, and then everything is kept.
    std::size_t first = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].discontinuity) {
            first = i;
        }
    }
    // True only for an empty list, where samples[first] would be out of range.
    if (first >= samples.size()) {
        return;
    }
    // Offsets count PCM values: if the flagged sample starts at 4096, the first 4096 values are
    // erased and its own offset becomes 0. The offset is read before the erasure moves the
    // samples.
    const std::size_t offset = samples[first].offset;
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(first));
    pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(offset));
    for (CollectedSample& sample : samples) {
        sample.offset -= offset;
    }
}

// Carries out steps drawn from operations; gives a description of the first step whose result
// was not the expected one, or of an error event, and nothing when all went well.
template <std::size_t Count>
std::string ApplySteps(PlaybackGraph& graph, Steps& steps, const Operation (&operations)[Count],
                       int count) {
    for (int i = 0; i < count; ++i) {
        const Step step = steps.Next(operations);
        Sleep(step.delayMilliseconds);
        const HRESULT expected = step.operation == Operation::RefusedRate ? E_FAIL : S_OK;
        const HRESULT result = Apply(graph, step);
        // Collected before the result is judged, so that a failure message has both. The stream
        // runs on its own threads, so an error event may stem from an earlier step than the one
        // named.
        const std::string events = ErrorEvents(graph);
        if (result != expected || !events.empty()) {
            std::ostringstream failure;
            failure << "step " << i << ": " << Name(step.operation) << " after "
                    << step.delayMilliseconds << " ms, position " << step.position << ", stop "
                    << step.stop << ", rate " << step.rate << ": result 0x" << std::hex
                    << static_cast<unsigned long>(result) << events;
            return failure.str();
        }
    }
    return {};
}

// The parameter is the seed of the random steps.
class GraphStress : public ::testing::TestWithParam<unsigned> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.Loaded());
        ASSERT_EQ(graph.loaded, S_OK);
        // Has to come before Connect, because the filter refuses a new fading duration with E_FAIL
        // while it is connected.
        ASSERT_EQ(graph.luseamless->SetFadingDuration(kFading), S_OK);
        ASSERT_EQ(graph.Connect(), S_OK);
        ASSERT_HRESULT_SUCCEEDED(graph.control->Run());
    }

    // Seeks once more while the stream runs, and then lets it run to the end: what comes after
    // the seek is the engine's render from there, timed from 0 at the rate in force.
    void ExpectStraightPlayAfterLastSeek(Steps& steps) {
        double rate = 0.0;
        // Asked of the pin, because the random steps have left some rate behind, and it stays in
        // force over the seek.
        ASSERT_EQ(graph.pinSeeking->GetRate(&rate), S_OK);
        const REFERENCE_TIME last = steps.Time();
        const bool throughGraph = steps.Index(2) == 0;
        SCOPED_TRACE(::testing::Message()
                     << "last seek to " << last << " through the "
                     << (throughGraph ? "graph" : "pin") << " at rate " << rate);
        // Duration and fading must be the ones the fixture's graph was given. Stop positions set
        // by earlier steps play no part: the whole rest of the piece is expected.
        const EngineRender expected = RenderWithEngine(ToneDocument(), kDuration, last, kFading);
        ASSERT_TRUE(expected.ended);
        std::vector<CollectedSample> samples;
        std::vector<std::int16_t> pcm;
        // Empties the collector of what came before the seek; the vectors are cleared below
        // without being looked at.
        graph.Take(samples, pcm);
        ASSERT_EQ(SeekTo(throughGraph ? graph.graphSeeking.Get() : graph.pinSeeking.Get(), last),
                  S_OK);

        // An end of stream from before the seek may still be reported: wait until the whole
        // rest of the piece has come.
        samples.clear();
        pcm.clear();
        const DWORD deadline = GetTickCount() + 20000;
        bool complete = false;
        // The signed difference stays right when the tick count wraps: with a deadline of 5 and a
        // count of 4294967290 it gives 11 ms left.
        while (!complete && static_cast<LONG>(deadline - GetTickCount()) > 0) {
            long code = 0;
            LONG_PTR first = 0;
            LONG_PTR second = 0;
            if (graph.events->GetEvent(&code, &first, &second, 100) != S_OK) {
                continue;
            }
            graph.events->FreeEventParams(code, first, second);
            ASSERT_NE(code, EC_ERRORABORT);
            if (code != EC_COMPLETE) {
                continue;
            }
            std::vector<CollectedSample> more;
            std::vector<std::int16_t> morePcm;
            graph.Take(more, morePcm);
            for (CollectedSample& sample : more) {
                // Offsets from one Take count from the start of that portion. With 6144 values
                // already held, an offset of 2048 becomes 8192. This must happen before the new
                // PCM is appended, since that changes pcm.size().
                sample.offset += pcm.size();
            }
            samples.insert(samples.end(), more.begin(), more.end());
            pcm.insert(pcm.end(), morePcm.begin(), morePcm.end());
            // Samples from before the seek go as soon as the flagged first sample after it has
            // arrived.
            KeepFromLastDiscontinuity(samples, pcm);
            // A late EC_COMPLETE from before the seek leaves too few values, and the wait goes on.
            // Too many values end it as well, and the comparison below then fails.
            complete = pcm.size() >= expected.pcm.size();
        }
        ASSERT_TRUE(complete) << pcm.size() << " values after the last seek, expected "
                              << expected.pcm.size();

        EXPECT_TRUE(pcm == expected.pcm)
            << pcm.size() << " values, expected " << expected.pcm.size();
        // Fatal, because the loop uses the same index for both lists.
        ASSERT_EQ(samples.size(), expected.blockValues.size());
        std::int64_t frames = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(samples[i].discontinuity, i == 0);
            EXPECT_EQ(samples[i].start, ExpectedStamp(frames, expected.sampleRate, rate));
            frames += expected.blockValues[i] / static_cast<std::int32_t>(expected.channels);
            EXPECT_EQ(samples[i].stop, ExpectedStamp(frames, expected.sampleRate, rate));
        }
    }

    // The graph is declared last and is therefore destroyed first, while the module and the
    // apartment it depends on still exist.
    ComApartment apartment;
    Watchdog watchdog{60000};
    FilterModule module;
    PlaybackGraph graph{module, ToneDocument(), kDuration};
};

TEST_P(GraphStress, OneHostSeeksChangesRateAndStopAndRestartsAtRandomMoments) {
    Steps steps(GetParam());
    ASSERT_EQ(ApplySteps(graph, steps, kEveryOperation, kOperations), "");
    ExpectStraightPlayAfterLastSeek(steps);
}

TEST_P(GraphStress, OneHostSeeksWhileAnotherPausesStopsAndRestarts) {
    Steps seeking(GetParam());
    // Seeds 1 to 3 become 1001 to 1003, so the two hosts do not draw from the same random
    // sequence.
    Steps states(GetParam() + 1000);
    std::string seekingFailure;
    std::thread seeker([&] {
        // COM is initialised for each thread separately, so the second host needs an apartment of
        // its own.
        ComApartment seekerApartment;
        seekingFailure = ApplySteps(graph, seeking, kSeekingOperations, kOperations);
    });
    const std::string stateFailure = ApplySteps(graph, states, kStateOperations, kOperations / 3);
    // Must come before the assertions: a fatal one returns from the test, and destroying a thread
    // that is still joinable ends the process. Only after the join may seekingFailure and the
    // seeking generator be used here.
    seeker.join();
    ASSERT_EQ(seekingFailure, "");
    ASSERT_EQ(stateFailure, "");
    ExpectStraightPlayAfterLastSeek(seeking);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GraphStress, ::testing::Values(1u, 2u, 3u));

}  // namespace
