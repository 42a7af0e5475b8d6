#pragma once
// The media source's one audio stream, on the playback engine it holds: every sample request is
// answered with one block of the engine as a time-stamped sample, 16-bit PCM as the filter's pin
// delivers it or the engine's floats, as the stream's media-type handler was set.

#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CriticalSection.h"
#include "LuSeamlessEngine.h"
#include "MediaFoundation.h"
#include "StreamMediaTypes.h"
#include "Unknown.h"

class CLuSeamlessMediaSource;

class CLuSeamlessMediaStream : public CUnknown, public IMFMediaStream {
  public:
    // The stream of source, whose lock guards the stream's state as well as the source's; the
    // stream keeps it, as a host may keep the stream longer than the source.
    CLuSeamlessMediaStream(CLuSeamlessMediaSource* source, std::shared_ptr<CCritSec> lock);

    DELEGATING_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IMFMediaEventGenerator
    STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override;
    STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* callbackState) override;
    STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
    STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                            const PROPVARIANT* value) override;
    // IMFMediaStream
    STDMETHODIMP GetMediaSource(IMFMediaSource** source) override;
    STDMETHODIMP GetStreamDescriptor(IMFStreamDescriptor** descriptor) override;
    STDMETHODIMP RequestSample(IUnknown* token) override;

    // Loads the playlist at path and starts the engine on it, then makes the stream's event
    // queue and descriptor. duration 0 or less keeps the playlist's DefaultDuration; no fade
    // keeps its DefaultFadingDuration. A failure of the platform's objects is hr.
    StartResult Open(const std::wstring& path, REFERENCE_TIME duration,
                     std::optional<REFERENCE_TIME> fade, HRESULT& hr);

    // The rest is called by the source, with its lock held.
    const CLuSeamlessEngine& Engine() const { return engine; }
    IMFStreamDescriptor* Descriptor() const { return descriptor.Get(); }
    // Where the piece stands: the start position, or the first frame not yet delivered.
    REFERENCE_TIME Position() const;
    // Repositions the piece to t, from which the next sample begins; t at or beyond the end
    // leaves nothing to deliver. False when the engine cannot go there.
    bool Seek(REFERENCE_TIME t);
    // The source started, paused or stopped; selected streams send their event with value.
    // Starting delivers what was requested while paused; stopping forgets it.
    void Started(MediaEventType type, const PROPVARIANT& value);
    void Paused();
    void Stopped();
    bool Selected() const { return selected; }
    void Select(bool isSelected) { selected = isSelected; }
    // Ends the event queue and lets go of the engine and the source.
    void Shutdown();

  private:
    enum class State { Stopped, Started, Paused };

    // One block as a sample for token, or the end of the stream.
    HRESULT DeliverSample(IUnknown* token);
    HRESULT MakeSample(IMFSample** sample, bool& ended);
    void EndStream();

    const std::shared_ptr<CCritSec> lock;
    Microsoft::WRL::ComPtr<CLuSeamlessMediaSource> source;  // until Shutdown
    Microsoft::WRL::ComPtr<IMFMediaEventQueue> events;
    Microsoft::WRL::ComPtr<IMFStreamDescriptor> descriptor;
    CLuSeamlessEngine engine;
    State state = State::Stopped;
    bool selected = true;
    bool shutDown = false;
    SampleFormat format = SampleFormat::Pcm16;
    // Frames of the piece before the first one delivered since the start position, and those
    // delivered since, which time every sample.
    std::int64_t startFrame = 0;
    std::int64_t framesSinceStart = 0;
    bool atEnd = false;          // nothing is left to deliver from this position
    bool endReported = false;    // MEEndOfStream is sent; requests are refused until a start
    bool discontinuity = false;  // the next sample is the first since a start or a seek
    bool failed = false;
    std::vector<Microsoft::WRL::ComPtr<IUnknown>> pendingTokens;  // requested while paused
};
