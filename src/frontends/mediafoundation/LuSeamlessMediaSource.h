#pragma once
// A Media Foundation media source for one playlist: one audio stream, the piece's length as the
// presentation's duration, starts at any position, pause, stop, the rates the filter plays at,
// and the playlist's title and author as metadata.

#include <wrl/client.h>

#include <memory>
#include <optional>
#include <string>

#include "CriticalSection.h"
#include "LuSeamlessEngine.h"
#include "MediaFoundation.h"
#include "Unknown.h"

class CLuSeamlessMediaStream;

class CLuSeamlessMediaSource : public CUnknown,
                               public IMFMediaSource,
                               public IMFGetService,
                               public IMFRateSupport,
                               public IMFRateControl,
                               public IMFMetadataProvider {
  public:
    // The source of the playlist at path, started and ready; null with the reason otherwise.
    // duration 0 or less keeps the playlist's DefaultDuration; no fade keeps its
    // DefaultFadingDuration. hr is the failure of a platform object, E_OUTOFMEMORY, or S_OK.
    static Microsoft::WRL::ComPtr<CLuSeamlessMediaSource> Open(const std::wstring& path,
                                                               REFERENCE_TIME duration,
                                                               std::optional<REFERENCE_TIME> fade,
                                                               StartResult& started, HRESULT& hr);
    ~CLuSeamlessMediaSource() override;

    DELEGATING_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IMFMediaEventGenerator
    STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override;
    STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* callbackState) override;
    STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
    STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                            const PROPVARIANT* value) override;
    // IMFMediaSource
    STDMETHODIMP GetCharacteristics(DWORD* characteristics) override;
    STDMETHODIMP CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override;
    STDMETHODIMP Start(IMFPresentationDescriptor* descriptor, const GUID* timeFormat,
                       const PROPVARIANT* position) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Shutdown() override;
    // IMFGetService
    STDMETHODIMP GetService(REFGUID service, REFIID iid, void** object) override;
    // IMFRateSupport
    STDMETHODIMP GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
    STDMETHODIMP GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
    STDMETHODIMP IsRateSupported(BOOL thin, float rate, float* nearest) override;
    // IMFRateControl
    STDMETHODIMP SetRate(BOOL thin, float rate) override;
    STDMETHODIMP GetRate(BOOL* thin, float* rate) override;
    // IMFMetadataProvider
    STDMETHODIMP GetMFMetadata(IMFPresentationDescriptor* descriptor, DWORD streamIdentifier,
                               DWORD flags, IMFMetadata** metadata) override;

    // The stream reached the end of the piece.
    void EndOfPresentation();

  private:
    enum class State { Stopped, Started, Paused, ShutDown };

    CLuSeamlessMediaSource();
    HRESULT MakeDescriptor();
    // Which streams descriptor selects; false when it does not describe this source.
    bool ReadSelection(IMFPresentationDescriptor* descriptor, bool& streamSelected);

    // Guards the state of the source and of its stream, and the engine; held for every block
    // produced and every repositioning. Event queues are called under it, as they never block.
    const std::shared_ptr<CCritSec> lock =
        std::make_shared<CCritSec>("CLuSeamlessMediaSource.lock");
    Microsoft::WRL::ComPtr<IMFMediaEventQueue> events;
    Microsoft::WRL::ComPtr<IMFPresentationDescriptor> presentation;  // until Shutdown
    Microsoft::WRL::ComPtr<CLuSeamlessMediaStream> stream;           // until Shutdown
    State state = State::Stopped;
    bool streamAnnounced = false;  // MENewStream was sent; later starts send MEUpdatedStream
    float rate = 1.0f;
};
