/*
 * Drives one filter inside a filter graph call by call and judges each answer against a model of
 * what should have happened. Carry sends a call that changes the filter to Change, one at a time
 * under the changing lock, and sends the others to Ask, which may run beside it. Change reads the
 * state through Observe, makes the call, reads the state again, drains the graph's events and
 * compares the two readings. Load fills the pin pointers that Ask copies under pinLock. LetGo
 * comes last: it empties the pointers that Carry works through, so no call may follow it.
 */
#include "CallOrderHost.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "PlaybackGraph.h"
#include "ReferenceTime.h"

namespace {

constexpr LONGLONG kSecond = kUnitsPerSecond;
// The document's DefaultDuration: the length when none is preset.
constexpr LONGLONG kDocumentLength = 38500000;
// From this length on, the play list would be longer than the filter builds.
constexpr LONGLONG kUnfillable = 1'000'000'000 * kSecond;
// A start this far past a piece's length lies beyond its arrangement as well.
constexpr LONGLONG kBeyondAnyPiece = 100 * kSecond;
// How long the module's objects may take to go once the last reference is released: a graph
// may still be ending on the streaming thread.
constexpr DWORD kLetGoMilliseconds = 5000;

// The order and length of both tables matter, because a Reference call's number counts through
// this one and then on into kPinInterfaces. Numbers 0 to 5 name an interface of the filter and 6
// to 8 one of the pin, so the calls must keep to 0 to 8, and a new entry here shifts the pin's
// numbers.
const IID* const kFilterInterfaces[] = {&IID_IBaseFilter,       &IID_IMediaFilter,
                                        &IID_IPersist,          &IID_ILuSeamless,
                                        &IID_IFileSourceFilter, &IID_IAMFilterMiscFlags};
const IID* const kPinInterfaces[] = {&IID_IPin, &IID_IMediaSeeking, &IID_IQualityControl};

// Holds a slim lock for a scope. The host keeps to Windows' own locks: MinGW's std::shared_mutex,
// initialised lazily, has let two first lockers in at once.
class Held {
  public:
    // Slim locks are not recursive: a thread that already holds this lock would wait for itself
    // here. That is why Observe, which runs both with and without the changing lock, takes none.
    explicit Held(SRWLOCK& heldLock) : lock(heldLock) { AcquireSRWLockExclusive(&lock); }
    ~Held() { ReleaseSRWLockExclusive(&lock); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

  private:
    SRWLOCK& lock;
};

std::string Hex(HRESULT hr) {
    std::ostringstream text;
    text << "0x" << std::hex << static_cast<unsigned long>(hr);
    return text.str();
}

}  // namespace

std::string CallOrderHost::Seen::Text() const {
    std::ostringstream text;
    if (!loaded) {
        return "nothing loaded";
    }
    text << (connected ? "connected" : "unconnected") << ", duration " << duration << ", start "
         << start << ", stop " << stop << ", rate " << rate << ", state " << state;
    return text.str();
}

CallOrderHost::CallOrderHost(const FilterModule& filterModule, std::wstring document)
    : module(filterModule), path(std::move(document)), source(module.Create<IBaseFilter>()) {
    // The chain stops at the first failure, so MakeGraph, which adds source to the graph, runs
    // only when there is one. A constructor has no result to give, so a failure stays in made and
    // Carry reports it for each call.
    made = source != nullptr && SUCCEEDED(source.As(&luseamless)) &&
           SUCCEEDED(source.As(&fileSource)) && SUCCEEDED(MakeGraph());
}

std::string CallOrderHost::Carry(char thread, const Call& call,
                                 std::vector<ComPtr<IUnknown>>& references) {
    if (!made) {
        return "the filter or its graph could not be made";
    }
    std::string outcome;
    std::string problem;
    if (ChangesTheFilter(call.kind)) {
        // The lock covers Record as well as Change, so the states before and after belong to this
        // call alone and the log lists the changing calls in the order they ran. A call that only
        // asks is logged when it is done, so its place among them is less exact.
        Held alone(changing);
        problem = Change(call, outcome);
        Record(thread, call, outcome);
    } else {
        problem = Ask(call, references, outcome);
        Record(thread, call, outcome);
    }
    return problem;
}

void CallOrderHost::Record(char thread, const Call& call, const std::string& outcome) {
    // One lock covers both lists, so an entry of replay has the same index as its line in log.
    Held guard(logLock);
    log.push_back(std::string(1, thread) + " " + CallText(call) + " -> " + outcome);
    replay.push_back(CallText(call));
}

std::string CallOrderHost::Log() {
    Held guard(logLock);
    std::string text;
    for (const std::string& line : log) {
        text += line + "\n";
    }
    return text;
}

std::string CallOrderHost::Replay() {
    Held guard(logLock);
    std::string text;
    for (const std::string& call : replay) {
        text += (text.empty() ? "" : ";") + call;
    }
    return text;
}

std::string CallOrderHost::Observe(Seen& seen, IPin* pin, IMediaSeeking* seeking) {
    seen = Seen{};
    std::ostringstream problems;
    // With a timeout of 0 nothing is waited for, and a result other than S_OK counts as a problem,
    // even the success codes for a state change under way or for a pause without data.
    if (source->GetState(0, &seen.state) != S_OK) {
        problems << "GetState fails; ";
    }
    // The seeking pointer alone decides whether something is loaded. When it is null, pin is not
    // touched and may be null too; seen then holds only the state.
    seen.loaded = seeking != nullptr;
    if (!seen.loaded) {
        return problems.str();
    }
    // The values come from separate calls. When Ask is the caller, a change may fall between them,
    // so each value is tested only by itself below, and a start after the stop is no problem here.
    if (seeking->GetDuration(&seen.duration) != S_OK ||
        seeking->GetPositions(&seen.start, &seen.stop) != S_OK ||
        seeking->GetRate(&seen.rate) != S_OK) {
        problems << "the pin does not report its seeking state; ";
    }
    ComPtr<IPin> peer;
    seen.connected = pin->ConnectedTo(&peer) == S_OK;
    if (seen.duration < 0) {
        problems << "a negative duration; ";
    }
    if (seen.start < 0) {
        problems << "a negative start; ";
    }
    // Written as a negation so that a NaN, which compares false with everything, is reported too.
    if (!(seen.rate > 0.0)) {
        problems << "a rate that is not above 0; ";
    }
    const std::string text = problems.str();
    return text.empty() ? text : text + seen.Text();
}

std::string CallOrderHost::ErrorEvents() {
    std::ostringstream errors;
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    // The timeout of 0 ends the loop as soon as the queue is empty. Draining it after each
    // changing call ties an error to the call that caused it; one that arrives later from the
    // streaming thread shows up with the next changing call.
    while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
        // The parameters of an event may own memory, so they are freed for the harmless events
        // too. Afterwards first is only printed as a number, not followed as a pointer.
        events->FreeEventParams(code, first, second);
        if (code == EC_ERRORABORT || code == EC_STREAM_ERROR_STOPPED ||
            code == EC_STREAM_ERROR_STILLPLAYING) {
            errors << "event 0x" << std::hex << code << " with 0x" << first << "; ";
        }
    }
    return errors.str();
}

// Works in two passes over the kind of call: the first switch carries it out, the second holds the
// result and the states before and after to the rule for that kind. A bad state beforehand ends it
// at once, so that an older fault is not blamed on this call.
std::string CallOrderHost::Change(const Call& call, std::string& outcome) {
    Seen before;
    std::string problem = Observe(before, output.Get(), pinSeeking.Get());
    if (!problem.empty()) {
        outcome = "not carried out";
        return "before the call: " + problem;
    }
    const bool loaded = before.loaded;
    bool carried = true;
    HRESULT result = S_OK;
    // Copies, because SetPositions writes the positions in force back through its pointers when
    // AM_SEEKING_ReturnTime is set. The verdict needs both: the copies as what the filter
    // returned, and call as what was asked for.
    LONGLONG start = call.first;
    LONGLONG stop = call.second;
    // For PinSeek the second number is no position but a switch: anything other than 0 asks for
    // the start to be returned. PinSeekAndStop uses it as the stop and asks for both positions
    // regardless.
    const DWORD returnTime = call.second != 0 ? AM_SEEKING_ReturnTime : 0;
    switch (call.kind) {
        case CallKind::Load:
            result = fileSource->Load(path.c_str(), nullptr);
            if (!loaded && result == S_OK) {
                // Only this write needs pinLock against Ask on the other thread; Change reads the
                // pointers without it, since the changing lock keeps other writers out. Setting
                // both in one hold keeps Ask from seeing the pin without its seeking interface.
                Held pointers(pinLock);
                output = FilterOutputPin(source.Get());
                if (output == nullptr || FAILED(output.As(&pinSeeking))) {
                    return "loaded, the filter has no pin with IMediaSeeking";
                }
            }
            break;
        case CallKind::Duration:
            result = luseamless->SetRequestedDuration(call.first);
            // A length set before loading can only be judged when Load uses it, so it is
            // remembered here. Once loaded, the call itself is judged by the duration it leaves.
            if (!loaded) {
                preset = call.first;
            }
            break;
        case CallKind::Fade:
            result = luseamless->SetFadingDuration(call.first);
            break;
        case CallKind::Connect:
            // Without a loaded document there is no pin to call. Such calls are logged as not
            // carried out and skip the verdict, while Run, Pause, Stop and GraphSeek go to the
            // graph and are made either way.
            carried = loaded;
            result = loaded ? ConnectPins() : S_OK;
            break;
        case CallKind::Disconnect:
            carried = loaded;
            result = loaded ? DisconnectPins() : S_OK;
            break;
        case CallKind::Run:
            result = control->Run();
            break;
        case CallKind::Pause:
            result = control->Pause();
            break;
        case CallKind::Stop:
            result = control->Stop();
            break;
        case CallKind::PinSeek:
            carried = loaded;
            if (loaded) {
                result =
                    pinSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning | returnTime,
                                             nullptr, AM_SEEKING_NoPositioning);
            }
            break;
        case CallKind::PinSeekAndStop:
            carried = loaded;
            if (loaded) {
                result = pinSeeking->SetPositions(
                    &start, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime, &stop,
                    AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime);
            }
            break;
        case CallKind::PinStop:
            carried = loaded;
            stop = call.first;
            if (loaded) {
                result = pinSeeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop,
                                                  AM_SEEKING_AbsolutePositioning);
            }
            break;
        case CallKind::GraphSeek:
            result = graphSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                                AM_SEEKING_NoPositioning);
            break;
        case CallKind::Rate:
            carried = loaded;
            if (loaded) {
                result = pinSeeking->SetRate(call.rate);
            }
            break;
        case CallKind::NewGraph:
            // The old graph must have let go of the filter before MakeGraph adds it to the next
            // one, and LeaveGraph also empties the graph pointers that MakeGraph fills.
            problem = LeaveGraph();
            if (!problem.empty()) {
                outcome = "the old graph stays";
                return problem;
            }
            result = MakeGraph();
            if (FAILED(result)) {
                outcome = Hex(result);
                return "a new graph cannot be made";
            }
            break;
        case CallKind::Ask:
        case CallKind::Reference:
        case CallKind::Unreference:
            break;
    }
    if (!carried) {
        outcome = "not carried out: nothing loaded";
        return {};
    }
    outcome = Hex(result);
    Seen after;
    problem = Observe(after, output.Get(), pinSeeking.Get());
    if (!problem.empty()) {
        return "after the call: " + problem;
    }
    problem = ErrorEvents();
    if (!problem.empty()) {
        return problem;
    }

    // Exact comparison suits the rate as well: it is either left alone or set to the very number
    // given, with no arithmetic in between.
    const auto seekingAsBefore = [&] {
        return after.duration == before.duration && after.start == before.start &&
               after.stop == before.stop && after.rate == before.rate;
    };
    // The run state is left out on purpose, so that Run and Pause can be held to this rule too.
    const auto unchanged = [&] {
        return after.loaded == before.loaded && after.connected == before.connected &&
               seekingAsBefore();
    };
    const auto wrong = [&](const std::string& why) {
        return why + "; before: " + before.Text() + "; after: " + after.Text();
    };
    // What a start that took effect leaves: the stream goes on from it while the filter plays.
    const auto started = [&] { mayHaveAdvanced = after.state != State_Stopped; };

    switch (call.kind) {
        case CallKind::Load:
            if (loaded) {
                return result == VFW_E_ALREADY_CONNECTED && unchanged()
                           ? std::string()
                           : wrong("a second Load must be refused and change nothing");
            }
            // A failed Load leaves nothing loaded, so loaded stays false and a later Load, after a
            // shorter preset, is judged as a first one.
            if (preset >= kUnfillable) {
                return result == E_FAIL && !after.loaded
                           ? std::string()
                           : wrong("a preset length the playlist cannot fill fails the Load");
            }
            {
                // A preset of 0 or less means none. With no preset the duration and the stop must
                // both be 38500000; after a preset of 20000000 both must be 20000000. In either
                // case the start is 0 and the rate 1.0.
                const LONGLONG length = preset > 0 ? preset : kDocumentLength;
                mayHaveAdvanced = false;
                return result == S_OK && after.duration == length && after.start == 0 &&
                               after.stop == length && after.rate == 1.0 && !after.connected
                           ? std::string()
                           : wrong("Load arranges the preset length, or the document's");
            }
        case CallKind::Duration: {
            const LONGLONG length = call.first;
            if (!loaded) {
                return result == S_OK ? std::string() : wrong("a preset is taken");
            }
            if (length < 0) {
                return result == E_INVALIDARG && unchanged()
                           ? std::string()
                           : wrong("a negative length is an invalid argument");
            }
            if (before.connected) {
                return result == E_FAIL && unchanged()
                           ? std::string()
                           : wrong("connected, a length is refused and changes nothing");
            }
            const bool refused = result == E_FAIL && unchanged();
            // With a start of 30000000, a length of 20000000 ends before the position and must be
            // refused. A start of 0 is exempt, so a length of 0 is not refused from there: it must
            // be applied and leave start, stop and duration at 0.
            if (length >= kUnfillable || (before.start != 0 && before.start >= length)) {
                return refused ? std::string()
                               : wrong(
                                     "a length that the playlist cannot fill, or that ends "
                                     "before the position, is refused and changes nothing");
            }
            // The start may grow, since a stream that has played goes on from where it got to, but
            // it must stay below the new length. The exception for 0 admits a length of 0.
            const bool applied = result == S_OK && after.duration == length &&
                                 after.stop == length && after.rate == before.rate &&
                                 after.start >= before.start &&
                                 (after.start < length || after.start == 0);
            // Copied before it is cleared: an applied length makes the reported start exact again
            // for later calls, but this verdict still depends on whether the stream could have
            // moved before it.
            const bool advanced = mayHaveAdvanced;
            if (applied) {
                mayHaveAdvanced = false;
            }
            // Once the stream may have gone on from the start, the position it goes on from may
            // lie beyond the new length.
            if (advanced) {
                return applied || refused
                           ? std::string()
                           : wrong("a length is applied from the position, or refused");
            }
            return applied && after.start == before.start
                       ? std::string()
                       : wrong("a length is applied from the start in force");
        }
        case CallKind::Fade: {
            // The length of the fade plays no part, so a negative one is expected to be taken as
            // well; only a connected pin makes the filter refuse.
            const HRESULT expected = loaded && before.connected ? E_FAIL : S_OK;
            return result == expected && unchanged()
                       ? std::string()
                       : wrong(
                             "a fade is taken unless the pin is connected, and changes "
                             "no position");
        }
        case CallKind::Connect:
            if (before.connected || before.state != State_Stopped) {
                return FAILED(result) && unchanged()
                           ? std::string()
                           : wrong(
                                 "a connected pin, or a filter that is not stopped, does not "
                                 "connect");
            }
            return result == S_OK && after.connected && seekingAsBefore()
                       ? std::string()
                       : wrong("a stopped pin connects, and keeps its seeking state");
        case CallKind::Disconnect:
            if (!before.connected) {
                // The result is not judged here, only that nothing moved.
                return unchanged() ? std::string() : wrong("nothing to disconnect");
            }
            if (before.state != State_Stopped) {
                return FAILED(result) && unchanged()
                           ? std::string()
                           : wrong("a pin that is not stopped stays connected");
            }
            return result == S_OK && !after.connected && seekingAsBefore()
                       ? std::string()
                       : wrong("a stopped pin disconnects, and keeps its seeking state");
        case CallKind::Run:
        case CallKind::Pause:
            // Set whatever the result, since a connected stream may have begun to move. A Stop
            // does not clear it: that takes an applied length, or a start that takes effect while
            // the filter is stopped.
            if (before.connected) {
                mayHaveAdvanced = true;
            }
            // Any success code will do, because a graph may answer S_FALSE while its change of
            // state is still under way.
            return SUCCEEDED(result) && unchanged()
                       ? std::string()
                       : wrong("a state change succeeds and moves no position");
        case CallKind::Stop:
            // The graph seeks every filter to where it stood after a stop.
            return SUCCEEDED(result) && after.state == State_Stopped &&
                           after.duration == before.duration && after.rate == before.rate &&
                           after.connected == before.connected
                       ? std::string()
                       : wrong("a stop succeeds and stops the filter");
        case CallKind::PinSeek:
        case CallKind::PinSeekAndStop: {
            // The stop is expected exactly as given, without being cut to the duration; a PinSeek
            // must leave the old one.
            const LONGLONG newStop = call.kind == CallKind::PinSeek ? before.stop : call.second;
            const bool moved = result == S_OK && after.start == call.first &&
                               after.stop == newStop && after.duration == before.duration &&
                               after.rate == before.rate;
            const bool refused = result == E_FAIL && unchanged();
            // This holds for a refused seek too: when a start of -1 is refused while the start in
            // force is 0, the filter must write 0 back over the -1.
            if ((returnTime != 0 || call.kind == CallKind::PinSeekAndStop) &&
                start != after.start) {
                return wrong("the start returned is not the one in force");
            }
            if (call.kind == CallKind::PinSeekAndStop && stop != after.stop) {
                return wrong("the stop returned is not the one in force");
            }
            if (moved) {
                started();
            }
            // There are three ranges. Below 0, or from the duration plus kBeyondAnyPiece on, a
            // start must be refused; from 0 up to the duration it must take effect. In between,
            // the arrangement may reach past the duration by an amount the host does not know, so
            // either answer passes, as long as a refusal changes nothing.
            if (call.first < 0 || call.first >= before.duration + kBeyondAnyPiece) {
                return refused ? std::string()
                               : wrong("a start outside the piece is refused and changes nothing");
            }
            if (call.first < before.duration) {
                return moved ? std::string() : wrong("a start within the piece takes effect");
            }
            return moved || refused ? std::string()
                                    : wrong("a start takes effect or changes nothing");
        }
        case CallKind::PinStop:
            // A stop position has no range: whatever the number, it must be in force afterwards
            // exactly as given.
            return result == S_OK && after.stop == call.first && after.start == before.start &&
                           after.duration == before.duration && after.rate == before.rate
                       ? std::string()
                       : wrong("a stop position takes effect and moves nothing else");
        case CallKind::GraphSeek: {
            // The graph reaches the filter only through the connected renderer, so without that
            // connection the result is left unjudged and only the filter's state must stay the
            // same.
            if (!loaded || !before.connected) {
                return unchanged() ? std::string()
                                   : wrong("a graph that cannot reach the pin moves nothing");
            }
            // The stop is not compared, so a graph that sets one along with the start still
            // passes.
            const bool moved = result == S_OK && after.start == call.first &&
                               after.duration == before.duration && after.rate == before.rate;
            if (moved) {
                started();
            }
            return moved || (FAILED(result) && unchanged())
                       ? std::string()
                       : wrong(
                             "a seek through the graph takes effect, or fails and changes "
                             "nothing");
        }
        case CallKind::Rate:
            if (call.rate > 0.0) {
                return result == S_OK && after.rate == call.rate && after.start == before.start &&
                               after.stop == before.stop && after.duration == before.duration
                           ? std::string()
                           : wrong("a rate above 0 takes effect");
            }
            return result == E_FAIL && unchanged()
                       ? std::string()
                       : wrong("a rate of 0 or less is refused and changes nothing");
        case CallKind::NewGraph:
            // Start and stop are left out, as for Stop, because letting go of a graph stops the
            // filter as well.
            return !after.connected && after.state == State_Stopped &&
                           after.duration == before.duration && after.rate == before.rate
                       ? std::string()
                       : wrong("a graph let go of stops and disconnects the filter");
        case CallKind::Ask:
        case CallKind::Reference:
        case CallKind::Unreference:
            break;
    }
    return {};
}

std::string CallOrderHost::Ask(const Call& call, std::vector<ComPtr<IUnknown>>& held,
                               std::string& outcome) {
    // The pin as a call that changes the filter may leave it meanwhile: Load may give it one.
    ComPtr<IPin> pin;
    ComPtr<IMediaSeeking> seeking;
    {
        // The copies hold references of their own, so the questions below can run without the
        // lock. Taking both in one hold makes loaded true for the pair.
        Held pointers(pinLock);
        pin = output;
        seeking = pinSeeking;
    }
    const bool loaded = seeking != nullptr;
    switch (call.kind) {
        case CallKind::Ask: {
            LPOLESTR name = nullptr;
            const HRESULT file = fileSource->GetCurFile(&name, nullptr);
            const bool sameName = name != nullptr && path == name;
            // The name is allocated for the caller, so it is compared first and freed here; a null
            // pointer is allowed.
            CoTaskMemFree(name);
            LONG count = 0;
            const HRESULT meta = luseamless->GetMetaInfo("Title", nullptr, 0, &count);
            outcome = Hex(file) + " " + Hex(meta);
            // Load may finish on the other thread after loaded was read, so S_OK with the right
            // name is accepted even when loaded is false. The reverse cannot happen: once loaded,
            // a failure is wrong, and before that only E_FAIL will do.
            if (file == S_OK ? !sameName : (loaded || file != E_FAIL)) {
                return "GetCurFile answers " + Hex(file) + (loaded ? ", loaded" : "");
            }
            if (FAILED(meta) && (loaded || meta != E_FAIL)) {
                return "GetMetaInfo answers " + Hex(meta) + (loaded ? ", loaded" : "");
            }
            Seen seen;
            return Observe(seen, pin.Get(), seeking.Get());
        }
        case CallKind::Reference: {
            const std::size_t index = static_cast<std::size_t>(call.first);
            // Number 7, for example, is past the six filter interfaces and picks
            // kPinInterfaces[1], IMediaSeeking. The pin exists only after a Load, hence the test
            // that follows.
            const bool ofPin = index >= std::size(kFilterInterfaces);
            if (ofPin && !loaded) {
                outcome = "not carried out: nothing loaded";
                return {};
            }
            const IID& iid = ofPin ? *kPinInterfaces[index - std::size(kFilterInterfaces)]
                                   : *kFilterInterfaces[index];
            ComPtr<IUnknown> reference;
            IUnknown* object = ofPin ? static_cast<IUnknown*>(pin.Get()) : source.Get();
            // The pointer that comes back belongs to the interface asked for but is kept as
            // IUnknown. That works because every COM interface begins with the methods of
            // IUnknown, and the host only ever releases it.
            const HRESULT hr =
                object->QueryInterface(iid, reinterpret_cast<void**>(reference.GetAddressOf()));
            outcome = Hex(hr);
            if (hr != S_OK || reference == nullptr) {
                return "an interface the filter has is not given";
            }
            held.push_back(reference);
            return {};
        }
        case CallKind::Unreference:
            if (held.empty()) {
                outcome = "not carried out: none held";
                return {};
            }
            // The remainder turns any number into a valid index: 7 with three references held
            // drops entry 1. Erasing the entry destroys its ComPtr, which releases the reference.
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(
                                          static_cast<std::size_t>(call.first) % held.size()));
            outcome = "released";
            return {};
        default:
            return "not a call that only asks";
    }
}

HRESULT CallOrderHost::MakeGraph() {
    HRESULT hr =
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(graph.GetAddressOf()));
    if (FAILED(hr)) {
        return hr;
    }
    // The results of these queries and of the two creations below are not looked at one by one; a
    // pointer that stayed null is caught by the test before the grabber is set up.
    graph.As(&control);
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf()));
    graph.As(&graphSeeking);
    // No clock: the renderer takes every sample at once.
    ComPtr<IMediaFilter> timing;
    if (SUCCEEDED(graph.As(&timing))) {
        timing->SetSyncSource(nullptr);
    }
    CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(grabber.GetAddressOf()));
    CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(renderer.GetAddressOf()));
    ComPtr<ISampleGrabber> grabbing;
    if (control == nullptr || events == nullptr || graphSeeking == nullptr || grabber == nullptr ||
        renderer == nullptr || FAILED(grabber.As(&grabbing))) {
        return E_FAIL;
    }
    AM_MEDIA_TYPE audio = {};
    audio.majortype = MEDIATYPE_Audio;
    audio.subtype = MEDIASUBTYPE_PCM;
    // Set before any pin is connected, because it limits the grabber's input to PCM audio,
    // whatever the connection would otherwise settle on.
    grabbing->SetMediaType(&audio);
    grabbing->SetBufferSamples(FALSE);
    // The list is built in full before the loop starts, so all three filters are offered to the
    // graph in this order even if the first is refused; the loop then reports the first failure.
    for (HRESULT added : {graph->AddFilter(source.Get(), L"LuSeamless"),
                          graph->AddFilter(grabber.Get(), L"Grabber"),
                          graph->AddFilter(renderer.Get(), L"Renderer")}) {
        if (FAILED(added)) {
            return added;
        }
    }
    return S_OK;
}

HRESULT CallOrderHost::ConnectPins() {
    // Connected from the source down, since the grabber hands on the format it receives.
    // ConnectDirect puts no other filter in between, so a failure is that of these two pins.
    HRESULT hr =
        graph->ConnectDirect(output.Get(), FirstPin(grabber.Get(), PINDIR_INPUT).Get(), nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    return graph->ConnectDirect(FirstPin(grabber.Get(), PINDIR_OUTPUT).Get(),
                                FirstPin(renderer.Get(), PINDIR_INPUT).Get(), nullptr);
}

HRESULT CallOrderHost::DisconnectPins() {
    // The pin first: while it refuses, the rest stays connected.
    const ComPtr<IPin> pins[] = {output, FirstPin(grabber.Get(), PINDIR_INPUT),
                                 FirstPin(grabber.Get(), PINDIR_OUTPUT),
                                 FirstPin(renderer.Get(), PINDIR_INPUT)};
    // The graph's Disconnect breaks only the side it is given, so both pins of both connections
    // need a call of their own.
    for (const ComPtr<IPin>& pin : pins) {
        const HRESULT hr = graph->Disconnect(pin.Get());
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

std::string CallOrderHost::SettleGraph() {
    // Wine's graph finishes a run that waited for the pause on a thread of its own, which holds
    // no reference to the graph: should the renderer's reference be the last there, the graph
    // would be destroyed inside the renderer's own lock, and stopping the filter would wait for
    // a streaming thread that waits for that lock. A host does not let go of a graph meanwhile.
    const DWORD deadline = GetTickCount() + kLetGoMilliseconds;
    OAFilterState state = State_Stopped;
    // Each call waits up to 10 ms itself, so the loop needs no Sleep. A result other than the
    // intermediate one ends the wait, a failure included.
    while (control->GetState(10, &state) == VFW_S_STATE_INTERMEDIATE) {
        // The signed difference stays right when the tick count wraps: with a deadline of
        // 0x00000100 and a count of 0xFFFFFF00 it gives 0x200, so 512 ms remain.
        if (static_cast<LONG>(deadline - GetTickCount()) <= 0) {
            return "the graph's state change does not complete; ";
        }
    }
    return {};
}

std::string CallOrderHost::LeaveGraph() {
    // Must come first: the waiting events and the state can only be read through events and
    // control, which are reset below.
    std::string errors = ErrorEvents() + SettleGraph();
    // Wine's renderer may still be reporting the end on the streaming thread when the graph is
    // destroyed there, and goes on in its own code afterwards: it must not be freed meanwhile.
    retired.push_back(grabber);
    retired.push_back(renderer);
    grabber.Reset();
    renderer.Reset();
    graphSeeking.Reset();
    events.Reset();
    control.Reset();
    graph.Reset();
    // The graph may still be ending, on the streaming thread, where a renderer held it.
    const DWORD deadline = GetTickCount() + kLetGoMilliseconds;
    for (;;) {
        FILTER_INFO info = {};
        source->QueryFilterInfo(&info);
        if (info.pGraph == nullptr) {
            return errors;
        }
        // QueryFilterInfo hands out a counted reference to the graph. Kept, it would hold alive
        // the very graph this loop waits for.
        info.pGraph->Release();
        if (static_cast<LONG>(deadline - GetTickCount()) <= 0) {
            return errors + "the graph let go of keeps the filter";
        }
        Sleep(1);
    }
}

std::string CallOrderHost::LetGo(std::mt19937& random, std::vector<ComPtr<IUnknown>>& held) {
    Held alone(changing);
    std::string errors = ErrorEvents() + SettleGraph();
    std::vector<IUnknown*> references;
    // Detach empties the ComPtr without releasing, so each raw pointer in the list stands for
    // exactly one reference, still to be released once. The entries of held stay in the vector as
    // null pointers.
    const auto take = [&](auto& pointer) {
        if (pointer != nullptr) {
            references.push_back(pointer.Detach());
        }
    };
    take(source);
    take(luseamless);
    take(fileSource);
    {
        Held pointers(pinLock);
        take(output);
        take(pinSeeking);
    }
    take(graph);
    take(control);
    take(events);
    take(graphSeeking);
    for (ComPtr<IUnknown>& reference : held) {
        take(reference);
    }
    // The filter, its pin and the graph may go in any order, and each order must work. The same
    // state of random gives the same order again, so a failing one can be repeated.
    std::shuffle(references.begin(), references.end(), random);
    for (IUnknown* reference : references) {
        reference->Release();
    }
    // The filter goes with its graph, or with its last reference when the graph went first;
    // until then the renderer and the grabber stay (see LeaveGraph).
    const DWORD deadline = GetTickCount() + kLetGoMilliseconds;
    // The module reports S_OK only when none of its objects is left, so references that the other
    // host thread took must be in held too; one kept elsewhere would run into the deadline.
    while (module.CanUnloadNow() != S_OK) {
        if (static_cast<LONG>(deadline - GetTickCount()) <= 0) {
            errors += "objects of the module stay after the last release";
            break;
        }
        Sleep(1);
    }
    // Reached after a timeout as well; by now every reference to the graph and the filter that the
    // host owned has been released.
    grabber.Reset();
    renderer.Reset();
    retired.clear();
    return errors;
}
