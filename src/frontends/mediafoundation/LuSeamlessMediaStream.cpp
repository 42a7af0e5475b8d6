/*
 * Turns the engine's blocks into time-stamped Media Foundation samples, one for each request of
 * the host. The source drives the stream through Seek, Select, Started, Paused and Stopped while
 * holding the lock they share, and RequestSample takes the same lock, so the engine is never moved
 * while a block is being made. A request goes through DeliverSample to MakeSample and comes back
 * as an event with a sample, the end of the stream or an error. Position and time stamps both come
 * from a start frame plus the frames delivered since, and the end and error flags last until the
 * next Seek.
 */
#include "LuSeamlessMediaStream.h"

#include <utility>

#include "LuSeamlessMediaSource.h"
#include "MediaFoundationCalls.h"
#include "Pcm16Delivery.h"
#include "ReferenceTime.h"

using Microsoft::WRL::ComPtr;

namespace {

// The stream's identifier: not 0, which names the whole presentation to metadata.
constexpr DWORD kStreamIdentifier = 1;

}  // namespace

CLuSeamlessMediaStream::CLuSeamlessMediaStream(CLuSeamlessMediaSource* playlistSource,
                                               std::shared_ptr<CCritSec> sourceLock)
    : CUnknown(nullptr), lock(std::move(sourceLock)), source(playlistSource) {}

HRESULT CLuSeamlessMediaStream::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IMFMediaStream) || IsEqualIID(iid, IID_IMFMediaEventGenerator)) {
        return GetInterface(static_cast<IMFMediaStream*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// Starts the engine first, as the media types need its channels and sample rate. A failed start is
// returned in started with hr still S_OK; a failure of the platform objects is put in hr while
// started shows success.
StartResult CLuSeamlessMediaStream::Open(const std::wstring& path, REFERENCE_TIME duration,
                                         std::optional<REFERENCE_TIME> fade, HRESULT& hr) {
    hr = S_OK;
    StartResult started = engine.Start(path.c_str(), duration, 0);
    if (started.failed != StartStep::None) {
        return started;
    }
    if (fade) {
        engine.SetFadingDuration(*fade);
    }
    ComPtr<IMFMediaType> types[] = {
        MakeStreamMediaType(SampleFormat::Pcm16, engine.StreamChannels(),
                            engine.StreamSampleRate()),
        MakeStreamMediaType(SampleFormat::Float, engine.StreamChannels(),
                            engine.StreamSampleRate()),
    };
    if (types[0] == nullptr || types[1] == nullptr) {
        hr = E_OUTOFMEMORY;
        return started;
    }
    // The descriptor offers both forms, 16-bit first. The host may switch to float through the
    // type handler before a start.
    IMFMediaType* offered[] = {types[0].Get(), types[1].Get()};
    ComPtr<IMFMediaTypeHandler> handler;
    hr = MediaFoundation()->createEventQueue(&events);
    if (SUCCEEDED(hr)) {
        hr = MediaFoundation()->createStreamDescriptor(kStreamIdentifier, 2, offered, &descriptor);
    }
    if (SUCCEEDED(hr)) {
        hr = descriptor->GetMediaTypeHandler(&handler);
    }
    if (SUCCEEDED(hr)) {
        // The filter's form unless the host asks for the other.
        hr = handler->SetCurrentMediaType(types[0].Get());
    }
    return started;
}

STDMETHODIMP CLuSeamlessMediaStream::GetEvent(DWORD flags, IMFMediaEvent** event) {
    // Not under the lock: the call may wait for an event.
    return events->GetEvent(flags, event);
}

STDMETHODIMP CLuSeamlessMediaStream::BeginGetEvent(IMFAsyncCallback* callback,
                                                   IUnknown* callbackState) {
    return events->BeginGetEvent(callback, callbackState);
}

STDMETHODIMP CLuSeamlessMediaStream::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
    return events->EndGetEvent(result, event);
}

STDMETHODIMP CLuSeamlessMediaStream::QueueEvent(MediaEventType type, REFGUID extendedType,
                                                HRESULT status, const PROPVARIANT* value) {
    return events->QueueEventParamVar(type, extendedType, status, value);
}

// The caller gets a reference of its own and must release it.
STDMETHODIMP CLuSeamlessMediaStream::GetMediaSource(IMFMediaSource** result) {
    if (result == nullptr) {
        return E_POINTER;
    }
    *result = nullptr;
    CAutoLock held(lock.get());  // the source is let go of at shutdown
    if (shutDown) {
        return MF_E_SHUTDOWN;
    }
    *result = source.Get();
    (*result)->AddRef();
    return S_OK;
}

STDMETHODIMP CLuSeamlessMediaStream::GetStreamDescriptor(IMFStreamDescriptor** result) {
    if (result == nullptr) {
        return E_POINTER;
    }
    *result = nullptr;
    CAutoLock held(lock.get());  // the descriptor is let go of at shutdown
    if (shutDown) {
        return MF_E_SHUTDOWN;
    }
    *result = descriptor.Get();
    (*result)->AddRef();
    return S_OK;
}

// The order of the checks decides the answer: a failed stream keeps returning E_FAIL and an ended
// one MF_E_END_OF_STREAM, even while paused, so no request is stored that could not be served.
STDMETHODIMP CLuSeamlessMediaStream::RequestSample(IUnknown* token) {
    CAutoLock held(lock.get());  // the engine and the stream's state
    if (shutDown) {
        return MF_E_SHUTDOWN;
    }
    if (state == State::Stopped) {
        return MF_E_MEDIA_SOURCE_WRONGSTATE;
    }
    if (!selected) {
        return MF_E_INVALIDREQUEST;
    }
    if (failed) {
        return E_FAIL;
    }
    if (endReported) {
        return MF_E_END_OF_STREAM;
    }
    if (state == State::Paused) {
        // Kept until the next Started. A request without a token is stored as an empty pointer,
        // since it is still owed a sample.
        pendingTokens.emplace_back(token);
        return S_OK;
    }
    return DeliverSample(token);
}

// The time of the next frame to be delivered. At 48000 Hz a start frame of 48000 and 24000 frames
// since then give 15000000, which is 1.5 s.
REFERENCE_TIME CLuSeamlessMediaStream::Position() const {
    return FramesToTime(startFrame + framesSinceStart, engine.StreamSampleRate());
}

// Resets the counters and the end and error flags, so a stream that ended or failed can play
// again. Requests kept during a pause stay and are served from the new position. At or past the
// end the engine is not moved at all, and the call succeeds.
bool CLuSeamlessMediaStream::Seek(REFERENCE_TIME t) {
    startFrame = FramesBefore(t, engine.StreamSampleRate());
    framesSinceStart = 0;
    endReported = false;
    failed = false;
    discontinuity = true;
    // A start at the end, or beyond it as a seek bar may overshoot, plays nothing and ends.
    atEnd = t >= engine.RequestedDuration();
    return atEnd || engine.Seek(t);
}

void CLuSeamlessMediaStream::Started(MediaEventType type, const PROPVARIANT& value) {
    state = State::Started;
    ComPtr<IMFMediaType> current;
    ComPtr<IMFMediaTypeHandler> handler;
    // Read again at every start, because the host can change the current type in between. If none
    // can be read, the earlier form stays.
    if (SUCCEEDED(descriptor->GetMediaTypeHandler(&handler)) &&
        SUCCEEDED(handler->GetCurrentMediaType(&current))) {
        FormatOfMediaType(current.Get(), format);
    }
    if (!selected) {
        return;
    }
    events->QueueEventParamVar(type, GUID_NULL, S_OK, &value);
    std::vector<ComPtr<IUnknown>> tokens;
    // Taken out of the member first: DeliverSample clears pendingTokens at the end or on an error,
    // which would invalidate the loop if it ran over the member itself.
    tokens.swap(pendingTokens);
    for (const ComPtr<IUnknown>& token : tokens) {
        // The requests left over are dropped, as the end or error event has already answered for
        // them.
        if (endReported || failed) {
            break;
        }
        DeliverSample(token.Get());
    }
}

void CLuSeamlessMediaStream::Paused() {
    state = State::Paused;
    if (selected) {
        events->QueueEventParamVar(MEStreamPaused, GUID_NULL, S_OK, nullptr);
    }
}

// Requests kept during a pause are forgotten, so the host must ask again after the next start.
void CLuSeamlessMediaStream::Stopped() {
    state = State::Stopped;
    pendingTokens.clear();
    if (selected) {
        events->QueueEventParamVar(MEStreamStopped, GUID_NULL, S_OK, nullptr);
    }
}

// Also runs when opening failed partway, so the event queue may not exist yet. The queue is shut
// down but kept, because the event methods use it without the lock.
void CLuSeamlessMediaStream::Shutdown() {
    shutDown = true;
    pendingTokens.clear();
    if (events != nullptr) {
        events->Shutdown();
    }
    descriptor.Reset();
    engine.ReleaseEngine();
    source.Reset();
}

// Answers one request with exactly one outcome. An error is both returned and sent as MEError,
// since a request served late from Started has no caller waiting for the result. Reaching the end
// counts as success.
HRESULT CLuSeamlessMediaStream::DeliverSample(IUnknown* token) {
    ComPtr<IMFSample> sample;
    bool ended = false;
    const HRESULT hr = MakeSample(&sample, ended);
    if (FAILED(hr)) {
        failed = true;
        pendingTokens.clear();
        events->QueueEventParamVar(MEError, GUID_NULL, hr, nullptr);
        return hr;
    }
    if (ended) {
        EndStream();
        return S_OK;
    }
    if (token != nullptr) {
        // Returns the host's token on the sample, so that it can match the sample to its request.
        sample->SetUnknown(MFSampleExtension_Token, token);
    }
    return events->QueueEventParamUnk(MEMediaSample, GUID_NULL, S_OK, sample.Get());
}

HRESULT CLuSeamlessMediaStream::MakeSample(IMFSample** result, bool& ended) {
    ended = atEnd;
    if (ended) {
        return S_OK;
    }
    // The buffer of the pin, whose size ends the stream at a block too large for it; floats take
    // twice its bytes.
    const std::int64_t pinBytes = Pcm16BufferBytes(engine.StreamChannels());
    // With 8192 pin bytes, a 16-bit buffer holds 4096 values in 8192 bytes and a float buffer the
    // same 4096 in 16384. Both delivery calls are given pinBytes as the limit, so the stream ends
    // at the same block in either form.
    const std::int64_t bytes = format == SampleFormat::Pcm16 ? pinBytes : 2 * pinBytes;
    ComPtr<IMFMediaBuffer> buffer;
    HRESULT hr = MediaFoundation()->createMemoryBuffer(static_cast<DWORD>(bytes), &buffer);
    BYTE* data = nullptr;
    if (SUCCEEDED(hr)) {
        hr = buffer->Lock(&data, nullptr, nullptr);
    }
    if (FAILED(hr)) {
        return hr;
    }
    Pcm16Block block;
    const Pcm16Delivery delivery =
        format == SampleFormat::Pcm16
            ? DeliverPcm16Block(engine, reinterpret_cast<std::int16_t*>(data), pinBytes, block)
            : DeliverFloatBlock(engine, reinterpret_cast<float*>(data), pinBytes, block);
    // Before the result is looked at, so that no way out below leaves the buffer locked.
    buffer->Unlock();
    switch (delivery) {
        case Pcm16Delivery::Delivered:
            break;
        case Pcm16Delivery::EndOfStream:
        case Pcm16Delivery::BlockTooLarge:
            // Remembered so that MakeSample does not ask the engine again until a seek.
            atEnd = true;
            ended = true;
            return S_OK;
        case Pcm16Delivery::Failed:
            return E_FAIL;
    }
    const DWORD valueBytes = format == SampleFormat::Pcm16 ? kPcm16BytesPerValue : sizeof(float);
    hr = buffer->SetCurrentLength(static_cast<DWORD>(block.values) * valueBytes);

    // Stamped from the frames of the piece before it, so that no rounding adds up and a sample
    // reached by a seek carries the time it has in straight play.
    const std::int64_t first = startFrame + framesSinceStart;
    // Values count each channel separately: 2304 values in 2 channels are 1152 frames. The check
    // keeps a block without channels from dividing by zero.
    framesSinceStart += block.channels != 0 ? block.values / block.channels : 0;
    // At 48000 Hz with 1152 frames already delivered, a block of 1152 runs from 240000 to 480000.
    // The duration is the difference of the two, so each sample ends exactly where the next
    // begins.
    const REFERENCE_TIME start = FramesToTime(first, block.sampleRate);
    const REFERENCE_TIME stop = FramesToTime(startFrame + framesSinceStart, block.sampleRate);
    ComPtr<IMFSample> sample;
    if (SUCCEEDED(hr)) {
        hr = MediaFoundation()->createSample(&sample);
    }
    if (SUCCEEDED(hr)) {
        hr = sample->AddBuffer(buffer.Get());
    }
    if (SUCCEEDED(hr)) {
        hr = sample->SetSampleTime(start);
    }
    if (SUCCEEDED(hr)) {
        hr = sample->SetSampleDuration(stop - start);
    }
    // Only the first sample after a seek is marked, telling the host that it does not continue the
    // one before.
    if (SUCCEEDED(hr) && discontinuity) {
        hr = sample->SetUINT32(MFSampleExtension_Discontinuity, TRUE);
        discontinuity = false;
    }
    if (SUCCEEDED(hr)) {
        *result = sample.Detach();
    }
    return hr;
}

void CLuSeamlessMediaStream::EndStream() {
    // Sent in answer to the request after the last sample, never right after that sample: a
    // host that reads one sample at a time then meets the end when it asks for more.
    endReported = true;
    pendingTokens.clear();
    events->QueueEventParamVar(MEEndOfStream, GUID_NULL, S_OK, nullptr);
    // With one stream, its end is the end of the presentation, reported after the stream's own
    // event. The source is still there, since requests after shutdown are refused.
    source->EndOfPresentation();
}
