/*
 * Presents one playlist to a Media Foundation host as a source with a single audio stream. Open
 * builds the stream, the event queue and the presentation descriptor together, and a source that
 * comes out of it has all three. Start, Pause, Stop and Shutdown then change the state under the
 * lock shared with the stream, pass the change on to the stream, which owns the engine and makes
 * the samples, and report it through the event queue. Shutdown is final: it lets go of the stream
 * and the descriptor, so methods that need either check the state under the lock first.
 */
#include "LuSeamlessMediaSource.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "LuSeamlessMediaStream.h"
#include "MediaFoundationCalls.h"
#include "PlaylistMetadata.h"

using Microsoft::WRL::ComPtr;

namespace {

// The time as an event carries it. VT_I8 holds its number in the value itself, so no
// PropVariantClear is needed afterwards.
PROPVARIANT TimeValue(REFERENCE_TIME t) {
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_I8;
    value.hVal.QuadPart = t;
    return value;
}

// The filter plays at any rate above 0, forwards only, and drops nothing.
bool IsPlayableRate(float rate) {
    // NaN fails the comparison and infinity the second test, so only a positive finite number
    // passes.
    return rate > 0.0f && std::isfinite(rate);
}

// The slowest or fastest rate, forwards and without thinning, the only way the filter plays.
HRESULT RateBound(MFRATE_DIRECTION direction, BOOL thin, float bound, float* rate) {
    if (rate == nullptr) {
        return E_POINTER;
    }
    // A request that is both backwards and thinned is answered as unsupported reverse, since the
    // direction is tested first.
    if (direction == MFRATE_REVERSE) {
        return MF_E_REVERSE_UNSUPPORTED;
    }
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    *rate = bound;
    return S_OK;
}

}  // namespace

CLuSeamlessMediaSource::CLuSeamlessMediaSource() : CUnknown(nullptr) {}

// Defined here and not in the header, where the stream is only forward declared: destroying the
// ComPtr to it needs the complete type.
CLuSeamlessMediaSource::~CLuSeamlessMediaSource() = default;

// A failure is told in two ways: started names the step of the engine's start that failed, hr a
// platform object that could not be made. The result is non-null only when both report success, so
// a caller that gets null must look at both. When the source or stream cannot be allocated,
// started is left as the caller passed it.
ComPtr<CLuSeamlessMediaSource> CLuSeamlessMediaSource::Open(const std::wstring& path,
                                                            REFERENCE_TIME duration,
                                                            std::optional<REFERENCE_TIME> fade,
                                                            StartResult& started, HRESULT& hr) {
    ComPtr<CLuSeamlessMediaSource> source = new (std::nothrow) CLuSeamlessMediaSource();
    if (source == nullptr) {
        hr = E_OUTOFMEMORY;
        return nullptr;
    }
    source->stream = new (std::nothrow) CLuSeamlessMediaStream(source.Get(), source->lock);
    if (source->stream == nullptr) {
        hr = E_OUTOFMEMORY;
        return nullptr;
    }
    started = source->stream->Open(path, duration, fade, hr);
    if (started.failed == StartStep::None && SUCCEEDED(hr)) {
        hr = MediaFoundation()->createEventQueue(&source->events);
    }
    if (started.failed == StartStep::None && SUCCEEDED(hr)) {
        // Must follow the stream's Open, which makes the stream descriptor and starts the engine
        // whose length is read here.
        hr = source->MakeDescriptor();
    }
    if (started.failed != StartStep::None || FAILED(hr)) {
        // The stream refers back to the source, so dropping the pointers alone would leave the two
        // keeping each other alive. The stream's Shutdown gives that reference up.
        source->stream->Shutdown();
        source->stream.Reset();
        return nullptr;
    }
    return source;
}

// Builds the presentation from the stream's own descriptor. Copies of it are what
// CreatePresentationDescriptor hands out.
HRESULT CLuSeamlessMediaSource::MakeDescriptor() {
    IMFStreamDescriptor* streams[] = {stream->Descriptor()};
    HRESULT hr = MediaFoundation()->createPresentationDescriptor(1, streams, &presentation);
    if (SUCCEEDED(hr)) {
        // The argument is the index in the list, not the stream's identifier. A new presentation
        // descriptor has its streams deselected, and without this a host that starts with it
        // unchanged would get no audio.
        hr = presentation->SelectStream(0);
    }
    if (SUCCEEDED(hr)) {
        // The piece ends exactly at the requested length.
        hr = presentation->SetUINT64(MF_PD_DURATION,
                                     static_cast<UINT64>(stream->Engine().RequestedDuration()));
    }
    return hr;
}

// Each cast picks the base whose method table the caller expects, as the interfaces are separate
// bases at different addresses. IMFMediaSource derives from IMFMediaEventGenerator, so one pointer
// serves both.
HRESULT CLuSeamlessMediaSource::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IMFMediaSource) || IsEqualIID(iid, IID_IMFMediaEventGenerator)) {
        return GetInterface(static_cast<IMFMediaSource*>(this), object);
    }
    if (IsEqualIID(iid, IID_IMFGetService)) {
        return GetInterface(static_cast<IMFGetService*>(this), object);
    }
    if (IsEqualIID(iid, IID_IMFRateSupport)) {
        return GetInterface(static_cast<IMFRateSupport*>(this), object);
    }
    if (IsEqualIID(iid, IID_IMFRateControl)) {
        return GetInterface(static_cast<IMFRateControl*>(this), object);
    }
    if (IsEqualIID(iid, IID_IMFMetadataProvider)) {
        return GetInterface(static_cast<IMFMetadataProvider*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CLuSeamlessMediaSource::GetEvent(DWORD flags, IMFMediaEvent** event) {
    // Not under the lock: the call may wait for an event.
    return events->GetEvent(flags, event);
}

// The event calls go straight to the queue without looking at the state. After Shutdown the queue
// itself refuses them, which is why it must outlive the stream and the descriptor.
STDMETHODIMP CLuSeamlessMediaSource::BeginGetEvent(IMFAsyncCallback* callback,
                                                   IUnknown* callbackState) {
    return events->BeginGetEvent(callback, callbackState);
}

STDMETHODIMP CLuSeamlessMediaSource::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
    return events->EndGetEvent(result, event);
}

STDMETHODIMP CLuSeamlessMediaSource::QueueEvent(MediaEventType type, REFGUID extendedType,
                                                HRESULT status, const PROPVARIANT* value) {
    return events->QueueEventParamVar(type, extendedType, status, value);
}

STDMETHODIMP CLuSeamlessMediaSource::GetCharacteristics(DWORD* characteristics) {
    if (characteristics == nullptr) {
        return E_POINTER;
    }
    CAutoLock held(lock.get());  // the state
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    *characteristics = MFMEDIASOURCE_CAN_SEEK | MFMEDIASOURCE_CAN_PAUSE;
    return S_OK;
}

STDMETHODIMP CLuSeamlessMediaSource::CreatePresentationDescriptor(
    IMFPresentationDescriptor** descriptor) {
    if (descriptor == nullptr) {
        return E_POINTER;
    }
    *descriptor = nullptr;
    CAutoLock held(lock.get());  // the descriptor is let go of at shutdown
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // The clone has its own stream selection but shares the stream descriptor. A media type the
    // host sets through it is therefore the one the stream reads at its next start.
    return presentation->Clone(descriptor);
}

// Accepts a descriptor with exactly one stream whose identifier is this stream's, so one taken
// from another presentation layout is refused. streamSelected is written only on success. The
// caller holds the lock and has ruled out shutdown, as the stream is used here.
bool CLuSeamlessMediaSource::ReadSelection(IMFPresentationDescriptor* descriptor,
                                           bool& streamSelected) {
    DWORD count = 0;
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> described;
    DWORD identifier = 0;
    DWORD ours = 0;
    if (FAILED(descriptor->GetStreamDescriptorCount(&count)) || count != 1 ||
        FAILED(descriptor->GetStreamDescriptorByIndex(0, &selected, &described)) ||
        FAILED(described->GetStreamIdentifier(&identifier)) ||
        FAILED(stream->Descriptor()->GetStreamIdentifier(&ours)) || identifier != ours) {
        return false;
    }
    streamSelected = selected != FALSE;
    return true;
}

// Starts, resumes or seeks, depending on the position given and the state before the call. The
// arguments that need no state are checked before the lock is taken, and the engine is moved
// before any event is sent, so a failed seek announces nothing.
STDMETHODIMP CLuSeamlessMediaSource::Start(IMFPresentationDescriptor* descriptor,
                                           const GUID* timeFormat, const PROPVARIANT* position) {
    if (descriptor == nullptr || position == nullptr) {
        return E_INVALIDARG;
    }
    // No format and GUID_NULL both mean times in units of 100 ns, the only ones taken.
    if (timeFormat != nullptr && !IsEqualGUID(*timeFormat, GUID_NULL)) {
        return MF_E_UNSUPPORTED_TIME_FORMAT;
    }
    if (position->vt != VT_EMPTY && position->vt != VT_I8) {
        return MF_E_UNSUPPORTED_TIME_FORMAT;
    }
    CAutoLock held(lock.get());  // the state, and the engine while it is repositioned
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    bool selected = false;
    if (!ReadSelection(descriptor, selected)) {
        return E_INVALIDARG;
    }
    // VT_EMPTY goes on from where the piece stands, which after a stop is its beginning.
    const bool newPosition = position->vt == VT_I8 || state == State::Stopped;
    // For example, VT_I8 with 20000000 goes to 2 s in any state. VT_EMPTY gives 0 when stopped,
    // and when paused the time of the next frame to be delivered, without touching the engine.
    const REFERENCE_TIME t = position->vt == VT_I8     ? position->hVal.QuadPart
                             : state == State::Stopped ? 0
                                                       : stream->Position();
    if (t < 0) {
        return E_INVALIDARG;
    }
    if (newPosition && !stream->Seek(t)) {
        return E_FAIL;
    }
    stream->Select(selected);
    if (selected) {
        // The stream is announced before its own start event, so that the host has the object
        // whose events and samples follow. The first selected start sends MENewStream and later
        // ones MEUpdatedStream, even after a stop.
        events->QueueEventParamUnk(streamAnnounced ? MEUpdatedStream : MENewStream, GUID_NULL, S_OK,
                                   static_cast<IMFMediaStream*>(stream.Get()));
        streamAnnounced = true;
    }
    // A new position while playing or paused is a seek; anything else a start.
    const bool seek = position->vt == VT_I8 && state != State::Stopped;
    // Carries the time worked out above, so a host that passed VT_EMPTY also learns where play
    // goes on.
    const PROPVARIANT value = TimeValue(t);
    events->QueueEventParamVar(seek ? MESourceSeeked : MESourceStarted, GUID_NULL, S_OK, &value);
    state = State::Started;
    // Last, because it may at once deliver samples for requests kept during a pause, and these
    // must come after the start events.
    stream->Started(seek ? MEStreamSeeked : MEStreamStarted, value);
    return S_OK;
}

// Leaves the engine where it is. The return to the beginning happens in the next Start, which sees
// the Stopped state and seeks to 0 unless it is given a position.
STDMETHODIMP CLuSeamlessMediaSource::Stop() {
    CAutoLock held(lock.get());  // the state
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    state = State::Stopped;
    stream->Stopped();
    events->QueueEventParamVar(MESourceStopped, GUID_NULL, S_OK, nullptr);
    return S_OK;
}

STDMETHODIMP CLuSeamlessMediaSource::Pause() {
    CAutoLock held(lock.get());  // the state
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // Pausing is possible from Started and again from Paused, which repeats the events, but a
    // stopped source has no position to hold.
    if (state == State::Stopped) {
        return MF_E_INVALID_STATE_TRANSITION;
    }
    state = State::Paused;
    stream->Paused();
    events->QueueEventParamVar(MESourcePaused, GUID_NULL, S_OK, nullptr);
    return S_OK;
}

STDMETHODIMP CLuSeamlessMediaSource::Shutdown() {
    CAutoLock held(lock.get());  // the state, and the engine while it is released
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    state = State::ShutDown;
    // Before the pointer is reset, since a host may still hold the stream. This marks the stream
    // shut down and makes it drop its reference to the source.
    stream->Shutdown();
    stream.Reset();
    presentation.Reset();
    // The queue itself stays until the last reference goes, for calls already on their way.
    events->Shutdown();
    return S_OK;
}

// Called by the stream from its own end, with the lock already held. It uses only the event queue.
void CLuSeamlessMediaSource::EndOfPresentation() {
    events->QueueEventParamVar(MEEndOfPresentation, GUID_NULL, S_OK, nullptr);
}

// Hands out an interface only under the service it belongs to: asking for IMFMetadataProvider
// through the rate service is refused, though the object implements both.
STDMETHODIMP CLuSeamlessMediaSource::GetService(REFGUID service, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    const bool rates = IsEqualGUID(service, MF_RATE_CONTROL_SERVICE) &&
                       (IsEqualIID(iid, IID_IMFRateSupport) || IsEqualIID(iid, IID_IMFRateControl));
    const bool metadata = IsEqualGUID(service, MF_METADATA_PROVIDER_SERVICE) &&
                          IsEqualIID(iid, IID_IMFMetadataProvider);
    if (!rates && !metadata) {
        return MF_E_UNSUPPORTED_SERVICE;
    }
    return NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CLuSeamlessMediaSource::GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin,
                                                    float* slowest) {
    // Any rate above 0; 0 itself, scrubbing, is no rate the filter plays at.
    return RateBound(direction, thin, FLT_MIN, slowest);
}

STDMETHODIMP CLuSeamlessMediaSource::GetFastestRate(MFRATE_DIRECTION direction, BOOL thin,
                                                    float* fastest) {
    return RateBound(direction, thin, FLT_MAX, fastest);
}

// Depends on no state, so it takes no lock and also answers after Shutdown. For -1 it suggests
// FLT_MIN and reports unsupported reverse; for 0, NaN or positive infinity it suggests 1 and
// reports an unsupported rate.
STDMETHODIMP CLuSeamlessMediaSource::IsRateSupported(BOOL thin, float asked, float* nearest) {
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    if (IsPlayableRate(asked)) {
        if (nearest != nullptr) {
            *nearest = asked;
        }
        return S_OK;
    }
    if (nearest != nullptr) {
        *nearest = asked < 0.0f ? FLT_MIN : 1.0f;
    }
    return asked < 0.0f ? MF_E_REVERSE_UNSUPPORTED : MF_E_UNSUPPORTED_RATE;
}

// Records the rate and announces it, in any state but shut down. Refused rates leave the current
// one unchanged and send no event.
STDMETHODIMP CLuSeamlessMediaSource::SetRate(BOOL thin, float asked) {
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    if (!IsPlayableRate(asked)) {
        return asked < 0.0f ? MF_E_REVERSE_UNSUPPORTED : MF_E_UNSUPPORTED_RATE;
    }
    CAutoLock held(lock.get());  // the rate
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // Sample times are presentation times: the presentation clock, not the source, applies the
    // rate, so the data and its time stamps stay as they are.
    rate = asked;
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = rate;
    events->QueueEventParamVar(MESourceRateChanged, GUID_NULL, S_OK, &value);
    return S_OK;
}

STDMETHODIMP CLuSeamlessMediaSource::GetRate(BOOL* thin, float* current) {
    if (current == nullptr) {
        return E_POINTER;
    }
    CAutoLock held(lock.get());  // the rate
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // The thinning flag is optional for the caller and always false, since SetRate refuses
    // thinning.
    if (thin != nullptr) {
        *thin = FALSE;
    }
    *current = rate;
    return S_OK;
}

STDMETHODIMP CLuSeamlessMediaSource::GetMFMetadata(IMFPresentationDescriptor* descriptor,
                                                   DWORD streamIdentifier, DWORD,
                                                   IMFMetadata** metadata) {
    if (descriptor == nullptr || metadata == nullptr) {
        return E_POINTER;
    }
    *metadata = nullptr;
    CAutoLock held(lock.get());  // the engine, released at shutdown
    if (state == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // The playlist describes the whole presentation; its one stream has nothing of its own.
    if (streamIdentifier != 0) {
        // The audio stream's own identifier ends here too; only 0, the whole presentation, has
        // metadata.
        return MF_E_PROPERTY_NOT_FOUND;
    }
    return MakePlaylistMetadata(stream->Engine().Document(), metadata);
}
